/*
 * Reads cases from the ZYBL_CaseLibrary table for the analysis and roster reports, and turns each
 * row into display texts. Each query is prepared with placeholders, executed forward-only and
 * copied field by field into a struct. On failure the driver's error text is kept for lastError,
 * *ok (when given) is set false and the list comes back empty. The static title and text functions
 * list the columns in matching order, so a model can index both by column number.
 */
#include "reports/reportstore.h"

#include "case/caseobject.h"
#include "core/database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Both analyses select these seven columns in this order, and analysis() reads them by position 0
// to 6.
const char *const kAnalysisColumns =
    "SELECT \"CaseSN\", \"PatientID\", \"PatientName\", \"PatientSex\", \"Birthday\", \"Address\", \"MainDiagnose\" "
    "FROM \"ZYBL_CaseLibrary\"";

// Called only when sex is Male or Female; any value but Male gives the female text.
QString sexValue(ReportStore::Sex sex)
{
    return sex == ReportStore::Sex::Male ? QStringLiteral("男") : QStringLiteral("女");
}

// An invalid date prints as empty text.
QString day(const QDateTime &when)
{
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

QList<ReportStore::AnalysisRow> ReportStore::analysis(const QString &condition, const QList<QVariant> &values, Sex sex,
                                                      bool *ok)
{
    // The condition is inserted unbracketed before the sex test, and must name its placeholders
    // :SQLValue1, :SQLValue2 and so on, in the order of `values`.
    QString sql = QString::fromLatin1(kAnalysisColumns) + QStringLiteral(" WHERE ") + condition;
    if (sex != Sex::All)
        sql += QStringLiteral(" AND \"PatientSex\" = :SQLSex");
    sql += QStringLiteral(" ORDER BY \"CaseSN\"");
    QSqlQuery q(m_db);
    // Rows are read once, front to back, so the driver need not keep them for scrolling back.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(QStringLiteral(":SQLValue%1").arg(i + 1), values.at(i));
    if (sex != Sex::All)
        q.bindValue(QStringLiteral(":SQLSex"), sexValue(sex));
    QList<AnalysisRow> rows;
    // On failure the loop never runs and the list stays empty; a later success does not clear
    // m_error.
    const bool done = q.exec();
    if (!done)
        m_error = q.lastError().text();
    while (done && q.next()) {
        AnalysisRow r;
        r.caseSN = q.value(0).toInt();
        r.patientID = q.value(1).toString();
        r.patientName = q.value(2).toString();
        r.patientSex = q.value(3).toString();
        r.birthday = Db::dateTimeFromDb(q.value(4));
        r.address = q.value(5).toString();
        r.mainDiagnose = q.value(6).toString();
        rows << r;
    }
    if (ok)
        *ok = done;
    return rows;
}

QList<ReportStore::AnalysisRow> ReportStore::AgeAnalysis(int fromAge, int toAge, const QDateTime &now, Sex sex, bool *ok)
{
    // Years of 365 days.
    const QDateTime begin = now.addDays(-qint64(toAge) * 365);
    const QDateTime end = now.addDays(-qint64(fromAge) * 365);
    // With fromAge 20 and toAge 30, the bounds are now − 10950 days and now − 7300 days, so the
    // older age gives the earlier, lower bound.
    return analysis(QStringLiteral("\"Birthday\" >= :SQLValue1 AND \"Birthday\" <= :SQLValue2"),
                    {Db::toDb(begin), Db::toDb(end)}, sex, ok);
}

QList<ReportStore::AnalysisRow> ReportStore::AddressAnalysis(const QString &text, Sex sex, bool *ok)
{
    // The clause is built for this database's dialect around the Address column and :SQLValue1,
    // and the search text reaches the query only as the bound pattern value.
    return analysis(Db::likeClause(Db::dialectOf(m_db), QStringLiteral("Address"), QStringLiteral(":SQLValue1"), text),
                    {Db::containsPattern(text)}, sex, ok);
}

QStringList ReportStore::AnalysisTitles()
{
    return {QStringLiteral("病案号码"), QStringLiteral("病人名"), QStringLiteral("性别"), QStringLiteral("年龄"),
            QStringLiteral("联系地址"), QStringLiteral("主要诊断")};
}

QStringList ReportStore::AnalysisTexts(const AnalysisRow &r, const QDateTime &now)
{
    // A missing birthday shows an empty age; the first text is the patient ID, not the case
    // number.
    return {r.patientID, r.patientName, r.patientSex,
            r.birthday.isValid() ? TCaseObject::AgeText(r.birthday, now) : QString(), r.address, r.mainDiagnose};
}

QList<ReportStore::RosterRow> ReportStore::Roster(Range range, const QVariant &from, const QVariant &to, int sectionSN,
                                                  bool *ok)
{
    // The range picks the column both bounds compare against; the name is quoted and then
    // substituted into both places in the WHERE clause.
    const char *column = range == Range::Numbers ? "CaseSN" : range == Range::Admitted ? "InHospitalDate" : "OutHospitalDate";
    QString sql = QStringLiteral(
        "SELECT c.\"CaseSN\", c.\"PatientName\", c.\"PatientSex\", c.\"Address\", c.\"MainDiagnose\", d.\"UserName\", "
        "n.\"UserName\", s.\"SectionName\", c.\"InHospitalDate\", c.\"OutHospitalDate\", c.\"HasOuted\" "
        "FROM \"ZYBL_CaseLibrary\" c "
        "LEFT JOIN \"GLOBAL_UserLib\" d ON d.\"RecordSN\" = c.\"OwnDoctorSN\" "
        "LEFT JOIN \"GLOBAL_UserLib\" n ON n.\"RecordSN\" = c.\"OwnNurseSN\" "
        "LEFT JOIN \"GLOBAL_SectionLib\" s ON s.\"RecordSN\" = c.\"SectionSN\" "
        "WHERE c.%1 >= :SQL_V1 AND c.%1 <= :SQL_V2")
                      .arg(Db::quoted(QString::fromLatin1(column)));
    if (sectionSN != -1)
        sql += QStringLiteral(" AND c.\"SectionSN\" = :SQLSectionSN");
    sql += QStringLiteral(" ORDER BY c.\"CaseSN\"");
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    // Numbers are bound as integers and dates through the database conversion, matching the column
    // chosen above.
    if (range == Range::Numbers) {
        q.bindValue(QStringLiteral(":SQL_V1"), from.toInt());
        q.bindValue(QStringLiteral(":SQL_V2"), to.toInt());
    } else {
        q.bindValue(QStringLiteral(":SQL_V1"), Db::toDb(from.toDateTime()));
        q.bindValue(QStringLiteral(":SQL_V2"), Db::toDb(to.toDateTime()));
    }
    if (sectionSN != -1)
        q.bindValue(QStringLiteral(":SQLSectionSN"), sectionSN);
    QList<RosterRow> rows;
    const bool done = q.exec();
    if (!done)
        m_error = q.lastError().text();
    // The left joins keep cases with no doctor, nurse or department, whose missing names read as
    // empty text; names found are trimmed of padding.
    while (done && q.next()) {
        RosterRow r;
        r.caseSN = q.value(0).toInt();
        r.patientName = q.value(1).toString();
        r.patientSex = q.value(2).toString();
        r.address = q.value(3).toString();
        r.mainDiagnose = q.value(4).toString();
        r.doctorName = q.value(5).toString().trimmed();
        r.nurseName = q.value(6).toString().trimmed();
        r.sectionName = q.value(7).toString().trimmed();
        r.inHospitalDate = Db::dateTimeFromDb(q.value(8));
        r.outHospitalDate = Db::dateTimeFromDb(q.value(9));
        // HasOuted is read as an integer, and any nonzero value counts as discharged.
        r.hasOuted = q.value(10).toInt() != 0;
        rows << r;
    }
    if (ok)
        *ok = done;
    return rows;
}

QStringList ReportStore::RosterTitles()
{
    return {QStringLiteral("住院号"), QStringLiteral("病人名"), QStringLiteral("性别"), QStringLiteral("联系地址"),
            QStringLiteral("主要诊断"), QStringLiteral("主管医生"), QStringLiteral("主管护士"), QStringLiteral("科室名称"),
            QStringLiteral("入院日期"), QStringLiteral("出院日期")};
}

QString ReportStore::RosterText(const RosterRow &r, int column)
{
    switch (column) {
    case 0: return QString::number(r.caseSN);
    case 1: return r.patientName;
    case 2: return r.patientSex;
    case 3: return r.address;
    case 4: return r.mainDiagnose;
    case 5: return r.doctorName;
    case 6: return r.nurseName;
    case 7: return r.sectionName;
    case 8: return day(r.inHospitalDate);
    // Without the discharge flag this column shows 未出院, whatever date is stored.
    case 9: return r.hasOuted ? day(r.outHospitalDate) : QStringLiteral("未出院");
    }
    return QString();
}

QStringList ReportStore::RosterTexts(const RosterRow &r)
{
    // Ten texts in the order of RosterTitles, one per column.
    QStringList texts;
    for (int c = 0; c < 10; ++c)
        texts << RosterText(r, c);
    return texts;
}
