// Prescription statistics on a year of 200,000 prescriptions with 1,000,000
// items: the period's prescriptions with their count and total, and the drug
// ranking, through the store the screen and zyblctl use; and, to compare, the
// same aggregates written directly in SQL and run by the sqlite3 or psql
// client on the same data (process start included, output discarded).
#include "common/testdb.h"
#include "core/database.h"
#include "core/schema.h"
#include "recipe/recipestatsstore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <map>

namespace {

constexpr int kPrescriptions = 200000;
constexpr int kItemsEach = 5;

struct Data {
    std::unique_ptr<TestDb::Scratch> scratch;
    QSqlDatabase db;
    bool ok = false;
};

std::map<int, Data> data;

bool exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning() << q.lastError().text();
        return false;
    }
    return true;
}

// Prescription i: kind i % 3 (herbal with 3 to 7 doses, combination with 2
// to 6 administrations, single), doctor 1 + i % 20, a day of 2026 and a time;
// five items each from 2,000 drug numbers, which herbs and drugs share.
Data &prepared(Dialect dialect)
{
    Data &d = data[int(dialect)];
    if (d.scratch)
        return d;
    d.scratch = std::make_unique<TestDb::Scratch>(dialect);
    if (!d.scratch->ok())
        return d;
    d.db = d.scratch->connection(QStringLiteral("bench-recipes-%1").arg(int(dialect)));
    QString error;
    if (!Schema::ensureMain(d.db, &error))
        return d;
    const bool sqlite = dialect == Dialect::SQLite;
    const QString series = sqlite ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                                   "WHERE i < %1) SELECT %2 FROM n")
                                  : QStringLiteral("SELECT %2 FROM generate_series(0, %1) AS g(i)");
    const QString date = sqlite ? QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', '2026-01-01', '+' || (i % 365) || ' days', "
                                                 "'+' || (480 + i % 600) || ' minutes')")
                                : QStringLiteral("TIMESTAMP '2026-01-01 00:00' + (i % 365) * INTERVAL '1 day' + "
                                                 "(480 + i % 600) * INTERVAL '1 minute'");
    const QString recipes =
        QStringLiteral("INSERT INTO \"ZYBL_RecipeLibrary\" (\"RecordSN\", \"PatientID\", \"PatientName\", \"DoctorSN\", "
                       "\"DoctorName\", \"Date\", \"Inhibit\", \"TypeFlag\", \"Count\", \"HasExecuted\") ")
        + series.arg(kPrescriptions - 1)
              .arg(QStringLiteral("i, 1000 + i % 3000, 'P' || (i % 3000), 1 + i % 20, 'D' || (1 + i % 20), %1, '', "
                                  "2 - i % 3, CASE i % 3 WHEN 0 THEN 3 + i % 5 WHEN 1 THEN 2 + i % 5 ELSE 1 END, i % 2")
                       .arg(date));
    const QString items =
        QStringLiteral("INSERT INTO \"ZYBL_RecipeItem\" (\"RecipeSN\", \"DrugSN\", \"DrugName\", \"GG\", \"DW\", \"Count\", "
                       "\"Price\", \"Usuage\", \"GroupFlag\") ")
        + series.arg(kPrescriptions * kItemsEach - 1)
              .arg(QStringLiteral("i / %1, ((i % 2000) * 7919) % 2000, 'N' || (((i % 2000) * 7919) % 2000), '10g', 'g', 1 + i % 12, "
                                  "0.05 * (1 + i % 40), 'Tid', i % 3")
                       .arg(kItemsEach));
    if (!Db::beginWrite(d.db, &error) || !exec(d.db, recipes) || !exec(d.db, items) || !Db::commit(d.db, &error))
        return d;
    exec(d.db, QStringLiteral("ANALYZE"));
    d.ok = true;
    return d;
}

bool skip(benchmark::State &state, Dialect dialect)
{
    if (dialect == Dialect::PostgreSQL && !TestDb::postgresAvailable()) {
        state.SkipWithError("ZYBL_TEST_PG is not set");
        return true;
    }
    if (!prepared(dialect).ok) {
        state.SkipWithError("cannot fill the database");
        return true;
    }
    return false;
}

RecipeStatsStore::Filter year()
{
    RecipeStatsStore::Filter f;
    f.from = QDate(2026, 1, 1);
    f.to = QDate(2026, 12, 31);
    return f;
}

void period(benchmark::State &state, Dialect dialect)
{
    if (skip(state, dialect))
        return;
    RecipeStatsStore store(prepared(dialect).db);
    for (auto _ : state) {
        bool ok = false;
        const RecipeStatsStore::Period p = store.period(year(), &ok);
        if (!ok || p.prescriptions.size() != kPrescriptions)
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(p.total);
    }
}

void ranking(benchmark::State &state, Dialect dialect)
{
    if (skip(state, dialect))
        return;
    RecipeStatsStore store(prepared(dialect).db);
    for (auto _ : state) {
        bool ok = false;
        const QList<RecipeStatsStore::Drug> drugs =
            store.ranking(RecipeStatsStore::Kinds::All, -1, RecipeStatsStore::RankBy::Quantity, &ok);
        if (!ok || drugs.isEmpty())
            state.SkipWithError("wrong result");
    }
}

