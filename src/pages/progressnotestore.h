#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The progress notes of a case (ZYBL_BCJLLibrary).
class ProgressNoteStore
{
public:
    struct Note {
        int recordSN = -1;
        int caseSN = -1;
        QDateTime dateTime;
        QString title;
        QString content;
        bool audited = false; // HasCheckPointed
        int upperWriterSN = -1;
        int lowerWriterSN = -1;
        QString writerName;   // of UpperWriterSN, without trailing blanks; read only
    };

    explicit ProgressNoteStore(const QSqlDatabase &db) : m_db(db) {}

    // The case's notes by time, then in the order they were written; empty
    // with `ok` false when the table cannot be read.
    QList<Note> ListNotes(int caseSN, bool *ok = nullptr);
    // One note by its number; false when there is none or it cannot be read.
    bool NoteBySN(int recordSN, Note *note);
    // Stores the note as given (its recordSN and writerName are ignored) and
    // hands back the number the database gave it.
    bool AddNote(const Note &note, int *recordSN = nullptr);

    enum class Removal { Deleted, NotDeleted, Failed };
    // Deletes the note of that case only while it is not audited, in one
    // statement, so an audit from another workstation cannot slip in between
    // a check and the delete. NotDeleted: audited (or gone meanwhile).
    Removal DeleteUnaudited(int recordSN, int caseSN);
    // Sets or clears the audit flag (the demo and the tests; no screen here does).
    bool SetAudited(int recordSN, bool audited);

private:
    QSqlDatabase m_db;
};
