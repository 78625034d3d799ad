#pragma once

#include <QString>
#include <QStringList>

// zyblctl's commands for the administrator of the database itself. Messages
// go to stderr; exit status 0 done, 1 refused, failed or (check) anything found.

// backup FILE: a consistent copy of the whole database as a SQLite file.
int backupCommand(const QString &udlPath, const QStringList &args);
// restore FILE [--replace]: loads such a copy into the database.
int restoreCommand(const QString &udlPath, const QStringList &args);
// check [--repair]: one line per finding on stdout; --repair mends what is safe.
int checkCommand(const QString &udlPath, const QStringList &args);
