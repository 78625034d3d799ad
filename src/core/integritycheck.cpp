#include "core/integritycheck.h"

#include "core/corestore.h"
#include "core/database.h"
#include "core/serialkeys.h"
#include "core/shareddefs.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace IntegrityCheck {

namespace {

// Rows that belong to another row: a prescription's items, a case's pages.
struct Owned {
    const char *table;
    const char *key;
    const char *column;
    const char *owner;
    const char *ownerKey;
    const char *what; // the owner, as the finding names it
};
const Owned kOwned[] = {
    {"ZYBL_RecipeItem", "RecordSN", "RecipeSN", "ZYBL_RecipeLibrary", "RecordSN", "prescription"},
    {"ZYBL_BCJLLibrary", "RecordSN", "CaseSN", "ZYBL_CaseLibrary", "CaseSN", "case"},
    {"ZYBL_JKJCLibrary", "RecordSN", "PatientID", "ZYBL_CaseLibrary", "CaseSN", "case"},
    {"ZYBL_FZJCLibrary", "RecordSN", "CaseSN", "ZYBL_CaseLibrary", "CaseSN", "case"},
    {"ZYBL_LCZDLibrary", "RecordSN", "CaseSN", "ZYBL_CaseLibrary", "CaseSN", "case"},
};

// Money is kept to the fen; smaller differences are the sum's rounding.
constexpr double kMoneyTolerance = 0.005;

QString q(const char *name)
{
    return Db::quoted(QString::fromLatin1(name));
}

bool query(QSqlQuery &query, const QString &sql, QString *error)
{
    query.setForwardOnly(true);
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError().text() + QStringLiteral(" [") + sql.left(100) + QLatin1Char(']');
    return false;
}

struct TotalFinding {
    int caseSN;
    bool charges;
    double stored;
    double rows;
};

const char *const kTotalsSql =
    "SELECT c.\"CaseSN\", c.\"UsedFeeTotal\", c.\"PayFeeTotal\", "
    "(SELECT COALESCE(SUM(f.\"HJ\"), 0) FROM \"ZYBL_FeeMemo\" f WHERE f.\"CaseSN\" = c.\"CaseSN\"), "
    "(SELECT COALESCE(SUM(p.\"Fee\"), 0) FROM \"ZYBL_PatientPayFeeLibrary\" p WHERE p.\"CaseSN\" = c.\"CaseSN\") "
    "FROM \"ZYBL_CaseLibrary\" c ORDER BY c.\"CaseSN\"";

bool wrongTotals(const QSqlDatabase &db, QList<TotalFinding> *found, QString *error)
{
    QSqlQuery t(db);
    if (!query(t, QString::fromLatin1(kTotalsSql), error))
        return false;
    while (t.next()) {
        const int sn = t.value(0).toInt();
        const double used = t.value(1).toDouble(), paid = t.value(2).toDouble();
        const double charged = t.value(3).toDouble(), payments = t.value(4).toDouble();
        if (std::fabs(used - charged) > kMoneyTolerance)
            found->append({sn, true, used, charged});
        if (std::fabs(paid - payments) > kMoneyTolerance)
            found->append({sn, false, paid, payments});
    }
    return true;
}

const char *const kStaleSealsSql =
    "SELECT c.\"CaseSN\", c.\"LockOwnerSN\" FROM \"ZYBL_CaseLibrary\" c WHERE c.\"IsLocked\" <> 0 "
    "AND c.\"LockOwnerSN\" <> %1 AND NOT EXISTS (SELECT 1 FROM \"GLOBAL_UserLib\" u "
    "WHERE u.\"RecordSN\" = c.\"LockOwnerSN\") ORDER BY c.\"CaseSN\"";

struct CounterFinding {
    const char *column;
    qint64 counter;
    qint64 largest;
};

bool countersBehind(const QSqlDatabase &db, QList<CounterFinding> *found, QString *error)
{
    QSqlQuery row(db);
    if (!query(row, QStringLiteral("SELECT * FROM \"ZYBL_NextSNTable\""), error))
        return false;
    const bool hasRow = row.next();
    for (const SerialKeys::Key &key : SerialKeys::all()) {
        qint64 top = -1;
        if (!SerialKeys::largest(db, key, &top, error))
            return false;
        const char *column = CoreStore::serialColumn(key.kind);
        const qint64 counter = hasRow ? row.value(QString::fromLatin1(column)).toLongLong() : 0;
        // The counter holds the next number to hand out.
        if (counter <= top)
            found->append({column, counter, top});
    }
    return true;
}

} // namespace

