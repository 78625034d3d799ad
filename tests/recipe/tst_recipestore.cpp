// The prescription store on both databases: header and items written
// together or not at all, the page's item order with empty groups as 0, the
// delete cascade and the booked refusals checked in the statements, and the
// limits of the columns.
#include "common/testdb.h"
#include "core/schema.h"
#include "recipe/recipestore.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// The date moves one day per record number, so every prescription of a test has a different date;
// the case number goes into patientID.
RecipeStore::Recipe header(int sn, int caseNumber, int kind = RecipeStore::Single)
{
    RecipeStore::Recipe r;
    r.recordSN = sn;
    r.patientID = caseNumber;
    r.patientName = QStringLiteral("张三");
    r.doctorSN = 3;
    r.doctorName = QStringLiteral("李医生");
    r.date = QDateTime(QDate(2026, 12, 1), QTime(9, 0)).addDays(sn);
    r.typeFlag = kind;
    r.count = 1;
    return r;
}

// Every item costs 2.5, so only count, group and number differ between lines.
RecipeStore::Item line(int drugSN, int group = 0, int count = 1)
{
    RecipeStore::Item i;
    i.drugSN = drugSN;
    i.drugName = QStringLiteral("药%1").arg(drugSN);
    i.gg = QStringLiteral("1g");
    i.dw = QStringLiteral("支");
    i.count = count;
    i.price = 2.5;
    i.usage = QStringLiteral("Tid");
    i.groupFlag = group;
    return i;
}

