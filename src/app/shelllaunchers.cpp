#include "app/shelllaunchers.h"

#include "aids/medicalnote.h"
#include "aids/studycampus.h"
#include "app/casearchive.h"
#include "case/launchers.h"
#include "core/casedatamodule.h"
#include "recipe/recipeseldlg.h"
#include "recipe/zyfjseldlg.h"
#include "recipe/zytypeseldlg.h"
#include "staff/sectionanduserseldlg.h"
#include "ward/patientfeequerydlg.h"

#include <QApplication>

void InstallShellLaunchers()
{
    Launchers::Hooks hooks;
    hooks.selectFormula = RunSelectFormula;
    hooks.selectHerbType = RunSelectHerbType;
    hooks.selectRecipe = RunSelectRecipe;
    hooks.selectSectionOrUser = SelectSectionOrUserDialog;
    hooks.showPatientFeeQuery = [](const CUserSecurityData &user) {
        Tm_PatientFeeQueryDlg dialog(user);
        return dialog.exec() == QDialog::Accepted ? Launchers::kOk : Launchers::kCancel;
    };
    hooks.showMedicalNote = [](TCaseObject *caseObject, int, const CUserSecurityData &user) {
        Tm_MedicalNote dialog(caseObject, user, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted ? Launchers::kOk : Launchers::kCancel;
    };
    hooks.showStudyCampus = [](const CUserSecurityData &user) {
        Tm_StudyCampus dialog(user, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted ? Launchers::kOk : Launchers::kCancel;
    };
    hooks.writeCaseArchive = [](int caseSN, const QString &fileName, QString *error) {
        return CaseArchive::Write(Tm_CaseDataModule::currentMainDb(), caseSN, fileName, QStringLiteral("病案归档"), error);
    };
    Launchers::install(std::move(hooks));
}
