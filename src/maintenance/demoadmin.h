#pragma once

#include <QString>

// The demo's stale seal: a patient in hospital whose doctor's workstation
// went down with the case open, so that the case administration has a seal
// to lift. Added once; a database with any sealed case is left alone.
namespace DemoAdmin {

bool Ensure(QString *error);

} // namespace DemoAdmin
