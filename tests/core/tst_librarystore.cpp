// The library store on both databases: adding within the columns' limits,
// refusals that change nothing, the deletes that take their references with
// them in one go, beds held by patients, searches with % and _ taken
// literally, and locating a row in a list's order.
#include "common/testdb.h"
#include "core/corestore.h"
#include "core/database.h"
#include "core/librarystore.h"
#include "core/schema.h"

#include <QSqlQuery>
#include <QtTest>
#include <climits>

namespace {

using Record = LibraryStore::Record;

struct Db_ {
    TestDb::Scratch scratch;
    QSqlDatabase db;
    explicit Db_(Dialect d) : scratch(d)
    {
        if (!scratch.ok())
            return;
        db = scratch.connection();
        QString error;
        if (!Schema::ensureMain(db, &error))
            qWarning("%s", qPrintable(error));
    }
};

int scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -999;
    return q.value(0).toInt();
}

Record drug(const QString &name, const QString &pinyin, double price = 1.5)
{
    return {{QStringLiteral("DrugName"), name}, {QStringLiteral("PinYin"), pinyin}, {QStringLiteral("UnitPrice"), price}};
}

Record herb(const QString &name, const QString &pinyin, double price = 0.1)
{
    return {{QStringLiteral("MC"), name}, {QStringLiteral("PY"), pinyin}, {QStringLiteral("DJ"), price},
            {QStringLiteral("DW"), QStringLiteral("克")}};
}

Record formula(const QString &name, const QString &pinyin)
{
    return {{QStringLiteral("MC"), name}, {QStringLiteral("PY"), pinyin}};
}

QStringList names(const QList<Record> &rows, const char *column)
{
    QStringList list;
    for (const Record &r : rows)
        list << r.value(QString::fromLatin1(column)).toString();
    return list;
}

} // namespace

