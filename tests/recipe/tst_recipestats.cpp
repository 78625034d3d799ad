// Prescription statistics and the drug ranking: a period's count and total
// with its bounds, the kinds, one doctor, the multipliers of combination and
// herbal prescriptions, an empty period, the ranking by kind and number, sums
// past 32 bits; on both databases. Then the screen itself.
#include "case/caseobject.h"
#include "case/casestore.h"
#include "common/scriptedprompter.h"
#include "common/tempmodule.h"
#include "common/testdb.h"
#include "core/database.h"
#include "core/fieldtext.h"
#include "core/rights.h"
#include "core/schema.h"
#include "core/staffstore.h"
#include "recipe/demorecipestats.h"
#include "recipe/recipestatsstore.h"
#include "recipe/recipestore.h"
#include "recipe/recipetotaldlg.h"

#include <QComboBox>
#include <QDir>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

using Kinds = RecipeStatsStore::Kinds;
using Drug = RecipeStatsStore::Drug;

// Operator numbers of the two doctors that fill created; both stay -1 when any part of fill fails,
// so every test checks doctorA >= 0 before using the data.
struct Fixture {
    int doctorA = -1;
    int doctorB = -1;
};

// Name and specification are built from the drug number, so drug 7 shows as 药7 with 规格7 in the
// grids and ranking rows; group 0 is the default for items outside a combination group.
RecipeStore::Item item(int drugSN, int count, double price, int group = 0)
{
    RecipeStore::Item i;
    i.drugSN = drugSN;
    i.drugName = QStringLiteral("药%1").arg(drugSN);
    i.gg = QStringLiteral("规格%1").arg(drugSN);
    i.dw = QStringLiteral("片");
    i.count = count;
    i.price = price;
    i.usage = QStringLiteral("Tid");
    i.groupFlag = group;
    return i;
}

// Writes one header and its items through RecipeStore::addRecipe, which uses a fixed case number
// of 100; on failure it logs the store's last error and returns false so the && chain in fill
// stops at the first bad write.
bool add(QSqlDatabase db, int sn, int type, int count, int doctor, const QString &doctorName, const QDateTime &at,
         const QString &patient, const QList<RecipeStore::Item> &items, bool executed = false)
{
    RecipeStore::Recipe r;
    r.recordSN = sn;
    r.patientID = 100;
    r.patientName = patient;
    r.doctorSN = doctor;
    r.doctorName = doctorName;
    r.date = at;
    r.typeFlag = type;
    r.count = count;
    r.executed = executed;
    RecipeStore store(db);
    const bool ok = store.addRecipe(r, items);
    if (!ok)
        qWarning() << store.lastError();
    return ok;
}

// Six prescriptions; a Western drug and a herb both carry number 7.
//   0 single, A, 11-02, "Bob": drug 7 ×2 @1.5                     fee 3
//   1 combination ×2, B, 11-03, "Ann": drug 7 ×1 @1.5, 9 ×2 @0.25 fee 2 × 2 = 4
//   2 herbal ×3 doses, A, 11-03 23:59:59.5, "Cid": herb 7 ×10 @0.1, herb 8 ×12 @0.2   fee 3.4 × 3 = 10.2
//   3 kind 5, B, 11-04, "Dan": drug 9 ×1 @2                        fee 2
//   4 single, A, 12-01 (outside November): drug 7 ×4 @1.5          fee 6
//   5 single, B, 11-01 00:00:00.000, "Eve": drug 9 ×1 @0.1         fee 0.1
Fixture fill(QSqlDatabase db)
{
    // One section holds both doctors; their operator numbers come back from addOperator and are
    // used as the prescriptions' doctor numbers.
    Fixture f;
    StaffStore staff(db);
    QString error;
    const int section = staff.addSection(QStringLiteral("内科"), &error);
    StaffStore::NewOperator op;
    op.sectionSN = section;
    op.name = QStringLiteral("林医师");
    f.doctorA = staff.addOperator(op, &error);
    op.name = QStringLiteral("苏医师");
    f.doctorB = staff.addOperator(op, &error);
    const QString a = QStringLiteral("林医师"), b = QStringLiteral("苏医师");
    // Prescription 2 sits half a second before midnight and prescription 5 exactly at midnight, so
    // the period bounds are tested at both ends of a day; prescription 4 lies in December, so only
    // tests without a date filter see it.
    const bool ok =
        add(db, 0, RecipeStore::Single, 1, f.doctorA, a, QDateTime(QDate(2026, 11, 2), QTime(10, 0)), QStringLiteral("Bob"),
            {item(7, 2, 1.5)})
        && add(db, 1, RecipeStore::Combination, 2, f.doctorB, b, QDateTime(QDate(2026, 11, 3), QTime(9, 0)),
               QStringLiteral("Ann"), {item(7, 1, 1.5, 1), item(9, 2, 0.25, 1)}, true)
        && add(db, 2, RecipeStore::Herbal, 3, f.doctorA, a, QDateTime(QDate(2026, 11, 3), QTime(23, 59, 59, 500)),
               QStringLiteral("Cid"), {item(7, 10, 0.1), item(8, 12, 0.2)})
        && add(db, 3, 5, 1, f.doctorB, b, QDateTime(QDate(2026, 11, 4), QTime(8, 0)), QStringLiteral("Dan"), {item(9, 1, 2)})
        && add(db, 4, RecipeStore::Single, 1, f.doctorA, a, QDateTime(QDate(2026, 12, 1), QTime(8, 0)), QStringLiteral("Fay"),
               {item(7, 4, 1.5)})
        && add(db, 5, RecipeStore::Single, 1, f.doctorB, b, QDateTime(QDate(2026, 11, 1), QTime(0, 0)), QStringLiteral("Eve"),
               {item(9, 1, 0.1)});
    // A failed prescription or operator write returns a Fixture of -1s rather than a partly filled
    // one.
    if (!ok || f.doctorA < 0 || f.doctorB < 0)
        return Fixture();
    return f;
}

