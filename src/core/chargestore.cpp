#include "core/chargestore.h"

#include "core/database.h"
#include "core/schema.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

const char *const kItemSelect =
    "SELECT b.\"RecordSN\", a.\"RecordSN\", a.\"Name\", b.\"Name\", b.\"PinYin\", b.\"Fee\", b.\"Unit\", "
    "b.\"InsureLevel\" FROM \"ZYBL_Fee1LevelLibrary\" a JOIN \"ZYBL_Fee2LevelLibrary\" b "
    "ON a.\"RecordSN\" = b.\"To1LibSN\" ";

ChargeStore::Item itemFrom(const QSqlQuery &q)
{
    ChargeStore::Item i;
    i.fee2SN = q.value(0).toInt();
    i.fee1SN = q.value(1).toInt();
    i.category = q.value(2).toString().trimmed();
    i.name = q.value(3).toString().trimmed();
    i.pinYin = q.value(4).toString().trimmed();
    i.fee = q.value(5).toDouble();
    i.unit = q.value(6).toString().trimmed();
    i.insureLevel = q.value(7).toInt();
    return i;
}

const char *const kChargeSelect =
    "SELECT m.\"RecordSN\", m.\"BatchSN\", m.\"CaseSN\", m.\"Fee1SN\", m.\"Fee2SN\", a.\"Name\", b.\"Name\", "
    "m.\"DJ\", m.\"SL\", m.\"HJ\", m.\"FeeUnit\", m.\"DateTime\", m.\"SectionSN\", m.\"OwnDoctorSN\", m.\"UserSN\" "
    "FROM \"ZYBL_FeeMemo\" m LEFT JOIN \"ZYBL_Fee1LevelLibrary\" a ON a.\"RecordSN\" = m.\"Fee1SN\" "
    "LEFT JOIN \"ZYBL_Fee2LevelLibrary\" b ON b.\"RecordSN\" = m.\"Fee2SN\" ";

ChargeStore::Charge chargeFrom(const QSqlQuery &q)
{
    ChargeStore::Charge c;
    c.recordSN = q.value(0).toInt();
    c.batchSN = q.value(1).toInt();
    c.caseSN = q.value(2).toInt();
    c.fee1SN = q.value(3).toInt();
    c.fee2SN = q.value(4).toInt();
    c.category = q.value(5).toString().trimmed();
    c.item = q.value(6).toString().trimmed();
    c.price = q.value(7).toDouble();
    c.quantity = q.value(8).toDouble();
    c.amount = q.value(9).toDouble();
    c.unit = q.value(10).toString().trimmed();
    c.at = Db::dateTimeFromDb(q.value(11));
    c.sectionSN = q.value(12).toInt();
    c.ownDoctorSN = q.value(13).toInt();
    c.userSN = q.value(14).toInt();
    return c;
}

} // namespace

QString ChargeStore::message(Result result)
{
    switch (result) {
    case Result::Done: return QString();
    case Result::NoCase: return QStringLiteral("没有找到该病人的病历!");
    case Result::Discharged: return QStringLiteral("该病人已出院!");
    case Result::NoItem: return QStringLiteral("该收费项目已不存在!");
    case Result::BadQuantity: return QStringLiteral("你输入的收费数量有误!");
    case Result::BadAmount: return QStringLiteral("输入的交费金额有误!");
    case Result::BadBatch: return QStringLiteral("无法取得收费批次号,不能收费!");
    case Result::NotFound: return QStringLiteral("该收费记录已不存在!");
    case Result::Failed: return QStringLiteral("数据库写入失败!");
    }
    return QString();
}

bool ChargeStore::patient(int caseSN, Patient *p)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "SELECT \"CaseSN\", \"PatientName\", \"PatientSex\", \"Address\", \"MainDiagnose\", \"Birthday\", "
        "\"InHospitalDate\", \"PayFeeType\", \"SectionSN\", \"OwnDoctorSN\", \"HasOuted\", \"UsedFeeTotal\", "
        "\"PayFeeTotal\" FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = :SQLCaseSN"));
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    if (!q.exec() || !q.next())
        return false;
    p->caseSN = q.value(0).toInt();
    p->name = q.value(1).toString().trimmed();
    p->sex = q.value(2).toString().trimmed();
    p->address = q.value(3).toString().trimmed();
    p->mainDiagnose = q.value(4).toString().trimmed();
    p->birthday = Db::dateTimeFromDb(q.value(5));
    p->inHospitalDate = Db::dateTimeFromDb(q.value(6));
    p->payFeeType = q.value(7).isNull() ? -1 : q.value(7).toInt();
    p->sectionSN = q.value(8).isNull() ? -1 : q.value(8).toInt();
    p->ownDoctorSN = q.value(9).isNull() ? -1 : q.value(9).toInt();
    p->hasOuted = q.value(10).toInt() != 0;
    p->usedFeeTotal = q.value(11).toDouble();
    p->payFeeTotal = q.value(12).toDouble();
    return true;
}

