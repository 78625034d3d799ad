#pragma once

#include <QString>

// The demo database's libraries: the starter formulary, and wards and beds
// for each of its departments.
namespace DemoLibrary {

// Loads the starter formulary into empty library tables and gives every
// department without beds two to four wards of two to four beds. Run after
// the demo's departments exist. False on failure.
bool Ensure(QString *error);

} // namespace DemoLibrary
