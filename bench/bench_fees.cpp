// Fees under load. With 1,000,000 charges in the fee book (1,000 patients,
// one of them with 5,000): booking one charge, and the statement of the
// patient with 5,000 charges. And eight processes, as eight cashiers, booking
// 200 charges each on one patient at once: charges per second.
#include "common/testdb.h"
#include "core/chargestore.h"
#include "core/database.h"
#include "core/feestore.h"
#include "core/schema.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>

namespace {

constexpr int kRows = 1000000;
constexpr int kBusyPatientRows = 5000;
constexpr int kBusyCase = 1001;

struct Book {
    std::unique_ptr<TestDb::Scratch> scratch;
    QSqlDatabase db;
    int item = -1;
    bool ok = false;
};

bool exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning() << q.lastError().text();
        return false;
    }
    return true;
}

bool addCase(QSqlDatabase &db, int caseSN)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"PatientID\", \"PatientName\", \"HasOuted\", "
                             "\"IsLocked\", \"LockOwnerSN\", \"SectionSN\", \"OwnDoctorSN\", \"PayFeeTotal\", \"UsedFeeTotal\") "
                             "VALUES (:sn, :id, 'bench', 0, 0, -1, 1, 1, 0, 0)"));
    q.bindValue(QStringLiteral(":sn"), caseSN);
    q.bindValue(QStringLiteral(":id"), QString::number(caseSN));
    return q.exec();
}

// One database per dialect and kind, made once for the benchmarks that use it;
// dropped before the application goes.
std::map<std::pair<int, bool>, Book> books;

Book &book(Dialect dialect, bool filled)
{
    Book &b = books[{int(dialect), filled}];
    if (b.scratch)
        return b;
    b.scratch = std::make_unique<TestDb::Scratch>(dialect);
    if (!b.scratch->ok())
        return b;
    b.db = b.scratch->connection(QStringLiteral("bench-%1-%2").arg(int(dialect)).arg(filled));
    QString error;
    if (!Schema::ensureMain(b.db, &error))
        return b;
    FeeStore fees(b.db);
    const int category = fees.addCategory(QStringLiteral("床位费"), QStringLiteral("CWF"), &error);
    FeeStore::Item item;
    item.categorySN = category;
    item.name = QStringLiteral("普通病床");
    item.pinYin = QStringLiteral("PTBC");
    item.fee = 12.3;
    item.unit = QStringLiteral("天");
    b.item = fees.addItem(item, &error);
    if (b.item < 0 || !addCase(b.db, kBusyCase))
        return b;
    if (filled) {
        Db::beginWrite(b.db, nullptr);
        for (int c = 0; c < 1000; ++c)
            addCase(b.db, 2000 + c);
        Db::commit(b.db, nullptr);
        // Row i belongs to the busy patient for the first 5,000, else to one of the others.
        QString values = QStringLiteral(
            "CASE WHEN i <= %1 THEN %2 ELSE 2000 + i %% 1000 END, i / 3, 1, %3, 1, 12.3, 1, 12.3, '天', '2026-12-01 08:00:00', 1, 1, 1")
                                   .arg(kBusyPatientRows).arg(kBusyCase).arg(b.item)
                                   .replace(QStringLiteral("%%"), QStringLiteral("%"));
        const QString columns = QStringLiteral("(\"CaseSN\", \"BatchSN\", \"Fee1SN\", \"Fee2SN\", \"FeeTypeFlag\", \"DJ\", \"SL\", "
                                               "\"HJ\", \"FeeUnit\", \"DateTime\", \"SectionSN\", \"OwnDoctorSN\", \"UserSN\")");
        const QString sql =
            dialect == Dialect::SQLite
                ? QStringLiteral("INSERT INTO \"ZYBL_FeeMemo\" %1 WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                 "FROM n WHERE i < %2) SELECT %3 FROM n").arg(columns).arg(kRows).arg(values)
                : QStringLiteral("INSERT INTO \"ZYBL_FeeMemo\" %1 SELECT %3 FROM generate_series(1, %2) AS g(i)")
                      .arg(columns).arg(kRows).arg(QString(values).replace(QStringLiteral("'2026-12-01 08:00:00'"),
                                                                           QStringLiteral("TIMESTAMP '2026-12-01 08:00:00'")));
        if (!exec(b.db, sql))
            return b;
        exec(b.db, dialect == Dialect::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE \"ZYBL_FeeMemo\""));
    }
    b.ok = true;
    return b;
}

