#pragma once

#include <QString>

// The demo's ward: every demo patient in hospital without a bed gets a bed of
// his department, one of its doctors and one of its nurses.
namespace DemoWard {

bool Ensure(QString *error);

} // namespace DemoWard
