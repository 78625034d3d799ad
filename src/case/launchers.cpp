#include "case/launchers.h"

namespace Launchers {

namespace {
Hooks &hooks()
{
    static Hooks table;
    return table;
}
} // namespace

void install(Hooks table)
{
    hooks() = std::move(table);
}

const Hooks &installed()
{
    return hooks();
}

} // namespace Launchers

using Launchers::kCancel;

int SelectFormula(const QString &prompt, int &formulaSN, QString &formulaName)
{
    const auto &hook = Launchers::installed().selectFormula;
    return hook ? hook(prompt, formulaSN, formulaName) : kCancel;
}

int SelectHerbType(const QString &prompt, int &typeSN, QString &typeName)
{
    const auto &hook = Launchers::installed().selectHerbType;
    return hook ? hook(prompt, typeSN, typeName) : kCancel;
}

int SelectRecipe(const QString &prompt, int &recipeSN, int caseNumber)
{
    const auto &hook = Launchers::installed().selectRecipe;
    return hook ? hook(prompt, recipeSN, caseNumber) : kCancel;
}

int ShowMedicalNote(TCaseObject *caseObject, int mode, const CUserSecurityData &user)
{
    const auto &hook = Launchers::installed().showMedicalNote;
    return hook ? hook(caseObject, mode, user) : kCancel;
}

int ShowStudyCampus(const CUserSecurityData &user)
{
    const auto &hook = Launchers::installed().showStudyCampus;
    return hook ? hook(user) : kCancel;
}

int SelectSectionOrUser(const QString &prompt, int mode, QString &name, int &sn)
{
    const auto &hook = Launchers::installed().selectSectionOrUser;
    return hook ? hook(prompt, mode, name, sn) : kCancel;
}

int ShowPatientFeeQuery(const CUserSecurityData &user)
{
    const auto &hook = Launchers::installed().showPatientFeeQuery;
    return hook ? hook(user) : kCancel;
}

bool WriteCaseArchive(int caseSN, const QString &fileName, QString *error)
{
    const auto &hook = Launchers::installed().writeCaseArchive;
    if (hook)
        return hook(caseSN, fileName, error);
    if (error)
        *error = QStringLiteral("本程序不能打印病案归档");
    return false;
}
