// The library searches while the operator types, on 20 000 Western drugs and
// 5 000 herbs: each keystroke of the drug and herb pickers' pinyin, five-stroke
// and name searches, the formula picker's, and the maintenance page's pinyin
// jump. SQLite always, PostgreSQL when ZYBL_TEST_PG is set
// (scripts/with-pg build/bench/bench_library).
#include "common/testdb.h"
#include "core/database.h"
#include "core/librarystore.h"
#include "core/pinyin.h"
#include "core/schema.h"
#include "maintenance/framemzcasesetup.h"
#include "recipe/xyseldlg.h"
#include "recipe/zyfjseldlg.h"
#include "recipe/zyseldlg.h"
#include "ui/librarymodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QMenu>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int kDrugs = 20000;
constexpr int kHerbs = 5000;
constexpr int kFormulas = 1000;

const char *const kDrugChars = "阿莫西林头孢克洛氨苄青霉素甲硝唑布洛芬对乙酰基酚维生葡萄糖氯化钠注射液片胶囊颗粒口服缓释肠溶分散"
                               "左氧氟沙星阿奇红环丙硫酸庆大奥美拉唑雷尼替丁硝苯地平卡托普利二甲双胍格列齐特胰岛";
const char *const kHerbChars = "麻黄桂枝杏仁甘草白芍生姜大枣柴胡黄芩半夏人参茯苓当归川芎熟地丹皮泽泻山药附子干姜细辛五味陈皮苍术厚朴";

struct Database {
    std::unique_ptr<TestDb::Scratch> scratch;
    QSqlDatabase db;
    QString error;
};
std::map<Dialect, Database> g_databases;

QString randomText(const QString &chars, int from, int to, QRandomGenerator &rng)
{
    QString text;
    const int n = from + int(rng.bounded(to - from + 1));
    for (int i = 0; i < n; ++i)
        text += chars.at(int(rng.bounded(chars.size())));
    return text;
}

QString randomCode(int from, int to, QRandomGenerator &rng)
{
    QString code;
    const int n = from + int(rng.bounded(to - from + 1));
    for (int i = 0; i < n; ++i)
        code += QChar('A' + int(rng.bounded(25)));
    return code;
}