void chargeOne(benchmark::State &state, Dialect dialect)
{
    if (dialect == Dialect::PostgreSQL && !TestDb::postgresAvailable()) {
        state.SkipWithError("ZYBL_TEST_PG is not set");
        return;
    }
    Book &b = book(dialect, true);
    if (!b.ok) {
        state.SkipWithError("cannot fill the database");
        return;
    }
    ChargeStore store(b.db);
    ChargeStore::BatchHeader h;
    h.batchSN = 999999;
    h.caseSN = kBusyCase;
    h.at = QDateTime::currentDateTime();
    for (auto _ : state) {
        if (store.charge(h, {{b.item, 1}}) != ChargeStore::Result::Done)
            state.SkipWithError("a charge failed");
    }
}

void statement(benchmark::State &state, Dialect dialect)
{
    if (dialect == Dialect::PostgreSQL && !TestDb::postgresAvailable()) {
        state.SkipWithError("ZYBL_TEST_PG is not set");
        return;
    }
    Book &b = book(dialect, true);
    if (!b.ok) {
        state.SkipWithError("cannot fill the database");
        return;
    }
    ChargeStore store(b.db);
    for (auto _ : state) {
        bool ok = false;
        benchmark::DoNotOptimize(store.statement(kBusyCase, &ok));
        if (!ok)
            state.SkipWithError("the statement failed");
    }
}

void cashiers(benchmark::State &state, Dialect dialect)
{
    if (dialect == Dialect::PostgreSQL && !TestDb::postgresAvailable()) {
        state.SkipWithError("ZYBL_TEST_PG is not set");
        return;
    }
    Book &b = book(dialect, false);
    if (!b.ok) {
        state.SkipWithError("cannot create the database");
        return;
    }
    const QStringList target = TestDb::processArguments(b.scratch->config());
    const int each = int(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < 8; ++i) {
            children.push_back(std::make_unique<QProcess>());
            children.back()->start(QStringLiteral(CHARGERACE_PATH),
                                   target + QStringList{QString::number(kBusyCase), QString::number(b.item), QString::number(each)});
        }
        for (auto &child : children) {
            child->waitForFinished(-1);
            if (child->exitCode() != 0)
                state.SkipWithError("a cashier failed");
        }
    }
    state.counters["charges_per_s"] = benchmark::Counter(double(state.iterations()) * 8 * each, benchmark::Counter::kIsRate);
}

void BM_ChargeSQLite(benchmark::State &s) { chargeOne(s, Dialect::SQLite); }
void BM_ChargePostgreSQL(benchmark::State &s) { chargeOne(s, Dialect::PostgreSQL); }
void BM_StatementSQLite(benchmark::State &s) { statement(s, Dialect::SQLite); }
void BM_StatementPostgreSQL(benchmark::State &s) { statement(s, Dialect::PostgreSQL); }
void BM_CashiersSQLite(benchmark::State &s) { cashiers(s, Dialect::SQLite); }
void BM_CashiersPostgreSQL(benchmark::State &s) { cashiers(s, Dialect::PostgreSQL); }

BENCHMARK(BM_ChargeSQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_StatementSQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_ChargePostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_StatementPostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_CashiersSQLite)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CashiersPostgreSQL)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &entry : books)
        entry.second.db = QSqlDatabase();
    books.clear();
    return 0;
}
