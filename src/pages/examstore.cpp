#include "pages/examstore.h"

#include "core/corestore.h"
#include "core/database.h"
#include "pages/storedates.h"

#include <QSqlQuery>

namespace {

QString stored(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

QList<ExamStore::Sheet> ExamStore::ListSheets(int caseSN, bool *ok)
{
    QList<Sheet> sheets;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"RecordSN\", \"CaseSN\", \"NoteID\", \"DateTime\", \"ReportWorker\", \"Result\", \"Memo\" "
                             "FROM \"ZYBL_FZJCLibrary\" WHERE \"CaseSN\" = :SQLCaseSN ORDER BY \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    const bool read = q.exec();
    while (read && q.next()) {
        Sheet s;
        s.recordSN = q.value(0).toInt();
        s.caseSN = q.value(1).toInt();
        s.noteID = q.value(2).toString();
        s.dateTime = PageDateTimeFromDb(q.value(3));
        s.reportWorker = q.value(4).toString();
        s.result = q.value(5).toString();
        s.memo = q.value(6).toString();
        sheets.append(s);
    }
    if (ok)
        *ok = read;
    return sheets;
}

bool ExamStore::SheetContent(int recordSN, QByteArray *content)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"Content\" FROM \"ZYBL_FZJCLibrary\" WHERE \"RecordSN\" = :SQLRecordSN"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    if (!q.exec() || !q.next())
        return false;
    if (content)
        *content = q.value(0).toByteArray();
    return true;
}

bool ExamStore::SheetBySN(int recordSN, Sheet *sheet)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"RecordSN\", \"CaseSN\", \"NoteID\", \"DateTime\", \"ReportWorker\", \"Result\", \"Memo\", "
                             "\"Content\" FROM \"ZYBL_FZJCLibrary\" WHERE \"RecordSN\" = :SQLRecordSN"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    if (!q.exec() || !q.next())
        return false;
    if (sheet) {
        sheet->recordSN = q.value(0).toInt();
        sheet->caseSN = q.value(1).toInt();
        sheet->noteID = q.value(2).toString();
        sheet->dateTime = PageDateTimeFromDb(q.value(3));
        sheet->reportWorker = q.value(4).toString();
        sheet->result = q.value(5).toString();
        sheet->memo = q.value(6).toString();
        sheet->content = q.value(7).toByteArray();
    }
    return true;
}

ExamStore::Addition ExamStore::AddSheet(const Sheet &sheet, int *recordSN)
{
    const int sn = CoreStore(m_db).nextSN(kSerialKind);
    if (sn < 0)
        return Addition::NoSerial;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_FZJCLibrary\" (\"RecordSN\", \"CaseSN\", \"MZJLSN\", \"NoteID\", \"DateTime\", "
                             "\"ReportWorker\", \"Result\", \"Memo\", \"Content\") VALUES (:SQLRecordSN, :SQLCaseSN, -1, "
                             ":SQLNoteID, :SQLDateTime, :SQLWorker, :SQLResult, :SQLMemo, :SQLContent)"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), sn);
    q.bindValue(QStringLiteral(":SQLCaseSN"), sheet.caseSN);
    q.bindValue(QStringLiteral(":SQLNoteID"), stored(sheet.noteID));
    q.bindValue(QStringLiteral(":SQLDateTime"), Db::toDb(sheet.dateTime));
    q.bindValue(QStringLiteral(":SQLWorker"), stored(sheet.reportWorker));
    q.bindValue(QStringLiteral(":SQLResult"), stored(sheet.result));
    q.bindValue(QStringLiteral(":SQLMemo"), stored(sheet.memo));
    q.bindValue(QStringLiteral(":SQLContent"), sheet.content);
    if (!q.exec())
        return Addition::Failed;
    if (recordSN)
        *recordSN = sn;
    return Addition::Added;
}

bool ExamStore::DeleteSheet(int recordSN, int caseSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM \"ZYBL_FZJCLibrary\" WHERE \"RecordSN\" = :SQLRecordSN AND \"CaseSN\" = :SQLCaseSN"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    return q.exec() && q.numRowsAffected() == 1;
}
