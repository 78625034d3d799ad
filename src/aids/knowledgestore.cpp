/*
 * Writes the advisor's disease and pattern tables with prepared statements on one connection,
 * keeping the latest failure text in m_error for lastError. Each Add checks its text columns
 * against the schema's lengths with fits before writing anything. It then inserts through insert,
 * which appends RETURNING "RecordSN" so the new key comes back from the same statement. Deleting a
 * Chinese-medicine disease removes its patterns first, both inside one write transaction. The
 * other deletes are single statements, and single-column edits are passed on to LibraryStore.
 */
#include "aids/knowledgestore.h"

#include "core/database.h"
#include "core/knowledgefiles.h"
#include "core/librarystore.h"
#include "core/schema.h"

#include <QSqlQuery>

// A limit of zero or less is not enforced. Length counts QString characters: with a limit of 40, a
// 41-character Name fails and m_error names the column and the limit.
bool KnowledgeStore::fits(const char *table, const char *column, const QString &text)
{
    const int limit = Schema::maxLength(QString::fromLatin1(table), QString::fromLatin1(column));
    if (limit > 0 && text.size() > limit) {
        m_error = QStringLiteral("%1 超过了 %2 个字符!").arg(QString::fromLatin1(column)).arg(limit);
        return false;
    }
    return true;
}

// -1 when the statement fails or yields no row. Otherwise the first column of the returned row is
// the new RecordSN.
int KnowledgeStore::insert(const QString &sql, const QList<QPair<QString, QVariant>> &binds)
{
    QSqlQuery q(m_db);
    q.prepare(sql + QStringLiteral(" RETURNING \"RecordSN\""));
    for (const auto &b : binds)
        q.bindValue(b.first, b.second);
    if (!Db::exec(q, &m_error) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool KnowledgeStore::removeRow(const char *table, int recordSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE \"RecordSN\" = :SQLRecordSN").arg(Db::quoted(QString::fromLatin1(table))));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    return Db::exec(q, &m_error);
}

int KnowledgeStore::AddZYDisease(const QString &name, const QString &pinyin, const QString &reason, const QString &memo)
{
    // Reason is not length-checked; it is stored as the bytes reasonBytes makes from the text.
    if (!fits(kZYDiseases, "Name", name) || !fits(kZYDiseases, "PinYin", pinyin) || !fits(kZYDiseases, "Memo", memo))
        return -1;
    return insert(QStringLiteral("INSERT INTO \"ZYBL_ZD_ZYDesease\" (\"Name\", \"PinYin\", \"Reason\", \"Memo\") "
                                 "VALUES (:SQLName, :SQLPinYin, :SQLReason, :SQLMemo)"),
                  {{QStringLiteral(":SQLName"), name},
                   {QStringLiteral(":SQLPinYin"), pinyin},
                   {QStringLiteral(":SQLReason"), KnowledgeFiles::reasonBytes(reason)},
                   {QStringLiteral(":SQLMemo"), memo}});
}

bool KnowledgeStore::DeleteZYDisease(int recordSN)
{
    // Patterns go first, then the disease, and commit comes last. Any failed step rolls back both,
    // so neither is removed alone.
    if (!Db::beginWrite(m_db, &m_error))
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM \"ZYBL_ZD_ZYBZSZ\" WHERE \"DeseaseSN\" = :SQLDeseaseSN"));
    q.bindValue(QStringLiteral(":SQLDeseaseSN"), recordSN);
    if (!Db::exec(q, &m_error) || !removeRow(kZYDiseases, recordSN) || !Db::commit(m_db, &m_error)) {
        Db::rollback(m_db);
        return false;
    }
    return true;
}

// An empty string comes back both for a missing row and for a failed query. m_error is set only by
// the failure.
QString KnowledgeStore::Reason(int recordSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT \"Reason\" FROM \"ZYBL_ZD_ZYDesease\" WHERE \"RecordSN\" = :SQLRecordSN"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    if (!Db::exec(q, &m_error) || !q.next())
        return QString();
    return KnowledgeFiles::reasonText(q.value(0).toByteArray());
}

// When the disease row is gone, the INSERT ... SELECT inserts nothing, RETURNING gives no row and
// the result is -1. A new pattern starts with FJSN -1.
int KnowledgeStore::AddPattern(int diseaseSN, const QString &name, const QString &zh, const QString &fx, const QString &zf)
{
    if (!fits(kPatterns, "Name", name) || !fits(kPatterns, "ZH", zh) || !fits(kPatterns, "FX", fx) || !fits(kPatterns, "ZF", zf))
        return -1;
    // Only under a disease that is still there (another workstation may have deleted it).
    return insert(QStringLiteral("INSERT INTO \"ZYBL_ZD_ZYBZSZ\" (\"DeseaseSN\", \"Name\", \"ZH\", \"FX\", \"ZF\", \"FJ\", "
                                 "\"FJSN\", \"JJYY\") SELECT \"RecordSN\", :SQLName, :SQLZH, :SQLFX, :SQLZF, :SQLFJ, -1, "
                                 ":SQLJJYY FROM \"ZYBL_ZD_ZYDesease\" WHERE \"RecordSN\" = :SQLDeseaseSN"),
                  {{QStringLiteral(":SQLName"), name},
                   {QStringLiteral(":SQLZH"), zh},
                   {QStringLiteral(":SQLFX"), fx},
                   {QStringLiteral(":SQLZF"), zf},
                   {QStringLiteral(":SQLFJ"), QStringLiteral("未设置")},
                   {QStringLiteral(":SQLJJYY"), QStringLiteral("未用")},
                   {QStringLiteral(":SQLDeseaseSN"), diseaseSN}});
}

bool KnowledgeStore::DeletePattern(int recordSN)
{
    return removeRow(kPatterns, recordSN);
}

bool KnowledgeStore::LinkFormula(int patternSN, int formulaSN, const QString &formulaName)
{
    if (!fits(kPatterns, "FJ", formulaName))
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"ZYBL_ZD_ZYBZSZ\" SET \"FJ\" = :SQLFJ, \"FJSN\" = :SQLFJSN WHERE \"RecordSN\" = :SQLRecordSN"));
    q.bindValue(QStringLiteral(":SQLFJ"), formulaName);
    q.bindValue(QStringLiteral(":SQLFJSN"), formulaSN);
    q.bindValue(QStringLiteral(":SQLRecordSN"), patternSN);
    if (!Db::exec(q, &m_error))
        return false;
    // No row changed means the pattern was deleted meanwhile. That is reported as an error, not as
    // success.
    if (q.numRowsAffected() != 1) {
        m_error = QStringLiteral("该辨证已不存在!");
        return false;
    }
    return true;
}

int KnowledgeStore::AddXYDisease(const QString &mc, const QString &py)
{
    if (!fits(kXYDiseases, "MC", mc) || !fits(kXYDiseases, "PY", py))
        return -1;
    return insert(QStringLiteral("INSERT INTO \"ZYBL_ZD_XYDesease\" (\"MC\", \"PY\") VALUES (:SQLMC, :SQLPY)"),
                  {{QStringLiteral(":SQLMC"), mc}, {QStringLiteral(":SQLPY"), py}});
}

bool KnowledgeStore::DeleteXYDisease(int recordSN)
{
    return removeRow(kXYDiseases, recordSN);
}

// The LibraryStore's error is copied into m_error so callers read every failure through lastError.
bool KnowledgeStore::SetValue(const char *table, int key, const char *column, const QVariant &value)
{
    LibraryStore store(m_db);
    if (!store.setValue(table, key, column, value)) {
        m_error = store.lastError();
        return false;
    }
    return true;
}
