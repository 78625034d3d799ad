/*
 * Runs the notes and messages SQL for WorkNoteStore against the database given at construction.
 * Every statement is prepared with bound values and run through Db::exec, which records any error
 * in m_error for lastError. A write limited to one operator carries that operator's number in its
 * WHERE clause. When such a write changes no row, missingOr or MarkRead's follow-up query tells a
 * row owned by someone else from one that is gone. Inserts return the new RecordSN through
 * RETURNING.
 */
#include "aids/worknotestore.h"

#include "core/database.h"
#include "core/gbk.h"
#include "core/schema.h"

#include <QSqlQuery>

namespace {

// Returns an error text when the text exceeds the schema length for the column, else an empty
// string; a limit of 0 or less turns the check off. Example: with a Title limit of 40, a
// 41-character title gives a message naming the caption and 40.
QString tooLong(const QString &text, const char *table, const char *column, const char *caption)
{
    const int limit = Schema::maxLength(QString::fromLatin1(table), QString::fromLatin1(column));
    if (limit > 0 && text.size() > limit)
        return QStringLiteral("%1超过了%2个字符!").arg(QString::fromUtf8(caption)).arg(limit);
    return QString();
}

} // namespace

QList<WorkNoteStore::Note> WorkNoteStore::Notes(int userSN, bool *ok)
{
    QList<Note> notes;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Selects the user's own notes plus any note flagged shared. RecordSN breaks ties between
    // equal times, so the order is the same on every load.
    q.prepare(QStringLiteral("SELECT \"RecordSN\", \"OwnerSN\", \"OwnerName\", \"Title\", \"Content\", \"HasShared\", \"DateTime\" "
                             "FROM \"GLOBAL_UserWokeNote\" WHERE \"OwnerSN\" = :SQLOwnerSN OR \"HasShared\" <> 0 "
                             "ORDER BY \"DateTime\", \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLOwnerSN"), userSN);
    // On failure the list comes back empty and ok, if given, is false, so an empty list alone does
    // not mean there are no notes.
    const bool done = Db::exec(q, &m_error);
    if (ok)
        *ok = done;
    while (done && q.next()) {
        Note n;
        n.recordSN = q.value(0).toInt();
        n.ownerSN = q.value(1).toInt();
        n.ownerName = q.value(2).toString().trimmed();
        n.title = q.value(3).toString();
        // Note content is kept as GB18030 bytes and decoded here, matching the encoding in
        // AddNote; message content is read as a plain string.
        n.content = Gbk::fromGb18030(q.value(4).toByteArray());
        n.shared = q.value(5).toInt() != 0;
        n.dateTime = Db::dateTimeFromDb(q.value(6));
        notes << n;
    }
    return notes;
}

int WorkNoteStore::AddNote(const Note &note)
{
    // The length check runs before anything is written; on failure nothing is inserted and -1 is
    // returned with the reason in m_error.
    m_error = tooLong(note.title.trimmed(), "GLOBAL_UserWokeNote", "Title", "日志标题");
    if (!m_error.isEmpty())
        return -1;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO \"GLOBAL_UserWokeNote\" (\"OwnerSN\", \"OwnerName\", \"Title\", \"Content\", "
                             "\"HasShared\", \"DateTime\") VALUES (:SQLOwnerSN, :SQLOwnerName, :SQLTitle, :SQLContent, "
                             ":SQLShared, :SQLDateTime) RETURNING \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLOwnerSN"), note.ownerSN);
    // The owner name is cut to 10 characters, while message sender and receiver names are cut to
    // 50.
    q.bindValue(QStringLiteral(":SQLOwnerName"), note.ownerName.left(10));
    q.bindValue(QStringLiteral(":SQLTitle"), note.title.trimmed());
    q.bindValue(QStringLiteral(":SQLContent"), Gbk::toGb18030(note.content.trimmed()));
    q.bindValue(QStringLiteral(":SQLShared"), note.shared ? 1 : 0);
    // An invalid time falls back to the moment of insertion.
    q.bindValue(QStringLiteral(":SQLDateTime"), Db::toDb(note.dateTime.isValid() ? note.dateTime : QDateTime::currentDateTime()));
    // RETURNING yields one row holding the new RecordSN; a failed statement or a missing row gives
    // -1.
    if (!Db::exec(q, &m_error) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Called when an owner-limited statement changed no row. If the record exists it belongs to
// someone else (NotOwner); if not, the result is Failed with a "no longer exists" text; a query
// error is also Failed.
WorkNoteStore::Result WorkNoteStore::missingOr(const char *table, int recordSN)
{
    QSqlQuery q(m_db);
    // The table name cannot be a bound value, so it is quoted into the text; only the record
    // number is bound.
    q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE \"RecordSN\" = :SQLRecordSN").arg(Db::quoted(QString::fromLatin1(table))));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    if (!Db::exec(q, &m_error))
        return Result::Failed;
    if (q.next())
        return Result::NotOwner;
    m_error = QStringLiteral("该记录已不存在!");
    return Result::Failed;
}

WorkNoteStore::Result WorkNoteStore::DeleteNote(int recordSN, int userSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM \"GLOBAL_UserWokeNote\" WHERE \"RecordSN\" = :SQLRecordSN AND \"OwnerSN\" = :SQLOwnerSN"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    q.bindValue(QStringLiteral(":SQLOwnerSN"), userSN);
    if (!Db::exec(q, &m_error))
        return Result::Failed;
    // Zero affected rows means the note is either another operator's or already deleted; missingOr
    // decides which.
    return q.numRowsAffected() > 0 ? Result::Done : missingOr("GLOBAL_UserWokeNote", recordSN);
}

