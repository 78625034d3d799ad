// The fee catalogue on both databases: items and their refusals, prices kept
// as typed, codes upper case and cut, deletes refused while charges name them,
// the reserved drug categories; the catalogue file's merge, skips and round
// trip, and the starter catalogue loading whole.
#include "common/testdb.h"
#include "core/database.h"
#include "core/feefiles.h"
#include "core/feestore.h"
#include "core/schema.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

int count(const QSqlDatabase &db, const char *table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(Db::quoted(QString::fromLatin1(table)))) && q.next()
               ? q.value(0).toInt()
               : -1;
}

} // namespace

class TestFeeStore : public QObject
{
    Q_OBJECT

private slots:
    void itemsAndTheirRefusals_data() { TestDb::addDialectRows(); }
    void itemsAndTheirRefusals()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        FeeStore store(db);
        QCOMPARE(store.categories().size(), 2); // 中药费 and 西药费 from the start
        QString error;
        const int beds = store.addCategory(QStringLiteral("床位费"), QStringLiteral("cwfee"), &error);
        QVERIFY(beds > 0);
        QVERIFY(!FeeStore::isReserved(beds));
        QCOMPARE(store.categories().last().pinYin, QStringLiteral("CWFEE"));
        QCOMPARE(store.addCategory(QString(51, QChar(0x8D39)), QString(), &error), -1);
        QCOMPARE(error, QStringLiteral("输入的一级收费类别无效!"));

        FeeStore::Item item;
        item.categorySN = beds;
        item.name = QStringLiteral(" 普通病床 ");
        item.pinYin = QStringLiteral("ptbcabc");
        item.fee = 12.3;
        item.unit = QStringLiteral("天");
        item.insureLevel = 2;
        const int sn = store.addItem(item, &error);
        QVERIFY2(sn > 0, qPrintable(error));
        const FeeStore::Item stored = store.items(beds).first();
        QCOMPARE(stored.name, QStringLiteral("普通病床"));
        QCOMPARE(stored.pinYin, QStringLiteral("PTBCA")); // upper case, cut to the column
        QCOMPARE(stored.fee, 12.3);                       // the typed value, not its nearest float
        QCOMPARE(FeeStore::insureName(stored.insureLevel), QStringLiteral("保险乙"));

