#include "pages/progressnotestore.h"

#include "core/database.h"
#include "pages/storedates.h"
#include "core/textutil.h"

#include <QSqlQuery>

namespace {

QString stored(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

const QString kSelect = QStringLiteral(
    "SELECT n.\"CaseSN\", n.\"Content\", n.\"DateTime\", n.\"HasCheckPointed\", n.\"LowerWriterSN\", n.\"RecordSN\", "
    "n.\"Title\", n.\"UpperWriterSN\", u.\"UserName\" FROM \"ZYBL_BCJLLibrary\" n "
    "LEFT JOIN \"GLOBAL_UserLib\" u ON u.\"RecordSN\" = n.\"UpperWriterSN\" ");

ProgressNoteStore::Note readNote(const QSqlQuery &q)
{
    ProgressNoteStore::Note n;
    n.caseSN = q.value(0).toInt();
    n.content = q.value(1).toString();
    n.dateTime = PageDateTimeFromDb(q.value(2));
    n.audited = q.value(3).toInt() != 0;
    n.lowerWriterSN = q.value(4).isNull() ? -1 : q.value(4).toInt();
    n.recordSN = q.value(5).toInt();
    n.title = q.value(6).toString();
    n.upperWriterSN = q.value(7).isNull() ? -1 : q.value(7).toInt();
    n.writerName = TrimRight(q.value(8).toString());
    return n;
}

} // namespace

QList<ProgressNoteStore::Note> ProgressNoteStore::ListNotes(int caseSN, bool *ok)
{
    QList<Note> notes;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(kSelect + QStringLiteral("WHERE n.\"CaseSN\" = :SQLCaseSN ORDER BY n.\"DateTime\", n.\"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    const bool read = q.exec();
    while (read && q.next())
        notes.append(readNote(q));
    if (ok)
        *ok = read;
    return notes;
}

bool ProgressNoteStore::NoteBySN(int recordSN, Note *note)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(kSelect + QStringLiteral("WHERE n.\"RecordSN\" = :SQLRecordSN"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    if (!q.exec() || !q.next())
        return false;
    if (note)
        *note = readNote(q);
    return true;
}

bool ProgressNoteStore::AddNote(const Note &note, int *recordSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_BCJLLibrary\" (\"CaseSN\", \"Title\", \"Content\", \"DateTime\", "
                             "\"HasCheckPointed\", \"UpperWriterSN\", \"LowerWriterSN\") VALUES (:SQLCaseSN, :SQLTitle, "
                             ":SQLContent, :SQLDateTime, :SQLChecked, :SQLUpper, :SQLLower) RETURNING \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLCaseSN"), note.caseSN);
    q.bindValue(QStringLiteral(":SQLTitle"), stored(note.title));
    q.bindValue(QStringLiteral(":SQLContent"), stored(note.content));
    q.bindValue(QStringLiteral(":SQLDateTime"), Db::toDb(note.dateTime));
    q.bindValue(QStringLiteral(":SQLChecked"), note.audited ? 1 : 0);
    q.bindValue(QStringLiteral(":SQLUpper"), note.upperWriterSN);
    q.bindValue(QStringLiteral(":SQLLower"), note.lowerWriterSN);
    if (!q.exec() || !q.next())
        return false;
    if (recordSN)
        *recordSN = q.value(0).toInt();
    return true;
}

ProgressNoteStore::Removal ProgressNoteStore::DeleteUnaudited(int recordSN, int caseSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM \"ZYBL_BCJLLibrary\" WHERE \"RecordSN\" = :SQLRecordSN AND \"CaseSN\" = :SQLCaseSN "
                             "AND (\"HasCheckPointed\" IS NULL OR \"HasCheckPointed\" = 0)"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    if (!q.exec())
        return Removal::Failed;
    return q.numRowsAffected() > 0 ? Removal::Deleted : Removal::NotDeleted;
}

bool ProgressNoteStore::SetAudited(int recordSN, bool audited)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"ZYBL_BCJLLibrary\" SET \"HasCheckPointed\" = :SQLChecked WHERE \"RecordSN\" = :SQLRecordSN"));
    q.bindValue(QStringLiteral(":SQLChecked"), audited ? 1 : 0);
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    return q.exec() && q.numRowsAffected() == 1;
}