WorkNoteStore::Result WorkNoteStore::SetShared(int recordSN, int userSN, bool shared)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"GLOBAL_UserWokeNote\" SET \"HasShared\" = :SQLShared "
                             "WHERE \"RecordSN\" = :SQLRecordSN AND \"OwnerSN\" = :SQLOwnerSN"));
    q.bindValue(QStringLiteral(":SQLShared"), shared ? 1 : 0);
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    q.bindValue(QStringLiteral(":SQLOwnerSN"), userSN);
    if (!Db::exec(q, &m_error))
        return Result::Failed;
    return q.numRowsAffected() > 0 ? Result::Done : missingOr("GLOBAL_UserWokeNote", recordSN);
}

QList<WorkNoteStore::Message> WorkNoteStore::Inbox(int userSN, bool *ok)
{
    QList<Message> list;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"RecordSN\", \"SenderSN\", \"SenderName\", \"ReceiverSN\", \"ReceiverName\", \"Title\", "
                             "\"Content\", \"DateTime\", \"HasRead\" FROM \"GLOBAL_UserSMS\" "
                             "WHERE \"ReceiverSN\" = :SQLReceiverSN ORDER BY \"DateTime\", \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLReceiverSN"), userSN);
    const bool done = Db::exec(q, &m_error);
    if (ok)
        *ok = done;
    while (done && q.next()) {
        Message m;
        m.recordSN = q.value(0).toInt();
        m.senderSN = q.value(1).toInt();
        m.senderName = q.value(2).toString().trimmed();
        m.receiverSN = q.value(3).toInt();
        m.receiverName = q.value(4).toString().trimmed();
        m.title = q.value(5).toString();
        m.content = q.value(6).toString();
        m.dateTime = Db::dateTimeFromDb(q.value(7));
        m.read = q.value(8).toInt() != 0;
        list << m;
    }
    return list;
}

int WorkNoteStore::Send(const Message &message)
{
    // The title limit is checked against the messages table's own schema length before inserting.
    m_error = tooLong(message.title.trimmed(), "GLOBAL_UserSMS", "Title", "短消息标题");
    if (!m_error.isEmpty())
        return -1;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO \"GLOBAL_UserSMS\" (\"SenderSN\", \"SenderName\", \"ReceiverSN\", \"ReceiverName\", "
                             "\"Title\", \"Content\", \"DateTime\", \"HasRead\") VALUES (:SQLSenderSN, :SQLSenderName, "
                             ":SQLReceiverSN, :SQLReceiverName, :SQLTitle, :SQLContent, :SQLDateTime, 0) RETURNING \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLSenderSN"), message.senderSN);
    q.bindValue(QStringLiteral(":SQLSenderName"), message.senderName.trimmed().left(50));
    q.bindValue(QStringLiteral(":SQLReceiverSN"), message.receiverSN);
    q.bindValue(QStringLiteral(":SQLReceiverName"), message.receiverName.trimmed().left(50));
    q.bindValue(QStringLiteral(":SQLTitle"), message.title.trimmed());
    q.bindValue(QStringLiteral(":SQLContent"), message.content.trimmed());
    q.bindValue(QStringLiteral(":SQLDateTime"),
                Db::toDb(message.dateTime.isValid() ? message.dateTime : QDateTime::currentDateTime()));
    if (!Db::exec(q, &m_error) || !q.next())
        return -1;
    return q.value(0).toInt();
}

WorkNoteStore::Result WorkNoteStore::DeleteMessage(int recordSN, int userSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM \"GLOBAL_UserSMS\" WHERE \"RecordSN\" = :SQLRecordSN AND \"ReceiverSN\" = :SQLReceiverSN"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    q.bindValue(QStringLiteral(":SQLReceiverSN"), userSN);
    if (!Db::exec(q, &m_error))
        return Result::Failed;
    return q.numRowsAffected() > 0 ? Result::Done : missingOr("GLOBAL_UserSMS", recordSN);
}

WorkNoteStore::Result WorkNoteStore::MarkRead(int recordSN, int userSN)
{
    QSqlQuery q(m_db);
    // Only an unread row (HasRead null or 0) is updated, so marking an already-read message
    // changes nothing and falls through to the check below.
    q.prepare(QStringLiteral("UPDATE \"GLOBAL_UserSMS\" SET \"HasRead\" = 1 WHERE \"RecordSN\" = :SQLRecordSN "
                             "AND \"ReceiverSN\" = :SQLReceiverSN AND (\"HasRead\" IS NULL OR \"HasRead\" = 0)"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    q.bindValue(QStringLiteral(":SQLReceiverSN"), userSN);
    if (!Db::exec(q, &m_error))
        return Result::Failed;
    if (q.numRowsAffected() > 0)
        return Result::Done;
    // Not changed: already read, someone else's, or gone.
    QSqlQuery check(m_db);
    check.prepare(QStringLiteral("SELECT \"ReceiverSN\" FROM \"GLOBAL_UserSMS\" WHERE \"RecordSN\" = :SQLRecordSN"));
    check.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    if (!Db::exec(check, &m_error))
        return Result::Failed;
    if (!check.next()) {
        m_error = QStringLiteral("该记录已不存在!");
        return Result::Failed;
    }
    // If the row exists and is the user's, it was already read; otherwise it belongs to another
    // receiver.
    return check.value(0).toInt() == userSN ? Result::AlreadyRead : Result::NotOwner;
}
