#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// Medical certificates (ZYBL_MedicalNote), one row each.
class MedicalNoteStore
{
public:
    struct Note {
        int recordSN = -1;
        int caseSN = -1; // -1: written without a registered case
        QDate date;
        QString title, patientName, sex, age;
        QString gzdw, xzz;       // work unit, present address
        QString zjlb, zjhm;      // identity document kind and number
        QString jbzd, yhgj, ysjy; // diagnosis, prognosis, advice
        QString jgmc, doctorName;
    };

    static constexpr const char *kTable = "ZYBL_MedicalNote";

    explicit MedicalNoteStore(const QSqlDatabase &db) : m_db(db) {}

    // Why the last call failed or was refused, for the operator.
    QString lastError() const { return m_error; }

    // Stores the note with its texts trimmed; the new number, or -1 when a text
    // is longer than its column holds (nothing written) or the write failed.
    int Add(const Note &note);
    bool Fetch(int recordSN, Note *note);
    // The numbers of a case's certificates, oldest first; empty with `ok`
    // false when the table cannot be read.
    QList<int> RecordsOfCase(int caseSN, bool *ok = nullptr);
    // False when the row could not be deleted (or was already gone).
    bool Remove(int recordSN);

    // Certificates stored, -1 when the table cannot be read.
    int Count();

    // Column that the search menu's item (0 name, 1 address, 2 title, 3 doctor) searches.
    static QString SearchColumn(int item);

private:
    QSqlDatabase m_db;
    QString m_error;
};