bool run(const QSqlDatabase &db, const CaseReader &readCase, QStringList *findings, QString *error)
{
    findings->clear();
    if (Db::dialectOf(db) == Dialect::SQLite) {
        QSqlQuery check(db);
        if (!query(check, QStringLiteral("PRAGMA integrity_check"), error))
            return false;
        while (check.next()) {
            const QString line = check.value(0).toString();
            if (line != QLatin1String("ok"))
                findings->append(QStringLiteral("integrity_check: %1").arg(line));
        }
    }

    // Case objects, a chunk at a time: they are the bulk of the database.
    {
        int last = INT_MIN;
        for (;;) {
            QSqlQuery c(db);
            c.setForwardOnly(true);
            c.prepare(QStringLiteral("SELECT \"CaseSN\", \"CaseData\" FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" > :SQLLast "
                                     "ORDER BY \"CaseSN\" LIMIT 1000"));
            c.bindValue(QStringLiteral(":SQLLast"), last);
            if (!Db::exec(c, error))
                return false;
            int got = 0;
            while (c.next()) {
                ++got;
                last = c.value(0).toInt();
                if (c.value(1).isNull())
                    continue;
                QString why;
                if (readCase && !readCase(c.value(1).toByteArray(), &why))
                    findings->append(QStringLiteral("ZYBL_CaseLibrary %1: the stored case object does not read: %2")
                                         .arg(last).arg(why));
            }
            if (got < 1000)
                break;
        }
    }

    QList<TotalFinding> totals;
    if (!wrongTotals(db, &totals, error))
        return false;
    for (const TotalFinding &t : std::as_const(totals))
        findings->append(QStringLiteral("ZYBL_CaseLibrary %1: %2 total %3 differs from its rows' sum %4")
                             .arg(t.caseSN).arg(QLatin1String(t.charges ? "charged" : "paid"))
                             .arg(t.stored, 0, 'f', 2).arg(t.rows, 0, 'f', 2));

    for (const Owned &o : kOwned) {
        QSqlQuery r(db);
        if (!query(r, QStringLiteral("SELECT t.%1, t.%2 FROM %3 t WHERE NOT EXISTS (SELECT 1 FROM %4 o WHERE o.%5 = t.%2) "
                                     "ORDER BY t.%1")
                          .arg(q(o.key), q(o.column), q(o.table), q(o.owner), q(o.ownerKey)), error))
            return false;
        while (r.next())
            findings->append(QStringLiteral("%1 %2: its %3 %4 does not exist")
                                 .arg(QLatin1String(o.table)).arg(r.value(0).toLongLong())
                                 .arg(QLatin1String(o.what)).arg(r.value(1).toLongLong()));
    }

    QSqlQuery seals(db);
    if (!query(seals, QString::fromLatin1(kStaleSealsSql).arg(kAdministratorSN), error))
        return false;
    while (seals.next())
        findings->append(QStringLiteral("ZYBL_CaseLibrary %1: sealed by operator %2, who does not exist")
                             .arg(seals.value(0).toInt()).arg(seals.value(1).toInt()));
    seals.finish();

    QList<CounterFinding> counters;
    if (!countersBehind(db, &counters, error))
        return false;
    for (const CounterFinding &c : std::as_const(counters))
        findings->append(QStringLiteral("ZYBL_NextSNTable %1: counter %2 is not past the largest key %3")
                             .arg(QLatin1String(c.column)).arg(c.counter).arg(c.largest));
    return true;
}

bool repair(QSqlDatabase &db, QStringList *repaired, QString *error)
{
    repaired->clear();
    if (!Db::beginWrite(db, error))
        return false;
    const bool ok = [&] {
        QList<TotalFinding> totals;
        if (!wrongTotals(db, &totals, error))
            return false;
        for (const TotalFinding &t : std::as_const(totals)) {
            QSqlQuery u(db);
            u.prepare(t.charges ? QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"UsedFeeTotal\" = :SQLTotal WHERE \"CaseSN\" = :SQLCaseSN")
                                : QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"PayFeeTotal\" = :SQLTotal WHERE \"CaseSN\" = :SQLCaseSN"));
            u.bindValue(QStringLiteral(":SQLTotal"), t.rows);
            u.bindValue(QStringLiteral(":SQLCaseSN"), t.caseSN);
            if (!Db::exec(u, error))
                return false;
            repaired->append(QStringLiteral("ZYBL_CaseLibrary %1: %2 total set from %3 to %4")
                                 .arg(t.caseSN).arg(QLatin1String(t.charges ? "charged" : "paid"))
                                 .arg(t.stored, 0, 'f', 2).arg(t.rows, 0, 'f', 2));
        }

        QList<CounterFinding> counters;
        if (!countersBehind(db, &counters, error))
            return false;
        if (!counters.isEmpty() && !SerialKeys::movePastKeys(db, error))
            return false;
        for (const CounterFinding &c : std::as_const(counters))
            repaired->append(QStringLiteral("ZYBL_NextSNTable %1: counter moved from %2 to %3")
                                 .arg(QLatin1String(c.column)).arg(c.counter).arg(c.largest + 1));

        QSqlQuery seals(db);
        if (!query(seals, QString::fromLatin1(kStaleSealsSql).arg(kAdministratorSN), error))
            return false;
        QList<QPair<int, int>> stale;
        while (seals.next())
            stale.append({seals.value(0).toInt(), seals.value(1).toInt()});
        seals.finish();
        for (const auto &s : std::as_const(stale)) {
            QSqlQuery u(db);
            u.prepare(QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"IsLocked\" = 0, \"LockOwnerSN\" = -1 "
                                     "WHERE \"CaseSN\" = :SQLCaseSN AND \"LockOwnerSN\" = :SQLOwnerSN"));
            u.bindValue(QStringLiteral(":SQLCaseSN"), s.first);
            u.bindValue(QStringLiteral(":SQLOwnerSN"), s.second);
            if (!Db::exec(u, error))
                return false;
            repaired->append(QStringLiteral("ZYBL_CaseLibrary %1: seal of operator %2, who does not exist, lifted")
                                 .arg(s.first).arg(s.second));
        }
        return true;
    }();
    if (!ok || !Db::commit(db, error)) {
        Db::rollback(db);
        repaired->clear();
        return false;
    }
    return true;
}

} // namespace IntegrityCheck
