#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// CSV as zyblctl and the data files use it: one record a line, fields quoted
// as RFC 4180 wants (a field holding a comma, quote or line break in double
// quotes, quotes doubled).
namespace Csv {

// A file's text: UTF-8 (a byte-order mark dropped) when it reads as UTF-8, else GBK.
QString decode(const QByteArray &bytes);

struct Record {
    int line;           // 1-based line where the record starts
    QStringList fields;
    bool ok;            // false: a quote was never closed
};
// The records of `text`; a quoted field may hold commas, quotes ("") and line
// breaks. Blank lines are skipped.
QList<Record> read(const QString &text);

QString field(const QString &value);
// The fields joined with commas, without the line end.
QString line(const QStringList &fields);

} // namespace Csv
