#pragma once

#include <QString>

// The demo's fees: most demo patients in hospital get two or three batches of
// charges from the catalogue and a deposit or two. A patient who already has
// charges is left alone, so a second start adds nothing.
namespace DemoFees {

bool Ensure(QString *error);

} // namespace DemoFees
