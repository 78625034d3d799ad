#pragma once

#include <QString>

// Where an installed copy works. Started from the applications menu it lands
// in the user's home, so it works in the user's data folder instead (created
// on first start, the embedded database there); started in a folder that
// holds a data-link file or an embedded database, it keeps that folder.
// A copy run from its build tree always keeps the current folder.
namespace DataFolder {

// The folder an installed copy uses by default: ~/.local/share/zybl.
QString userDataFolder();
// True when the program runs from the folder it was installed to.
bool runsInstalled();
// Whether `folder` is one the program works in as it is.
bool holdsData(const QString &folder);
// Moves an installed copy into the user's data folder unless the current
// folder holds data; false with a reason when that folder cannot be made.
bool chooseWorkingFolder(QString *error);

} // namespace DataFolder
