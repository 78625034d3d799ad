#pragma once

#include <QImage>
#include <QString>

// Demo content of the case pages, for the demo patients: progress notes (one
// audited, one longer than a printed page), about a week of bedside readings
// of every kind, and a few examination sheets drawn here and stored as JPEG.
namespace DemoPages {

// Adds them to the data module's database unless the first demo patient
// already has notes; false with a reason on failure.
bool Ensure(QString *error);

// The drawn sheets: a blood count table (portrait) and an ECG strip (landscape).
QImage BloodCountSheet(const QString &patientName);
QImage EcgStrip(const QString &patientName);

} // namespace DemoPages
