#pragma once

#include <QString>
#include <QStringList>

// zyblctl's case administration and register commands, through the same
// stores and rules as the maintenance page and the register screens. Lists
// go to stdout as CSV; messages to stderr. Exit status 0 done, 1 refused or
// failed (or a wrong command line).

// case-seal NUMBER: seals a free case to the administrator.
int caseSealCommand(const QString &udlPath, const QStringList &args);
// case-unseal NUMBER: lifts any seal (one a crashed workstation left).
int caseUnsealCommand(const QString &udlPath, const QStringList &args);
// case-delete NUMBER --yes: deletes a free case with all its rows.
int caseDeleteCommand(const QString &udlPath, const QStringList &args);
// age-analysis FROM TO [--sex 男|女] [--now "YYYY-MM-DD hh:mm:ss"]
int ageAnalysisCommand(const QString &udlPath, const QStringList &args);
// origin-analysis TEXT [--sex 男|女]
int originAnalysisCommand(const QString &udlPath, const QStringList &args);
// roster (--numbers A B | --admitted D1 D2 | --discharged D1 D2) [--section N] [--pdf FILE]
// The PDF needs a GUI application object (zyblctl print roster makes one).
int rosterCommand(const QString &udlPath, const QStringList &args, bool pdfAllowed);
