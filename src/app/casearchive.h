#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The whole case as one PDF for the hospital's record archive: a contents
// page, then the front page, the diagnoses, every progress note, every
// prescription, the chart of each monitoring kind that has readings, every
// examination sheet, every certificate and the fee statement, each drawn by
// its own printout and starting on a page of its own, every page numbered.
// The case is read whatever its seal and nothing is written, so a
// discharged case is archived as it stands.
namespace CaseArchive {

struct Entry {
    QString title;
    int firstPage = 0; // 1-based, counting the contents
};

struct Result {
    QList<Entry> contents;
    int pages = 0;
};

// Writes the archive of case `caseSN` from `db` into `fileName`; the fee
// statement names `operatorName` as its printer. False with a reason in
// `error` when the case cannot be read or a part cannot be set on the page.
bool Write(const QSqlDatabase &db, int caseSN, const QString &fileName, const QString &operatorName,
           QString *error, Result *result = nullptr);

// The job title of the printout, as the print queue and the PDF name it.
inline const QString kJobTitle = QStringLiteral("青岚舟病历系统-病案归档打印");

} // namespace CaseArchive