// The statements as a person would type them into the client.
const char *const kPeriodSql =
    "SELECT r.\"RecordSN\", r.\"DoctorName\", r.\"PatientName\", r.\"Date\", r.\"HasExecuted\", r.\"TypeFlag\", r.\"Count\", "
    "SUM(i.\"Count\" * i.\"Price\") FROM \"ZYBL_RecipeLibrary\" r LEFT JOIN \"ZYBL_RecipeItem\" i "
    "ON i.\"RecipeSN\" = r.\"RecordSN\" WHERE +r.\"Date\" >= '2026-01-01 00:00:00.000' "
    "AND +r.\"Date\" <= '2026-12-31 23:59:59.999' GROUP BY r.\"RecordSN\" ORDER BY r.\"RecordSN\";";
const char *const kTotalSql =
    "SELECT COUNT(*), SUM(t * c) FROM (SELECT r.\"Count\" AS c, SUM(i.\"Count\" * i.\"Price\") AS t "
    "FROM \"ZYBL_RecipeLibrary\" r LEFT JOIN \"ZYBL_RecipeItem\" i ON i.\"RecipeSN\" = r.\"RecordSN\" "
    "WHERE +r.\"Date\" >= '2026-01-01 00:00:00.000' AND +r.\"Date\" <= '2026-12-31 23:59:59.999' "
    "GROUP BY r.\"RecordSN\") p;";
const char *const kRankingSql =
    "SELECT MAX(k) AS kk, MAX(\"DrugSN\") AS sn, MAX(\"DrugName\"), MAX(\"GG\"), MAX(\"DW\"), AVG(\"Price\"), "
    "CAST(SUM(q) AS BIGINT) AS yl, SUM(v) FROM (SELECT (CASE WHEN r.\"TypeFlag\" = 2 THEN 2 WHEN r.\"TypeFlag\" IN (0, 1) "
    "THEN 0 ELSE -1 END) AS k, (CASE WHEN r.\"TypeFlag\" = 2 THEN 2 WHEN r.\"TypeFlag\" IN (0, 1) THEN 0 ELSE -1 END) "
    "* CAST(4294967296 AS BIGINT) + i.\"DrugSN\" AS g, i.\"DrugSN\", i.\"DrugName\", i.\"GG\", i.\"DW\", i.\"Price\", "
    "CAST(i.\"Count\" AS BIGINT) * r.\"Count\" AS q, i.\"Price\" * i.\"Count\" * r.\"Count\" AS v "
    "FROM \"ZYBL_RecipeItem\" i JOIN \"ZYBL_RecipeLibrary\" r ON r.\"RecordSN\" = i.\"RecipeSN\") d "
    "GROUP BY g ORDER BY yl DESC, kk, sn;";

void client(benchmark::State &state, Dialect dialect, const char *sql)
{
    if (skip(state, dialect))
        return;
    const DbConfig &c = prepared(dialect).scratch->config();
    QString program;
    QStringList args;
    QString text = QString::fromUtf8(sql);
    if (dialect == Dialect::PostgreSQL)
        text.replace(QStringLiteral("+r."), QStringLiteral("r.")); // SQLite's index hint; PostgreSQL has no unary plus on dates
    if (dialect == Dialect::SQLite) {
        program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        args = {c.file, text};
    } else {
        program = QStandardPaths::findExecutable(QStringLiteral("psql"));
        args = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), c.host, QStringLiteral("-p"),
                QString::number(c.port), QStringLiteral("-U"), c.user, QStringLiteral("-d"), c.database,
                QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-c"), text};
    }
    if (program.isEmpty()) {
        state.SkipWithError("no client program");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, args);
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            state.SkipWithError("the client failed");
    }
}

void BM_PeriodSQLite(benchmark::State &s) { period(s, Dialect::SQLite); }
void BM_PeriodPostgreSQL(benchmark::State &s) { period(s, Dialect::PostgreSQL); }
void BM_RankingSQLite(benchmark::State &s) { ranking(s, Dialect::SQLite); }
void BM_RankingPostgreSQL(benchmark::State &s) { ranking(s, Dialect::PostgreSQL); }
void BM_ClientPeriodSQLite(benchmark::State &s) { client(s, Dialect::SQLite, kPeriodSql); }
void BM_ClientPeriodPostgreSQL(benchmark::State &s) { client(s, Dialect::PostgreSQL, kPeriodSql); }
void BM_ClientTotalSQLite(benchmark::State &s) { client(s, Dialect::SQLite, kTotalSql); }
void BM_ClientTotalPostgreSQL(benchmark::State &s) { client(s, Dialect::PostgreSQL, kTotalSql); }
void BM_ClientRankingSQLite(benchmark::State &s) { client(s, Dialect::SQLite, kRankingSql); }
void BM_ClientRankingPostgreSQL(benchmark::State &s) { client(s, Dialect::PostgreSQL, kRankingSql); }

BENCHMARK(BM_PeriodSQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ClientPeriodSQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ClientTotalSQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RankingSQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ClientRankingSQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PeriodPostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ClientPeriodPostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ClientTotalPostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RankingPostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ClientRankingPostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &entry : data)
        entry.second.db = QSqlDatabase();
    data.clear();
    return 0;
}