class TestLibraryStore : public QObject
{
    Q_OBJECT

private slots:
    void prices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("decimal") << "12.5" << true;
        QTest::newRow("blanks") << " 3 " << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("inf") << "inf" << false;
        QTest::newRow("nan") << "nan" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("empty") << "" << false;
    }
    void prices()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(LibraryStore::parsePrice(text, nullptr), accepted);
    }

    void doses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("dose");
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("most") << "65535" << 65535;
        QTest::newRow("too many") << "65536" << -1;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("fraction") << "12.5" << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("huge") << "99999999999" << -1;
    }
    void doses()
    {
        QFETCH(QString, text);
        QFETCH(int, dose);
        int parsed = -1;
        QCOMPARE(LibraryStore::parseDose(text, &parsed), dose > 0);
        if (dose > 0)
            QCOMPARE(parsed, dose);
    }

    // A drug with a long name gets its initials cut to the column; an entry
    // too long for its column is refused with its name and changes nothing.
    void addsWithinColumns_data() { TestDb::addDialectRows(); }
    void addsWithinColumns()
    {
        ZYBL_FETCH_DIALECT(dialect);
        Db_ d(dialect);
        QVERIFY2(d.scratch.ok(), qPrintable(d.scratch.error()));
        LibraryStore store(d.db);
        const QString longName = QStringLiteral("复方磺胺甲噁唑片");
        const QString proposed = LibraryStore::fitted(LibraryStore::kDrugs, "PinYin", QStringLiteral("FFHAJEZP"));
        QCOMPARE(proposed, QStringLiteral("FFHAJ"));
        const int key = store.addDrug(drug(longName, proposed));
        QVERIFY2(key >= 0, qPrintable(store.lastError()));
        Record stored;
        QVERIFY(store.fetch(LibraryStore::kDrugs, key, &stored));
        QCOMPARE(stored.value(QStringLiteral("DrugName")).toString(), longName);

        const int before = store.count(LibraryStore::kDrugs);
        QCOMPARE(store.addDrug(drug(QStringLiteral("青霉素"), QStringLiteral("QMSQMS"))), -1);
        QVERIFY(store.lastError().contains(QStringLiteral("PinYin")));
        QCOMPARE(store.count(LibraryStore::kDrugs), before);
        // A refusal draws no number: the next drug takes the one after the first.
        QCOMPARE(store.addDrug(drug(QStringLiteral("青霉素"), QStringLiteral("QMS"))), key + 1);
    }

    // Prices and doses that are no good, an empty name and a failed serial
    // number are refused and leave every table as it was.
    void refusalsChangeNothing_data() { TestDb::addDialectRows(); }
    void refusalsChangeNothing()
    {
        ZYBL_FETCH_DIALECT(dialect);
        Db_ d(dialect);
        QVERIFY2(d.scratch.ok(), qPrintable(d.scratch.error()));
        LibraryStore store(d.db);
        const int herbSN = store.addHerb(herb(QStringLiteral("麻黄"), QStringLiteral("MH")));
        const int formulaSN = store.addFormula(formula(QStringLiteral("麻黄汤"), QStringLiteral("MHT")));
        QVERIFY(herbSN >= 0 && formulaSN >= 0);
        Record herbRow;
        QVERIFY(store.fetch(LibraryStore::kHerbs, herbSN, &herbRow));

        for (const double price : {0.0, -2.0, qInf(), qQNaN()})
            QCOMPARE(store.addDrug(drug(QStringLiteral("阿司匹林"), QStringLiteral("ASPL"), price)), -1);
        QCOMPARE(store.addDrug(drug(QStringLiteral("  "), QStringLiteral("X"))), -1);
        for (const char *price : {"inf", "nan", "0", "-3", "abc"})
            QVERIFY(!store.setPrice(LibraryStore::kHerbs, herbSN, QString::fromLatin1(price)));
        for (const char *dose : {"12.5", "abc", "-1", "0", "70000"})
            QCOMPARE(store.addComponent(formulaSN, herbRow, QString::fromLatin1(dose)), -1);
        QCOMPARE(store.count(LibraryStore::kDrugs), 0);
        QCOMPARE(store.components(formulaSN).size(), 0);
        QVERIFY(store.fetch(LibraryStore::kHerbs, herbSN, &herbRow));
        QCOMPARE(herbRow.value(QStringLiteral("DJ")).toDouble(), 0.1);

        // The counter is exhausted: -1 is never stored as a key.
        QVERIFY(Db::exec(d.db, QStringLiteral("UPDATE \"ZYBL_NextSNTable\" SET \"DrugSN\" = %1").arg(INT_MAX), nullptr));
        QCOMPARE(store.addDrug(drug(QStringLiteral("阿司匹林"), QStringLiteral("ASPL"))), -1);
        QCOMPARE(store.lastError(), QStringLiteral("无法取得新的编号,未保存!"));
        QCOMPARE(scalar(d.db, QStringLiteral("SELECT count(*) FROM \"RECIPE_YP_DrugLibrary\"")), 0);

        // A herb's long unit is cut to the component's column, and stored.
        herbRow.insert(QStringLiteral("DW"), QStringLiteral("克克克克克克克克克克克克"));
        QVERIFY(store.addComponent(formulaSN, herbRow, QStringLiteral("9")) >= 0);
        QCOMPARE(store.components(formulaSN).first().value(QStringLiteral("ZYUnit")).toString(), QStringLiteral("克克克克克克克克克克"));
    }

    // Deleting a herb takes it out of every formula; deleting a formula takes
    // its own components and unlinks the advisor's patterns; deleting a
    // category leaves its herbs without one. Other rows stay.
    void deletesCascade_data() { TestDb::addDialectRows(); }
    void deletesCascade()
    {
        ZYBL_FETCH_DIALECT(dialect);
        Db_ d(dialect);
        QVERIFY2(d.scratch.ok(), qPrintable(d.scratch.error()));
        LibraryStore store(d.db);
        const int type = store.addHerbType(QStringLiteral("解表药"), QString());
        QVERIFY(type >= 0);
        Record h1 = herb(QStringLiteral("麻黄"), QStringLiteral("MH"));
        h1.insert(QStringLiteral("TypeSN"), type);
        h1.insert(QStringLiteral("TypeName"), QStringLiteral("解表药"));
        const int mh = store.addHerb(h1);
        const int gz = store.addHerb(herb(QStringLiteral("桂枝"), QStringLiteral("GZ")));
        const int f1 = store.addFormula(formula(QStringLiteral("麻黄汤"), QStringLiteral("MHT")));
        const int f2 = store.addFormula(formula(QStringLiteral("桂枝汤"), QStringLiteral("GZT")));
        Record rmh, rgz;
        QVERIFY(store.fetch(LibraryStore::kHerbs, mh, &rmh) && store.fetch(LibraryStore::kHerbs, gz, &rgz));
        for (int f : {f1, f2}) {
            QVERIFY(store.addComponent(f, rmh, QStringLiteral("9")) >= 0);
            QVERIFY(store.addComponent(f, rgz, QStringLiteral("6")) >= 0);
        }
        QVERIFY(store.hasComponent(f1, mh));
        QVERIFY(Db::exec(d.db, QStringLiteral("INSERT INTO \"ZYBL_ZD_ZYBZSZ\" (\"DeseaseSN\", \"Name\", \"FJSN\") VALUES "
                                              "(1, 'a', %1), (1, 'b', %2)").arg(f1).arg(f2), nullptr));

        QVERIFY(store.deleteHerbType(type));
        QVERIFY(store.fetch(LibraryStore::kHerbs, mh, &rmh));
        QCOMPARE(rmh.value(QStringLiteral("TypeSN")).toInt(), -1);
        QCOMPARE(rmh.value(QStringLiteral("TypeName")).toString(), QString());
        QCOMPARE(store.herbTypes().size(), 0);

        QVERIFY(store.deleteFormula(f1));
        QCOMPARE(store.components(f1).size(), 0);
        QCOMPARE(names(store.components(f2), "ZYName"), QStringList({QStringLiteral("麻黄"), QStringLiteral("桂枝")}));
        QCOMPARE(scalar(d.db, QStringLiteral("SELECT \"FJSN\" FROM \"ZYBL_ZD_ZYBZSZ\" WHERE \"Name\" = 'a'")), -1);
        QCOMPARE(scalar(d.db, QStringLiteral("SELECT \"FJSN\" FROM \"ZYBL_ZD_ZYBZSZ\" WHERE \"Name\" = 'b'")), f2);

        QVERIFY(store.deleteHerb(mh));
        QCOMPARE(names(store.components(f2), "ZYName"), QStringList({QStringLiteral("桂枝")}));
        QCOMPARE(store.count(LibraryStore::kHerbs), 1);
        QVERIFY(!store.deleteHerb(mh)); // gone already: reported, not pretended
    }

    void beds_data() { TestDb::addDialectRows(); }
    void beds()
    {
        ZYBL_FETCH_DIALECT(dialect);
        Db_ d(dialect);
        QVERIFY2(d.scratch.ok(), qPrintable(d.scratch.error()));
        LibraryStore store(d.db);
        const int section = CoreStore(d.db).ensureSection(QStringLiteral("内科"));
        QCOMPARE(store.addBed(section, QStringLiteral(" "), QStringLiteral("一病房"), QString()), -1);
        const int held = store.addBed(section, QStringLiteral("一号床"), QStringLiteral("一病房"), QString());
        const int free = store.addBed(section, QStringLiteral("二号床"), QStringLiteral("一病房"), QString());
        QVERIFY(held >= 0 && free >= 0);
        QVERIFY(Db::exec(d.db, QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"PatientID\", \"BedNoSN\", "
                                              "\"HasOuted\") VALUES (1, '1', %1, 0), (2, '2', %2, 1)").arg(held).arg(free), nullptr));
        QVERIFY(!store.deleteBed(held));
        QCOMPARE(store.lastError(), QStringLiteral("该床位上有在院病人,不能删除!"));
        QVERIFY(store.deleteBed(free)); // only a discharged patient had it
        QCOMPARE(names(store.beds(section), "BedName"), QStringList({QStringLiteral("一号床")}));
        QCOMPARE(store.sections().first().name, QStringLiteral("内科"));
    }

    // Searches take % and _ literally, ignore case, match anywhere or at the
    // start, and read a page in the list's order.
    void searches_data() { TestDb::addDialectRows(); }
    void searches()
    {
        ZYBL_FETCH_DIALECT(dialect);
        Db_ d(dialect);
        QVERIFY2(d.scratch.ok(), qPrintable(d.scratch.error()));
        LibraryStore store(d.db);
        for (const auto &[name, py] : {std::pair{"阿莫西林", "AMXL"}, std::pair{"氨茶碱", "ACJ"}, std::pair{"10%葡萄糖", "PTT"},
                                       std::pair{"维生素_C", "WSSC"}, std::pair{"阿托品", "ATP"}})
            QVERIFY(store.addDrug(drug(QString::fromUtf8(name), QString::fromLatin1(py))) >= 0);
        LibraryStore::List list;
        list.table = LibraryStore::kDrugs;
        list.columns = {QStringLiteral("DrugName"), QStringLiteral("PinYin")};
        list.orderColumn = "PinYin";
        const auto search = [&](const char *column, const QString &text, bool prefix) {
            LibraryStore::List l = list;
            l.searchColumn = QString::fromLatin1(column);
            l.text = text;
            l.prefix = prefix;
            return names(store.rows(l, 0, 100), "DrugName");
        };
        QCOMPARE(search("PinYin", QStringLiteral("amxl"), false), QStringList({QStringLiteral("阿莫西林")}));
        QCOMPARE(search("PinYin", QStringLiteral("A"), true),
                 QStringList({QStringLiteral("氨茶碱"), QStringLiteral("阿莫西林"), QStringLiteral("阿托品")}));
        QCOMPARE(search("PinYin", QStringLiteral("T"), true), QStringList());
        QCOMPARE(search("PinYin", QStringLiteral("T"), false).size(), 2);
        QCOMPARE(search("DrugName", QStringLiteral("%"), false), QStringList({QStringLiteral("10%葡萄糖")}));
        QCOMPARE(search("DrugName", QStringLiteral("_"), false), QStringList({QStringLiteral("维生素_C")}));
        QCOMPARE(search("DrugName", QStringLiteral("素_c"), false), QStringList({QStringLiteral("维生素_C")}));
        QCOMPARE(search("DrugName", QStringLiteral("'"), false), QStringList());
        QCOMPARE(store.rows(list, 1, 2).size(), 2);
        QCOMPARE(names(store.rows(list, 4, 10), "DrugName"), QStringList({QStringLiteral("维生素_C")}));
        LibraryStore::List counted = list;
        counted.searchColumn = QStringLiteral("PinYin");
        counted.text = QStringLiteral("a");
        QCOMPARE(store.count(counted), 3);
        // Rows before the first match in (PinYin, key) order.
        QCOMPARE(store.locate(list, QStringLiteral("PinYin"), QStringLiteral("AT")), 2);
        QCOMPARE(store.locate(list, QStringLiteral("PinYin"), QStringLiteral("w")), 4);
        QCOMPARE(store.locate(list, QStringLiteral("PinYin"), QStringLiteral("Q")), -1);
    }

    // Templates and counters as the library files use them.
    void templatesAndCounters_data() { TestDb::addDialectRows(); }
    void templatesAndCounters()
    {
        ZYBL_FETCH_DIALECT(dialect);
        Db_ d(dialect);
        QVERIFY2(d.scratch.ok(), qPrintable(d.scratch.error()));
        LibraryStore store(d.db);
        QVERIFY(!store.addTemplate(QStringLiteral("  "), QString(), QString()));
        QVERIFY(!store.addTemplate(QStringLiteral("长"), QString(201, QLatin1Char('x')), QString()));
        QVERIFY(store.lastError().contains(QStringLiteral("Usuage")));
        QVERIFY(store.addTemplate(QStringLiteral("饭后服"), QStringLiteral("饭后半小时服用"), QString()));
        const QList<Record> templates = store.templates();
        QCOMPARE(templates.size(), 1);
        QVERIFY(store.deleteTemplate(templates.first().value(QStringLiteral("RecordSN")).toInt()));
        QVERIFY(!store.deleteTemplate(templates.first().value(QStringLiteral("RecordSN")).toInt()));

        QVERIFY(store.raiseCounter(2, 500));
        QVERIFY(store.raiseCounter(2, 100)); // never lowered
        QCOMPARE(CoreStore(d.db).nextSN(2), 500);
    }
};

QTEST_GUILESS_MAIN(TestLibraryStore)
#include "tst_librarystore.moc"
