#pragma once

#include "core/usersecurity.h"

#include <QString>
#include <functional>

class TCaseObject;

// Launchers of dialogs that a screen opens without knowing where they live:
// each shows its dialog modally and returns the modal result, 1 (OK) or 2
// (cancel). The case list is this layer's own; the others belong to the
// subsystems, so the shell installs them at start (Launchers::install) and a
// subsystem never includes another. One that is not installed answers cancel.

// Case list (Tm_CaseListDlg); `caseNumber` is -1 unless a case is chosen. `section` -1 lists all.
int SelectCase(const CUserSecurityData &user, const QString &prompt, quint8 discharged, int section, int &caseNumber);
int SelectFormula(const QString &prompt, int &formulaSN, QString &formulaName);
// An empty prompt opens the maintenance of the herb categories.
int SelectHerbType(const QString &prompt, int &typeSN, QString &typeName);
// `caseNumber` -1 lists the prescriptions of every case.
int SelectRecipe(const QString &prompt, int &recipeSN, int caseNumber);
// Medical certificates (Tm_MedicalNote) for a case, or without one (nullptr); mode 0 writes new ones.
int ShowMedicalNote(TCaseObject *caseObject, int mode, const CUserSecurityData &user);
// The medical knowledge advisor (Tm_StudyCampus); the operator's rights decide whether it edits.
int ShowStudyCampus(const CUserSecurityData &user);
// The operator (mode 0) or department (mode 1) picker (Tm_SectionAndUserSelDlg): the
// chosen name (a department's padded as stored) and key.
int SelectSectionOrUser(const QString &prompt, int mode, QString &name, int &sn);
// The patient fee statement (Tm_PatientFeeQueryDlg), opened by the admission desk too.
int ShowPatientFeeQuery(const CUserSecurityData &user);

// The whole case as one PDF for the record archive (the shell's archive
// printout), written into `fileName`; false with the reason in `error`.
bool WriteCaseArchive(int caseSN, const QString &fileName, QString *error);

namespace Launchers {

constexpr int kOk = 1;
constexpr int kCancel = 2;

struct Hooks {
    std::function<int(const QString &prompt, int &formulaSN, QString &formulaName)> selectFormula;
    std::function<int(const QString &prompt, int &typeSN, QString &typeName)> selectHerbType;
    std::function<int(const QString &prompt, int &recipeSN, int caseNumber)> selectRecipe;
    std::function<int(TCaseObject *caseObject, int mode, const CUserSecurityData &user)> showMedicalNote;
    std::function<int(const CUserSecurityData &user)> showStudyCampus;
    std::function<int(const QString &prompt, int mode, QString &name, int &sn)> selectSectionOrUser;
    std::function<int(const CUserSecurityData &user)> showPatientFeeQuery;
    std::function<bool(int caseSN, const QString &fileName, QString *error)> writeCaseArchive;
};

// Replaces every hook at once (the shell at start; tests with their own).
void install(Hooks hooks);
const Hooks &installed();

} // namespace Launchers
