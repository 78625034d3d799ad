// The case pages on a long stay: a case with 2 000 progress notes and 5 000
// readings of each kind over a year. Times opening the notes page, filling a
// monitoring tab with all its readings and drawing its chart, and printing a
// year's chart to PDF. SQLite always, PostgreSQL when ZYBL_TEST_PG is set
// (scripts/with-pg build/bench/bench_pages).
#include "case/caseobject.h"
#include "case/casestore.h"
#include "benchmodule.h"
#include "common/testdb.h"
#include "core/casedatamodule.h"
#include "core/database.h"
#include "pages/framecasebcjl.h"
#include "pages/framecasejkjc.h"
#include "pages/monitoringstore.h"
#include "pages/progressnotestore.h"
#include "ui/printjob.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr int kCase = 4711;
constexpr int kNotes = 2000;
constexpr int kReadings = 5000;
using K = Tm_FrameCaseJKJC;

// Answers the period pick: the whole year.
class PeriodPrompter : public Prompter
{
public:
    QStringList answers;
    void message(const QString &, const QString &, Icon) override {}
    bool question(const QString &, const QString &) override { return true; }
    bool inputText(const QString &, QString &value, int, bool, QWidget *) override
    {
        if (answers.isEmpty())
            return false;
        value = answers.takeFirst();
        return true;
    }
    bool selectOption(const QString &, const QStringList &, int &index) override { index = 0; return true; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
};

struct Database : BenchModule {
    TCaseObject patient;
};
std::map<Dialect, Database> g_databases;
const QDateTime kStart(QDate(2025, 1, 1), QTime(6, 0));

Database *database(Dialect dialect)
{
    if (auto found = g_databases.find(dialect); found != g_databases.end())
        return found->second.module ? &found->second : nullptr;
    Database &d = g_databases[dialect];
    // One data module at a time: the screens reach the current one.
    for (auto &[other, db] : g_databases)
        if (other != dialect)
            db.module.reset();
    if (!d.open(dialect))
        return nullptr;
    QSqlDatabase db = d.module->mainDb();
    d.patient.CaseNumber = kCase;
    d.patient.PatientName = QStringLiteral("周长住");
    NewCase n;
    n.caseSN = kCase;
    n.patientName = d.patient.PatientName;
    if (!CaseStore(db).AddCase(n, d.patient)) {
        d.error = QStringLiteral("case not added");
        return nullptr;
    }
    std::fprintf(stderr, "building %d notes and %d readings of each kind on %s ...\n", kNotes, kReadings,
                 dialect == Dialect::SQLite ? "SQLite" : "PostgreSQL");
    ProgressNoteStore notes(db);
    QString error;
    Db::beginWrite(db, &error);
    for (int i = 0; i < kNotes; ++i) {
        ProgressNoteStore::Note note;
        note.caseSN = kCase;
        note.dateTime = kStart.addSecs(qint64(i) * 4 * 3600);
        note.title = QStringLiteral("日常病程记录");
        note.content = QStringLiteral("患者一般情况可,生命体征平稳。第%1次记录。\r\n继续当前治疗。").arg(i);
        note.upperWriterSN = 1;
        notes.AddNote(note);
    }
    Db::commit(db, &error);
    QList<MonitoringStore::Reading> readings;
    for (int kind = 0; kind < K::KindCount; ++kind) {
        for (int i = 0; i < kReadings; ++i) {
            MonitoringStore::Reading r;
            r.caseSN = kCase;
            r.itemType = K::Kinds()[size_t(kind)].itemType;
            r.testTime = kStart.addSecs(qint64(i) * 365 * 86400 / kReadings);
            const double wave = std::sin(i / 17.0);
            r.fValue[0] = K::Kinds()[size_t(kind)].decimal ? double(float(kind == K::TW ? 36.8 + wave : 6 + 2 * wave)) : -1;
            r.iValue[0] = int(kind == K::XY ? 130 + 15 * wave : kind == K::CRL ? 1800 + 200 * wave : 70 + 10 * wave);
            r.iValue[1] = kind == K::XY ? int(80 + 8 * wave) : kind == K::CRL ? int(1500 + 200 * wave) : -1;
            readings.append(r);
        }
    }
    if (!MonitoringStore(db).AddReadings(readings)) {
        d.error = QStringLiteral("readings not added");
        return nullptr;
    }
    return &d;
}

CUserSecurityData everyone()
{
    CUserSecurityData user;
    user.UserName = QStringLiteral("基准");
    user.UserSN = 1;
    user.Rights = 0xFFFFFFFF;
    return user;
}

void openNotesPage(benchmark::State &state, Dialect dialect)
{
    Database *d = database(dialect);
    if (!d) {
        state.SkipWithError(qPrintable(g_databases[dialect].error));
        return;
    }
    for (auto _ : state) {
        Tm_FrameCaseBCJL page;
        page.resize(1000, 700);
        page.AttachCase(d->patient, everyone());
        page.ActivatePage();
        page.show();
        QCoreApplication::processEvents();
        if (page.notes().size() != kNotes)
            state.SkipWithError("notes missing");
    }
}

void listNotes(benchmark::State &state, Dialect dialect)
{
    Database *d = database(dialect);
    if (!d) {
        state.SkipWithError(qPrintable(g_databases[dialect].error));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ProgressNoteStore(d->module->mainDb()).ListNotes(kCase));
}

void monitoringTab(benchmark::State &state, Dialect dialect)
{
    Database *d = database(dialect);
    if (!d) {
        state.SkipWithError(qPrintable(g_databases[dialect].error));
        return;
    }
    K page;
    page.resize(1000, 700);
    page.show();
    page.AttachCase(d->patient, everyone());
    PeriodPrompter prompter;
    Prompter::install(&prompter);
    for (auto _ : state) {
        // Every reading of the tab read, listed and charted, and the chart drawn.
        prompter.answers = {QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("2026-01-02 00:00:00")};
        page.batchSelect(K::TW);
        page.tab(K::TW).chart->grab();
        if (page.tab(K::TW).chosen->topLevelItemCount() != kReadings)
            state.SkipWithError(("readings missing: " + std::to_string(page.tab(K::TW).chosen->topLevelItemCount())).c_str());
    }
    Prompter::install(nullptr);
}

void printYearChart(benchmark::State &state, Dialect dialect)
{
    Database *d = database(dialect);
    if (!d) {
        state.SkipWithError(qPrintable(g_databases[dialect].error));
        return;
    }
    const QString pdf = QDir(d->dir->path()).filePath(QStringLiteral("year.pdf"));
    for (auto _ : state) {
        const QList<MonitoringStore::Reading> readings =
            MonitoringStore(d->module->mainDb()).ListReadings(kCase, 3, nullptr, kStart, kStart.addYears(1));
        QList<K::Row> rows;
        for (const MonitoringStore::Reading &r : readings)
            rows.append(K::MakeRow(K::XY, r, true));
        if (!PrintToPdf(pdf, QStringLiteral("bench"), [&](PrintJob &job) { K::RenderChart(job, K::XY, rows); }))
            state.SkipWithError("no PDF");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern")).clear();
    InstallFontSubstitutions();
    // Per dialect, so that one data module is current at a time.
    for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
        const std::string db = dialect == Dialect::SQLite ? "SQLite" : "PostgreSQL";
        benchmark::RegisterBenchmark(("OpenNotesPage/" + db).c_str(), openNotesPage, dialect)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("ListNotes/" + db).c_str(), listNotes, dialect)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("MonitoringTabWithChart/" + db).c_str(), monitoringTab, dialect)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("PrintYearChartToPdf/" + db).c_str(), printYearChart, dialect)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_databases.clear();
    return 0;
}
