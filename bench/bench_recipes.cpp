// The prescription page on a case with 300 prescriptions of up to ten items:
// opening the page (list, first items, preview), moving to another
// prescription (items and preview) and "预览所有处方". SQLite always,
// PostgreSQL when ZYBL_TEST_PG is set (scripts/with-pg build/bench/bench_recipes).
#include "benchmodule.h"
#include "case/caseobject.h"
#include "case/casestore.h"
#include "core/database.h"
#include "recipe/framecasecfjl.h"
#include "recipe/recipestore.h"
#include "ui/printjob.h"

#include <QApplication>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int kCase = 5150;
constexpr int kRecipes = 300;

struct Database : BenchModule {
    TCaseObject patient;
};
std::map<Dialect, Database> g_databases;

Database *database(Dialect dialect)
{
    if (auto found = g_databases.find(dialect); found != g_databases.end())
        return found->second.module ? &found->second : nullptr;
    Database &d = g_databases[dialect];
    for (auto &[other, db] : g_databases)
        if (other != dialect)
            db.module.reset();
    if (!d.open(dialect))
        return nullptr;
    QSqlDatabase db = d.module->mainDb();
    d.patient.CaseNumber = kCase;
    d.patient.PatientName = QStringLiteral("钱多方");
    NewCase n;
    n.caseSN = kCase;
    n.patientName = d.patient.PatientName;
    if (!CaseStore(db).AddCase(n, d.patient)) {
        d.error = QStringLiteral("case not added");
        return nullptr;
    }
    std::fprintf(stderr, "building %d prescriptions on %s ...\n", kRecipes,
                 dialect == Dialect::SQLite ? "SQLite" : "PostgreSQL");
    RecipeStore store(db);
    for (int r = 0; r < kRecipes; ++r) {
        RecipeStore::Recipe recipe;
        recipe.recordSN = 1000 + r;
        recipe.patientID = kCase;
        recipe.patientName = d.patient.PatientName;
        recipe.doctorName = QStringLiteral("基准医师");
        recipe.date = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(qint64(r) * 3600);
        recipe.typeFlag = r % 3;
        recipe.count = recipe.typeFlag == RecipeStore::Single ? 1 : 3;
        QList<RecipeStore::Item> items;
        for (int i = 0; i < 1 + r % 10; ++i) {
            RecipeStore::Item item;
            item.drugSN = i + 1;
            item.drugName = QStringLiteral("基准药物%1").arg(i);
            item.gg = QStringLiteral("10ml:1g");
            item.dw = QStringLiteral("支");
            item.count = 1 + i;
            item.price = 1.25 * (i + 1);
            item.usage = QStringLiteral("Ivgtt Bid × 3天");
            item.groupFlag = recipe.typeFlag == RecipeStore::Combination ? 1 + i % 5 : 0;
            items.append(item);
        }
        if (!store.addRecipe(recipe, items)) {
            d.error = store.lastError();
            return nullptr;
        }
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

#define NEED_DATABASE(d, dialect)                                                                                      \
    Database *d = database(dialect);                                                                                   \
    if (!d) {                                                                                                          \
        state.SkipWithError(qPrintable(g_databases[dialect].error));                                                   \
        return;                                                                                                        \
    }

void openPage(benchmark::State &state, Dialect dialect)
{
    NEED_DATABASE(d, dialect)
    for (auto _ : state) {
        Tm_FrameCaseCFJL page;
        page.resize(1100, 700);
        page.AttachCase(d->patient, everyone());
        page.ActivatePage();
        page.show();
        QCoreApplication::processEvents();
        if (page.recipes().size() != kRecipes)
            state.SkipWithError("prescriptions missing");
    }
}

void movePrescription(benchmark::State &state, Dialect dialect)
{
    NEED_DATABASE(d, dialect)
    Tm_FrameCaseCFJL page;
    page.resize(1100, 700);
    page.AttachCase(d->patient, everyone());
    page.ActivatePage();
    page.show();
    int row = 0;
    for (auto _ : state) {
        row = (row + 37) % kRecipes;
        page.m_DBGrid_RecipeList->setCurrentIndex(page.m_DBGrid_RecipeList->model()->index(row, 0));
        if (page.currentItems().isEmpty())
            state.SkipWithError("items missing");
    }
}

void previewAll(benchmark::State &state, Dialect dialect)
{
    NEED_DATABASE(d, dialect)
    Tm_FrameCaseCFJL page;
    page.resize(1100, 700);
    page.AttachCase(d->patient, everyone());
    page.ActivatePage();
    page.show();
    for (auto _ : state) {
        page.m_Radio_All->setChecked(true);
        page.m_RadioGroup_RecipeRangeClick();
        if (page.m_RichEdit_Recipe_Content->document()->blockCount() < kRecipes * 10)
            state.SkipWithError("preview short");
        page.m_Radio_Selected->setChecked(true);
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
    for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
        const std::string db = dialect == Dialect::SQLite ? "SQLite" : "PostgreSQL";
        benchmark::RegisterBenchmark(("OpenRecipePage/" + db).c_str(), openPage, dialect)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("MoveToPrescription/" + db).c_str(), movePrescription, dialect)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("PreviewAllPrescriptions/" + db).c_str(), previewAll, dialect)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_databases.clear();
    return 0;
}
