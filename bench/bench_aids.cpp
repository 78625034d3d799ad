// The practice aids' searches: the advisor's pinyin jumps on 20 000 drugs,
// 5 000 herbs and 2 000 formulas, and the certificate search over 100 000
// certificates, as the screens run them (their list models: the count, the
// first match, the first screen of rows). SQLite always, PostgreSQL when
// ZYBL_TEST_PG is set (scripts/with-pg build/bench/bench_aids).
#include "aids/medicalnotestore.h"
#include "common/testdb.h"
#include "core/database.h"
#include "core/librarystore.h"
#include "core/pinyin.h"
#include "core/schema.h"
#include "ui/librarymodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Benchmarks the library lists and the certificate list that the practice aids' screens show,
// through LibraryModel on generated data. database() builds each dialect's scratch database once,
// schema first and then fill(), and caches it or its error in g_databases. The benchmarks open
// models on that connection and time a first screen of rows, a locate() jump or a narrowed search.
// They read cell data so the model's fetching happens inside the timing. registerAll registers
// every case for both dialects, and main runs them and drops the connections before the scratch
// databases.
constexpr int kDrugs = 20000;
constexpr int kHerbs = 5000;
constexpr int kFormulas = 2000;
constexpr int kCertificates = 100000;

const char *const kDrugChars = "阿莫西林头孢克洛氨苄青霉素甲硝唑布洛芬对乙酰基酚维生葡萄糖氯化钠注射液片胶囊颗粒口服缓释肠溶分散"
                               "左氧氟沙星阿奇红环丙硫酸庆大奥美拉唑雷尼替丁硝苯地平卡托普利二甲双胍格列齐特胰岛";
const char *const kHerbChars = "麻黄桂枝杏仁甘草白芍生姜大枣柴胡黄芩半夏人参茯苓当归川芎熟地丹皮泽泻山药附子干姜细辛五味陈皮苍术厚朴";
const char *const kSurnames = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁";
const char *const kGiven = "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂华建国志红玉梅文斌海波";

// One dialect's scratch database and its connection. db stays invalid when building failed or
// PostgreSQL is unavailable, and error then says why.
struct Database {
    std::unique_ptr<TestDb::Scratch> scratch;
    QSqlDatabase db;
    QString error;
};
std::map<Dialect, Database> g_databases;

// Draws a length from from to to inclusive, then that many random characters of chars. For
// example, 3..9 gives bounded(7), 0 to 6, plus 3.
QString randomText(const QString &chars, int from, int to, QRandomGenerator &rng)
{
    QString text;
    const int n = from + int(rng.bounded(to - from + 1));
    for (int i = 0; i < n; ++i)
        text += chars.at(int(rng.bounded(chars.size())));
    return text;
}

// Inserts rows with one prepared statement of 200 placeholder groups, executed once per full batch
// of 200 rows; each row lists its values in the order of columns. A trailing batch of fewer than
// 200 rows is not inserted, so counts must be multiples of 200, as all four here are. It runs
// inside the caller's transaction and leaves any rollback to the caller.
bool insertRows(QSqlDatabase db, const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
                QString *error)
{
    constexpr int kPerStatement = 200;
    QStringList quoted;
    for (const QString &c : columns)
        quoted << Db::quoted(c);
    // For five columns, one is "(?,?,?,?,?)".
    const QString one = QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                       .arg(Db::quoted(table), quoted.join(QLatin1Char(',')), QStringList(kPerStatement, one).join(QLatin1Char(','))))) {
        *error = q.lastError().text();
        return false;
    }
    // For 5 000 herbs, first takes 0, 200, …, 4 800: 25 executions. With 5 010 rows the last 10
    // would be left out.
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

