// The case administration and the registers on 100 000 cases: opening the
// case administration page and its pinyin jump, an age and an address
// analysis, a roster of 10 000 patients and its print preview, and deleting a
// case with its rows. SQLite always, PostgreSQL when ZYBL_TEST_PG is set
// (scripts/with-pg build/bench/bench_admin).
#include "case/caseobject.h"
#include "common/testdb.h"
#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/oledate.h"
#include "core/pinyin.h"
#include "maintenance/caseadminmodel.h"
#include "maintenance/caseadminpage.h"
#include "maintenance/caseadminstore.h"
#include "reports/caseanalysisdlg.h"
#include "reports/patientbookdlg.h"
#include "reports/reportstore.h"
#include "ui/printjob.h"

#include <QApplication>
#include <QDateEdit>
#include <QTabWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Benchmarks the case administration and report screens against kCases generated cases, built once
// per dialect and kept in g_databases. use() makes the measured dialect's Tm_CaseDataModule the
// only open one, building and filling the database on first use. Every benchmark calls it first
// and returns when it gets null, which means the run was marked skipped. The screen benchmarks
// drive widgets offscreen and pump the event loop, so the work queued by a change finishes inside
// the timing; storeReads times ReportStore's queries alone. registerAll registers each benchmark
// once per dialect before main hands control to Google Benchmark.
constexpr int kCases = 100000;
// fill() gives cases 1 to kRoster the admission day kRosterDay, so both the number range
// 1..kRoster and the date range of that one day reach them.
constexpr int kRoster = 10000; // admitted on the roster's day

const char *const kSurnames = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁";
const char *const kGiven = "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂华玉萍红建国志文海荣春梅德林成永福宝山凤云庆淑珍金";
const char *const kDistricts[] = {"东城区", "西城区", "河西区", "北山区", "南湖区", "青岚县", "澄江县"};
const char *const kDiagnoses[] = {"高血压病3级", "2型糖尿病", "社区获得性肺炎", "脑梗死", "慢性胃炎", "急性阑尾炎"};
// fill() uses it for the admissions and roster() for both date pickers, so the two stay in step
// when it changes.
const QDate kRosterDay(2026, 11, 2);

// One dialect's database. dir is the data directory handed to Tm_CaseDataModule::create, and
// scratch is the PostgreSQL database when one is used. use() may close and recreate module while
// dir and scratch keep the data.
struct Database {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TestDb::Scratch> scratch;
    std::unique_ptr<Tm_CaseDataModule> module;
    QString error;
    // Serial numbers for deleteCase's added cases start just past the filled ones (100 001 first)
    // and only grow, so an added case never collides with a filled case or an earlier added one.
    int nextCase = kCases + 1;
};
// Kept for the whole run, so the 100 000 cases are built only once per dialect; main clears it
// before QApplication goes away.
std::map<Dialect, Database> g_databases;

// Returns one random character of chars. chars must not be empty, since bounded(0) has no valid
// result.
QString pick(const QString &chars, QRandomGenerator &rng)
{
    return chars.at(int(rng.bounded(chars.size())));
}

