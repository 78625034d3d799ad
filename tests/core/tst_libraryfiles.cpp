// Library files on both databases: loading and its skip reasons, the file
// with no usable line, export followed by import changing nothing, keys kept,
// pinyin computed, both encodings, and the built-in starter formulary.
#include "common/testdb.h"
#include "core/corestore.h"
#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/demolibrary.h"
#include "core/gbk.h"
#include "core/libraryfiles.h"
#include "core/librarystore.h"
#include "core/schema.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using LibraryFiles::Kind;

namespace {

QSqlDatabase prepared(TestDb::Scratch &scratch)
{
    QSqlDatabase db = scratch.connection();
    QString error;
    if (!Schema::ensureMain(db, &error))
        qWarning("%s", qPrintable(error));
    return db;
}

QStringList skips(const LibraryFiles::Report &r)
{
    QStringList list;
    for (const LibraryFiles::Skip &s : r.skipped)
        list << QStringLiteral("%1: %2").arg(s.line).arg(s.reason);
    return list;
}

const QByteArray kTypes = "RecordSN,Name,Memo\n3,解表药,发散表邪\n7,补虚药,\n";
const QByteArray kHerbs =
    "DrugSN,MC,PY,WuBi,DJ,DW,GG,TypeName,QTMC,XWGJ,GX,XYSYZ,YF,ZYSX,CKSM\n"
    "10,麻黄,,YAM,0.05,克,1克,解表药,龙沙,\"辛,微苦,温\",发汗散寒,,,,\"多行\n说明\"\n"
    "11,桂枝,GZ,,0.03,克,1克,解表药,,,,,,,\n"
    ",杏仁,XR,,0.04,克,1克,,,,,,,,\n"
    ",炙甘草,,,0.02,克,1克,补虚药,,,,,,,\n";
const QByteArray kFormulas =
    "RecordSN,MC,PY,WuBi,GY,GX,XYSYZ,YF,ZYSX,CKSM,Components\n"
    "5,麻黄汤,MHT,,\"发汗解表,宣肺平喘\",,感冒,水煎服,,,麻黄:9:克;桂枝:6:克;杏仁:6:克;炙甘草:3:克\n";

void loadFixtures(QSqlDatabase &db)
{
    for (const auto &[kind, bytes] : {std::pair{Kind::HerbTypes, kTypes}, std::pair{Kind::Herbs, kHerbs},
                                      std::pair{Kind::Formulas, kFormulas}}) {
        const LibraryFiles::Report r = LibraryFiles::load(db, kind, bytes);
        QVERIFY2(r.error.isEmpty() && r.skipped.isEmpty(), qPrintable(r.error + skips(r).join(QLatin1Char('\n'))));
    }
}

} // namespace

