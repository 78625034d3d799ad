#include "app/shelllaunchers.h"

#include "case/launchers.h"
#include "recipe/recipeseldlg.h"
#include "recipe/zyfjseldlg.h"
#include "recipe/zytypeseldlg.h"
#include "staff/sectionanduserseldlg.h"

void InstallShellLaunchers()
{
    // The certificates, the advisor and the fee statement join here as their
    // subsystems arrive; until then they answer cancel.
    Launchers::Hooks hooks;
    hooks.selectFormula = RunSelectFormula;
    hooks.selectHerbType = RunSelectHerbType;
    hooks.selectRecipe = RunSelectRecipe;
    hooks.selectSectionOrUser = SelectSectionOrUserDialog;
    Launchers::install(std::move(hooks));
}