// Inserts cases 1 to kCases into ZYBL_CaseLibrary inside one write transaction, 200 rows per
// execution of one prepared multi-row INSERT, then refreshes planner statistics. The fixed seed
// gives the same data on every run and dialect. On failure the error text goes into error and
// false is returned; the transaction is rolled back if it was open.
bool fill(QSqlDatabase db, QString *error)
{
    QRandomGenerator rng(20261212);
    const QString surnames = QString::fromUtf8(kSurnames);
    const QString given = QString::fromUtf8(kGiven);
    constexpr int kColumns = 17;
    constexpr int kPerStatement = 200;
    // Builds one row's placeholder group, "(?,?,…)" with kColumns marks. 200 of them joined by
    // commas make one statement binding 17 × 200 = 3400 values.
    QString row = QStringLiteral("(?");
    for (int c = 1; c < kColumns; ++c)
        row += QStringLiteral(",?");
    row += QLatin1Char(')');
    QStringList rows;
    for (int r = 0; r < kPerStatement; ++r)
        rows << row;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"PatientID\", \"PatientName\", "
                                  "\"PinYinName\", \"PatientSex\", \"CaseData\", \"MainDiagnose\", \"Address\", \"IsLocked\", "
                                  "\"LockOwnerSN\", \"Birthday\", \"LastAccessDate\", \"InHospitalDate\", \"OutHospitalDate\", "
                                  "\"SectionSN\", \"HasOuted\", \"OwnDoctorSN\") VALUES ")
                   + rows.join(QLatin1Char(',')))) {
        *error = q.lastError().text();
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    if (!Db::beginWrite(db, error))
        return false;
    // kCases must be a multiple of kPerStatement, because each pass binds a full 200 rows: 500
    // passes for 100 000 cases. Otherwise the last pass would run past kCases.
    for (int first = 1; first <= kCases; first += kPerStatement) {
        int at = 0;
        // at keeps counting across the 200 rows, so row k's values land at positions 17k to
        // 17k+16, in the INSERT's column order.
        for (int n = first; n < first + kPerStatement; ++n) {
            TCaseObject c;
            c.CaseNumber = n;
            // Two names in three get a second given-name character, because bounded(3) is non-zero
            // for 1 and 2.
            c.PatientName = pick(surnames, rng) + pick(given, rng) + (rng.bounded(3) ? pick(given, rng) : QString());
            c.PatientSex = rng.bounded(2) ? QStringLiteral("男") : QStringLiteral("女");
            // The birthday falls 1 to 95 × 365 − 1 days before today, since the upper bound of
            // bounded is exclusive.
            const QDate birthday = now.date().addDays(-qint64(rng.bounded(1, 95 * 365)));
            c.Birthday = OleDate::fromDateTime(birthday.startOfDay());
            c.Address = QStringLiteral("澄岭市%1人民路%2号")
                            .arg(QString::fromUtf8(kDistricts[rng.bounded(int(std::size(kDistricts)))]))
                            .arg(rng.bounded(1, 300));
            c.MainDiagnose = QString::fromUtf8(kDiagnoses[rng.bounded(int(std::size(kDiagnoses)))]);
            c.PersonalCaree = QStringLiteral("生于本地,久居本地,无疫区接触史,无烟酒嗜好");
            // Cases up to kRoster are admitted at a random whole hour of kRosterDay; the rest are
            // admitted between 40 and 3039 days before now.
            const QDateTime in = n <= kRoster ? QDateTime(kRosterDay, QTime(int(rng.bounded(24)), 0))
                                              : now.addDays(-qint64(rng.bounded(3000)) - 40);
            // 49 cases in 50 are discharged. Only those get a discharge date, seven days after
            // admission, and HasOuted 1.
            const bool outed = rng.bounded(50) != 0;
            // The order must match the INSERT's column list. A missing discharge date is a null
            // QVariant of string type, which binds as NULL.
            const QVariant values[kColumns] = {
                n, QString::number(n), c.PatientName, GetPinYinInitials(c.PatientName), c.PatientSex, c.toBytes(),
                c.MainDiagnose, c.Address, 0, -1, Db::toDb(birthday.startOfDay()), Db::toDb(in), Db::toDb(in),
                outed ? Db::toDb(in.addDays(7)) : QVariant(QMetaType(QMetaType::QString)), 1 + int(rng.bounded(10)),
                outed ? 1 : 0, -1};
            for (const QVariant &v : values)
                q.bindValue(at++, v);
        }
        // One execution writes the 200 rows just bound. A failure rolls back the whole fill, so no
        // half-built table is left.
        if (!q.exec()) {
            *error = q.lastError().text();
            Db::rollback(db);
            return false;
        }
    }
    if (!Db::commit(db, error))
        return false;
    // Statistics are refreshed after the bulk load so the measured queries are planned on the real
    // row counts; the result is not checked.
    Db::exec(db, Db::dialectOf(db) == Dialect::PostgreSQL ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"),
             nullptr);
    return true;
}