QList<ChargeStore::Item> ChargeStore::searchItems(const QString &code, bool *ok)
{
    QList<Item> list;
    const QString text = code.trimmed().toUpper();
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(kItemSelect).replace(
                  QStringLiteral("JOIN \"ZYBL_Fee2LevelLibrary\" b"),
                  QStringLiteral("JOIN (SELECT * FROM \"ZYBL_Fee2LevelLibrary\" WHERE ")
                      + Db::likeClause(Db::dialectOf(m_db), QStringLiteral("PinYin"), QStringLiteral(":SQLCode"), text)
                      + QStringLiteral(") b"))
              + QStringLiteral("ORDER BY b.\"PinYin\", b.\"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLCode"), Db::containsPattern(text));
    const bool done = q.exec();
    while (done && q.next())
        list << itemFrom(q);
    if (ok)
        *ok = done;
    return list;
}

QList<ChargeStore::Item> ChargeStore::itemsByCode(const QString &code, bool *ok)
{
    QList<Item> list;
    const QString text = code.trimmed().toUpper();
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(kItemSelect)
              + QStringLiteral("WHERE UPPER(b.\"PinYin\") = :SQLCode OR b.\"RecordSN\" = :SQLNumber "
                               "ORDER BY b.\"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLCode"), text);
    q.bindValue(QStringLiteral(":SQLNumber"), isNumber ? number : -1);
    const bool done = q.exec();
    while (done && q.next())
        list << itemFrom(q);
    if (ok)
        *ok = done;
    return list;
}

// Takes the case row's write lock (a no-op update) for a case in hospital, so
// that writers of the same case's fees follow one another.
ChargeStore::Result ChargeStore::lockOpenCase(int caseSN, QString *error)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"UsedFeeTotal\" = \"UsedFeeTotal\" "
                             "WHERE \"CaseSN\" = :SQLCaseSN AND \"HasOuted\" = 0"));
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    if (!Db::exec(q, error))
        return Result::Failed;
    if (q.numRowsAffected() == 1)
        return Result::Done;
    QSqlQuery c(m_db);
    c.prepare(QStringLiteral("SELECT count(*) FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = :SQLCaseSN"));
    c.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    if (!Db::exec(c, error) || !c.next())
        return Result::Failed;
    return c.value(0).toInt() == 0 ? Result::NoCase : Result::Discharged;
}

bool ChargeStore::recompute(int caseSN, bool charges, QString *error)
{
    QSqlQuery q(m_db);
    q.prepare(charges ? QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"UsedFeeTotal\" = "
                                       "(SELECT COALESCE(SUM(\"HJ\"), 0) FROM \"ZYBL_FeeMemo\" WHERE \"CaseSN\" = :SQLSum) "
                                       "WHERE \"CaseSN\" = :SQLCaseSN")
                      : QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"PayFeeTotal\" = "
                                       "(SELECT COALESCE(SUM(\"Fee\"), 0) FROM \"ZYBL_PatientPayFeeLibrary\" "
                                       "WHERE \"CaseSN\" = :SQLSum) WHERE \"CaseSN\" = :SQLCaseSN"));
    q.bindValue(QStringLiteral(":SQLSum"), caseSN);
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    return Db::exec(q, error) && q.numRowsAffected() == 1;
}

ChargeStore::Result ChargeStore::inCaseTransaction(int caseSN, bool charges, const std::function<Result()> &write,
                                                   QString *error)
{
    if (!Db::beginWrite(m_db, error))
        return Result::Failed;
    Result result = lockOpenCase(caseSN, error);
    if (result == Result::Done)
        result = write();
    if (result == Result::Done && (!recompute(caseSN, charges, error) || !Db::commit(m_db, error)))
        result = Result::Failed;
    if (result != Result::Done)
        Db::rollback(m_db);
    return result;
}

