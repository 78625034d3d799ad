#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// Reads the whole main database and reports what is wrong, one line per
// finding; mends what is safe to mend.
namespace IntegrityCheck {

// Whether a stored case object reads; `why` says what is wrong when not.
// The case layer knows the stored form; the caller hands its reader in.
using CaseReader = std::function<bool(const QByteArray &bytes, QString *why)>;

// Fills `findings` (empty when all is well). False when the database could
// not be read at all (`error` says why).
bool run(const QSqlDatabase &db, const CaseReader &readCase, QStringList *findings, QString *error);

// In one transaction: recomputes charged and paid totals that differ from
// their rows, moves serial counters past their largest keys and lifts seals
// held by operators that do not exist. `repaired` gets a line per change.
bool repair(QSqlDatabase &db, QStringList *repaired, QString *error);

} // namespace IntegrityCheck