// Record numbers in the order the period returns them, so the expected lists check ordering as
// well as membership.
QList<int> numbers(const RecipeStatsStore::Period &p)
{
    QList<int> list;
    for (const RecipeStatsStore::Prescription &r : p.prescriptions)
        list << r.recordSN;
    return list;
}

// Each drug becomes "kind:number quantity value average", with the two money fields formatted by
// the dialog's own Money, so the expected strings match what the screen would show.
QString rankingText(const QList<Drug> &drugs)
{
    QStringList rows;
    for (const Drug &d : drugs)
        rows << QStringLiteral("%1:%2 %3 %4 %5").arg(RecipeStatsStore::drugKindText(d.kind)).arg(d.drugSN).arg(d.quantity)
                    .arg(Tm_RecipeTotalDlg::Money(d.value), Tm_RecipeTotalDlg::Money(d.averagePrice));
    return rows.join(QStringLiteral("; "));
}

} // namespace

// Database tests use a scratch database per row, and the screen tests use m_temp, which init opens
// and cleanup closes around every test function.
class TestRecipeStats : public QObject
{
    Q_OBJECT

    TempModule m_temp;

private slots:
    void period_data()
    {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("kinds");
        QTest::addColumn<bool>("oneDoctor");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QString>("total");
        // November 1 to 4 covers prescriptions 0, 1, 2, 3 and 5; the December prescription 4 falls
        // outside.
        const QDate first(2026, 11, 1), last(2026, 11, 4);
        for (const Dialect d : {Dialect::SQLite, Dialect::PostgreSQL}) {
            const char *db = d == Dialect::SQLite ? "sqlite" : "postgresql";
            // Returns the new row by reference with the dialect already appended, so the following
            // << calls fill the same row.
            auto row = [&](const char *name) { return std::ref(QTest::addRow("%s %s", db, name) << d); };
            // Both bounds inside: 00:00:00.000 of the first day, 23:59:59.999 of the last.
            row("all") << first << last << int(Kinds::All) << false << false << QList<int>{0, 1, 2, 3, 5} << "19.3";
            // Only prescription 2 is herbal: item total 10 × 0.1 + 12 × 0.2 = 3.4, times 3 doses =
            // 10.2.
            row("herbal") << first << last << int(Kinds::Herbal) << false << false << QList<int>{2} << "10.2";
            // Western takes single and combination but not kind 5: 3 + 4 + 0.1 = 7.1.
            row("western") << first << last << int(Kinds::Western) << false << false << QList<int>{0, 1, 5} << "7.1";
            // Doctor A's November prescriptions 0 and 2 give 3 + 10.2 = 13.2; the December one is
            // excluded by the dates.
            row("doctor A") << first << last << int(Kinds::All) << true << false << QList<int>{0, 2} << "13.2";
            // Ordering by patient name gives Ann, Bob, Cid, Dan, Eve, so prescription 1 comes
            // first.
            row("by name") << first << last << int(Kinds::All) << false << true << QList<int>{1, 0, 2, 3, 5} << "19.3";
            // A single day still reaches 23:59:59.5, so prescription 2 is included: 4 + 10.2 =
            // 14.2.
            row("one day") << QDate(2026, 11, 3) << QDate(2026, 11, 3) << int(Kinds::All) << false << false
                           << QList<int>{1, 2} << "14.2";
            // An empty period gives the total text "0.00", while non-empty totals drop trailing
            // zeros, as in "6" and "19.3".
            row("empty") << QDate(2026, 10, 1) << QDate(2026, 10, 31) << int(Kinds::All) << false << false << QList<int>{}
                         << "0.00";
            row("december") << QDate(2026, 12, 1) << QDate(2026, 12, 31) << int(Kinds::All) << false << false
                            << QList<int>{4} << "6";
        }
    }
    void period()
    {
        ZYBL_FETCH_DIALECT(dialect);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, kinds);
        QFETCH(bool, oneDoctor);
        QFETCH(bool, byName);
        QFETCH(QList<int>, expected);
        QFETCH(QString, total);
        // Each row gets its own empty database on its dialect, so rows never see each other's
        // prescriptions.
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        const Fixture f = fill(db);
        QVERIFY(f.doctorA >= 0);
        RecipeStatsStore::Filter filter;
        filter.from = from;
        filter.to = to;
        filter.kinds = Kinds(kinds);
        // -1 asks for every doctor.
        filter.doctorSN = oneDoctor ? f.doctorA : -1;
        filter.order = byName ? RecipeStatsStore::Order::PatientName : RecipeStatsStore::Order::Number;
        bool ok = false;
        const RecipeStatsStore::Period p = RecipeStatsStore(db).period(filter, &ok);
        QVERIFY(ok);
        QCOMPARE(numbers(p), expected);
        // TotalText is the dialog's static formatter, so the store's sum is checked in the exact
        // text the screen displays.
        QCOMPARE(Tm_RecipeTotalDlg::TotalText(p), total);
    }

    // The fee of each prescription: single the item total, combination and
    // herbal the item total times its Count; the kind of a row's text.
    void multipliers_data()
    {
        // One row per database dialect, with no other columns.
        TestDb::addDialectRows();
    }
    void multipliers()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        QVERIFY(fill(db).doctorA >= 0);
        RecipeStatsStore::Filter filter;
        filter.from = QDate(2026, 11, 1);
        filter.to = QDate(2026, 11, 30);
        // The ok pointer is left out here.
        const RecipeStatsStore::Period p = RecipeStatsStore(db).period(filter);
        // All of November, so five prescriptions; prescription 4 in December is the only one
        // missing.
        QCOMPARE(p.prescriptions.size(), 5);
        QHash<int, RecipeStatsStore::Prescription> byNumber;
        for (const auto &r : p.prescriptions)
            byNumber.insert(r.recordSN, r);
        QCOMPARE(byNumber.value(0).fee(), 3.0);
        // itemTotal is the plain sum: 1 × 1.5 + 2 × 0.25 = 2; fee() applies the count of 2 on top.
        QCOMPARE(byNumber.value(1).itemTotal, 2.0);
        QCOMPARE(byNumber.value(1).fee(), 4.0); // two administrations
        // Compared with a tolerance because 0.1 and 0.2 have no exact binary value, so 3.4 × 3
        // need not equal 10.2 exactly.
        QVERIFY(qAbs(byNumber.value(2).fee() - 10.2) < 1e-9); // three doses
        QCOMPARE(byNumber.value(2).count, 3);
        // Kind 5 gets the same fallback text that the ranking shows for it.
        QCOMPARE(FieldText::RecipeType(byNumber.value(3).typeFlag), QStringLiteral("不详"));
        QVERIFY(byNumber.value(1).executed);
        QCOMPARE(FieldText::RecipeExecuted(true), QStringLiteral("住院记帐"));
        // The date keeps only the day, even for the 23:59:59.5 prescription.
        QCOMPARE(byNumber.value(2).date, QDate(2026, 11, 3));
    }

    // A herb and a Western drug sharing number 7 stay two rows; the ranking
    // covers every prescription, by quantity or by value.
    void ranking_data()
    {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<int>("kinds");
        QTest::addColumn<bool>("oneDoctor");
        QTest::addColumn<bool>("byValue");
        QTest::addColumn<QString>("expected");
        for (const Dialect d : {Dialect::SQLite, Dialect::PostgreSQL}) {
            const char *db = d == Dialect::SQLite ? "sqlite" : "postgresql";
            auto row = [&](const char *name) { return std::ref(QTest::addRow("%s %s", db, name) << d); };
            row("all by quantity") << int(Kinds::All) << false << false
                                   << "中药:8 36 7.2 0.2; 中药:7 30 3 0.1; 西药:7 8 12 1.5; 西药:9 5 1.1 0.175; 不详:9 1 2 2";
            // By value the order is 12, 7.2, 3, 2, 1.1. The kind-5 drug 9 stays apart from the
            // Western drug 9 because the two differ in kind.
            row("all by value") << int(Kinds::All) << false << true
                                << "西药:7 8 12 1.5; 中药:8 36 7.2 0.2; 中药:7 30 3 0.1; 不详:9 1 2 2; 西药:9 5 1.1 0.175";
            row("western") << int(Kinds::Western) << false << false << "西药:7 8 12 1.5; 西药:9 5 1.1 0.175";
            row("herbal") << int(Kinds::Herbal) << false << true << "中药:8 36 7.2 0.2; 中药:7 30 3 0.1";
            // Doctor A's Western 7 comes from prescriptions 0 and 4 only: 2 + 4 = 6 at 1.5 = 9.
            row("doctor A") << int(Kinds::All) << true << false << "中药:8 36 7.2 0.2; 中药:7 30 3 0.1; 西药:7 6 9 1.5";
        }
    }
    void ranking()
    {
        ZYBL_FETCH_DIALECT(dialect);
        QFETCH(int, kinds);
        QFETCH(bool, oneDoctor);
        QFETCH(bool, byValue);
        QFETCH(QString, expected);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        const Fixture f = fill(db);
        QVERIFY(f.doctorA >= 0);
        bool ok = false;
        const QList<Drug> drugs = RecipeStatsStore(db).ranking(
            Kinds(kinds), oneDoctor ? f.doctorA : -1,
            byValue ? RecipeStatsStore::RankBy::Value : RecipeStatsStore::RankBy::Quantity, &ok);
        QVERIFY(ok);
        QCOMPARE(rankingText(drugs), expected);
    }

    // Quantities multiply past 2^31 and sum past 2^32 without overflow on either database.
    void largeSums_data() { TestDb::addDialectRows(); }
    void largeSums()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        const QDateTime at(QDate(2026, 11, 5), QTime(9, 0));
        // 65535 doses of 65535 units makes 4294836225 per prescription, past 2^31, and three of
        // them make 12884508675, past 2^32.
        for (int sn = 1; sn <= 3; ++sn)
            QVERIFY(add(db, sn, RecipeStore::Herbal, 65535, 1, QStringLiteral("林医师"), at, QStringLiteral("Ann"),
                        {item(3, 65535, 0.01)}));
        bool ok = false;
        const QList<Drug> drugs = RecipeStatsStore(db).ranking(Kinds::All, -1, RecipeStatsStore::RankBy::Quantity, &ok);
        QVERIFY(ok);
        QCOMPARE(drugs.size(), 1);
        QCOMPARE(drugs.first().quantity, qint64(3) * 65535 * 65535);
        // The value is checked with a tolerance because 0.01 has no exact binary value.
        QVERIFY(qAbs(drugs.first().value - 3 * 65535.0 * 65535.0 * 0.01) < 1e-3);
        RecipeStatsStore::Filter filter;
        filter.from = filter.to = at.date();
        const RecipeStatsStore::Period p = RecipeStatsStore(db).period(filter, &ok);
        QVERIFY(ok);
        // The total is 12884508675 × 0.01 = 128845086.75, kept to the cent in the text.
        QCOMPARE(Tm_RecipeTotalDlg::TotalText(p), QStringLiteral("128845086.75"));
    }

    // --- the screen ---------------------------------------------------------

    void init()
    {
        // Runs before every test function; the screen, demo and render tests depend on it for a
        // fresh m_temp database.
        QString error;
        QVERIFY2(m_temp.open(&error), qPrintable(error));
    }
    void cleanup() { m_temp.close(); }

    void screen()
    {
        const Fixture f = fill(m_temp.db());
        QVERIFY(f.doctorA >= 0);
        // Any prompt the dialog raises is recorded in prompter.asked; the test ends by requiring
        // that none was asked.
        ScriptedPrompter prompter;
        Tm_RecipeTotalDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("处方查询统计窗口"));
        QCOMPARE(dlg.m_Label_TotalCount->text(), QStringLiteral("统计处方0张"));
        QCOMPARE(dlg.m_Edit_Result->text(), QStringLiteral("0.0"));
        QVERIFY(dlg.m_Edit_Result->isReadOnly());
        QCOMPARE(dlg.m_DateTimePicker_Begin->date(), QDate::currentDate());
        QCOMPARE(dlg.m_DateTimePicker_End->date(), QDate::currentDate());
        // Defaults: all doctors, order by number, recipe kind index 2 (all kinds, as the first
        // query shows), drug ranking by quantity, drug kind index 1 (Western, as the first ranking
        // shows), and the ranking for all doctors.
        QCOMPARE(Tm_RecipeTotalDlg::itemIndex(dlg.m_RadioGroup_TotalType), 0);
        QCOMPARE(Tm_RecipeTotalDlg::itemIndex(dlg.m_RadioGroup_ResultSort), 0);
        QCOMPARE(Tm_RecipeTotalDlg::itemIndex(dlg.m_RadioGroup_RecipeType), 2);
        QCOMPARE(Tm_RecipeTotalDlg::itemIndex(dlg.m_RadioGroup_DrugTotal), 0);
        QCOMPARE(Tm_RecipeTotalDlg::itemIndex(dlg.m_RadioGroup_DrugType), 1);
        QCOMPARE(Tm_RecipeTotalDlg::itemIndex(dlg.m_RadioGroup_Doctor), 0);
        QVERIFY(dlg.m_BitBtn_Start->isDefault());
        dlg.show();
        // The doctor combo stays hidden until the one-doctor choice is made; it lists each doctor
        // as name(number), in the order they were added.
        QVERIFY(!dlg.m_ComboBoxEx_Doctor->isVisible());
        QCOMPARE(dlg.m_ComboBoxEx_Doctor->itemText(0), QStringLiteral("林医师(%1)").arg(f.doctorA));
        QCOMPARE(dlg.m_ComboBoxEx_Doctor->itemText(1), QStringLiteral("苏医师(%1)").arg(f.doctorB));
        QCOMPARE(dlg.m_ComboBoxEx_Doctor->currentIndex(), 0);
        QCOMPARE(dlg.m_ComboBoxEx_DoctorDrug->count(), 2);

        // The begin date's maximum follows the end date.
        dlg.m_DateTimePicker_End->setDate(QDate(2026, 11, 4));
        // Moving the end date lowers the begin date's maximum and pulls the begin date down to it.
        QCOMPARE(dlg.m_DateTimePicker_Begin->maximumDate(), QDate(2026, 11, 4));
        QCOMPARE(dlg.m_DateTimePicker_Begin->date(), QDate(2026, 11, 4));
        // A begin date later than the end date is held at the maximum.
        dlg.m_DateTimePicker_Begin->setDate(QDate(2026, 11, 9));
        QCOMPARE(dlg.m_DateTimePicker_Begin->date(), QDate(2026, 11, 4));
        dlg.m_DateTimePicker_Begin->setDate(QDate(2026, 11, 1));

        // With the defaults this is the same query as the "all" row in period: five prescriptions
        // totalling 19.3.
        QTest::mouseClick(dlg.m_BitBtn_Start, Qt::LeftButton);
        QCOMPARE(dlg.m_Label_TotalCount->text(), QStringLiteral("统计处方5张"));
        QCOMPARE(dlg.m_Edit_Result->text(), QStringLiteral("19.3"));
        QAbstractItemModel *grid = dlg.m_DBGrid_Result->model();
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("记帐标记"));
        // Row 1 is prescription 1, the only executed one, so its booking column shows the executed
        // text.
        QCOMPARE(grid->index(1, 0).data().toString(), QStringLiteral("住院记帐"));
        QCOMPARE(grid->index(1, 1).data().toString(), QStringLiteral("苏医师"));
        QCOMPARE(grid->index(1, 2).data().toString(), QStringLiteral("1"));
        QCOMPARE(grid->index(1, 3).data().toString(), QStringLiteral("Ann"));
        QCOMPARE(grid->index(1, 4).data().toString(), QStringLiteral("2026-11-03"));

        // The current prescription's items, in table order; herbal doses in the label.
        QCOMPARE(dlg.m_DBGrid_Result->currentIndex().row(), 0);
        // Row 0 is a single prescription, so the label gets no dose suffix.
        QCOMPARE(dlg.m_Label_RecipeItem->text(), QStringLiteral("当前处方内容(&C)"));
        dlg.m_DBGrid_Result->selectRow(2);
        // Row 2 is the herbal prescription with 3 doses, which the label reports.
        QCOMPARE(dlg.m_Label_RecipeItem->text(), QStringLiteral("当前处方内容(&C):(共取3副中药)"));
        QAbstractItemModel *items = dlg.m_DBGrid_RecipeItem->model();
        QCOMPARE(items->rowCount(), 2);
        QCOMPARE(items->index(0, 0).data().toString(), QStringLiteral("药7"));
        // Items follow table order, so drug 7 comes first and the second row shows drug 8's count
        // of 12.
        QCOMPARE(items->index(1, 2).data().toString(), QStringLiteral("12"));
        QCOMPARE(items->headerData(4, Qt::Horizontal).toString(), QStringLiteral("药品用法"));
        dlg.m_DBGrid_Result->selectRow(1); // combination, group 1 in red
        // The combination's group-1 items are drawn in red.
        QCOMPARE(items->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));

        // One doctor, herbal only, by patient name.
        dlg.findChild<QRadioButton *>(QStringLiteral("m_RadioGroup_TotalType_1"))->click();
        QVERIFY(dlg.m_ComboBoxEx_Doctor->isVisible());
        QVERIFY(dlg.m_ComboBoxEx_Doctor->isEnabled());
        dlg.findChild<QRadioButton *>(QStringLiteral("m_RadioGroup_RecipeType_0"))->click();
        QTest::mouseClick(dlg.m_BitBtn_Start, Qt::LeftButton);
        QCOMPARE(dlg.m_Label_TotalCount->text(), QStringLiteral("统计处方1张"));
        QCOMPARE(dlg.m_Edit_Result->text(), QStringLiteral("10.2"));

        // An empty period.
        dlg.m_DateTimePicker_End->setDate(QDate(2026, 10, 31));
        dlg.m_DateTimePicker_Begin->setDate(QDate(2026, 10, 1));
        QTest::mouseClick(dlg.m_BitBtn_Start, Qt::LeftButton);
        QCOMPARE(dlg.m_Label_TotalCount->text(), QStringLiteral("统计处方0张"));
        // The same "0.00" text that TotalText gives an empty period.
        QCOMPARE(dlg.m_Edit_Result->text(), QStringLiteral("0.00"));
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(dlg.m_Label_RecipeItem->text(), QStringLiteral("当前处方内容(&C):"));

        // The ranking: Western drugs by quantity, then every drug by value.
        dlg.m_PageControl->setCurrentIndex(1);
        // The ranking's doctor combo is hidden while the ranking covers all doctors.
        QVERIFY(!dlg.m_ComboBoxEx_DoctorDrug->isVisible());
        QTest::mouseClick(dlg.m_BitBtn_QueryDrug, Qt::LeftButton);
        QAbstractItemModel *drugs = dlg.m_DBGrid_Drug->model();
        QCOMPARE(drugs->rowCount(), 2);
        QStringList row;
        for (int c = 0; c < drugs->columnCount(); ++c)
            row << drugs->index(1, c).data().toString();
        // Western by quantity puts drug 9 second, after drug 7. Columns: kind, name,
        // specification, average price, quantity, unit, value.
        QCOMPARE(row, (QStringList{"西药", "药9", "规格9", "0.175", "5", "片", "1.1"}));
        // DrugType_2 chooses every kind and DrugTotal_1 ranks by value, so drug 7 with value 12
        // leads five rows.
        dlg.findChild<QRadioButton *>(QStringLiteral("m_RadioGroup_DrugType_2"))->click();
        dlg.findChild<QRadioButton *>(QStringLiteral("m_RadioGroup_DrugTotal_1"))->click();
        QTest::mouseClick(dlg.m_BitBtn_QueryDrug, Qt::LeftButton);
        QCOMPARE(drugs->rowCount(), 5);
        QCOMPARE(drugs->index(0, 1).data().toString(), QStringLiteral("药7"));
        QCOMPARE(drugs->index(0, 6).data().toString(), QStringLiteral("12"));
        QVERIFY(prompter.asked.isEmpty());
    }

    // The demo's month: prescriptions of every kind over the last thirty
    // days, each counted once; a second run adds nothing.
    void demoMonth()
    {
        QSqlDatabase db = m_temp.db();
        StaffStore staff(db);
        QString error;
        StaffStore::NewOperator op;
        op.sectionSN = staff.addSection(QStringLiteral("内科"), &error);
        op.name = QStringLiteral("林医师");
        // The demo needs a doctor with recipe rights and a case admitted 40 days ago, so there is
        // a patient to prescribe for within the thirty-day window.
        op.rights = Rights::WriteRecipe | Rights::ReadRecipe;
        QVERIFY(staff.addOperator(op, &error) > 0);
        NewCase patient;
        patient.caseSN = 301;
        patient.patientName = QStringLiteral("王小明");
        patient.patientSex = QStringLiteral("男");
        patient.inHospitalDate = QDateTime::currentDateTime().addDays(-40);
        patient.sectionSN = op.sectionSN;
        QVERIFY(CaseStore(db).AddCase(patient, TCaseObject()));
        QVERIFY2(DemoRecipeStats::Ensure(&error), qPrintable(error));
        RecipeStatsStore::Filter month;
        month.from = QDate::currentDate().addDays(-30);
        month.to = QDate::currentDate();
        const RecipeStatsStore::Period first = RecipeStatsStore(db).period(month);
        // The demo is checked for at least 90 prescriptions in the window, all of kinds 0, 1 and
        // 2, none dated in the future and none with a zero item total.
        QVERIFY(first.prescriptions.size() >= 90);
        QSet<int> kinds;
        for (const RecipeStatsStore::Prescription &p : first.prescriptions) {
            kinds.insert(p.typeFlag);
            QVERIFY(p.date <= QDate::currentDate());
            QVERIFY(p.itemTotal > 0);
        }
        QCOMPARE(kinds, (QSet<int>{0, 1, 2}));
        QVERIFY(!RecipeStatsStore(db).ranking(Kinds::All, -1, RecipeStatsStore::RankBy::Value).isEmpty());
        // The second Ensure must find the month already filled and leave the count unchanged.
        QVERIFY2(DemoRecipeStats::Ensure(&error), qPrintable(error));
        QCOMPARE(RecipeStatsStore(db).period(month).prescriptions.size(), first.prescriptions.size());
    }

    // ZYBL_SCREENSHOTS=DIR keeps pictures of both tabs there to be looked at.
    void renders()
    {
        QVERIFY(fill(m_temp.db()).doctorA >= 0);
        Tm_RecipeTotalDlg dlg;
        dlg.m_DateTimePicker_End->setDate(QDate(2026, 11, 30));
        dlg.m_DateTimePicker_Begin->setDate(QDate(2026, 11, 1));
        // One doctor on the prescription tab, and all kinds for one doctor on the ranking tab, so
        // both combos are visible in the pictures.
        dlg.findChild<QRadioButton *>(QStringLiteral("m_RadioGroup_TotalType_1"))->click();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(dlg.m_BitBtn_Start, Qt::LeftButton);
        dlg.m_DBGrid_Result->selectRow(1);
        dlg.m_PageControl->setCurrentIndex(1);
        dlg.findChild<QRadioButton *>(QStringLiteral("m_RadioGroup_DrugType_2"))->click();
        dlg.findChild<QRadioButton *>(QStringLiteral("m_RadioGroup_Doctor_1"))->click();
        QTest::mouseClick(dlg.m_BitBtn_QueryDrug, Qt::LeftButton);
        // Both tabs are grabbed and must render even when the variable is empty; files are written
        // only when it names a directory.
        const QString keep = qEnvironmentVariable("ZYBL_SCREENSHOTS");
        for (int tab = 0; tab < 2; ++tab) {
            dlg.m_PageControl->setCurrentIndex(tab);
            const QImage shot = dlg.grab().toImage();
            QVERIFY(!shot.isNull());
            if (!keep.isEmpty())
                shot.save(QDir(keep).filePath(QStringLiteral("recipe-total-%1.png").arg(tab)));
        }
    }
};

QTEST_MAIN(TestRecipeStats)
#include "tst_recipestats.moc"
