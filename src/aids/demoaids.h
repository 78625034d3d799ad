#pragma once

#include <QString>

// The demo's practice aids: certificates (one for a walk-in patient), work
// notes (one shared) and messages (one unread) between demo operators.
namespace DemoAids {

// Adds them once, when no certificate is stored yet. False on failure.
bool Ensure(QString *error);

} // namespace DemoAids
