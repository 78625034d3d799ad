#pragma once

#include <QString>

// The administrator's log: database errors, refused logins, forced seals and
// deletions, each a line with time, workstation and operator, in a file
// "zybl.log" in the user's data folder that rotates at 1 MB (five kept).
// Callers write what happened and which record; never a password and never
// a case's contents.
namespace AdminLog {

enum class Kind { DatabaseError, LoginRefused, ForcedSeal, Deletion };

// The operator named on the following lines (empty: nobody is logged in).
void setOperator(int userSN, const QString &name);

void write(Kind kind, const QString &text);

// The log file; ZYBL_LOG_DIR overrides the folder (tests).
QString filePath();

} // namespace AdminLog
