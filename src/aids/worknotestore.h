#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Work notes (GLOBAL_UserWokeNote) and short messages (GLOBAL_UserSMS), tables
// shared with the sibling programs. Who may change a row is part of each
// statement, so a screen's own check is never the only one.
class WorkNoteStore
{
public:
    struct Note {
        int recordSN = -1;
        int ownerSN = -1;
        QString ownerName;
        QString title;
        QString content; // stored as GB18030 bytes
        bool shared = false;
        QDateTime dateTime;
    };
    struct Message {
        int recordSN = -1;
        int senderSN = -1;
        QString senderName;
        int receiverSN = -1;
        QString receiverName;
        QString title;
        QString content;
        QDateTime dateTime;
        bool read = false;
    };
    enum class Result { Done, NotOwner, AlreadyRead, Failed };

    explicit WorkNoteStore(const QSqlDatabase &db) : m_db(db) {}
    QString lastError() const { return m_error; }

    // One's own notes and everybody's shared ones, oldest first.
    QList<Note> Notes(int userSN, bool *ok = nullptr);
    // Title and content trimmed; the new number or -1.
    int AddNote(const Note &note);
    // Only the writer's own note is deleted or re-flagged.
    Result DeleteNote(int recordSN, int userSN);
    Result SetShared(int recordSN, int userSN, bool shared);

    // The messages `userSN` received, oldest first.
    QList<Message> Inbox(int userSN, bool *ok = nullptr);
    // Stored unread; title and content trimmed. The new number or -1.
    int Send(const Message &message);
    // Only the receiver deletes or marks his message.
    Result DeleteMessage(int recordSN, int userSN);
    Result MarkRead(int recordSN, int userSN);

private:
    Result missingOr(const char *table, int recordSN);

    QSqlDatabase m_db;
    QString m_error;
};