ChargeStore::Result ChargeStore::charge(const BatchHeader &h, const QList<Line> &lines, QList<Charge> *booked,
                                        QString *error)
{
    if (h.batchSN < 0)
        return Result::BadBatch;
    if (lines.isEmpty())
        return Result::BadQuantity;
    for (const Line &l : lines)
        if (!(l.quantity > 0) || !std::isfinite(l.quantity))
            return Result::BadQuantity;
    if (booked)
        booked->clear();
    const Result result = inCaseTransaction(h.caseSN, true, [&] {
        QSqlQuery item(m_db);
        item.prepare(QString::fromLatin1(kItemSelect) + QStringLiteral("WHERE b.\"RecordSN\" = :SQLFee2SN"));
        QSqlQuery insert(m_db);
        insert.prepare(QStringLiteral(
            "INSERT INTO \"ZYBL_FeeMemo\" (\"BatchSN\", \"CaseSN\", \"DateTime\", \"Fee1SN\", \"Fee2SN\", \"FeeTypeFlag\", "
            "\"OwnDoctorSN\", \"SectionSN\", \"UserSN\", \"DJ\", \"SL\", \"HJ\", \"FeeUnit\") VALUES (:SQLBatchSN, "
            ":SQLCaseSN, :SQLDateTime, :SQLFee1SN, :SQLFee2SN, :SQLFlag, :SQLDoctor, :SQLSection, :SQLUser, :SQLDJ, "
            ":SQLSL, :SQLHJ, :SQLUnit) RETURNING \"RecordSN\""));
        for (const Line &l : lines) {
            item.bindValue(QStringLiteral(":SQLFee2SN"), l.fee2SN);
            if (!Db::exec(item, error))
                return Result::Failed;
            if (!item.next())
                return Result::NoItem;
            const Item it = itemFrom(item);
            item.finish();
            Charge c;
            c.batchSN = h.batchSN;
            c.caseSN = h.caseSN;
            c.fee1SN = it.fee1SN;
            c.fee2SN = it.fee2SN;
            c.category = it.category;
            c.item = it.name;
            c.price = it.fee;
            c.quantity = l.quantity;
            c.amount = l.quantity * it.fee;
            c.unit = it.unit.left(Schema::maxLength(QStringLiteral("ZYBL_FeeMemo"), QStringLiteral("FeeUnit")));
            c.at = h.at;
            c.sectionSN = h.sectionSN;
            c.ownDoctorSN = h.ownDoctorSN;
            c.userSN = h.userSN;
            insert.bindValue(QStringLiteral(":SQLBatchSN"), c.batchSN);
            insert.bindValue(QStringLiteral(":SQLCaseSN"), c.caseSN);
            insert.bindValue(QStringLiteral(":SQLDateTime"), Db::toDb(c.at));
            insert.bindValue(QStringLiteral(":SQLFee1SN"), c.fee1SN);
            insert.bindValue(QStringLiteral(":SQLFee2SN"), c.fee2SN);
            insert.bindValue(QStringLiteral(":SQLFlag"), kFeeTypeCharge);
            insert.bindValue(QStringLiteral(":SQLDoctor"), c.ownDoctorSN);
            insert.bindValue(QStringLiteral(":SQLSection"), c.sectionSN);
            insert.bindValue(QStringLiteral(":SQLUser"), c.userSN);
            insert.bindValue(QStringLiteral(":SQLDJ"), c.price);
            insert.bindValue(QStringLiteral(":SQLSL"), c.quantity);
            insert.bindValue(QStringLiteral(":SQLHJ"), c.amount);
            insert.bindValue(QStringLiteral(":SQLUnit"), c.unit);
            if (!Db::exec(insert, error) || !insert.next())
                return Result::Failed;
            c.recordSN = insert.value(0).toInt();
            insert.finish();
            if (booked)
                booked->append(c);
        }
        return Result::Done;
    }, error);
    if (result != Result::Done && booked)
        booked->clear();
    return result;
}

ChargeStore::Result ChargeStore::deleteCharge(int caseSN, int batchSN, int recordSN, QString *error)
{
    if (batchSN < 0)
        return Result::BadBatch;
    return inCaseTransaction(caseSN, true, [&] {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("DELETE FROM \"ZYBL_FeeMemo\" WHERE \"RecordSN\" = :SQLRecordSN "
                                 "AND \"BatchSN\" = :SQLBatchSN AND \"CaseSN\" = :SQLCaseSN"));
        q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
        q.bindValue(QStringLiteral(":SQLBatchSN"), batchSN);
        q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
        if (!Db::exec(q, error))
            return Result::Failed;
        return q.numRowsAffected() == 1 ? Result::Done : Result::NotFound;
    }, error);
}

