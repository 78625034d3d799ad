#pragma once

#include <QImage>
#include <QString>

// Handing a picture to the external viewer the options name: the front page's
// reference pictures and the examination sheets go the same way.
namespace PictureViewer {

// The file a picture is handed over in: in a folder private to this run,
// removed when the program ends; empty when no such folder can be made.
QString TempFile();

// Writes `picture` to TempFile() and starts `viewer` on it. Each refusal or
// failure is told through the prompter: no viewer set, no picture
// (`nothingToView`), the file not written, and the ways a start can fail.
// True when the viewer was started.
bool View(const QString &viewer, const QImage &picture, const QString &nothingToView);

} // namespace PictureViewer
