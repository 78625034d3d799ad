#include "recipe/recipestatsstore.h"

#include "case/caseobject.h"
#include "core/database.h"
#include "core/oledate.h"
#include "core/staffstore.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The TypeFlag condition of a kind filter on the prescription alias `r`.
QString kindCondition(RecipeStatsStore::Kinds kinds, const QString &alias)
{
    switch (kinds) {
    case RecipeStatsStore::Kinds::Herbal:
        return QStringLiteral(" AND %1.\"TypeFlag\" = 2").arg(alias);
    case RecipeStatsStore::Kinds::Western:
        return QStringLiteral(" AND (%1.\"TypeFlag\" = 0 OR %1.\"TypeFlag\" = 1)").arg(alias);
    case RecipeStatsStore::Kinds::All:
        break;
    }
    return QString();
}

// The day of a stored date-time; PostgreSQL hands over the date itself.
QDate dateOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    return Db::dateTimeFromDb(value).date();
}

} // namespace

RecipeStatsStore::Period RecipeStatsStore::period(const Filter &filter, bool *ok)
{
    Period result;
    // SQLite reads the prescriptions in key order rather than through the date
    // index (the unary plus keeps it off): the items are then looked up in key
    // order too, which keeps a year's worth in sequence on the disk instead of
    // hopping about. PostgreSQL plans this itself.
    const bool sqlite = Db::dialectOf(m_db) == Dialect::SQLite;
    const QString date = sqlite ? QStringLiteral("+r.\"Date\"") : QStringLiteral("r.\"Date\"");
    // Only the day is shown; PostgreSQL hands it over as a date, cheaper to read than a time stamp.
    const QString day = sqlite ? QStringLiteral("r.\"Date\"") : QStringLiteral("CAST(r.\"Date\" AS DATE)");
    QString sql = QStringLiteral(
        "SELECT r.\"RecordSN\", r.\"DoctorName\", r.\"PatientName\", %2, r.\"HasExecuted\", r.\"TypeFlag\", "
        "r.\"Count\", SUM(i.\"Count\" * i.\"Price\") "
        "FROM \"ZYBL_RecipeLibrary\" r LEFT JOIN \"ZYBL_RecipeItem\" i ON i.\"RecipeSN\" = r.\"RecordSN\" "
        "WHERE %1 >= :SQLMinDate AND %1 <= :SQLMaxDate").arg(date, day);
    sql += kindCondition(filter.kinds, QStringLiteral("r"));
    if (filter.doctorSN >= 0)
        sql += QStringLiteral(" AND r.\"DoctorSN\" = :SQLDoctorSN");
    // The other columns depend on the key.
    sql += QStringLiteral(" GROUP BY r.\"RecordSN\"");
    sql += filter.order == Order::PatientName ? QStringLiteral(" ORDER BY r.\"PatientName\", r.\"RecordSN\"")
                                              : QStringLiteral(" ORDER BY r.\"RecordSN\"");
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.bindValue(QStringLiteral(":SQLMinDate"), Db::toDb(OleDate::DayBound(false, filter.from.startOfDay())));
    q.bindValue(QStringLiteral(":SQLMaxDate"), Db::toDb(OleDate::DayBound(true, filter.to.startOfDay())));
    if (filter.doctorSN >= 0)
        q.bindValue(QStringLiteral(":SQLDoctorSN"), filter.doctorSN);
    const bool read = filter.from.isValid() && filter.to.isValid() && q.exec();
    while (read && q.next()) {
        Prescription p;
        p.recordSN = q.value(0).toInt();
        p.doctorName = q.value(1).toString();
        p.patientName = q.value(2).toString();
        p.date = dateOf(q.value(3));
        p.executed = q.value(4).toInt() != 0;
        p.typeFlag = q.value(5).isNull() ? -1 : q.value(5).toInt();
        p.count = q.value(6).toInt();
        p.itemTotal = q.value(7).toDouble();
        result.total += p.fee();
        result.prescriptions.append(p);
    }
    if (ok)
        *ok = read;
    if (!read)
        return Period();
    return result;
}