        struct Bad { int category; const char *name; const char *unit; double fee; const char *message; };
        const Bad bad[] = {
            {9, "x", "次", 1, "系统设置中药费，西药费用来住院费用记帐专用，你不能在它下面设置二级收费!"},
            {beds, " ", "次", 1, "你必须输入二级收费项目名称才能新增它!"},
            {beds, "x", " ", 1, "你必须输入二级收费项目单位才能新增它!"},
            {beds, "x", "次", 0, "你输入二级收费金额必须大于0!"},
            {beds, "x", "次", -5, "你输入二级收费金额必须大于0!"},
            {beds, "x", "次", std::nan(""), "你输入二级收费金额必须大于0!"},
            {beds, "x", "次", INFINITY, "你输入二级收费金额必须大于0!"},
        };
        for (const Bad &b : bad) {
            FeeStore::Item wrong = item;
            wrong.categorySN = b.category;
            wrong.name = QString::fromUtf8(b.name);
            wrong.unit = QString::fromUtf8(b.unit);
            wrong.fee = b.fee;
            QCOMPARE(store.addItem(wrong, &error), -1);
            QCOMPARE(error, QString::fromUtf8(b.message));
        }
        QCOMPARE(count(db, "ZYBL_Fee2LevelLibrary"), 1);
    }

    void deletesKeepWhatChargesName_data() { TestDb::addDialectRows(); }
    void deletesKeepWhatChargesName()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        FeeStore store(db);
        QString error;
        const int nursing = store.addCategory(QStringLiteral("护理费"), QStringLiteral("HLF"), &error);
        const int lab = store.addCategory(QStringLiteral("化验费"), QStringLiteral("HYF"), &error);
        auto add = [&](int category, const char *name) {
            FeeStore::Item i;
            i.categorySN = category;
            i.name = QString::fromUtf8(name);
            i.unit = QStringLiteral("次");
            i.fee = 10;
            return store.addItem(i, &error);
        };
        const int first = add(nursing, "一级护理");
        const int second = add(nursing, "二级护理");
        const int blood = add(lab, "血常规");
        QSqlQuery charge(db);
        QVERIFY(charge.exec(QStringLiteral("INSERT INTO \"ZYBL_FeeMemo\" (\"CaseSN\", \"Fee1SN\", \"Fee2SN\", \"HJ\") "
                                           "VALUES (1, %1, %2, 10)").arg(nursing).arg(first)));

        QCOMPARE(store.deleteItem(first, &error), FeeStore::Result::InUse);
        QCOMPARE(store.deleteCategory(nursing, &error), FeeStore::Result::InUse);
        QCOMPARE(store.items(nursing).size(), 2);
        QCOMPARE(store.deleteItem(second, &error), FeeStore::Result::Done); // only that item
        QCOMPARE(store.items(nursing).size(), 1);
        QCOMPARE(store.deleteCategory(9, &error), FeeStore::Result::Reserved);
        QCOMPARE(store.deleteCategory(3, &error), FeeStore::Result::Reserved);
        QCOMPARE(store.deleteCategory(lab, &error), FeeStore::Result::Done); // with its items
        QCOMPARE(store.items(lab).size(), 0);
        QCOMPARE(count(db, "ZYBL_Fee2LevelLibrary"), 1);
        Q_UNUSED(blood)
    }

    void catalogueFile_data() { TestDb::addDialectRows(); }
    void catalogueFile()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        // The starter catalogue loads whole.
        LibraryFiles::Report starter = FeeFiles::load(db, FeeFiles::embedded());
        QVERIFY2(starter.error.isEmpty(), qPrintable(starter.error));
        QVERIFY(starter.skipped.isEmpty());
        QCOMPARE(starter.added, 35); // items; their eight categories come with them
        QCOMPARE(starter.unchanged, 2); // the drug categories were there
        QCOMPARE(FeeStore(db).categories().size(), 10);
        // Export and import change nothing.
        QString error;
        const QByteArray exported = FeeFiles::exportCsv(db, &error);
        const LibraryFiles::Report again = FeeFiles::load(db, exported);
        QCOMPARE(again.added + again.updated, 0);
        QCOMPARE(again.unchanged, 37);
        QCOMPARE(FeeFiles::exportCsv(db, &error), exported);

        // A hospital's own prices: one changed, one new, each skip reason once.
        const QByteArray own = QStringLiteral(
            "Category,CategoryPinYin,Name,PinYin,Fee,Unit,InsureLevel\n"
            "床位费,CWF,监护病床,JHBC,120,天,1\n"
            "康复费,,运动疗法,,40,次,3\n"
            "康复费,,免费项目,,0,次,1\n"
            "康复费,,无穷项目,,inf,次,1\n"
            "康复费,,无单位,,5,,1\n"
            "康复费,,保险丁,,5,次,4\n"
            "西药费,XYF,阿莫西林,,2,盒,1\n"
            ",,孤儿,,5,次,1\n").toUtf8();
        const LibraryFiles::Report report = FeeFiles::load(db, own);
        QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
        QCOMPARE(report.updated, 1);
        QCOMPARE(report.added, 1);
        QCOMPARE(report.skipped.size(), 6);
        QCOMPARE(report.skipped.at(0).line, 4);
        FeeStore store(db);
        const auto categories = store.categories();
        const int rehab = categories.last().sn;
        QCOMPARE(categories.last().name, QStringLiteral("康复费"));
        QCOMPARE(store.items(rehab).size(), 1);
        QCOMPARE(store.items(rehab).first().pinYin, QStringLiteral("YDLF"));

        // A file without any usable line changes nothing.
        const int before = count(db, "ZYBL_Fee2LevelLibrary");
        const LibraryFiles::Report none = FeeFiles::load(db, QByteArray("Category,CategoryPinYin,Name,PinYin,Fee,Unit,InsureLevel\n"
                                                                         "新类,,坏项目,,-1,次,1\n"));
        QCOMPARE(none.usable(), 0);
        QCOMPARE(count(db, "ZYBL_Fee2LevelLibrary"), before);
        QCOMPARE(store.categories().size(), categories.size());
        QVERIFY(!FeeFiles::load(db, QByteArray("Name,Fee\nx,1\n")).error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFeeStore)
#include "tst_feestore.moc"
