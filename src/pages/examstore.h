#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Scanned examination sheets of a case (ZYBL_FZJCLibrary); keys are serial
// numbers of kind 7.
class ExamStore
{
public:
    struct Sheet {
        int recordSN = -1;
        int caseSN = -1;
        QString noteID;
        QDateTime dateTime;
        QString reportWorker;
        QString result;
        QString memo;
        QByteArray content; // JPEG bytes; ListSheets leaves it empty
    };

    explicit ExamStore(const QSqlDatabase &db) : m_db(db) {}

    static constexpr int kSerialKind = 7;

    // The case's sheets in the order they were stored, without their pictures.
    QList<Sheet> ListSheets(int caseSN, bool *ok = nullptr);
    // The picture of one sheet; false when there is no such sheet.
    bool SheetContent(int recordSN, QByteArray *content);
    // One whole sheet; false when there is none.
    bool SheetBySN(int recordSN, Sheet *sheet);

    enum class Addition { Added, NoSerial, Failed };
    // Draws a new number and stores the sheet under it; NoSerial (nothing
    // stored) when no number can be drawn.
    Addition AddSheet(const Sheet &sheet, int *recordSN = nullptr);
    // Deletes the sheet only when it belongs to that case.
    bool DeleteSheet(int recordSN, int caseSN);

private:
    QSqlDatabase m_db;
};