// Returns the dialect's Database with an open module, or null after marking the benchmark skipped.
// Other dialects' modules are closed first, so only the measured dialect holds connections. The
// first call for a dialect creates the directory, for PostgreSQL also a scratch database and a
// ZYDataLink.udl for it, then the module and the cases; later calls only recreate the module on
// the existing directory.
Database *use(benchmark::State &state, Dialect dialect)
{
    for (auto &[d, db] : g_databases)
        if (d != dialect && db.module)
            db.module.reset();
    auto found = g_databases.find(dialect);
    if (found != g_databases.end() && found->second.module)
        return &found->second;
    // operator[] inserts an empty entry on first use; a set d.dir tells a dialect already built
    // apart from a new one.
    Database &d = g_databases[dialect];
    if (!d.dir) {
        d.dir = std::make_unique<QTemporaryDir>();
        if (dialect == Dialect::PostgreSQL) {
            if (!TestDb::postgresAvailable()) {
                state.SkipWithError("ZYBL_TEST_PG is not set");
                return nullptr;
            }
            d.scratch = std::make_unique<TestDb::Scratch>(dialect);
            const DbConfig &c = d.scratch->config();
            // The link file is written into the directory before create() is handed that
            // directory; its fields come from the scratch database's config.
            QFile udl(QDir(d.dir->path()).filePath(QStringLiteral("ZYDataLink.udl")));
            if (!d.scratch->ok() || !udl.open(QIODevice::WriteOnly)) {
                state.SkipWithError("no PostgreSQL database");
                return nullptr;
            }
            udl.write(QStringLiteral("[oledb]\r\nProvider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4\r\n")
                          .arg(c.host).arg(c.port).arg(c.database, c.user).toUtf8());
        }
        d.module = Tm_CaseDataModule::create(d.dir->path(), &d.error);
        std::fprintf(stderr, "building %d cases ...\n", kCases);
        if (!d.module || !fill(d.module->mainDb(), &d.error)) {
            std::fprintf(stderr, "cannot build: %s\n", qPrintable(d.error));
            d.module.reset();
            state.SkipWithError("cannot build the database");
            return nullptr;
        }
    } else {
        // The data is already built, so only a fresh module is opened on the same directory,
        // without fill().
        d.module = Tm_CaseDataModule::create(d.dir->path(), &d.error);
    }
    if (!d.module)
        state.SkipWithError(qPrintable(d.error));
    return d.module ? &d : nullptr;
}

// Times building, sizing and showing a fresh CaseAdminPage on the filled database. Events are
// processed so the work posted by showing the page runs inside the timing. The row count is read
// so the model's work cannot be optimised away.
void openCaseAdministration(benchmark::State &state, Dialect dialect)
{
    Database *d = use(state, dialect);
    if (!d)
        return;
    for (auto _ : state) {
        CaseAdminPage page(d->module->mainDb());
        page.resize(900, 500);
        page.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page.m_model->rowCount());
    }
}

// One page lives across all iterations. Each iteration clears the pinyin box untimed, then times
// setting the whole text at once and the grid's response. The row counter reports the grid's
// current row after the last jump.
void pinyinJump(benchmark::State &state, Dialect dialect)
{
    Database *d = use(state, dialect);
    if (!d)
        return;
    CaseAdminPage page(d->module->mainDb());
    page.resize(900, 500);
    page.show();
    int row = 0;
    for (auto _ : state) {
        // Clearing outside the timing makes every timed setText a change from empty text, the same
        // each time.
        state.PauseTiming();
        page.m_Edit_CasePinYin->clear();
        state.ResumeTiming();
        page.m_Edit_CasePinYin->setText(QStringLiteral("ZXY"));
        QCoreApplication::processEvents();
        row = page.m_DBGrid_CaseList->currentIndex().row();
    }
    state.counters["row"] = row;
}

