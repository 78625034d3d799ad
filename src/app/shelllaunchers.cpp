#include "app/shelllaunchers.h"

#include "case/launchers.h"
#include "recipe/recipeseldlg.h"
#include "recipe/zyfjseldlg.h"
#include "recipe/zytypeseldlg.h"
#include "staff/sectionanduserseldlg.h"
#include "ward/patientfeequerydlg.h"

void InstallShellLaunchers()
{
    // The certificates and the advisor join here as their
    // subsystems arrive; until then they answer cancel.
    Launchers::Hooks hooks;
    hooks.selectFormula = RunSelectFormula;
    hooks.selectHerbType = RunSelectHerbType;
    hooks.selectRecipe = RunSelectRecipe;
    hooks.selectSectionOrUser = SelectSectionOrUserDialog;
    hooks.showPatientFeeQuery = [](const CUserSecurityData &user) {
        Tm_PatientFeeQueryDlg dialog(user);
        return dialog.exec() == QDialog::Accepted ? Launchers::kOk : Launchers::kCancel;
    };
    Launchers::install(std::move(hooks));
}