QList<ChargeStore::Charge> ChargeStore::batch(int batchSN, bool *ok)
{
    QList<Charge> list;
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(kChargeSelect)
              + QStringLiteral("WHERE m.\"BatchSN\" = :SQLBatchSN ORDER BY m.\"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLBatchSN"), batchSN);
    // A failed draw (-1) names no batch: it must never gather other failures' rows.
    const bool done = batchSN >= 0 && q.exec();
    while (done && q.next())
        list << chargeFrom(q);
    if (ok)
        *ok = done;
    return list;
}

ChargeStore::Result ChargeStore::pay(int caseSN, double fee, const QString &memo, int userSN, const QDateTime &at,
                                     QString *error)
{
    if (!(fee > 0) || !std::isfinite(fee))
        return Result::BadAmount;
    return inCaseTransaction(caseSN, false, [&] {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("INSERT INTO \"ZYBL_PatientPayFeeLibrary\" (\"CaseSN\", \"DateTime\", \"Fee\", \"Memo\", "
                                 "\"UserSN\") VALUES (:SQLCaseSN, :SQLDateTime, :SQLFee, :SQLMemo, :SQLUserSN)"));
        q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
        q.bindValue(QStringLiteral(":SQLDateTime"), Db::toDb(at));
        q.bindValue(QStringLiteral(":SQLFee"), fee);
        q.bindValue(QStringLiteral(":SQLMemo"),
                    memo.trimmed().left(Schema::maxLength(QStringLiteral("ZYBL_PatientPayFeeLibrary"), QStringLiteral("Memo"))));
        q.bindValue(QStringLiteral(":SQLUserSN"), userSN);
        return Db::exec(q, error) ? Result::Done : Result::Failed;
    }, error);
}

QList<ChargeStore::Payment> ChargeStore::payments(int caseSN, bool *ok)
{
    QList<Payment> list;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT p.\"RecordSN\", p.\"CaseSN\", p.\"DateTime\", p.\"Fee\", p.\"Memo\", p.\"UserSN\", "
                             "u.\"UserName\" FROM \"ZYBL_PatientPayFeeLibrary\" p LEFT JOIN \"GLOBAL_UserLib\" u "
                             "ON u.\"RecordSN\" = p.\"UserSN\" WHERE p.\"CaseSN\" = :SQLCaseSN ORDER BY p.\"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    const bool done = q.exec();
    while (done && q.next()) {
        Payment p;
        p.recordSN = q.value(0).toInt();
        p.caseSN = q.value(1).toInt();
        p.at = Db::dateTimeFromDb(q.value(2));
        p.fee = q.value(3).toDouble();
        p.memo = q.value(4).toString();
        p.userSN = q.value(5).toInt();
        p.userName = q.value(6).toString().trimmed();
        list << p;
    }
    if (ok)
        *ok = done;
    return list;
}

QList<ChargeStore::StatementLine> ChargeStore::statement(int caseSN, bool *ok)
{
    QList<StatementLine> list;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "SELECT s.\"F1SN\", s.\"F2SN\", a.\"Name\", b.\"Name\", s.\"SinglePrice\", s.\"UseCount\", s.\"DW\", s.\"XJ\" "
        "FROM (SELECT \"Fee2SN\" AS \"F2SN\", MAX(\"Fee1SN\") AS \"F1SN\", SUM(\"HJ\") AS \"XJ\", "
        "MAX(\"FeeUnit\") AS \"DW\", MAX(\"DJ\") AS \"SinglePrice\", SUM(\"SL\") AS \"UseCount\" "
        "FROM \"ZYBL_FeeMemo\" WHERE \"CaseSN\" = :SQLCaseSN GROUP BY \"Fee2SN\") s "
        "LEFT JOIN \"ZYBL_Fee1LevelLibrary\" a ON a.\"RecordSN\" = s.\"F1SN\" "
        "LEFT JOIN \"ZYBL_Fee2LevelLibrary\" b ON b.\"RecordSN\" = s.\"F2SN\" "
        "ORDER BY s.\"F1SN\", s.\"F2SN\""));
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    const bool done = q.exec();
    while (done && q.next()) {
        StatementLine l;
        l.fee1SN = q.value(0).toInt();
        l.fee2SN = q.value(1).toInt();
        l.category = q.value(2).toString().trimmed();
        l.item = q.value(3).toString().trimmed();
        l.price = q.value(4).toDouble();
        l.quantity = q.value(5).toDouble();
        l.unit = q.value(6).toString().trimmed();
        l.amount = q.value(7).toDouble();
        list << l;
    }
    if (ok)
        *ok = done;
    return list;
}
