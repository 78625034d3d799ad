#include "app/shelllaunchers.h"

#include "case/launchers.h"
#include "recipe/recipeseldlg.h"
#include "recipe/zyfjseldlg.h"
#include "recipe/zytypeseldlg.h"

void InstallShellLaunchers()
{
    // The certificates and the advisor join here as their subsystems arrive;
    // until then they answer cancel.
    Launchers::Hooks hooks;
    hooks.selectFormula = RunSelectFormula;
    hooks.selectHerbType = RunSelectHerbType;
    hooks.selectRecipe = RunSelectRecipe;
    Launchers::install(std::move(hooks));
}
