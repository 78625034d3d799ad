#pragma once

#include <QString>

// Demo prescriptions for the demo patients in hospital: a single-item, an
// infusion and a herbal prescription each (the first patient's infusion in
// three groups, its single-item prescription already booked), and a few
// favourites of two doctors in folders, one of them shared.
namespace DemoRecipes {

// Adds them unless the first patient in hospital already has prescriptions;
// false with a reason on failure.
bool Ensure(QString *error);

} // namespace DemoRecipes
