#include "app/shelllaunchers.h"

#include "case/launchers.h"
#include "staff/sectionanduserseldlg.h"

void InstallShellLaunchers()
{
    // The formula, herb-category and prescription pickers, the certificates and
    // the advisor join here as their subsystems arrive; until then they answer cancel.
    Launchers::Hooks hooks;
    hooks.selectSectionOrUser = SelectSectionOrUserDialog;
    Launchers::install(hooks);
}
