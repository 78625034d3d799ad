#include "maintenance/caseadminstore.h"

#include "core/adminlog.h"
#include "core/database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const char *const kColumns =
    "SELECT \"CaseSN\", \"PatientID\", \"PatientName\", \"PinYinName\", \"PatientSex\", \"Birthday\", \"Address\", "
    "\"LastAccessDate\", \"IsLocked\", \"LockOwnerSN\", \"HasOuted\" FROM \"ZYBL_CaseLibrary\"";

CaseListRow readRow(const QSqlQuery &q)
{
    CaseListRow r;
    r.caseSN = q.value(0).toInt();
    r.patientID = q.value(1).toString();
    r.patientName = q.value(2).toString();
    r.pinYinName = q.value(3).toString();
    r.patientSex = q.value(4).toString();
    r.birthday = Db::dateTimeFromDb(q.value(5));
    r.address = q.value(6).toString();
    r.lastAccessDate = Db::dateTimeFromDb(q.value(7));
    r.isLocked = q.value(8).toInt() != 0;
    r.lockOwnerSN = q.value(9).isNull() ? -1 : q.value(9).toInt();
    r.hasOuted = q.value(10).toInt() != 0;
    return r;
}

// The rows that belong to a case, children before their parents.
struct CaseRows {
    const char *statement;
};
const CaseRows kCaseRows[] = {
    {"DELETE FROM \"ZYBL_FavoriteRecipe\" WHERE \"RecipeSN\" IN "
     "(SELECT \"RecordSN\" FROM \"ZYBL_RecipeLibrary\" WHERE \"PatientID\" = :SQLCaseSN)"},
    {"DELETE FROM \"ZYBL_RecipeItem\" WHERE \"RecipeSN\" IN "
     "(SELECT \"RecordSN\" FROM \"ZYBL_RecipeLibrary\" WHERE \"PatientID\" = :SQLCaseSN)"},
    {"DELETE FROM \"ZYBL_RecipeLibrary\" WHERE \"PatientID\" = :SQLCaseSN"},
    {"DELETE FROM \"ZYBL_BCJLLibrary\" WHERE \"CaseSN\" = :SQLCaseSN"},
    {"DELETE FROM \"ZYBL_JKJCLibrary\" WHERE \"PatientID\" = :SQLCaseSN"},
    {"DELETE FROM \"ZYBL_FZJCLibrary\" WHERE \"CaseSN\" = :SQLCaseSN"},
    {"DELETE FROM \"ZYBL_LCZDLibrary\" WHERE \"CaseSN\" = :SQLCaseSN"},
    {"DELETE FROM \"ZYBL_MedicalNote\" WHERE \"CaseSN\" = :SQLCaseSN"},
    {"DELETE FROM \"ZYBL_FeeMemo\" WHERE \"CaseSN\" = :SQLCaseSN"},
    {"DELETE FROM \"ZYBL_PatientPayFeeLibrary\" WHERE \"CaseSN\" = :SQLCaseSN"},
};

} // namespace

int CaseAdminStore::CountCases()
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"ZYBL_CaseLibrary\"")) || !q.next()) {
        m_error = q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}

QList<CaseListRow> CaseAdminStore::ListCases(int offset, int limit, bool *ok)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // The page is chosen in the name index; only its rows are read from the table.
    const QString order = QStringLiteral(" ORDER BY \"PatientName\", \"CaseSN\"");
    q.prepare(QString::fromLatin1(kColumns)
              + QStringLiteral(" WHERE \"CaseSN\" IN (SELECT \"CaseSN\" FROM \"ZYBL_CaseLibrary\"") + order
              + QStringLiteral(" LIMIT :SQLLimit OFFSET :SQLOffset)") + order);
    q.bindValue(QStringLiteral(":SQLLimit"), qMax(0, limit));
    q.bindValue(QStringLiteral(":SQLOffset"), qMax(0, offset));
    QList<CaseListRow> rows;
    const bool done = q.exec();
    while (done && q.next())
        rows << readRow(q);
    if (!done)
        m_error = q.lastError().text();
    if (ok)
        *ok = done;
    return rows;
}