// Generates every row in memory with a fixed seed, then inserts the four tables in one
// transaction. The && chain stops at the first failed insert, whose message stays in error, and
// everything is rolled back.
bool fill(QSqlDatabase db, QString *error)
{
    QRandomGenerator rng(20261212);
    const QString drugChars = QString::fromUtf8(kDrugChars);
    const QString herbChars = QString::fromUtf8(kHerbChars);
    const QString surnames = QString::fromUtf8(kSurnames);
    const QString given = QString::fromUtf8(kGiven);
    QList<QVariantList> drugs, herbs, formulas, notes;
    for (int i = 0; i < kDrugs; ++i) {
        const QString name = randomText(drugChars, 3, 9, rng);
        drugs << QVariantList{i, name, LibraryStore::fitted(LibraryStore::kDrugs, "PinYin", GetPinYinInitials(name)),
                              QStringLiteral("0.25g×24"), QStringLiteral("口服,一次1片,一日3次")};
    }
    for (int i = 0; i < kHerbs; ++i) {
        // The index suffix makes every herb name distinct.
        const QString name = randomText(herbChars, 2, 4, rng) + QString::number(i);
        herbs << QVariantList{i, name, LibraryStore::fitted(LibraryStore::kHerbs, "PY", GetPinYinInitials(name)), QStringLiteral("补虚药")};
    }
    for (int i = 0; i < kFormulas; ++i) {
        const QString name = randomText(herbChars, 2, 4, rng) + QStringLiteral("汤");
        formulas << QVariantList{i, name, LibraryStore::fitted(LibraryStore::kFormulas, "PY", GetPinYinInitials(name)),
                                 QStringLiteral("解表散寒,宣肺平喘")};
    }
    const QDateTime day(QDate(2020, 1, 1), QTime(0, 0));
    for (int i = 0; i < kCertificates; ++i) {
        const QString name = randomText(surnames, 1, 1, rng) + randomText(given, 1, 2, rng);
        // Every certificate gets CaseSN -1. Dates cycle over 2000 consecutive days, two titles in
        // three use the first title, ages run from 18 to 87, and DoctorName takes 40 values
        // numbered 0 to 39.
        notes << QVariantList{-1, Db::toDb(day.addDays(i % 2000)), i % 3 ? QStringLiteral("病假证明书") : QStringLiteral("疾病诊断医学证明书"),
                              name, QStringLiteral("男"), QStringLiteral("%1岁").arg(18 + i % 70),
                              QStringLiteral("澄岭市%1路%2号").arg(randomText(surnames, 2, 2, rng)).arg(i % 300),
                              QStringLiteral("上感"), QStringLiteral("医生%1").arg(i % 40)};
    }
    if (!Db::beginWrite(db, error))
        return false;
    const bool ok = insertRows(db, QStringLiteral("RECIPE_YP_DrugLibrary"), {"DrugSN", "DrugName", "PinYin", "GG", "Usuage"}, drugs, error)
                    && insertRows(db, QStringLiteral("RECIPE_YP_ZYLibrary"), {"DrugSN", "MC", "PY", "TypeName"}, herbs, error)
                    && insertRows(db, QStringLiteral("RECIPE_YP_FJLibrary"), {"RecordSN", "MC", "PY", "GX"}, formulas, error)
                    && insertRows(db, QStringLiteral("ZYBL_MedicalNote"),
                                  {"CaseSN", "Date", "Title", "PatientName", "Sex", "Age", "XZZ", "JBZD", "DoctorName"}, notes, error);
    if (!ok) {
        Db::rollback(db);
        return false;
    }
    if (!Db::commit(db, error))
        return false;
    // Planner statistics are refreshed after the load; the result is not checked.
    Db::exec(db, QStringLiteral("ANALYZE"), nullptr);
    return true;
}

// Builds the dialect's database on the first call and remembers the outcome, success or error, so
// a failed build is not retried. While the entry has no valid connection, every call skips the
// benchmark with the stored error.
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
                // Connection names differ per dialect, so both can be open side by side.
                d.db = d.scratch->connection(dialect == Dialect::SQLite ? QStringLiteral("bench_sqlite") : QStringLiteral("bench_pg"));
                // On failure the handle is reset to an invalid one, which marks the entry as
                // unusable.
                if (!Schema::ensureMain(d.db, &d.error) || !fill(d.db, &d.error))
                    d.db = QSqlDatabase();
                else
                    std::fprintf(stderr, "built %d drugs, %d herbs, %d formulas, %d certificates in %.1f s\n", kDrugs, kHerbs,
                                 kFormulas, kCertificates, timer.elapsed() / 1000.0);
            }
        }
        // The entry is looked up again because found was end() before operator[] inserted it.
        found = g_databases.find(dialect);
    }
    if (!found->second.db.isValid()) {
        state.SkipWithError(qPrintable(found->second.error));
        return nullptr;
    }
    return &found->second;
}

// The rows a grid shows first.
void readScreen(LibraryModel &model)
{
    // Reads at most 30 rows and every column, forcing data() so the model has to fetch them. Fewer
    // rows are read when the model holds fewer.
    const int rows = qMin(model.rowCount(), 30);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            benchmark::DoNotOptimize(model.index(r, c).data());
}

// Holds what a library screen needs: its table, the column it sorts by, the column locate()
// searches, and the shown columns with their headers.
struct List { const char *table; const char *order; const char *search; QList<LibraryModel::Column> columns; };

// Any name other than drugs or herbs gives the formula list, which sorts by name but searches its
// pinyin column.
List listOf(const std::string &which)
{
    using C = LibraryModel::Column;
    if (which == "drugs")
        return {LibraryStore::kDrugs, "PinYin", "PinYin", {C{"DrugName", "名称"}, C{"PinYin", "拼音"}, C{"GG", "规格"}}};
    if (which == "herbs")
        return {LibraryStore::kHerbs, "PY", "PY", {C{"MC", "中药名称"}, C{"PY", "拼音"}, C{"TypeName", "所属类别"}}};
    return {LibraryStore::kFormulas, "MC", "PY", {C{"MC", "方剂名称"}, C{"PY", "拼音"}}};
}