// Times QueryAge for ages 20 to 30 on one shown dialog, with events processed. rows gives the age
// model's row count after the last run. use() is called only so the dialect's module is open
// before the dialog is built.
void ageAnalysis(benchmark::State &state, Dialect dialect)
{
    if (!use(state, dialect))
        return;
    Tm_CaseAnalysisDlg dialog;
    dialog.show();
    dialog.m_SpinEdit_AgeBegin->setValue(20);
    dialog.m_SpinEdit_AgeEnd->setValue(30);
    for (auto _ : state) {
        dialog.QueryAge();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = dialog.m_ageModel->rowCount();
}

// Same as ageAnalysis but for QueryAddress. The text is one of the seven kDistricts names, which
// fill() draws evenly, so about one address in seven contains it.
void addressAnalysis(benchmark::State &state, Dialect dialect)
{
    if (!use(state, dialect))
        return;
    Tm_CaseAnalysisDlg dialog;
    dialog.show();
    dialog.m_Edit_Address->setText(QStringLiteral("北山区"));
    for (auto _ : state) {
        dialog.QueryAddress();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = dialog.m_addressModel->rowCount();
}

// The reads alone, without the screens.
void storeReads(benchmark::State &state, Dialect dialect, int which)
{
    Database *d = use(state, dialect);
    if (!d)
        return;
    ReportStore store(d->module->mainDb());
    qsizetype rows = 0;
    for (auto _ : state) {
        if (which == 0)
            rows = store.AgeAnalysis(20, 30, QDateTime::currentDateTime(), ReportStore::Sex::All).size();
        else if (which == 1)
            rows = store.AddressAnalysis(QStringLiteral("北山区"), ReportStore::Sex::All).size();
        else
            rows = store.Roster(ReportStore::Range::Numbers, 1, kRoster, -1).size();
    }
    state.counters["rows"] = double(rows);
}

// Times BuildBook for the roster, selected either by the number range 1..kRoster (range page 0) or
// by kRosterDay as both admission bounds (range page 1). fill() admitted cases 1..kRoster on that
// day.
void roster(benchmark::State &state, Dialect dialect, bool byDate)
{
    if (!use(state, dialect))
        return;
    Tm_PatientBookDlg dialog{CUserSecurityData()};
    dialog.show();
    dialog.m_Edit_End->setText(QString::number(kRoster));
    dialog.m_DateTimePicker_InDate_Begin->setDate(kRosterDay);
    dialog.m_DateTimePicker_InDate_End->setDate(kRosterDay);
    dialog.m_PageControl_Range->setCurrentIndex(byDate ? 1 : 0);
    for (auto _ : state) {
        dialog.BuildBook();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = dialog.m_model->rowCount();
}

// What the preview does before it shows its first page: every page drawn.
void rosterPreview(benchmark::State &state, Dialect dialect)
{
    if (!use(state, dialect))
        return;
    Tm_PatientBookDlg dialog{CUserSecurityData()};
    dialog.m_Edit_End->setText(QString::number(kRoster));
    dialog.BuildBook();
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewWidget preview(&printer);
        // The lambda captures dialog and pages by reference; both outlive the preview, which is
        // destroyed at the end of each iteration.
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter *target) {
            PrintJob job(target);
            // Render runs only when begin succeeds; otherwise pages keeps its previous value.
            if (job.begin(QStringLiteral("roster"))) {
                dialog.Render(job);
                pages = job.pageCount();
                job.end();
            }
        });
        preview.resize(800, 900);
        preview.show();
        preview.updatePreview();
        QCoreApplication::processEvents();
    }
    state.counters["pages"] = pages;
}

// Adds case sn and 243 dependent rows across eight tables, so deleteCase has a case of realistic
// size to remove. The case row is inserted first, on its own. The dependent rows go in one write
// transaction that is rolled back if any statement fails. Returns false on any failure.
bool addCaseWithRows(const QSqlDatabase &db, int sn)
{
    QString error;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"PatientID\", \"PatientName\", \"IsLocked\", "
                             "\"LockOwnerSN\", \"HasOuted\", \"CaseData\") VALUES (?, ?, '删除病人', 0, -1, 1, ?)"));
    q.bindValue(0, sn);
    q.bindValue(1, QString::number(sn));
    q.bindValue(2, TCaseObject().toBytes());
    if (!q.exec())
        return false;
    // A month's stay: notes, readings, sheets, diagnoses, prescriptions with items, charges, deposits.
    const QString s = QString::number(sn);
    QStringList statements;
    for (int i = 0; i < 30; ++i) {
        // Recipe numbers are sn × 100 + i: for case 100 001, 10 000 100 to 10 000 129. They are
        // distinct per case because i stays below 100, and they tie each prescription's items to
        // it.
        const QString recipe = QString::number(sn * 100 + i);
        statements << QStringLiteral("INSERT INTO \"ZYBL_BCJLLibrary\" (\"CaseSN\", \"Content\") VALUES (%1, '查房记录')").arg(s)
                   << QStringLiteral("INSERT INTO \"ZYBL_JKJCLibrary\" (\"PatientID\", \"ItemType\") VALUES (%1, 1)").arg(s)
                   << QStringLiteral("INSERT INTO \"ZYBL_JKJCLibrary\" (\"PatientID\", \"ItemType\") VALUES (%1, 2)").arg(s)
                   << QStringLiteral("INSERT INTO \"ZYBL_RecipeLibrary\" (\"RecordSN\", \"PatientID\") VALUES (%1, %2)").arg(recipe, s)
                   << QStringLiteral("INSERT INTO \"ZYBL_RecipeItem\" (\"RecipeSN\") VALUES (%1)").arg(recipe)
                   << QStringLiteral("INSERT INTO \"ZYBL_RecipeItem\" (\"RecipeSN\") VALUES (%1)").arg(recipe)
                   << QStringLiteral("INSERT INTO \"ZYBL_FeeMemo\" (\"CaseSN\", \"HJ\") VALUES (%1, 10)").arg(s)
                   << QStringLiteral("INSERT INTO \"ZYBL_FeeMemo\" (\"CaseSN\", \"HJ\") VALUES (%1, 5)").arg(s);
    }
    // 30 rounds of 8 statements give 240 rows, and these 3 make 243.
    statements << QStringLiteral("INSERT INTO \"ZYBL_LCZDLibrary\" (\"CaseSN\") VALUES (%1)").arg(s)
               << QStringLiteral("INSERT INTO \"ZYBL_MedicalNote\" (\"CaseSN\") VALUES (%1)").arg(s)
               << QStringLiteral("INSERT INTO \"ZYBL_PatientPayFeeLibrary\" (\"CaseSN\", \"Fee\") VALUES (%1, 500)").arg(s);
    QSqlDatabase w = db;
    if (!Db::beginWrite(w, &error))
        return false;
    for (const QString &sql : statements)
        if (!Db::exec(db, sql, &error)) {
            Db::rollback(w);
            return false;
        }
    return Db::commit(w, &error);
}