int CaseAdminStore::RowOfPinYin(const QString &prefix)
{
    if (prefix.isEmpty())
        return -1;
    QSqlQuery first(m_db);
    first.setForwardOnly(true);
    first.prepare(QStringLiteral("SELECT \"PatientName\", \"CaseSN\" FROM \"ZYBL_CaseLibrary\" WHERE ")
                  + Db::likeClause(Db::dialectOf(m_db), QStringLiteral("PinYinName"), QStringLiteral(":SQLPattern"), prefix)
                  + QStringLiteral(" ORDER BY \"PatientName\", \"CaseSN\" LIMIT 1"));
    first.bindValue(QStringLiteral(":SQLPattern"), Db::prefixPattern(prefix));
    if (!first.exec() || !first.next())
        return -1;
    const QString name = first.value(0).toString();
    const int caseSN = first.value(1).toInt();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // A row comparison, which both databases answer from the name index as one range.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"ZYBL_CaseLibrary\" "
                             "WHERE (\"PatientName\", \"CaseSN\") < (:SQLName, :SQLCaseSN)"));
    q.bindValue(QStringLiteral(":SQLName"), name);
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

int CaseAdminStore::CountSealed()
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"ZYBL_CaseLibrary\" WHERE \"IsLocked\" = 1")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool CaseAdminStore::ReadCase(int caseSN, CaseListRow *row)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QString::fromLatin1(kColumns) + QStringLiteral(" WHERE \"CaseSN\" = :SQLCaseSN"));
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    if (!q.exec() || !q.next())
        return false;
    if (row)
        *row = readRow(q);
    return true;
}

CaseAdminStore::Result CaseAdminStore::whyUnchanged(int caseSN, Result whenSealed, Result whenFree)
{
    CaseListRow row;
    if (!ReadCase(caseSN, &row))
        return Result::Missing;
    return row.isLocked ? whenSealed : whenFree;
}

CaseAdminStore::Result CaseAdminStore::ForceSeal(int caseSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"IsLocked\" = 1, \"LockOwnerSN\" = :SQLOwnerSN "
                             "WHERE \"CaseSN\" = :SQLCaseSN AND \"IsLocked\" = 0"));
    q.bindValue(QStringLiteral(":SQLOwnerSN"), kAdministratorSN);
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return Result::Failed;
    }
    if (q.numRowsAffected() == 1) {
        AdminLog::write(AdminLog::Kind::ForcedSeal, QStringLiteral("case %1 sealed to the administrator").arg(caseSN));
        return Result::Done;
    }
    return whyUnchanged(caseSN, Result::AlreadySealed, Result::Failed);
}

CaseAdminStore::Result CaseAdminStore::ForceUnseal(int caseSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"IsLocked\" = 0, \"LockOwnerSN\" = -1 "
                             "WHERE \"CaseSN\" = :SQLCaseSN AND \"IsLocked\" = 1"));
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return Result::Failed;
    }
    if (q.numRowsAffected() == 1) {
        AdminLog::write(AdminLog::Kind::ForcedSeal, QStringLiteral("seal of case %1 lifted").arg(caseSN));
        return Result::Done;
    }
    return whyUnchanged(caseSN, Result::Failed, Result::NotSealed);
}

CaseAdminStore::Result CaseAdminStore::DeleteCase(int caseSN)
{
    m_error.clear();
    if (!Db::beginWrite(m_db, &m_error))
        return Result::Failed;
    // The case row goes first, and only while it is free: from then on no
    // workstation can seal it, and its rows follow in the same transaction.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = :SQLCaseSN AND \"IsLocked\" = 0"));
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    if (!q.exec()) {
        m_error = q.lastError().text();
        Db::rollback(m_db);
        return Result::Failed;
    }
    if (q.numRowsAffected() != 1) {
        Db::rollback(m_db);
        return whyUnchanged(caseSN, Result::Sealed, Result::Failed);
    }
    for (const CaseRows &rows : kCaseRows) {
        QSqlQuery d(m_db);
        d.prepare(QString::fromLatin1(rows.statement));
        d.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
        if (!d.exec()) {
            m_error = d.lastError().text();
            Db::rollback(m_db);
            return Result::Failed;
        }
    }
    if (!Db::commit(m_db, &m_error)) {
        Db::rollback(m_db);
        return Result::Failed;
    }
    AdminLog::write(AdminLog::Kind::Deletion, QStringLiteral("case %1 deleted with all its rows").arg(caseSN));
    return Result::Done;
}
