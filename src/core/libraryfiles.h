#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The reference libraries as CSV files: the starter formulary built into the
// program, and the files a hospital exports, edits in a spreadsheet and loads
// back. One header row naming the columns; UTF-8 (with or without BOM) or GBK
// in, UTF-8 out, fields quoted as RFC 4180 wants.
//
// Loading merges: a line whose key (or, without one, whose name) is already
// in the table updates that row and keeps its key, so that prescriptions that
// refer to it stay right; other lines are added, under their own key when it
// is free, else under a new serial number. Rows that the file does not name
// are left alone.
namespace LibraryFiles {

enum class Kind { Drugs, Herbs, HerbTypes, Formulas, Templates, Beds };

// "drugs", "herbs", "herb-types", "formulas", "templates", "beds".
QString kindName(Kind kind);
bool kindFromName(const QString &name, Kind *kind);
QStringList kindNames();
// The header row of a kind, in order.
QStringList header(Kind kind);

struct Skip {
    int line = 0; // 1-based line of the file where the record starts
    QString reason;
};

struct Report {
    int added = 0;
    int updated = 0;
    int unchanged = 0;
    QList<Skip> skipped;
    QString error; // set when nothing was written because of it
    int usable() const { return added + updated + unchanged; }
};

// Loads `bytes` into the library of `kind` in one transaction. Nothing is
// written when no line is usable, when the header is wrong, or on a database
// failure (then `error` says why).
Report load(QSqlDatabase &db, Kind kind, const QByteArray &bytes);

// The whole library of `kind` as CSV; empty with `error` on failure.
QByteArray exportCsv(const QSqlDatabase &db, Kind kind, QString *error);

// The starter file of a kind built into the program; empty for beds.
QByteArray embedded(Kind kind);

// Loads every built-in starter file whose table is empty, in one transaction,
// categories before herbs before formulas. False with `error` on failure
// (nothing written). `skipped` receives "kind line N: reason" for lines left out.
bool loadStarter(QSqlDatabase &db, QString *error, QStringList *skipped = nullptr, bool *loaded = nullptr);

} // namespace LibraryFiles
