#pragma once

#include "core/libraryfiles.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QStringList>

// The fee catalogue as one CSV file, a line per item under its category:
//   Category,CategoryPinYin,Name,PinYin,Fee,Unit,InsureLevel
// A category without items is a line with the item fields empty. Loading
// merges: a category is found by its name, an item by its category and name;
// a found item takes the file's code, price, unit and class and keeps its key
// (so charges that name it stay right); the rest is added. Nothing is deleted.
namespace FeeFiles {

QStringList header();

// In one transaction of its own, or (`ownTransaction` false) in the caller's.
LibraryFiles::Report load(QSqlDatabase &db, const QByteArray &bytes, bool ownTransaction = true);
// Empty with `error` on failure.
QByteArray exportCsv(const QSqlDatabase &db, QString *error);
// The starter catalogue built into the program (data/fees.csv).
QByteArray embedded();

} // namespace FeeFiles
