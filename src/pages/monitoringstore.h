#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Bedside measurements of a case (ZYBL_JKJCLibrary), one row per reading.
class MonitoringStore
{
public:
    struct Reading {
        int recordSN = -1;
        int caseSN = -1;       // PatientID
        QString patientName;
        int itemType = 0;
        int iValue[3] = {-1, -1, -1};
        double fValue[3] = {-1, -1, -1};
        QDateTime testTime;
        int operatorSN = -1;
        QString operatorName;
        QString comment;
    };

    explicit MonitoringStore(const QSqlDatabase &db) : m_db(db) {}

    // The case's readings of one kind, newest first; empty with `ok` false
    // when the table cannot be read. With valid `from`/`to` only those taken
    // between them (both inclusive).
    QList<Reading> ListReadings(int caseSN, int itemType, bool *ok = nullptr, const QDateTime &from = QDateTime(),
                                const QDateTime &to = QDateTime());
    bool AddReading(const Reading &reading, int *recordSN = nullptr);
    // Many at once in one transaction (the demo, benchmarks); false stores none.
    bool AddReadings(const QList<Reading> &readings);
    // Deletes the reading only when it belongs to that case; false when
    // nothing was deleted.
    bool DeleteReading(int recordSN, int caseSN);

private:
    QSqlDatabase m_db;
};