// One keystroke in an advisor search box: the first row whose pinyin starts
// with the text, and the rows around it.
void advisorJump(benchmark::State &state, Dialect dialect, std::string which, const char *typed)
{
    Database *d = database(state, dialect);
    if (!d)
        return;
    const List l = listOf(which);
    LibraryModel model(d->db, l.table, l.order, l.columns);
    int row = -1;
    for (auto _ : state) {
        row = model.locate(QString::fromLatin1(l.search), QString::fromLatin1(typed));
        if (row >= 0)
            for (int r = row; r < qMin(row + 30, model.rowCount()); ++r)
                benchmark::DoNotOptimize(model.index(r, 0).data());
    }
    state.counters["row"] = row;
}

// Times constructing a fresh model and reading its first screen, as opening the screen does.
void advisorOpen(benchmark::State &state, Dialect dialect, std::string which)
{
    Database *d = database(state, dialect);
    if (!d)
        return;
    const List l = listOf(which);
    for (auto _ : state) {
        LibraryModel model(d->db, l.table, l.order, l.columns);
        readScreen(model);
    }
}

// "证明文书查询": the list narrowed to the typed text, its first screen read.
void certificateSearch(benchmark::State &state, Dialect dialect, int item, const char *typed)
{
    Database *d = database(state, dialect);
    if (!d)
        return;
    using C = LibraryModel::Column;
    LibraryModel model(d->db, MedicalNoteStore::kTable, "RecordSN",
                       {C{"RecordSN", "文书编号"}, C{"Title", "文书标题"}, C{"Date", "给证日期"}, C{"DoctorName", "给证医师"},
                        C{"PatientName", "病人名"}, C{"Age", "年龄"}, C{"Sex", "性别"}, C{"GZDW", "工作单位"}, C{"XZZ", "现住地址"}});
    int rows = 0;
    for (auto _ : state) {
        const QString text = QString::fromUtf8(typed);
        model.setSearch(text.isEmpty() ? QString() : MedicalNoteStore::SearchColumn(item), text, false);
        readScreen(model);
        rows = model.rowCount();
    }
    state.counters["rows"] = rows;
}

// Registers 19 benchmarks per dialect, named "<group>/<dialect>/<list or search>[/<text>]". reg
// forwards its arguments to RegisterBenchmark, which passes them to the function after the State.
void registerAll()
{
    for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
        const std::string db = dialect == Dialect::SQLite ? "SQLite" : "PostgreSQL";
        const auto reg = [](const std::string &name, auto... args) {
            benchmark::RegisterBenchmark(name.c_str(), args...)->Unit(benchmark::kMillisecond)->UseRealTime();
        };
        for (const char *which : {"drugs", "herbs", "formulas"})
            reg("AdvisorOpen/" + db + "/" + which, advisorOpen, dialect, std::string(which));
        struct Key { const char *which; const char *typed; };
        // Each list is tried with a one-letter text, a three-letter text and a Z-only text.
        for (const Key &k : {Key{"drugs", "A"}, Key{"drugs", "XYL"}, Key{"drugs", "ZZZ"}, Key{"herbs", "M"}, Key{"herbs", "MHG"},
                             Key{"herbs", "ZZ"}, Key{"formulas", "G"}, Key{"formulas", "MHT"}, Key{"formulas", "ZZ"}})
            reg("AdvisorJump/" + db + "/" + k.which + "/" + k.typed, advisorJump, dialect, std::string(k.which), k.typed);
        struct Search { const char *name; int item; const char *typed; };
        // The cases cover the unfiltered list, a name, four characters that are longer than any
        // generated name (two or three characters), text with a percent sign, and the address,
        // title and doctor columns.
        for (const Search &s : {Search{"all", 0, ""}, Search{"name", 0, "王伟"}, Search{"name/none", 0, "没有此人"},
                                Search{"name/percent", 0, "50%"}, Search{"address", 1, "路1"}, Search{"title", 2, "诊断"},
                                Search{"doctor", 3, "医生3"}})
            reg("CertificateSearch/" + db + "/" + s.name, certificateSearch, dialect, s.item, s.typed);
    }
}

} // namespace

// Uses the offscreen platform unless one is set, and creates QApplication before any model is
// built.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Every stored handle is dropped before the map, and with it the Scratch objects, is
    // destroyed.
    for (auto &[dialect, d] : g_databases)
        d.db = QSqlDatabase();
    g_databases.clear();
    return 0;
}