// Many rows in one statement, many statements in one transaction.
bool insertRows(QSqlDatabase db, const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
                QString *error)
{
    constexpr int kPerStatement = 200;
    QStringList quoted;
    for (const QString &c : columns)
        quoted << Db::quoted(c);
    QString one = QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                       .arg(Db::quoted(table), quoted.join(QLatin1Char(',')), QStringList(kPerStatement, one).join(QLatin1Char(','))))) {
        *error = q.lastError().text();
        return false;
    }
    for (qsizetype first = 0; first + kPerStatement <= rows.size(); first += kPerStatement) {
        int position = 0;
        for (qsizetype r = first; r < first + kPerStatement; ++r)
            for (const QVariant &v : rows.at(r))
                q.bindValue(position++, v);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool fill(QSqlDatabase db, QString *error)
{
    QRandomGenerator rng(20261212);
    const QString drugChars = QString::fromUtf8(kDrugChars);
    const QString herbChars = QString::fromUtf8(kHerbChars);
    QList<QVariantList> drugs, herbs, formulas;
    for (int i = 0; i < kDrugs; ++i) {
        const QString name = randomText(drugChars, 3, 9, rng);
        drugs << QVariantList{i, name, LibraryStore::fitted(LibraryStore::kDrugs, "PinYin", GetPinYinInitials(name)),
                              randomCode(2, 4, rng), QStringLiteral("Latin %1").arg(i), QStringLiteral("0.25g×24"),
                              QStringLiteral("盒"), 1.0 + i % 97, QStringLiteral("口服,一次1片,一日3次")};
    }
    for (int i = 0; i < kHerbs; ++i) {
        const QString name = randomText(herbChars, 2, 4, rng) + QString::number(i);
        herbs << QVariantList{i, name, LibraryStore::fitted(LibraryStore::kHerbs, "PY", GetPinYinInitials(name)),
                              randomCode(2, 4, rng), 0.05, QStringLiteral("克"), QStringLiteral("1克"), -1, QString(), QStringLiteral("参考")};
    }
    for (int i = 0; i < kFormulas; ++i) {
        const QString name = randomText(herbChars, 2, 4, rng) + QStringLiteral("汤");
        formulas << QVariantList{i, name, LibraryStore::fitted(LibraryStore::kFormulas, "PY", GetPinYinInitials(name)),
                                 randomCode(2, 4, rng), QStringLiteral("解表散寒,宣肺平喘"), QStringLiteral("感冒,支气管炎")};
    }
    if (!Db::beginWrite(db, error))
        return false;
    const bool ok = insertRows(db, QStringLiteral("RECIPE_YP_DrugLibrary"),
                               {"DrugSN", "DrugName", "PinYin", "WuBi", "Latin", "GG", "DW", "UnitPrice", "Usuage"}, drugs, error)
                    && insertRows(db, QStringLiteral("RECIPE_YP_ZYLibrary"),
                                  {"DrugSN", "MC", "PY", "WuBi", "DJ", "DW", "GG", "TypeSN", "TypeName", "CKSM"}, herbs, error)
                    && insertRows(db, QStringLiteral("RECIPE_YP_FJLibrary"), {"RecordSN", "MC", "PY", "WuBi", "GY", "XYSYZ"},
                                  formulas, error);
    if (!ok) {
        Db::rollback(db);
        return false;
    }
    if (!Db::commit(db, error))
        return false;
    Db::exec(db, QStringLiteral("ANALYZE"), nullptr);
    return true;
}

Database *database(benchmark::State &state, Dialect dialect)
{
    auto found = g_databases.find(dialect);
    if (found == g_databases.end()) {
        Database &d = g_databases[dialect];
        if (dialect == Dialect::PostgreSQL && !TestDb::postgresAvailable()) {
            d.error = QStringLiteral("ZYBL_TEST_PG is not set");
        } else {
            d.scratch = std::make_unique<TestDb::Scratch>(dialect);
            QElapsedTimer timer;
            timer.start();
            if (!d.scratch->ok()) {
                d.error = d.scratch->error();
            } else {
                d.db = d.scratch->connection(dialect == Dialect::SQLite ? QStringLiteral("bench_sqlite") : QStringLiteral("bench_pg"));
                if (!Schema::ensureMain(d.db, &d.error) || !fill(d.db, &d.error))
                    d.db = QSqlDatabase();
                else
                    std::fprintf(stderr, "built %d drugs, %d herbs, %d formulas in %.1f s\n", kDrugs, kHerbs, kFormulas,
                                 timer.elapsed() / 1000.0);
            }
        }
        found = g_databases.find(dialect);
    }
    if (!found->second.db.isValid()) {
        state.SkipWithError(qPrintable(found->second.error));
        return nullptr;
    }
    return &found->second;
}

enum class Picker { Drug, Herb, Formula };

std::unique_ptr<LibrarySelDlg> makePicker(Picker picker, const QSqlDatabase &db)
{
    switch (picker) {
    case Picker::Drug: return std::make_unique<Tm_XYSelDlg>(nullptr, QStringLiteral("请选择西药"), db);
    case Picker::Herb: return std::make_unique<Tm_ZYSelDlg>(nullptr, QStringLiteral("请选择中药"), db);
    case Picker::Formula: break;
    }
    return std::make_unique<Tm_ZYFJSelDlg>(nullptr, QStringLiteral("请选择方剂"), db);
}

// One keystroke in a picker: the text grows from `before` to `after`, and the
// grid shows its first screen of rows.
void keystroke(benchmark::State &state, Dialect dialect, Picker picker, int kind, const char *before, const char *after)
{
    Database *d = database(state, dialect);
    if (!d)
        return;
    auto dialog = makePicker(picker, d->db);
    dialog->show();
    dialog->m_PopupMenu_SelType->actions().at(kind)->trigger();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dialog->m_Edit_Search->setText(QString::fromUtf8(before));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        dialog->m_Edit_Search->setText(QString::fromUtf8(after));
        QCoreApplication::processEvents();
        rows = dialog->model()->rowCount();
    }
    state.counters["rows"] = rows;
}

