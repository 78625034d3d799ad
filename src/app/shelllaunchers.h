#pragma once

// Gives the launchers of the lower layers the screens that the subsystems
// provide, so that one subsystem opens another's screen without including it.
void InstallShellLaunchers();
