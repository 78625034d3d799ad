#pragma once

#include <QString>

// The demo's month of prescriptions: every doctor of the demo staff writes
// single-item, combination and herbal prescriptions for the demo patients in
// hospital over the last thirty days, some of them booked, some with advice,
// so that the statistics and the drug ranking have something to count.
namespace DemoRecipeStats {

// Adds them when the last thirty days hold fewer prescriptions than half of
// such a month, so a second start adds nothing. False on failure.
bool Ensure(QString *error);

} // namespace DemoRecipeStats