// Each iteration adds a fresh case with its rows untimed, then times only
// CaseAdminStore::DeleteCase on it. Any result other than Result::Done skips the benchmark. Case
// numbers come from d->nextCase, so repeated runs never reuse one.
void deleteCase(benchmark::State &state, Dialect dialect)
{
    Database *d = use(state, dialect);
    if (!d)
        return;
    const QSqlDatabase db = d->module->mainDb();
    for (auto _ : state) {
        state.PauseTiming();
        const int sn = d->nextCase++;
        if (!addCaseWithRows(db, sn)) {
            state.SkipWithError("cannot add the case");
            return;
        }
        state.ResumeTiming();
        if (CaseAdminStore(db).DeleteCase(sn) != CaseAdminStore::Result::Done) {
            state.SkipWithError("not deleted");
            return;
        }
    }
}

// Registers every benchmark for both dialects, named "<name>/SQLite" or "<name>/PostgreSQL". The
// PostgreSQL ones skip themselves at run time when ZYBL_TEST_PG is unset. Wall-clock time is used
// because database server work and event-loop waits would not show in this process's CPU time.
void registerAll()
{
    for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
        const std::string db = dialect == Dialect::SQLite ? "SQLite" : "PostgreSQL";
        // add covers the functions that take only the dialect; roster, rosterPreview and
        // storeReads are registered directly for their extra settings.
        auto add = [&](const std::string &name, auto fn) {
            benchmark::RegisterBenchmark((name + "/" + db).c_str(), fn, dialect)->Unit(benchmark::kMillisecond)->UseRealTime();
        };
        add("OpenCaseAdministration", openCaseAdministration);
        add("PinYinJump", pinyinJump);
        add("AgeAnalysis20to30", ageAnalysis);
        add("AddressAnalysis", addressAnalysis);
        benchmark::RegisterBenchmark(("Roster10000ByNumber/" + db).c_str(), roster, dialect, false)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("Roster10000ByAdmission/" + db).c_str(), roster, dialect, true)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("RosterPreview10000/" + db).c_str(), rosterPreview, dialect)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
        add("DeleteCaseWithRows", deleteCase);
        // StoreRoster10000 is which 2, the roster branch of storeReads.
        for (int which = 0; which < 3; ++which) {
            const char *const names[] = {"StoreAgeAnalysis", "StoreAddressAnalysis", "StoreRoster10000"};
            benchmark::RegisterBenchmark((std::string(names[which]) + "/" + db).c_str(), storeReads, dialect, which)
                ->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
}

} // namespace

// QApplication is created before registration because the benchmarks build widgets. Test-mode
// paths and cleared settings stop a run from reading settings left by earlier runs.
int main(int argc, char **argv)
{
    // Uses the offscreen platform unless one is already chosen, so the screens can be built
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern")).clear();
    InstallFontSubstitutions();
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the modules and their connections while QApplication still exists, rather than at
    // static destruction after main returns.
    g_databases.clear();
    return 0;
}