QList<RecipeStatsStore::Drug> RecipeStatsStore::ranking(Kinds kinds, int doctorSN, RankBy by, bool *ok)
{
    // A herb and a Western drug may carry the same number in their own
    // libraries: the kind of prescription tells them apart. Kind and number
    // are grouped as one 64-bit key, which SQLite sorts faster than two.
    const QString kind = QStringLiteral(
        "(CASE WHEN r.\"TypeFlag\" = 2 THEN 2 WHEN r.\"TypeFlag\" = 0 OR r.\"TypeFlag\" = 1 THEN 0 ELSE -1 END)");
    QString inner = QStringLiteral(
        "SELECT %1 AS \"Kind\", %1 * CAST(4294967296 AS BIGINT) + i.\"DrugSN\" AS \"GroupKey\", i.\"DrugSN\", "
        "i.\"DrugName\", i.\"GG\", i.\"DW\", i.\"Price\", CAST(i.\"Count\" AS BIGINT) * r.\"Count\" AS \"Quantity\", "
        "i.\"Price\" * i.\"Count\" * r.\"Count\" AS \"Value\" "
        "FROM \"ZYBL_RecipeItem\" i JOIN \"ZYBL_RecipeLibrary\" r ON r.\"RecordSN\" = i.\"RecipeSN\" WHERE 1 = 1")
                        .arg(kind);
    inner += kindCondition(kinds, QStringLiteral("r"));
    if (doctorSN >= 0)
        inner += QStringLiteral(" AND r.\"DoctorSN\" = :SQLDoctorSN");
    const QString quantity = QStringLiteral("CAST(SUM(d.\"Quantity\") AS BIGINT)");
    const QString value = QStringLiteral("SUM(d.\"Value\")");
    const QString sql = QStringLiteral("SELECT MAX(d.\"Kind\") AS \"K\", MAX(d.\"DrugSN\") AS \"SN\", MAX(d.\"DrugName\"), "
                                       "MAX(d.\"GG\"), MAX(d.\"DW\"), AVG(d.\"Price\"), %1, %2 FROM (%3) d "
                                       "GROUP BY d.\"GroupKey\" ORDER BY %4 DESC, \"K\", \"SN\"")
                            .arg(quantity, value, inner, by == RankBy::Value ? value : quantity);
    QList<Drug> list;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    if (doctorSN >= 0)
        q.bindValue(QStringLiteral(":SQLDoctorSN"), doctorSN);
    const bool read = q.exec();
    while (read && q.next()) {
        Drug d;
        const int kind = q.value(0).toInt();
        d.kind = kind == 2 ? DrugKind::Herbal : kind == 0 ? DrugKind::Western : DrugKind::Other;
        d.drugSN = q.value(1).toInt();
        d.name = q.value(2).toString();
        d.gg = q.value(3).toString();
        d.dw = q.value(4).toString();
        d.averagePrice = q.value(5).toDouble();
        d.quantity = q.value(6).toLongLong();
        d.value = q.value(7).toDouble();
        list.append(d);
    }
    if (ok)
        *ok = read;
    return read ? list : QList<Drug>();
}

QList<RecipeStatsStore::Doctor> RecipeStatsStore::doctors(bool *ok)
{
    QList<Doctor> list;
    for (const StaffStore::Operator &o : StaffStore(m_db).operators(ok))
        list.append({o.sn, o.name});
    return list;
}

QString RecipeStatsStore::drugKindText(DrugKind kind)
{
    switch (kind) {
    case DrugKind::Western:
        return QStringLiteral("西药");
    case DrugKind::Herbal:
        return QStringLiteral("中药");
    case DrugKind::Other:
        break;
    }
    return QStringLiteral("不详");
}

QString RecipeStatsStore::doctorCaption(const Doctor &d)
{
    return d.name + QStringLiteral("(") + QString::number(d.sn) + QStringLiteral(")");
}