void openPicker(benchmark::State &state, Dialect dialect, Picker picker)
{
    Database *d = database(state, dialect);
    if (!d)
        return;
    for (auto _ : state) {
        auto dialog = makePicker(picker, d->db);
        dialog->show();
        QCoreApplication::processEvents();
    }
}

// The drug page's pinyin jump: one keystroke moves the grid to the first match.
void pageJump(benchmark::State &state, Dialect dialect, const char *before, const char *after)
{
    Database *d = database(state, dialect);
    if (!d)
        return;
    Tm_Frame_MZCaseSetup frame(d->db);
    frame.show();
    frame.m_PageControl_Manage->setCurrentIndex(Tm_Frame_MZCaseSetup::PageDrugs);
    QCoreApplication::processEvents();
    int row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame.m_Edit_DrugPinYin->setText(QString::fromUtf8(before));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        frame.m_Edit_DrugPinYin->setText(QString::fromUtf8(after));
        QCoreApplication::processEvents();
        row = frame.m_DBGrid_Drug->currentIndex().row();
    }
    state.counters["row"] = row;
}

void registerAll()
{
    for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
        const std::string db = dialect == Dialect::SQLite ? "SQLite" : "PostgreSQL";
        const auto reg = [](const std::string &name, auto... args) {
            benchmark::RegisterBenchmark(name.c_str(), args...)->Unit(benchmark::kMillisecond)->UseRealTime();
        };
        reg("OpenPicker/" + db + "/drugs", openPicker, dialect, Picker::Drug);
        reg("OpenPicker/" + db + "/herbs", openPicker, dialect, Picker::Herb);
        struct Key { const char *name; Picker picker; int kind; const char *before; const char *after; };
        const Key keys[] = {
            {"Drug/PinYin/first", Picker::Drug, 0, "", "A"},      {"Drug/PinYin/fourth", Picker::Drug, 0, "AMX", "AMXL"},
            {"Drug/PinYin/none", Picker::Drug, 0, "QQQ", "QQQQ"}, {"Drug/WuBi/first", Picker::Drug, 1, "", "G"},
            {"Drug/WuBi/third", Picker::Drug, 1, "GE", "GES"},    {"Drug/Name/first", Picker::Drug, 2, "", "阿"},
            {"Drug/Name/third", Picker::Drug, 2, "阿莫", "阿莫西"}, {"Herb/PinYin/first", Picker::Herb, 0, "", "M"},
            {"Herb/PinYin/third", Picker::Herb, 0, "MH", "MHG"},  {"Herb/WuBi/second", Picker::Herb, 1, "Y", "YS"},
            {"Herb/Name/second", Picker::Herb, 2, "麻", "麻黄"},  {"Formula/PinYin/second", Picker::Formula, 0, "M", "MH"},
            {"Formula/Function/second", Picker::Formula, 1, "解", "解表"},
        };
        for (const Key &k : keys)
            reg("Keystroke/" + db + "/" + k.name, keystroke, dialect, k.picker, k.kind, k.before, k.after);
        reg("PageJump/" + db + "/drugs/first", pageJump, dialect, "", "Z");
        reg("PageJump/" + db + "/drugs/third", pageJump, dialect, "XY", "XYL");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &[dialect, d] : g_databases)
        d.db = QSqlDatabase();
    g_databases.clear();
    return 0;
}
