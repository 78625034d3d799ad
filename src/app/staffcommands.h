#pragma once

#include <QString>
#include <QStringList>

// zyblctl's staff commands, on the database that the data-link file names (or
// the embedded one in the current folder). Lists go to stdout as CSV with a
// header row; messages to stderr. Exit status 0 done, 1 refused or failed.

// Opens the main database as `connection` for a command; false after one line on stderr.
bool openMainForCommand(const QString &udlPath, const QString &connection);

// operators: number, name, department, role, module, rights mask, whether a password is set.
int operatorsCommand(const QString &udlPath);
// sections: number and name.
int sectionsCommand(const QString &udlPath);
// loginlog --from YYYY-MM-DD --to YYYY-MM-DD: the login history's texts, newest first.
int loginLogCommand(const QString &udlPath, const QStringList &args);
// reset-password NAME: the new password twice on stdin (no echo on a terminal),
// checked by the login rules, stored as a hash; the operator's lock-out is cleared.
int resetPasswordCommand(const QString &udlPath, const QStringList &args);
