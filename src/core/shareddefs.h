#pragma once

#include <QString>
#include <QStringList>

// Module number of this system among the programs that share the GLOBAL_ tables.
constexpr int kThisModule = 8;

// Lock owner key that stands for the system administrator.
constexpr int kAdministratorSN = 32768;

// Reserved fee categories.
constexpr int kFeeCategoryHerbal = 3;
constexpr int kFeeCategoryWestern = 9;

QString RoleName(int code);
QString ModuleName(int number);

// Payment kinds of a stay (ZYBL_CaseLibrary.PayFeeType): 1 全自费, 2 社保, 3 商业保险.
// The chooser's option texts, the label shown after choosing option `index`,
// and the label a stored code reads back as (empty for any other code).
QStringList PayFeeTypeOptions();
QString PayFeeTypeChosenLabel(int index);
QString PayFeeTypeName(int code);
