#pragma once

#include <QSqlDatabase>
#include <QString>

// Demo content of the case pages: progress notes, a week of bedside readings
// of every kind and a few examination sheets drawn here and stored as JPEG.
// Adds nothing when the demo patients already have notes; false with a reason
// on failure.
namespace DemoPages {
bool fill(QSqlDatabase &db, QString *error);
}