// Counts rows of a quoted table under a raw WHERE text; -1 means the query failed or returned no
// row.
int rows(QSqlDatabase db, const QString &table, const QString &where)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(table, where));
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestRecipeStore : public QObject
{
    Q_OBJECT

private slots:
    void writeAndOrder_data() { TestDb::addDialectRows(); }
    void writeAndOrder()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        RecipeStore store(db);

        // Recipe 10's items are in groups 2, 1, 1, so the page order and the table order differ.
        QVERIFY2(store.addRecipe(header(10, 5, RecipeStore::Combination), {line(1, 2), line(2, 1), line(3, 1)}),
                 qPrintable(store.lastError()));
        QVERIFY(store.addRecipe(header(11, 5), {line(4)}));
        QVERIFY(store.addRecipe(header(12, 6), {line(5)}));
        // An item added later through the menu has an empty group and sorts as 0.
        RecipeStore::Item added = line(9);
        added.recipeSN = 11;
        added.groupFlag = RecipeStore::kNoGroup;
        // An item with kNoGroup sorts as group 0 on the page, yet reads back as kNoGroup.
        QCOMPARE(store.addItem(added), RecipeStore::Change::Done);

        QList<int> order;
        for (const RecipeStore::Item &i : store.items(10))
            order << i.drugSN;
        // Page order sorts by group, so group 1's drugs 2 and 3 come before group 2's drug 1;
        // itemsInTableOrder keeps insertion order.
        QCOMPARE(order, (QList<int>{2, 3, 1}));
        order.clear();
        for (const RecipeStore::Item &i : store.itemsInTableOrder(10))
            order << i.drugSN;
        QCOMPARE(order, (QList<int>{1, 2, 3}));
        const QList<RecipeStore::Item> eleven = store.items(11);
        QCOMPARE(eleven.size(), 2);
        // Drug 4 in group 0 stays ahead of the later kNoGroup item that sorts as 0.
        QCOMPARE(eleven.at(0).drugSN, 4);
        QCOMPARE(eleven.at(1).groupFlag, RecipeStore::kNoGroup);

        // Only case 5's recipes 10 and 11 are returned; recipe 12 belongs to case 6.
        const QList<RecipeStore::Recipe> list = store.recipesOfCase(5);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).recordSN, 10);
        QCOMPARE(list.at(0).typeFlag, int(RecipeStore::Combination));
        const auto all = store.itemsOfCase(5);
        QCOMPARE(all.size(), 2);
        // itemsOfCase is keyed by recipe number, with each list in page order.
        QCOMPARE(all.value(10).first().drugSN, 2);
        QCOMPARE(all.value(11).size(), 2);
    }

    void refusedWritesLeaveNothing_data()
    {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QString>("fault");
        for (const Dialect d : {Dialect::SQLite, Dialect::PostgreSQL})
            for (const QString &f : {QStringLiteral("advice"), QStringLiteral("usage"), QStringLiteral("count"),
                                     QStringLiteral("price"), QStringLiteral("number"), QStringLiteral("duplicate key")})
                QTest::newRow(qPrintable((d == Dialect::SQLite ? QStringLiteral("sqlite ") : QStringLiteral("pg ")) + f))
                    << d << f;
    }
    void refusedWritesLeaveNothing()
    {
        ZYBL_FETCH_DIALECT(dialect);
        QFETCH(QString, fault);
        TestDb::Scratch scratch(dialect);
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        RecipeStore store(db);
        // The one header and one item written here are the baseline that every refused write must
        // leave untouched.
        QVERIFY(store.addRecipe(header(1, 5), {line(1)}));

        RecipeStore::Recipe r = header(2, 5);
        QList<RecipeStore::Item> items{line(1), line(2)};
        // Each fault breaks a single field: an over-long advice text, an over-long usage on the
        // second item, a count one past 65535, an infinite price, a negative record number, or a
        // record number that already exists.
        if (fault == QLatin1String("advice"))
            r.inhibit = QString(RecipeStore::advisoryLimit() + 1, QLatin1Char('a'));
        else if (fault == QLatin1String("usage"))
            items[1].usage = QString(RecipeStore::usageLimit() + 1, QLatin1Char('a'));
        else if (fault == QLatin1String("count"))
            items[1].count = 65536;
        else if (fault == QLatin1String("price"))
            items[1].price = std::numeric_limits<double>::infinity();
        else if (fault == QLatin1String("number"))
            r.recordSN = -1;
        else
            r.recordSN = 1; // the header fails after nothing else was written
        QVERIFY(!store.addRecipe(r, items));
        QVERIFY(!store.lastError().isEmpty());
        // Exactly one header and one item remain, so a refused recipe writes neither its header
        // nor any of its items.
        QCOMPARE(rows(db, QStringLiteral("ZYBL_RecipeLibrary"), QStringLiteral("1=1")), 1);
        QCOMPARE(rows(db, QStringLiteral("ZYBL_RecipeItem"), QStringLiteral("1=1")), 1);
    }

    void deleteCascadesUnlessBooked_data() { TestDb::addDialectRows(); }
    void deleteCascadesUnlessBooked()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        RecipeStore store(db);
        QVERIFY(store.addRecipe(header(1, 5), {line(1), line(2)}));
        QVERIFY(store.addRecipe(header(2, 5), {line(3)}));
        QSqlQuery fav(db);
        // A favorite pointing at recipe 1 checks that deleting the recipe also removes the
        // favorite.
        QVERIFY(fav.exec(QStringLiteral("INSERT INTO \"ZYBL_FavoriteRecipe\" (\"Name\", \"RecipeSN\", \"OwnerDoctorSN\", "
                                        "\"ShareFlag\", \"Comment\", \"GroupSN\") VALUES ('感冒', 1, 3, 0, '', -1)")));

        QVERIFY(store.setExecuted(2, true));
        // An executed recipe is booked: deleting it is refused and its item stays.
        QCOMPARE(store.deleteRecipe(2), RecipeStore::Change::Booked);
        QCOMPARE(rows(db, QStringLiteral("ZYBL_RecipeItem"), QStringLiteral("\"RecipeSN\" = 2")), 1);

        QCOMPARE(store.deleteRecipe(1), RecipeStore::Change::Done);
        QCOMPARE(rows(db, QStringLiteral("ZYBL_RecipeItem"), QStringLiteral("\"RecipeSN\" = 1")), 0);
        QCOMPARE(rows(db, QStringLiteral("ZYBL_FavoriteRecipe"), QStringLiteral("1=1")), 0);
        QCOMPARE(rows(db, QStringLiteral("ZYBL_RecipeLibrary"), QStringLiteral("1=1")), 1);
        // Deleting a recipe that is already gone reports Failed, not Done.
        QCOMPARE(store.deleteRecipe(1), RecipeStore::Change::Failed);
    }

    void itemChanges_data() { TestDb::addDialectRows(); }
    void itemChanges()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        RecipeStore store(db);
        QVERIFY(store.addRecipe(header(1, 5), {line(1), line(2)}));
        const QList<RecipeStore::Item> items = store.items(1);

        // 65535 is the largest count accepted, and 65536 is refused.
        QCOMPARE(store.setItemCount(items[0].recordSN, 65535), RecipeStore::Change::Done);
        QCOMPARE(store.setItemCount(items[0].recordSN, 65536), RecipeStore::Change::Refused);
        QCOMPARE(store.setItemPrice(items[0].recordSN, 0.35), RecipeStore::Change::Done);
        QCOMPARE(store.setItemPrice(items[0].recordSN, std::nan("")), RecipeStore::Change::Refused);
        QCOMPARE(store.items(1).at(0).count, 65535);
        QCOMPARE(store.items(1).at(0).price, 0.35);

        RecipeStore::Item again = line(2);
        again.recipeSN = 1;
        // The same drug cannot be added twice to one recipe.
        QCOMPARE(store.addItem(again), RecipeStore::Change::Refused); // already prescribed

        QCOMPARE(store.deleteItem(items[1].recordSN), RecipeStore::Change::Done);
        // A recipe always keeps at least one item, so deleting the last is refused.
        QCOMPARE(store.deleteItem(items[0].recordSN), RecipeStore::Change::Refused); // the last one stays
        QCOMPARE(store.items(1).size(), 1);

        QVERIFY(store.setExecuted(1, true));
        // Once executed, count, price and adding items all report Booked, and the values stay as
        // they were.
        QCOMPARE(store.setItemCount(items[0].recordSN, 3), RecipeStore::Change::Booked);
        QCOMPARE(store.setItemPrice(items[0].recordSN, 3), RecipeStore::Change::Booked);
        RecipeStore::Item fresh = line(7);
        fresh.recipeSN = 1;
        QCOMPARE(store.addItem(fresh), RecipeStore::Change::Booked);
        QCOMPARE(store.items(1).at(0).count, 65535);
        QCOMPARE(store.items(1).size(), 1);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("count");
        QTest::addColumn<bool>("price");
        QTest::newRow("one") << "1" << true << true;
        QTest::newRow("max") << "65535" << true << true;
        // 65536 is too large for a count but still a valid price.
        QTest::newRow("over") << "65536" << false << true;
        // Zero is refused for both; a fraction only fails the count.
        QTest::newRow("zero") << "0" << false << false;
        QTest::newRow("fraction") << "2.5" << false << true;
        QTest::newRow("inf") << "inf" << false << false;
        QTest::newRow("nan") << "nan" << false << false;
        QTest::newRow("negative") << "-3" << false << false;
        QTest::newRow("text") << "abc" << false << false;
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, count);
        QFETCH(bool, price);
        int n = 0;
        double p = 0;
        QCOMPARE(RecipeStore::parseCount(text, &n), count);
        QCOMPARE(RecipeStore::parsePrice(text, &p), price);
    }
};

QTEST_GUILESS_MAIN(TestRecipeStore)
#include "tst_recipestore.moc"