class TestLibraryFiles : public QObject
{
    Q_OBJECT

private slots:
    // Keys given stay, missing ones are drawn, pinyin is computed, the
    // category resolved; counters move past every key.
    void loads_data() { TestDb::addDialectRows(); }
    void loads()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = prepared(scratch);
        loadFixtures(db);
        LibraryStore store(db);
        LibraryStore::Record mh;
        QVERIFY(store.fetch(LibraryStore::kHerbs, 10, &mh));
        QCOMPARE(mh.value(QStringLiteral("PY")).toString(), QStringLiteral("MH"));
        QCOMPARE(mh.value(QStringLiteral("TypeSN")).toInt(), 3);
        QCOMPARE(mh.value(QStringLiteral("XWGJ")).toString(), QStringLiteral("辛,微苦,温"));
        QCOMPARE(mh.value(QStringLiteral("CKSM")).toString(), QStringLiteral("多行\n说明"));
        QCOMPARE(store.keyWhere(LibraryStore::kHerbs, "MC", QStringLiteral("杏仁")), 12);
        QCOMPARE(store.components(5).size(), 4);
        QCOMPARE(store.components(5).at(1).value(QStringLiteral("ZYValue")).toInt(), 6);
        QCOMPARE(CoreStore(db).nextSN(2), 14);
        QCOMPARE(CoreStore(db).nextSN(3), 6);
        // The categories' own keys moved too: a new one comes after 7.
        QVERIFY(store.addHerbType(QStringLiteral("清热药"), QString()) > 7);
    }

    // Export then import changes nothing, in either encoding; an entry that
    // is renamed keeps its key.
    void roundTrip_data()
    {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QString>("encoding");
        for (const char *e : {"utf8", "bom", "gbk"}) {
            QTest::addRow("sqlite %s", e) << Dialect::SQLite << QString::fromLatin1(e);
            QTest::addRow("postgresql %s", e) << Dialect::PostgreSQL << QString::fromLatin1(e);
        }
    }
    void roundTrip()
    {
        ZYBL_FETCH_DIALECT(dialect);
        QFETCH(QString, encoding);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = prepared(scratch);
        loadFixtures(db);
        LibraryStore store(db);
        QVERIFY(store.addDrug({{QStringLiteral("DrugName"), QStringLiteral("阿莫西林胶囊")}, {QStringLiteral("PinYin"), QStringLiteral("AMXLJ")},
                               {QStringLiteral("UnitPrice"), 0.35}, {QStringLiteral("Usuage"), QStringLiteral("口服, \"每次\"0.5g")}}) >= 0);
        QVERIFY(store.addTemplate(QStringLiteral("饭后服"), QStringLiteral("饭后,半小时"), QStringLiteral("忌辛辣")));
        const int section = CoreStore(db).ensureSection(QStringLiteral("内科"));
        QVERIFY(store.addBed(section, QStringLiteral("一号床"), QStringLiteral("一病房"), QStringLiteral("空调")) >= 0);
        // Initials made from a name that starts and ends with signs: a file line cannot keep their outer blanks.
        const LibraryFiles::Report signs = LibraryFiles::load(
            db, Kind::Drugs, "DrugSN,DrugName,PinYin,WuBi,Latin,GG,DW,UnitPrice,Usuage,Inhibit,Memo\n,（复方）甘草片（小）,,,,,,0.1,,,\n");
        QCOMPARE(signs.added, 1);
        QCOMPARE(store.keyWhere(LibraryStore::kDrugs, "PinYin", QStringLiteral("FF GC")) >= 0, true);

        for (const Kind kind : {Kind::Drugs, Kind::HerbTypes, Kind::Herbs, Kind::Formulas, Kind::Templates, Kind::Beds}) {
            QString error;
            const QByteArray before = LibraryFiles::exportCsv(db, kind, &error);
            QVERIFY2(!before.isEmpty(), qPrintable(error));
            QVERIFY(before.startsWith(LibraryFiles::header(kind).join(QLatin1Char(',')).toUtf8() + "\r\n"));
            QByteArray input = before;
            if (encoding == QLatin1String("bom"))
                input.prepend("\xEF\xBB\xBF");
            else if (encoding == QLatin1String("gbk"))
                input = Gbk::fromUnicode(QString::fromUtf8(before));
            const LibraryFiles::Report r = LibraryFiles::load(db, kind, input);
            QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
            QCOMPARE(skips(r), QStringList());
            QCOMPARE(r.added + r.updated, 0);
            QVERIFY(r.unchanged > 0);
            QCOMPARE(LibraryFiles::exportCsv(db, kind, &error), before);
        }
        // A renamed formula keeps its key, and so what refers to it.
        const QByteArray renamed = QByteArray(kFormulas).replace("5,麻黄汤", "5,麻黄汤加减");
        const LibraryFiles::Report r = LibraryFiles::load(db, Kind::Formulas, renamed);
        QCOMPARE(r.updated, 1);
        QCOMPARE(store.keyWhere(LibraryStore::kFormulas, "MC", QStringLiteral("麻黄汤加减")), 5);
        QCOMPARE(store.count(LibraryStore::kFormulas), 1);
        // A line without key that names an entry updates it.
        const LibraryFiles::Report byName = LibraryFiles::load(
            db, Kind::Drugs, "DrugSN,DrugName,PinYin,WuBi,Latin,GG,DW,UnitPrice,Usuage,Inhibit,Memo\n,阿莫西林胶囊,AMXLJ,,,,,0.4,,,\n");
        QCOMPARE(byName.updated, 1);
        QCOMPARE(store.count(LibraryStore::kDrugs), 2);
    }

    // Every reason a line is left out, each on its own line number; the
    // usable lines are loaded.
    void skipReasons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("reason");
        const QByteArray drug = "DrugSN,DrugName,PinYin,WuBi,Latin,GG,DW,UnitPrice,Usuage,Inhibit,Memo\n";
        const QByteArray formula = "RecordSN,MC,PY,WuBi,GY,GX,XYSYZ,YF,ZYSX,CKSM,Components\n";
        QTest::newRow("name too long") << int(Kind::Drugs) << drug + "," + QByteArray(51, 'N') + ",X,,,,,1,,,\n"
                                       << QStringLiteral("DrugName longer than 50 characters");
        QTest::newRow("pinyin too long") << int(Kind::Drugs) << drug + ",青霉素,QMSQMS,,,,,1,,,\n"
                                         << QStringLiteral("PinYin longer than 5 characters");
        QTest::newRow("zero price") << int(Kind::Drugs) << drug + ",青霉素,,,,,,0,,,\n" << QStringLiteral("UnitPrice is not a positive finite number: 0");
        QTest::newRow("nan price") << int(Kind::Drugs) << drug + ",青霉素,,,,,,nan,,,\n" << QStringLiteral("UnitPrice is not a positive finite number: nan");
        QTest::newRow("negative price") << int(Kind::Drugs) << drug + ",青霉素,,,,,,-1,,,\n"
                                        << QStringLiteral("UnitPrice is not a positive finite number: -1");
        QTest::newRow("duplicate") << int(Kind::Drugs) << drug + ",阿托品,,,,,,1,,,\n" << QStringLiteral("duplicate 阿托品 (first on line 2)");
        QTest::newRow("key") << int(Kind::Drugs) << drug + "x1,青霉素,,,,,,1,,,\n" << QStringLiteral("DrugSN is not a whole number: x1");
        QTest::newRow("unknown herb") << int(Kind::Formulas) << formula + ",桂枝汤,,,,,,,,,桂枝:9:克;白芍:9:克\n"
                                      << QStringLiteral("unknown herb in a formula: 白芍");
        QTest::newRow("fractional dose") << int(Kind::Formulas) << formula + ",桂枝汤,,,,,,,,,桂枝:12.5:克\n"
                                         << QStringLiteral("dose of 桂枝 is not a whole number from 1 to 65535: 12.5");
        QTest::newRow("dose too big") << int(Kind::Formulas) << formula + ",桂枝汤,,,,,,,,,桂枝:65536:克\n"
                                      << QStringLiteral("dose of 桂枝 is not a whole number from 1 to 65535: 65536");
        QTest::newRow("unit too long") << int(Kind::Formulas) << formula + ",桂枝汤,,,,,,,,,桂枝:9:" + QByteArray(11, 'u') + "\n"
                                       << QStringLiteral("unit of 桂枝 longer than 10 characters");
        QTest::newRow("unknown category") << int(Kind::Herbs)
                                          << QByteArray("DrugSN,MC,PY,WuBi,DJ,DW,GG,TypeName,QTMC,XWGJ,GX,XYSYZ,YF,ZYSX,CKSM\n"
                                                        ",白芍,,,0.1,克,,补血药,,,,,,,\n")
                                          << QStringLiteral("unknown category 补血药");
    }
    void skipReasons()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, line);
        QFETCH(QString, reason);
        TestDb::Scratch scratch(Dialect::SQLite);
        QSqlDatabase db = prepared(scratch);
        loadFixtures(db);
        // A good line first (line 2), the bad one last (line 3).
        QByteArray file = line;
        const qsizetype headerEnd = file.indexOf('\n') + 1;
        const QByteArray good = kind == int(Kind::Drugs)     ? QByteArray(",阿托品,,,,,,0.5,,,\n")
                                : kind == int(Kind::Herbs)   ? QByteArray(",白术,,,0.2,克,,补虚药,,,,,,,\n")
                                                             : QByteArray(",新方,,,,,,,,,麻黄:3:克\n");
        file.insert(headerEnd, good);
        const LibraryFiles::Report r = LibraryFiles::load(db, Kind(kind), file);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(skips(r), QStringList({QStringLiteral("3: ") + reason}));
        QCOMPARE(r.added, 1);
    }

    // No usable line: nothing changes, and the caller hears so.
    void allBad_data() { TestDb::addDialectRows(); }
    void allBad()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = prepared(scratch);
        loadFixtures(db);
        const int next = CoreStore(db).nextSN(3);
        const LibraryFiles::Report r = LibraryFiles::load(
            db, Kind::Formulas,
            "RecordSN,MC,PY,WuBi,GY,GX,XYSYZ,YF,ZYSX,CKSM,Components\n900,甲方,,,,,,,,,白芍:9:克\n901,乙方,,,,,,,,,麻黄:0:克\n");
        QCOMPARE(r.usable(), 0);
        QCOMPARE(r.skipped.size(), 2);
        QCOMPARE(LibraryStore(db).count(LibraryStore::kFormulas), 1);
        QCOMPARE(CoreStore(db).nextSN(3), next + 1);
        // A wrong header is no file of that kind.
        const LibraryFiles::Report wrong = LibraryFiles::load(db, Kind::Drugs, kTypes);
        QVERIFY(wrong.error.contains(QStringLiteral("DrugName")));
        QCOMPARE(LibraryStore(db).count(LibraryStore::kDrugs), 0);
    }

    // The built-in formulary loads completely, with no line skipped, into
    // empty tables only; counters end past its keys.
    void starter_data() { TestDb::addDialectRows(); }
    void starter()
    {
        ZYBL_FETCH_DIALECT(dialect);
        if (LibraryFiles::embedded(Kind::Drugs).isEmpty() || LibraryFiles::embedded(Kind::Formulas).isEmpty())
            QSKIP("the starter files are not built in yet");
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = prepared(scratch);
        QString error;
        QStringList skipped;
        bool loaded = false;
        QVERIFY2(LibraryFiles::loadStarter(db, &error, &skipped, &loaded), qPrintable(error));
        QVERIFY(loaded);
        QCOMPARE(skipped, QStringList());
        LibraryStore store(db);
        const std::pair<Kind, const char *> tables[] = {
            {Kind::Drugs, LibraryStore::kDrugs}, {Kind::HerbTypes, LibraryStore::kHerbTypes}, {Kind::Herbs, LibraryStore::kHerbs},
            {Kind::Formulas, LibraryStore::kFormulas}, {Kind::Templates, LibraryStore::kTemplates}};
        for (const auto &[kind, table] : tables) {
            // Every line of the file is a row, and loading it again changes nothing.
            const LibraryFiles::Report again = LibraryFiles::load(db, kind, LibraryFiles::embedded(kind));
            QCOMPARE(skips(again), QStringList());
            QCOMPARE(again.added + again.updated, 0);
            QCOMPARE(again.unchanged, store.count(table));
            QVERIFY2(again.unchanged > 0, qPrintable(LibraryFiles::kindName(kind)));
        }
        QVERIFY(store.count(LibraryStore::kDrugs) >= 150);
        QVERIFY(store.count(LibraryStore::kHerbs) >= 200);
        QVERIFY(store.count(LibraryStore::kFormulas) >= 40);
        const int mht = store.keyWhere(LibraryStore::kFormulas, "MC", QStringLiteral("麻黄汤"));
        QVERIFY(mht >= 0);
        QCOMPARE(store.components(mht).size(), 4);
        QVERIFY(store.keyWhere(LibraryStore::kDrugs, "DrugName", QStringLiteral("阿莫西林")) >= 0
                || store.keyWhere(LibraryStore::kDrugs, "DrugName", QStringLiteral("阿莫西林胶囊")) >= 0);
        // Serial numbers come after the loaded keys.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT max(\"DrugSN\") FROM \"RECIPE_YP_DrugLibrary\"")) && q.next());
        QVERIFY(CoreStore(db).nextSN(1) > q.value(0).toInt());
        // A second run leaves filled tables alone.
        QVERIFY(LibraryFiles::loadStarter(db, &error, &skipped, &loaded));
        QVERIFY(!loaded);
    }

    // The first start fills a new database; the demo gives each department
    // two to four wards of two to four beds, once.
    void firstStartAndDemo()
    {
        QTemporaryDir dir;
        QString error;
        auto module = Tm_CaseDataModule::create(dir.path(), &error);
        QVERIFY2(module, qPrintable(error));
        QSqlDatabase db = module->mainDb();
        LibraryStore store(db);
        if (!LibraryFiles::embedded(Kind::Drugs).isEmpty())
            QVERIFY(store.count(LibraryStore::kDrugs) > 0);
        for (const char *name : {"内科", "外科", "儿科"})
            QVERIFY(CoreStore(db).ensureSection(QString::fromUtf8(name)) >= 0);
        QVERIFY2(DemoLibrary::Ensure(&error), qPrintable(error));
        for (const LibraryStore::Section &s : store.sections()) {
            QHash<QString, int> wards;
            for (const LibraryStore::Record &bed : store.beds(s.sectionSN))
                ++wards[bed.value(QStringLiteral("WardName")).toString()];
            QVERIFY2(wards.size() >= 2 && wards.size() <= 4, qPrintable(s.name));
            for (const int beds : std::as_const(wards))
                QVERIFY(beds >= 2 && beds <= 4);
        }
        const int beds = store.count(LibraryStore::kBeds);
        QVERIFY(DemoLibrary::Ensure(&error));
        QCOMPARE(store.count(LibraryStore::kBeds), beds);
    }
};

QTEST_GUILESS_MAIN(TestLibraryFiles)
#include "tst_libraryfiles.moc"
