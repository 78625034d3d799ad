#pragma once

#include "case/casestore.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The case administration: every case by name, a page at a time, and the
// administrator's forced seal, forced unseal and deletion. Each change is one
// conditional statement (the deletion one transaction) whose outcome decides
// the answer, so a workstation sealing the case at the same moment is never
// overrun.
class CaseAdminStore
{
public:
    explicit CaseAdminStore(const QSqlDatabase &db) : m_db(db) {}

    // The administrator's key in LockOwnerSN.
    static constexpr int kAdministratorSN = 32768;

    // How many cases there are; -1 when the table cannot be read.
    int CountCases();
    // Up to `limit` cases from `offset` on, ordered by name (then number).
    QList<CaseListRow> ListCases(int offset, int limit, bool *ok = nullptr);
    // The place in that order of the first case whose pinyin begins with
    // `prefix` (counted in the name index, not walked); -1 when none does.
    int RowOfPinYin(const QString &prefix);
    // How many cases are sealed; -1 when the table cannot be read.
    int CountSealed();
    // One case by its number, for the command line; false when there is none.
    bool ReadCase(int caseSN, CaseListRow *row);

    enum class Result { Done, Missing, AlreadySealed, NotSealed, Sealed, Failed };
    // Seals a free case to the administrator.
    Result ForceSeal(int caseSN);
    // Lifts whoever's seal the case holds.
    Result ForceUnseal(int caseSN);
    // Deletes a free case with every row that belongs to it: progress notes,
    // monitoring readings, examination sheets, clinical diagnoses,
    // certificates, prescriptions with their items and the favourites made
    // from them, charges and deposits. One transaction; Sealed (and nothing
    // deleted) when the case is sealed.
    Result DeleteCase(int caseSN);

    QString lastError() const { return m_error; }

private:
    Result whyUnchanged(int caseSN, Result whenSealed, Result whenFree);

    QSqlDatabase m_db;
    QString m_error;
};
