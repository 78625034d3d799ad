#pragma once

#include <QString>
#include <QStringList>

// CSV as zyblctl writes it: one record a line, fields quoted as RFC 4180 wants
// (a field holding a comma, quote or line break in double quotes, quotes doubled).
namespace Csv {

QString field(const QString &value);
// The fields joined with commas, without the line end.
QString line(const QStringList &fields);

} // namespace Csv
