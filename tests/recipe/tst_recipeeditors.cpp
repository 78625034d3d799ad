// The Western editor in both modes and the herbal editor: the refusals in
// their order, totals and administrations, duplicates, the discounted price,
// formula import, the usage lock, the advice, saving in one go, abandoning
// without a trace, and an editor that cannot draw a number.
#include "case/caseobject.h"
#include "case/launchers.h"
#include "common/scriptedprompter.h"
#include "common/testdb.h"
#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/librarystore.h"
#include "core/settings.h"
#include "recipe/recipestore.h"
#include "recipe/xyrecipedlg.h"
#include "recipe/zyfjrecipedlg.h"
#include "ui/librarymodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

using Item = RecipeStore::Item;

// A data module on a fresh database of one dialect, with this test's library.
struct Env {
    // Owns the scratch database for one dialect; it is created first and reset last of all the
    // members.
    std::unique_ptr<TestDb::Scratch> scratch;
    // Opened on the scratch folder; every editor and store in the tests reaches the database
    // through this module's main connection.
    std::unique_ptr<Tm_CaseDataModule> module;
    // A copy of the module's main connection handle, used by the tests to read back saved recipes
    // and count rows.
    QSqlDatabase db;
    // Stays -1 until the seed formula is added.
    int formulaSN = -1;
    // Library serial numbers of the seeded drugs, keyed by their pinyin codes such as AMXL, so
    // tests can check the selected drug's number.
    QHash<QString, int> drugs; // by pinyin
    // Seeded herbs keyed by pinyin code (MH, GZ, GC).
    QHash<QString, int> herbs;
    int templateLong = -1;
    // Serial of the one herb category; the first two seeded herbs belong to it and the third does
    // not, which the category search relies on.
    int typeSN = -1;
};

// Builds a fresh scratch database, opens a data module on it, empties the library tables and seeds
// three drugs, one herb category, three herbs, one formula and three advice templates. Each step
// that fails stops the setup and returns false, usually with the reason in error.
bool openEnv(Dialect dialect, Env &env, QString *error)
{
    // Replaces any earlier scratch, so each call starts from an empty database of the given
    // dialect.
    env.scratch = std::make_unique<TestDb::Scratch>(dialect);
    if (!env.scratch->ok()) {
        *error = env.scratch->error();
        return false;
    }
    // For PostgreSQL a link file is written into the scratch folder, since the data module is
    // created from that folder alone.
    if (dialect == Dialect::PostgreSQL) {
        TestDb::schemaConnection(*env.scratch);
        const DbConfig &c = env.scratch->config();
        // The file holds host, port, database and user from the scratch's configuration, in the
        // key=value layout the module reads.
        QFile udl(QDir(env.scratch->dir()).filePath(QStringLiteral("ZYDataLink.udl")));
        if (!udl.open(QIODevice::WriteOnly))
            return false;
        udl.write(QStringLiteral("[oledb]\nProvider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4\n")
                      .arg(c.host)
                      .arg(c.port)
                      .arg(c.database, c.user)
                      .toUtf8());
    }
    // On failure create leaves the reason in error and returns null.
    env.module = Tm_CaseDataModule::create(env.scratch->dir(), error);
    if (!env.module)
        return false;
    env.db = env.module->mainDb();
    // The module may arrive with its own library rows; deleting them makes row counts, sort orders
    // and search results in the tests depend on the seed below only.
    for (const char *table : {LibraryStore::kDrugs, LibraryStore::kHerbs, LibraryStore::kFormulas,
                              LibraryStore::kComponents, LibraryStore::kHerbTypes, LibraryStore::kTemplates})
        if (!Db::exec(env.db, QStringLiteral("DELETE FROM ") + Db::quoted(QString::fromLatin1(table)), error))
            return false;
    // All seeding goes through the library store, so the records have the same shape as ones
    // entered in the program.
    LibraryStore store(env.db);
    struct Drug { const char *name, *py, *latin, *gg, *dw; double price; };
    // Prices are picked so totals are easy to trace: 0.35, 4.5 and 1.25 per unit. The glucose drug
    // has an empty Latin name, which the Latin-name test uses.
    for (const Drug &d : {Drug{"阿莫西林", "AMXL", "Amoxicillin", "0.25g", "粒", 0.35},
                          Drug{"葡萄糖注射液", "PTT", "", "250ml", "瓶", 4.5},
                          Drug{"10%氯化钾", "LHJ", "Kalii Chloridum", "10ml", "支", 1.25}}) {
        // addDrug returns the new serial, or a negative value with the reason in lastError.
        const int sn = store.addDrug({{QStringLiteral("DrugName"), QString::fromUtf8(d.name)},
                                      {QStringLiteral("PinYin"), QString::fromLatin1(d.py)},
                                      {QStringLiteral("Latin"), QString::fromLatin1(d.latin)},
                                      {QStringLiteral("GG"), QString::fromUtf8(d.gg)},
                                      {QStringLiteral("DW"), QString::fromUtf8(d.dw)},
                                      {QStringLiteral("UnitPrice"), d.price}});
        if (sn < 0) {
            *error = store.lastError();
            return false;
        }
        env.drugs.insert(QString::fromLatin1(d.py), sn);
    }
    // One category; its serial is later returned by the category-selection hook.
    env.typeSN = store.addHerbType(QStringLiteral("解表药"), QString());
    struct Herb { const char *name, *py, *gg; double price; bool typed; };
    // 甘草 has an empty specification and no category, so it stays out of the category search and
    // takes the import's default specification.
    for (const Herb &h : {Herb{"麻黄", "MH", "片", 0.05, true}, Herb{"桂枝", "GZ", "段", 0.04, true},
                          Herb{"甘草", "GC", "", 0.02, false}}) {
        // Herb records use the short column names MC, PY, GG, DW and DJ; the unit is grams for all
        // three.
        LibraryStore::Record herb{{QStringLiteral("MC"), QString::fromUtf8(h.name)},
                                  {QStringLiteral("PY"), QString::fromLatin1(h.py)},
                                  {QStringLiteral("GG"), QString::fromUtf8(h.gg)},
                                  {QStringLiteral("DW"), QStringLiteral("g")},
                                  {QStringLiteral("DJ"), h.price}};
        // Only typed herbs carry the category serial and name.
        if (h.typed) {
            herb.insert(QStringLiteral("TypeSN"), env.typeSN);
            herb.insert(QStringLiteral("TypeName"), QStringLiteral("解表药"));
        }
        const int sn = store.addHerb(herb);
        if (sn < 0) {
            *error = store.lastError();
            return false;
        }
        env.herbs.insert(QString::fromLatin1(h.py), sn);
    }
    // The formula's four components are checked in the condition below together with this serial.
    env.formulaSN = store.addFormula({{QStringLiteral("MC"), QStringLiteral("麻黄汤")}, {QStringLiteral("PY"), QStringLiteral("MHT")}});
    // Adds one component to the formula in grams; succeeds when the store returns a serial of zero
    // or more.
    const auto component = [&](int herbSN, const QString &name, const QString &dose) {
        return store.addComponent(env.formulaSN,
                                  {{QStringLiteral("DrugSN"), herbSN}, {QStringLiteral("MC"), name}, {QStringLiteral("DW"), QStringLiteral("g")}},
                                  dose) >= 0;
    };
    // 杏仁 is in the formula but not in the herb library.
    if (env.formulaSN < 0 || !component(env.herbs.value(QStringLiteral("MH")), QStringLiteral("麻黄"), QStringLiteral("9"))
        || !component(99999, QStringLiteral("杏仁"), QStringLiteral("9"))
        || !component(env.herbs.value(QStringLiteral("GZ")), QStringLiteral("桂枝"), QStringLiteral("6"))
        || !component(env.herbs.value(QStringLiteral("GC")), QStringLiteral("甘草"), QStringLiteral("3"))) {
        *error = store.lastError();
        return false;
    }
    // The middle template's two texts have 200 characters each, so together they exceed the
    // 250-character advice limit and the advice test expects it to be refused.
    if (!store.addTemplate(QStringLiteral("感冒"), QStringLiteral("饭后服"), QStringLiteral("多饮水"))
        || !store.addTemplate(QStringLiteral("长医嘱"), QString(200, QChar(0x6C34)), QString(200, QChar(0x996D)))
        || !store.addTemplate(QStringLiteral("哮喘"), QStringLiteral("睡前服"), QStringLiteral("避风寒"))) {
        *error = store.lastError();
        return false;
    }
    return true;
}

// The patient shown in every editor: case number 7 is what saved recipes must carry as patientID.
TCaseObject patient()
{
    TCaseObject c;
    c.CaseNumber = 7;
    c.PatientName = QStringLiteral("张三");
    c.PatientSex = QStringLiteral("男");
    c.AgeDisplay = QStringLiteral("45岁");
    c.ContactPersonAddress = QStringLiteral("澄岭市东街8号");
    return c;
}

// The prescribing doctor; the herbal save is checked to store this user's name.
CUserSecurityData doctor()
{
    CUserSecurityData u;
    u.UserName = QStringLiteral("李医生");
    u.UserSN = 3;
    return u;
}

// Clears the search field and types the code key by key, so the search runs on each keystroke
// exactly as it would for an operator.
void pick(Tm_XYRecipeDlg &dlg, const QString &pinyin)
{
    dlg.m_Edit_PinYin->clear();
    QTest::keyClicks(dlg.m_Edit_PinYin, pinyin);
}

// Enters one item in the single-item mode: search, quantity, usage, then the add action, whose
// refusals go to the current prompter.
void addSingle(Tm_XYRecipeDlg &dlg, const QString &pinyin, const QString &count, const QString &usage)
{
    pick(dlg, pinyin);
    dlg.m_Edit_DX_Volume->setText(count);
    dlg.m_Edit_Usuage->setText(usage);
    dlg.m_BitBtn_DX_AddClick();
}

// Enters one item in the group mode; group is 1-based while the combo's index is 0-based, so group
// 3 is index 2.
void addCombination(Tm_XYRecipeDlg &dlg, const QString &pinyin, const QString &count, int group)
{
    pick(dlg, pinyin);
    dlg.m_Edit_ZH_Volume->setText(count);
    dlg.m_ComboBox_ZH_FZ->setCurrentIndex(group - 1);
    dlg.m_BitBtn_ZH_AddClick();
}

// The dose is queued in the prompter before enterHerb, which asks for it; without the queued
// answer the prompt would get no reply.
void addHerb(Tm_ZYFJRecipeDlg &dlg, ScriptedPrompter &prompter, const QString &pinyin, const QString &dose)
{
    dlg.m_Edit_ZYPinYin->clear();
    QTest::keyClicks(dlg.m_Edit_ZYPinYin, pinyin);
    prompter.answerText(dose);
    dlg.enterHerb();
}

// Flattens items to name|spec|count|price|usage|group lines for whole-list comparison; name and
// spec are trimmed so padding in them does not affect the result.
QStringList describe(const QList<Item> &items)
{
    QStringList list;
    for (const Item &i : items)
        list << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(i.drugName.trimmed(), i.gg.trimmed()).arg(i.count).arg(i.price).arg(i.usage).arg(i.groupFlag);
    return list;
}

// Returns -1 if the query fails, so a broken query is never mistaken for an empty table.
int rowsOf(const QSqlDatabase &db, const char *table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM ") + Db::quoted(QString::fromLatin1(table))) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

// Opens the environment of the row's dialect (skipping PostgreSQL without a server).
#define OPEN_ENV()                                                                 \
    ZYBL_FETCH_DIALECT(dialect);                                                   \
    resetEnv();                                                                    \
    {                                                                              \
        QString openError;                                                         \
        QVERIFY2(openEnv(dialect, m_env, &openError), qPrintable(openError));     \
    }

// Runs every editor test once per dialect row; each test opens a fresh environment through
// OPEN_ENV and cleanup tears it down again.
class TestRecipeEditors : public QObject
{
    Q_OBJECT

    Env m_env;
    // One patient record shared by all tests; the editors only read it.
    TCaseObject m_case = patient();

    // Drops the test's copy of the connection handle before the module goes, then replaces the
    // whole environment with empty defaults.
    void resetEnv()
    {
        m_env.db = QSqlDatabase();
        m_env.module.reset();
        m_env = Env();
    }

private slots:
    // Turned on once before any test runs and never turned off.
    void initTestCase()
    {
        Settings::setFlag(Setting::RecipePrintYZ, true);
    }
    // Reinstalls empty launcher hooks so a formula or category hook from one test cannot answer
    // prompts in the next.
    void cleanup()
    {
        Launchers::install(Launchers::Hooks());
        resetEnv();
    }

    // Each refusal of the single-item entry in its order; nothing is entered until all pass.
    void singleRefusals_data() { TestDb::addDialectRows(); }
    // Runs the single-item add through each refusal in the order the editor checks them; every
    // step leaves the item list empty.
    void singleRefusals()
    {
        OPEN_ENV();
        ScriptedPrompter prompter;
        // Mode 0 is the single-item mode, which shows the single group box and hides the
        // group-mode box.
        Tm_XYRecipeDlg dlg(nullptr, m_case, doctor(), 0);
        // isReady is true only when the editor drew a prescription number; the noNumber test
        // covers the false case.
        QVERIFY(dlg.isReady());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("处方项自动录入窗口"));
        QCOMPARE(dlg.m_Edit_RecipePrice->text(), QStringLiteral("0.0"));
        QCOMPARE(dlg.m_Edit_DX_Volume->text(), QStringLiteral("1"));
        // The label shows the number drawn when the editor was built.
        QCOMPARE(dlg.m_Label_RecipeSN->text(), QStringLiteral("处方号:%1").arg(dlg.recipeSN()));
        QCOMPARE(dlg.m_Label_PatientAddress->text(), QStringLiteral("地址:澄岭市东街8号"));
        QVERIFY(dlg.m_GroupBox_DX->isVisibleTo(&dlg) && !dlg.m_GroupBox_ZH->isVisibleTo(&dlg));

        struct Step { QString pick, count, usage, message; };
        // The order matters: no drug, blank quantity, non-number, zero, 65536 and a fraction all
        // come before the blank usage, so each step fails on exactly one check. 65536 and 2.5 show
        // the quantity must be a whole number up to 65535.
        const QList<Step> steps = {
            {QString(), QStringLiteral("1"), QStringLiteral("2# Tid"), QStringLiteral("并未选择一条待录入的药物!")},
            {QStringLiteral("AMXL"), QStringLiteral("  "), QStringLiteral("2# Tid"), QStringLiteral("必须输入药物的用量才能录入该药物")},
            {QStringLiteral("AMXL"), QStringLiteral("abc"), QStringLiteral("2# Tid"), QStringLiteral("必须输入药物的有效用量才能录入该药物")},
            {QStringLiteral("AMXL"), QStringLiteral("0"), QStringLiteral("2# Tid"), QStringLiteral("必须输入药物的有效用量才能录入该药物")},
            {QStringLiteral("AMXL"), QStringLiteral("65536"), QStringLiteral("2# Tid"), QStringLiteral("必须输入药物的有效用量才能录入该药物")},
            {QStringLiteral("AMXL"), QStringLiteral("2.5"), QStringLiteral("2# Tid"), QStringLiteral("必须输入药物的有效用量才能录入该药物")},
            {QStringLiteral("AMXL"), QStringLiteral("20"), QStringLiteral("   "), QStringLiteral("必须输入药物的用法才能录入该药物")},
        };
        // An empty pick leaves the search as it was, which on the first step means no drug
        // selected yet.
        for (const Step &s : steps) {
            if (!s.pick.isEmpty())
                pick(dlg, s.pick);
            dlg.m_Edit_DX_Volume->setText(s.count);
            dlg.m_Edit_Usuage->setText(s.usage);
            // Each refusal is an error box the prompter acknowledges; lastText is the message it
            // was shown.
            prompter.acknowledge();
            dlg.m_BitBtn_DX_AddClick();
            QCOMPARE(prompter.lastText(), s.message);
            QCOMPARE(prompter.asked.constLast().icon, Prompter::Icon::Error);
            QCOMPARE(prompter.asked.constLast().caption, QStringLiteral("提示"));
            QVERIFY(dlg.items().isEmpty());
        }
        // An invalid quantity is cleared; a valid entry goes in.
        pick(dlg, QStringLiteral("AMXL"));
        QCOMPARE(dlg.m_Edit_Drugname->text(), QStringLiteral("阿莫西林"));
        QCOMPARE(dlg.m_Edit_Unit_DX->text(), QStringLiteral("0.25g"));
        QCOMPARE(dlg.m_Label_DX_DJ->text(), QStringLiteral("0.35"));
        QCOMPARE(dlg.m_Edit_Type->text(), QStringLiteral("粒"));
        // 65535 is the largest quantity accepted, one below the refused 65536.
        addSingle(dlg, QStringLiteral("AMXL"), QStringLiteral("65535"), QStringLiteral("0.5g Tid"));
        QCOMPARE(describe(dlg.items()), QStringList{QStringLiteral("阿莫西林|0.25g|65535|0.35|0.5g Tid|0")});
        // The total is quantity times unit price: 65535 × 0.35 = 22937.25.
        QCOMPARE(dlg.m_Edit_RecipePrice->text(), QStringLiteral("22937.25"));
        QCOMPARE(dlg.m_Memo_Preview->toPlainText(), QStringLiteral("阿莫西林  0.25g × 65535粒\n    Sig:0.5g Tid"));
        // The same drug twice is refused in a single-item prescription.
        prompter.acknowledge();
        // Checked even with a different quantity and usage: in single mode any repeat of a drug is
        // refused.
        addSingle(dlg, QStringLiteral("AMXL"), QStringLiteral("2"), QStringLiteral("Tid"));
        QCOMPARE(prompter.lastText(), QStringLiteral("当前处方已包含该药!你可以调整其用量,或将其删除."));
        QCOMPARE(dlg.items().size(), 1);
        // A search that finds nothing leaves no drug selected.
        pick(dlg, QStringLiteral("ZZZ"));
        QCOMPARE(dlg.m_Edit_DrugSN_DX->text(), QStringLiteral("-1"));
        QVERIFY(!dlg.m_DBGrid_Drug->isVisibleTo(&dlg));
    }

    // Frequency factors, St forcing one day, the administrations as Count.
    void combinationTotals_data()
    {
        // Rows give the frequency index, days, the expected administrations, the total and the
        // usage text the editor builds.
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("usage");
        for (Dialect d : {Dialect::SQLite, Dialect::PostgreSQL}) {
            const char *name = d == Dialect::SQLite ? "sqlite" : "postgresql";
            // With 2 × 4.5 + 1 × 1.25 = 10.25 per administration, the total is 10.25 ×
            // administrations: St gives 1 whatever the days, Qd 3 days gives 3 and 30.75, Bid 2
            // gives 4 and 41, Tid 3 gives 9 and 92.25, Qid 3 gives 12 and 123.
            QTest::addRow("%s St after 5 days", name) << d << 0 << 5 << 1 << "10.25" << "Ivgtt St";
            QTest::addRow("%s Qd 3", name) << d << 1 << 3 << 3 << "30.75" << "Ivgtt Qd × 3天";
            QTest::addRow("%s Bid 2", name) << d << 2 << 2 << 4 << "41" << "Ivgtt Bid × 2天";
            QTest::addRow("%s Tid 3", name) << d << 3 << 3 << 9 << "92.25" << "Ivgtt Tid × 3天";
            QTest::addRow("%s Qid 3", name) << d << 4 << 3 << 12 << "123" << "Ivgtt Qid × 3天";
        }
    }
    // Group mode: checks the administrations computed from frequency and days, the total, the
    // locked controls, the preview and the saved recipe.
    void combinationTotals()
    {
        OPEN_ENV();
        QFETCH(int, frequency);
        QFETCH(int, days);
        QFETCH(int, count);
        QFETCH(QString, total);
        QFETCH(QString, usage);
        ScriptedPrompter prompter;
        // Mode 1 is the group mode, with its own box, quantity field and group combo.
        Tm_XYRecipeDlg dlg(nullptr, m_case, doctor(), 1);
        QVERIFY(dlg.m_GroupBox_ZH->isVisibleTo(&dlg) && !dlg.m_GroupBox_DX->isVisibleTo(&dlg));
        QCOMPARE(dlg.m_ComboBox_ZH_PD->currentText(), QStringLiteral("Qd"));
        QCOMPARE(dlg.m_ComboBox_ZH_Usuage->currentText(), QStringLiteral("Ivgtt"));
        QCOMPARE(dlg.m_Edit_ZH_Volume->text(), QString());
        // Days are set before the frequency so St can show that it overrides them and locks the
        // days at 1.
        dlg.m_SpinEdit_ZH_TS->setValue(days);
        dlg.m_ComboBox_ZH_PD->setCurrentIndex(frequency);
        QCOMPARE(dlg.m_SpinEdit_ZH_TS->isReadOnly(), frequency == 0);
        if (frequency == 0)
            QCOMPARE(dlg.m_SpinEdit_ZH_TS->value(), 1);
        // 2 × 4.5 in group 1, 1 × 1.25 in group 3, 0 × nothing else
        addCombination(dlg, QStringLiteral("PTT"), QStringLiteral("2"), 1);
        addCombination(dlg, QStringLiteral("LHJ"), QStringLiteral("1"), 3);
        prompter.acknowledge();
        // A zero quantity is refused like in single mode and does not enter a third item.
        addCombination(dlg, QStringLiteral("PTT"), QStringLiteral("0"), 2);
        QCOMPARE(prompter.lastText(), QStringLiteral("必须输入药物的有效用量才能录入该药物"));
        QCOMPARE(dlg.items().size(), 2);
        QCOMPARE(dlg.administrations(), count);
        QCOMPARE(dlg.m_Edit_RecipePrice->text(), total);
        // Once an item is in, usage, frequency and days are locked so all items share one
        // administration plan.
        for (QWidget *w : std::initializer_list<QWidget *>{dlg.m_ComboBox_ZH_Usuage, dlg.m_ComboBox_ZH_PD, dlg.m_SpinEdit_ZH_TS})
            QVERIFY(!w->isEnabled());
        // Group preview lines carry the shared usage after the bar, with a blank line between
        // groups.
        QCOMPARE(dlg.m_Memo_Preview->toPlainText(),
                 QStringLiteral("葡萄糖注射液 250ml × 2瓶 │%1\n\n10%氯化钾 10ml × 1支 │%1").arg(usage));

        // Saving accepts the dialog; the recipe is then read back by the number the editor drew.
        dlg.m_BitBtn_OkClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        RecipeStore store(m_env.db);
        RecipeStore::Recipe saved;
        QVERIFY(store.fetch(dlg.recipeSN(), &saved));
        // Type flag 1 marks a group recipe and its count is the number of administrations; each
        // saved item keeps its group number and the shared usage.
        QCOMPARE(saved.typeFlag, 1);
        QCOMPARE(saved.count, count);
        QCOMPARE(saved.patientID, 7);
        QCOMPARE(describe(store.items(dlg.recipeSN())),
                 QStringList({QStringLiteral("葡萄糖注射液|250ml|2|4.5|%1|1").arg(usage),
                              QStringLiteral("10%氯化钾|10ml|1|1.25|%1|3").arg(usage)}));
    }

    // Same drug twice: a refusal in mode 0 (above), two groups in mode 1; the
    // locked usage opens again when the last item goes.
    void combinationGroupsAndLock_data() { TestDb::addDialectRows(); }
    // Group mode accepts the same drug in two groups, sorts items by group, and unlocks the shared
    // usage only when the last item is deleted.
    void combinationGroupsAndLock()
    {
        OPEN_ENV();
        ScriptedPrompter prompter;
        Tm_XYRecipeDlg dlg(nullptr, m_case, doctor(), 1);
        // Five group numbers are offered.
        QCOMPARE(dlg.m_ComboBox_ZH_FZ->count(), 5);
        // Entered into group 2 first and group 1 second; the check below shows the group-1 item
        // comes first anyway.
        addCombination(dlg, QStringLiteral("PTT"), QStringLiteral("1"), 2);
        addCombination(dlg, QStringLiteral("PTT"), QStringLiteral("1"), 1);
        QCOMPARE(dlg.items().size(), 2);
        // By group in the grid, group colours.
        QCOMPARE(dlg.items().at(0).groupFlag, 1);
        QCOMPARE(dlg.m_DBGrid_RecipeItem->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("单次用量"));
        QCOMPARE(dlg.m_DBGrid_RecipeItem->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("药品用法(次数)"));
        // The second row is the group-2 item, drawn in blue.
        QCOMPARE(dlg.m_DBGrid_RecipeItem->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
        QVERIFY(!dlg.m_ComboBox_ZH_PD->isEnabled());
        // Two yes answers are queued, one for each delete confirmation below.
        prompter.answerYes().answerYes();
        dlg.m_BitBtn_Item_Delete->click();
        // One item remains, so the usage stays locked.
        QVERIFY(!dlg.m_ComboBox_ZH_PD->isEnabled());
        dlg.m_BitBtn_Item_Delete->click();
        // The confirmation names the drug being deleted, after two CRLF pairs.
        QCOMPARE(prompter.lastText(), QStringLiteral("的确要删除处方中的该药吗?\r\n\r\n葡萄糖注射液"));
        QVERIFY(dlg.items().isEmpty());
        QVERIFY(dlg.m_ComboBox_ZH_PD->isEnabled() && dlg.m_ComboBox_ZH_Usuage->isEnabled() && dlg.m_SpinEdit_ZH_TS->isEnabled());
        // With no items the total reads 0 and the preview is empty.
        QCOMPARE(dlg.m_Edit_RecipePrice->text(), QStringLiteral("0"));
        QCOMPARE(dlg.m_Memo_Preview->toPlainText(), QString());
        // Changing a dose: whole numbers within the column only.
        addCombination(dlg, QStringLiteral("PTT"), QStringLiteral("1"), 1);
        // Answers in order: 70000 for the first change, an acknowledgement for its refusal, then 3
        // for the second change.
        prompter.answerText(QStringLiteral("70000")).acknowledge().answerText(QStringLiteral("3"));
        // 70000 is above the 65535 limit and is refused, leaving the count as it was.
        dlg.m_BitBtn_ChangeCount->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("输入的用量不合理!"));
        dlg.m_BitBtn_ChangeCount->click();
        QCOMPARE(prompter.asked.constLast().text, QStringLiteral("输入葡萄糖注射液新的用量"));
        QCOMPARE(dlg.items().at(0).count, 3);
    }

    // A discounted price goes to the next item only, and must be a finite price above 0.
    void discount_data() { TestDb::addDialectRows(); }
    // A discounted price is typed for the selected drug, checked, applied to the next entry only
    // and then dropped.
    void discount()
    {
        OPEN_ENV();
        ScriptedPrompter prompter;
        Tm_XYRecipeDlg dlg(nullptr, m_case, doctor(), 0);
        addSingle(dlg, QStringLiteral("AMXL"), QStringLiteral("10"), QStringLiteral("Tid"));
        pick(dlg, QStringLiteral("PTT"));
        // Zero, negatives, text, infinity, NaN, a value that rounds to zero and one too large are
        // all refused, and the shown price stays at the list price 4.5.
        for (const char *bad : {"0", "-1", "abc", "inf", "nan", "0.001", "1e40"}) {
            prompter.answerText(QString::fromLatin1(bad)).acknowledge();
            dlg.m_Label_DX_Price->click();
            QCOMPARE(prompter.lastText(), QStringLiteral("输入的让利单价无效!"));
            QCOMPARE(prompter.asked.constLast().icon, Prompter::Icon::Information);
            QCOMPARE(dlg.m_Label_DX_DJ->text(), QStringLiteral("4.5"));
        }
        // 3.204 is shown and stored as 3.2.
        prompter.answerText(QStringLiteral("3.204"));
        dlg.m_Label_DX_Price->click();
        QCOMPARE(prompter.asked.constLast().text, QStringLiteral("请输入 葡萄糖注射液 的让利单价"));
        QCOMPARE(dlg.m_Label_DX_DJ->text(), QStringLiteral("3.2"));
        dlg.m_Edit_DX_Volume->setText(QStringLiteral("2"));
        dlg.m_BitBtn_DX_AddClick();
        QCOMPARE(describe(dlg.items()), QStringList({QStringLiteral("阿莫西林|0.25g|10|0.35|Tid|0"),
                                                     QStringLiteral("葡萄糖注射液|250ml|2|3.2|Tid|0")}));
        // The total uses each item's own price: 10 × 0.35 + 2 × 3.2 = 3.5 + 6.4 = 9.9.
        QCOMPARE(dlg.m_Edit_RecipePrice->text(), QStringLiteral("9.9"));
        // The next item is at the list price again.
        QCOMPARE(dlg.m_Label_DX_DJ->text(), QStringLiteral("4.5"));
    }

    // Formula import: present herbs keep their dose, a herb missing from the
    // library comes at price 0 and specification "1"; the usage locks.
    void formulaImport_data() { TestDb::addDialectRows(); }
    // Herbal editor: a hand-entered herb, then the formula import through the selection hook, the
    // per-dose total and the save.
    void formulaImport()
    {
        OPEN_ENV();
        Launchers::Hooks hooks;
        QString prompt;
        const int formulaSN = m_env.formulaSN;
        // Stands in for the formula picker: records its prompt and always answers with the seeded
        // formula.
        hooks.selectFormula = [&prompt, formulaSN](const QString &p, int &sn, QString &name) {
            prompt = p;
            sn = formulaSN;
            name = QStringLiteral("麻黄汤");
            return Launchers::kOk;
        };
        Launchers::install(hooks);
        ScriptedPrompter prompter;
        Tm_ZYFJRecipeDlg dlg(nullptr, m_case, doctor());
        QVERIFY(dlg.isReady());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("中药方剂处方自动录入窗口"));
        // The prescription time starts at midnight.
        QCOMPARE(dlg.m_DateTimePicker_RecipeDate->time(), QTime(0, 0));
        QVERIFY(dlg.m_Edit_Usuage->isEnabled());
        // Leading and trailing spaces are trimmed off when the usage is applied to items.
        dlg.m_Edit_Usuage->setText(QStringLiteral("  一日一剂,水煎分两次服 "));
        addHerb(dlg, prompter, QStringLiteral("gz"), QStringLiteral("12"));
        QCOMPARE(prompter.asked.constLast().text, QStringLiteral("请输入中药 桂枝 的用量"));
        // The first herb locks the usage, so all herbs share it; the result list is hidden once
        // the herb is in.
        QVERIFY(!dlg.m_Edit_Usuage->isEnabled());
        QVERIFY(!dlg.m_DBGrid_ZY->isVisibleTo(&dlg));
        dlg.m_BitBtn_SetBaseFJ->click();
        QCOMPARE(prompt, QStringLiteral("请选择想导入到当前处方的基本方剂"));
        const QString usage = QStringLiteral("一日一剂,水煎分两次服");
        // 桂枝 keeps its hand-entered 12 rather than the formula's 6; the rest follow in formula
        // order. A herb missing from the library gets price 0, and a herb without a specification,
        // present or not, gets 1.
        QCOMPARE(describe(dlg.items()), QStringList({QStringLiteral("桂枝|段|12|0.04|%1|0").arg(usage),
                                                     QStringLiteral("麻黄|片|9|0.05|%1|0").arg(usage),
                                                     QStringLiteral("杏仁|1|9|0|%1|0").arg(usage),
                                                     QStringLiteral("甘草|1|3|0.02|%1|0").arg(usage)}));
        // One dose's price, whatever the number of doses.
        dlg.m_SpinEdit_Volume->setValue(3);
        // One dose: 12 × 0.04 + 9 × 0.05 + 9 × 0 + 3 × 0.02 = 0.48 + 0.45 + 0 + 0.06 = 0.99.
        QCOMPARE(dlg.m_Edit_RecipePrice->text(), QStringLiteral("0.99"));
        // The preview puts three herbs per line with the dose right-aligned before the unit.
        QCOMPARE(dlg.m_Memo_Preview->toPlainText(),
                 QStringLiteral("桂枝 12g    麻黄  9g    杏仁  9g    \n甘草  3g"));
        // Importing again adds nothing.
        dlg.m_BitBtn_SetBaseFJ->click();
        // Every formula herb is already present, so a second import skips them all.
        QCOMPARE(dlg.items().size(), 4);

        dlg.m_BitBtn_OkClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        RecipeStore store(m_env.db);
        RecipeStore::Recipe saved;
        QVERIFY(store.fetch(dlg.recipeSN(), &saved));
        // Type flag 2 marks a herbal recipe; its count is the number of doses, 3.
        QCOMPARE(saved.typeFlag, 2);
        QCOMPARE(saved.count, 3);
        QCOMPARE(saved.doctorName, QStringLiteral("李医生"));
        // Items read back in table order match the dialog's order, so the save writes them in the
        // order shown.
        QCOMPARE(describe(store.itemsInTableOrder(dlg.recipeSN())), describe(dlg.items()));
    }

    // Herb refusals; the usage opens again once the last herb is removed.
    void herbRefusalsAndUsageLock_data() { TestDb::addDialectRows(); }
    // Herb dose refusals, cancel, duplicate and dose-change refusals, delete with No and Yes, and
    // the empty save.
    void herbRefusalsAndUsageLock()
    {
        OPEN_ENV();
        ScriptedPrompter prompter;
        Tm_ZYFJRecipeDlg dlg(nullptr, m_case, doctor());
        // The herbal editor starts with a default usage.
        QCOMPARE(dlg.m_Edit_Usuage->text(), QStringLiteral("一日两剂,煎水服"));
        QTest::keyClicks(dlg.m_Edit_ZYPinYin, QStringLiteral("MH"));
        // Zero, text, negatives, 65536 and fractions are refused, so doses are whole numbers up to
        // 65535, as in the Western editor.
        for (const char *bad : {"0", "abc", "-3", "65536", "1.5"}) {
            prompter.answerText(QString::fromLatin1(bad)).acknowledge();
            dlg.enterHerb();
            QCOMPARE(prompter.lastText(), QStringLiteral("用量输入无效!"));
        }
        QVERIFY(dlg.items().isEmpty());
        // Cancelling the dose adds nothing.
        dlg.m_Edit_ZYPinYin->clear();
        QTest::keyClicks(dlg.m_Edit_ZYPinYin, QStringLiteral("MH"));
        // A cancelled dose prompt is not an error and enters nothing.
        prompter.cancelInput();
        dlg.enterHerb();
        QVERIFY(dlg.items().isEmpty());
        addHerb(dlg, prompter, QStringLiteral("MH"), QStringLiteral("10"));
        QVERIFY(!dlg.m_Edit_Usuage->isEnabled());
        prompter.acknowledge();
        dlg.m_Edit_ZYPinYin->clear();
        QTest::keyClicks(dlg.m_Edit_ZYPinYin, QStringLiteral("MH"));
        // The duplicate check runs before any dose is asked, so no dose answer is queued.
        dlg.enterHerb();
        QCOMPARE(prompter.lastText(), QStringLiteral("当前处方已包含该药!你可以调整其用量,或将其删除."));
        prompter.answerText(QStringLiteral("x")).acknowledge();
        dlg.m_BitBtn_ChangeItemVolume->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("输入的用量不合理!"));
        // Answering No keeps the herb, and with it the usage lock.
        prompter.answerNo();
        dlg.m_BitBtn_Delete->click();
        QVERIFY(!dlg.m_Edit_Usuage->isEnabled());
        prompter.answerYes();
        dlg.m_BitBtn_Delete->click();
        QVERIFY(dlg.items().isEmpty());
        QVERIFY(dlg.m_Edit_Usuage->isEnabled());
        // Nothing to save.
        prompter.acknowledge();
        // An empty prescription is not saved: an information box, the dialog stays open and no
        // recipe row is written.
        dlg.m_BitBtn_OkClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("当前处方无任何内容,没有必要保存!"));
        QCOMPARE(prompter.asked.constLast().icon, Prompter::Icon::Information);
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(rowsOf(m_env.db, "ZYBL_RecipeLibrary"), 0);
    }

    // Abandoning by the button, Escape or closing the window writes nothing,
    // and the next editor draws a higher number.
    void abandon_data()
    {
        // Rows cross both dialects, three ways to leave, and both editors, twelve in all.
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("herbal");
        for (Dialect d : {Dialect::SQLite, Dialect::PostgreSQL})
            for (const char *how : {"button", "escape", "close"})
                for (bool herbal : {false, true})
                    QTest::addRow("%s %s %s", d == Dialect::SQLite ? "sqlite" : "postgresql", how,
                                  herbal ? "herbal" : "western")
                        << d << QString::fromLatin1(how) << herbal;
    }
    // Abandons an editor holding one item and checks nothing was written and the number drawn is
    // not reused.
    void abandon()
    {
        OPEN_ENV();
        QFETCH(QString, how);
        QFETCH(bool, herbal);
        ScriptedPrompter prompter;
        // Held through the common base so the same leave-and-check steps serve both editors.
        std::unique_ptr<RecipeEditorBase> dlg;
        if (herbal) {
            auto *z = new Tm_ZYFJRecipeDlg(nullptr, m_case, doctor());
            dlg.reset(z);
            addHerb(*z, prompter, QStringLiteral("MH"), QStringLiteral("9"));
        } else {
            auto *x = new Tm_XYRecipeDlg(nullptr, m_case, doctor(), 0);
            dlg.reset(x);
            addSingle(*x, QStringLiteral("AMXL"), QStringLiteral("2"), QStringLiteral("Tid"));
        }
        QCOMPARE(dlg->items().size(), 1);
        const int first = dlg->recipeSN();
        dlg->show();
        // Escape and closing act on the shown window, so the test waits until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        if (how == QLatin1String("button"))
            dlg->m_BitBtn_Cancel->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg.get(), Qt::Key_Escape);
        else
            dlg->close();
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QVERIFY(!dlg->isVisible());
        QCOMPARE(rowsOf(m_env.db, "ZYBL_RecipeItem"), 0);
        QCOMPARE(rowsOf(m_env.db, "ZYBL_RecipeLibrary"), 0);
        // Built after abandoning; its number must be higher, so the abandoned number stays used
        // even though nothing was saved.
        Tm_XYRecipeDlg next(nullptr, m_case, doctor(), 0);
        QVERIFY(next.recipeSN() > first);
    }

    // A failed save says why and keeps the dialog and its items.
    void failedSave_data() { TestDb::addDialectRows(); }
    // The save fails because another recipe already holds the editor's number; the editor reports
    // it and keeps its state.
    void failedSave()
    {
        OPEN_ENV();
        ScriptedPrompter prompter;
        Tm_XYRecipeDlg dlg(nullptr, m_case, doctor(), 0);
        addSingle(dlg, QStringLiteral("AMXL"), QStringLiteral("2"), QStringLiteral("Tid"));
        // Another writer took the number meanwhile.
        RecipeStore store(m_env.db);
        RecipeStore::Recipe other;
        other.recordSN = dlg.recipeSN();
        other.patientID = 8;
        other.date = QDateTime::currentDateTime();
        Item foreign;
        foreign.drugSN = 1;
        foreign.drugName = QStringLiteral("别人的药");
        QVERIFY2(store.addRecipe(other, {foreign}), qPrintable(store.lastError()));
        prompter.acknowledge();
        dlg.m_BitBtn_OkClick();
        // The message starts with a fixed phrase, followed by the reason from the database.
        QVERIFY(prompter.lastText().startsWith(QStringLiteral("无法保存处方")));
        QCOMPARE(prompter.asked.constLast().icon, Prompter::Icon::Error);
        // The dialog is not accepted and keeps its one item for another try.
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(dlg.items().size(), 1);
        // The number still has exactly the other writer's item: the failed save added none of its
        // own.
        QCOMPARE(describe(store.items(dlg.recipeSN())).size(), 1);
        QCOMPARE(store.items(dlg.recipeSN()).at(0).drugName, QStringLiteral("别人的药"));
    }

    // No number: the editor says so and is not to be shown.
    void noNumber_data()
    {
        // Kinds 0 and 1 are the Western modes, 2 the herbal editor.
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<int>("kind"); // 0, 1 Western modes, 2 herbal
        for (Dialect d : {Dialect::SQLite, Dialect::PostgreSQL})
            for (int kind : {0, 1, 2})
                QTest::addRow("%s %d", d == Dialect::SQLite ? "sqlite" : "postgresql", kind) << d << kind;
    }
    // With the number counter set to the largest int no new number can be drawn, and each editor
    // must report it at construction.
    void noNumber()
    {
        OPEN_ENV();
        QFETCH(int, kind);
        // Drawing once first makes sure the counter row exists before the update below.
        QVERIFY(RecipeStore(m_env.db).nextRecipeSN() >= 0);
        QVERIFY(Db::exec(m_env.db, QStringLiteral("UPDATE \"ZYBL_NextSNTable\" SET \"RecipeSN\" = 2147483647"), nullptr));
        ScriptedPrompter prompter;
        // The error box appears during construction, so its acknowledgement is queued before the
        // editor is built.
        prompter.acknowledge();
        std::unique_ptr<RecipeEditorBase> dlg;
        if (kind == 2)
            dlg = std::make_unique<Tm_ZYFJRecipeDlg>(nullptr, m_case, doctor());
        else
            dlg = std::make_unique<Tm_XYRecipeDlg>(nullptr, m_case, doctor(), kind);
        // Not ready, the number reads -1, and the caller is not to show the editor.
        QVERIFY(!dlg->isReady());
        QCOMPARE(dlg->recipeSN(), -1);
        QCOMPARE(prompter.lastText(), QStringLiteral("无法取得新的处方号,请稍后再试!"));
        QCOMPARE(prompter.asked.constLast().icon, Prompter::Icon::Error);
    }

    // The advice templates (BEL-packed, by name), the memo's limit, the time.
    void advice_data() { TestDb::addDialectRows(); }
    // Advice templates in the combo, the memo's 250-character limit, the time prompt and the save
    // of advice and time.
    void advice()
    {
        OPEN_ENV();
        ScriptedPrompter prompter;
        Tm_XYRecipeDlg dlg(nullptr, m_case, doctor(), 0);
        QComboBox *combo = dlg.m_ComboBoxEx_RecipeTemplate;
        // The blank template plus the three seeded ones.
        QCOMPARE(combo->count(), 4);
        // Item data packs the display name and a value after a BEL character; the blank template
        // carries -1 there.
        QCOMPARE(combo->itemData(0).toString(), QStringLiteral("空白模板 \a-1"));
        QStringList names;
        for (int i = 0; i < combo->count(); ++i)
            names << combo->itemText(i);
        QStringList sorted = names.mid(1);
        // After the blank entry, template names are sorted.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names.mid(1), sorted);
        // Names in the combo carry a trailing space.
        const int cold = names.indexOf(QStringLiteral("感冒 "));
        QVERIFY(cold > 0);
        QVERIFY(combo->itemData(cold).toString().startsWith(QStringLiteral("感冒 \a")));
        combo->setCurrentIndex(cold);
        // The signal is emitted by hand, since setCurrentIndex alone does not emit activated.
        emit combo->activated(cold);
        // The template fills the memo with a fixed heading, then its two texts on their own lines.
        QCOMPARE(StoredAdvice(dlg.m_Memo_Recipe_YZ->toPlainText()), QStringLiteral("请遵照以下医嘱服用:\r\n饭后服\r\n多饮水"));
        // A template longer than the prescription holds is refused and changes nothing.
        const int longOne = names.indexOf(QStringLiteral("长医嘱 "));
        prompter.acknowledge();
        combo->setCurrentIndex(longOne);
        emit combo->activated(longOne);
        QCOMPARE(prompter.lastText(), QStringLiteral("处方医嘱不能超过250个字!"));
        // The refused choice puts the combo back to the template before it.
        QCOMPARE(combo->currentIndex(), cold);
        QCOMPARE(StoredAdvice(dlg.m_Memo_Recipe_YZ->toPlainText()), QStringLiteral("请遵照以下医嘱服用:\r\n饭后服\r\n多饮水"));
        // Typing or pasting past the limit is refused.
        dlg.m_Memo_Recipe_YZ->moveCursor(QTextCursor::End);
        prompter.acknowledge();
        // The memo already holds 20 characters; 20 + 240 = 260 is over 250, so nothing is
        // inserted.
        dlg.m_Memo_Recipe_YZ->insertPlainText(QString(240, QLatin1Char('x')));
        QCOMPARE(prompter.lastText(), QStringLiteral("处方医嘱不能超过250个字!"));
        QCOMPARE(StoredAdvice(dlg.m_Memo_Recipe_YZ->toPlainText()), QStringLiteral("请遵照以下医嘱服用:\r\n饭后服\r\n多饮水"));
        // Four characters fit; they are wiped again when the blank template is chosen below.
        dlg.m_Memo_Recipe_YZ->insertPlainText(QStringLiteral(",忌辛辣"));
        // The blank template clears it.
        emit combo->activated(0);
        QCOMPARE(dlg.m_Memo_Recipe_YZ->toPlainText(), QString());
        // Choosing the template again restores exactly its text, which is what the save must
        // store.
        emit combo->activated(cold);

        // The prescription time through the date-and-time input.
        prompter.answerText(QStringLiteral("2026-03-04 08:15:00"));
        dlg.m_Label_RecipeTime->click();
        QCOMPARE(prompter.asked.constLast().text, QStringLiteral("请选择处方时间:"));
        QCOMPARE(prompter.asked.constLast().mode, 3);
        QCOMPARE(dlg.m_DateTimePicker_RecipeDate->dateTime(), QDateTime(QDate(2026, 3, 4), QTime(8, 15)));

        addSingle(dlg, QStringLiteral("AMXL"), QStringLiteral("2"), QStringLiteral("Tid"));
        dlg.m_BitBtn_OkClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        RecipeStore::Recipe saved;
        QVERIFY(RecipeStore(m_env.db).fetch(dlg.recipeSN(), &saved));
        QCOMPARE(saved.inhibit, QStringLiteral("请遵照以下医嘱服用:\r\n饭后服\r\n多饮水"));
        QCOMPARE(saved.date, QDateTime(QDate(2026, 3, 4), QTime(8, 15)));
        // A single-item recipe saves a count of 1 and type flag 0.
        QCOMPARE(saved.count, 1);
        QCOMPARE(saved.typeFlag, 0);
    }

    // The usage shorthand appends its texts; a usage past the column is refused.
    void usageShorthand_data() { TestDb::addDialectRows(); }
    // The usage popup appends its entry texts to the usage field, refuses to pass 250 characters,
    // and sets the field limits.
    void usageShorthand()
    {
        OPEN_ENV();
        ScriptedPrompter prompter;
        Tm_XYRecipeDlg dlg(nullptr, m_case, doctor(), 0);
        QList<QAction *> entries;
        QStringList submenus;
        // Entries come from two submenus; flattening them gives a fixed index for each entry.
        for (QAction *a : dlg.m_PopupMenu_DX_Usuage->actions()) {
            if (a->menu()) {
                submenus << a->text();
                entries << a->menu()->actions();
            } else {
                entries << a;
            }
        }
        QCOMPARE(submenus, QStringList({QStringLiteral("简易用法"), QStringLiteral("注射用法")}));
        QCOMPARE(entries.size(), 27);
        dlg.m_Edit_Usuage->setText(QStringLiteral("2#"));
        entries.at(0)->trigger();  // "4#  Tid"
        entries.at(13)->trigger(); // "肌注 Bid"
        entries.at(22)->trigger(); // "Qd ×    天"
        // Each entry is appended after a single space, and its own spacing is not kept exactly as
        // in the menu.
        QCOMPARE(dlg.m_Edit_Usuage->text(), QStringLiteral("2# 4# Tid 肌注Bid Qd ×  天"));
        // 245 characters leave no room for the entry, so it is refused and the field stays as it
        // was.
        dlg.m_Edit_Usuage->setText(QString(245, QLatin1Char('a')));
        prompter.acknowledge();
        entries.at(17)->trigger(); // " 必要时服S.O.S"
        QCOMPARE(prompter.lastText(), QStringLiteral("药物用法不能超过250个字!"));
        QCOMPARE(dlg.m_Edit_Usuage->text(), QString(245, QLatin1Char('a')));
        QCOMPARE(dlg.m_Edit_Usuage->maxLength(), 250);
        Tm_XYRecipeDlg group(nullptr, m_case, doctor(), 1);
        // The group mode's usage field takes 240 characters, ten fewer than single mode.
        QCOMPARE(group.m_ComboBox_ZH_Usuage->lineEdit()->maxLength(), 240);
    }

    // Searches take % and _ literally, any case; the Latin-name choice.
    void searchAndLatin_data() { TestDb::addDialectRows(); }
    // Search by name takes % and _ as plain characters, pinyin ignores case, and the Latin-name
    // choice swaps the shown name when one exists.
    void searchAndLatin()
    {
        OPEN_ENV();
        ScriptedPrompter prompter;
        Tm_XYRecipeDlg dlg(nullptr, m_case, doctor(), 0);
        QCOMPARE(dlg.m_Label_DrugSel->text(), QStringLiteral("拼音选择药物:"));
        // The third action switches the search to drug names.
        dlg.m_PopupMenu_DrugSel->actions().at(2)->trigger();
        QCOMPARE(dlg.m_Label_DrugSel->text(), QStringLiteral("药名选择药物"));
        // Only 10%氯化钾 has a percent sign in its name, so one row proves % is not a wildcard.
        dlg.m_Edit_PinYin->insert(QStringLiteral("%"));
        QCOMPARE(dlg.drugModel()->rowCount(), 1);
        QCOMPARE(dlg.m_Edit_Drugname->text(), QStringLiteral("10%氯化钾"));
        dlg.m_Edit_PinYin->clear();
        // No name contains an underscore, so nothing matches and the list hides.
        dlg.m_Edit_PinYin->insert(QStringLiteral("_"));
        QCOMPARE(dlg.drugModel()->rowCount(), 0);
        QVERIFY(!dlg.m_DBGrid_Drug->isVisibleTo(&dlg));
        // Back to pinyin, then the second name action turns on Latin names.
        dlg.m_PopupMenu_DrugSel->actions().at(0)->trigger();
        dlg.m_PopupMenu_DrugName->actions().at(1)->trigger();
        QVERIFY(dlg.latinNames());
        pick(dlg, QStringLiteral("amxl"));
        // The typed lowercase code is shown in upper case.
        QCOMPARE(dlg.m_Edit_PinYin->text(), QStringLiteral("AMXL"));
        QCOMPARE(dlg.m_Edit_Drugname->text(), QStringLiteral("Amoxicillin"));
        QVERIFY(dlg.m_DBGrid_Drug->isVisibleTo(&dlg));
        // A drug without a Latin name keeps its Chinese one.
        pick(dlg, QStringLiteral("PTT"));
        QCOMPARE(dlg.m_Edit_Drugname->text(), QStringLiteral("葡萄糖注射液"));
        // Enter in the list closes it and goes on to the quantity.
        dlg.drugListEnter();
        QVERIFY(!dlg.m_DBGrid_Drug->isVisibleTo(&dlg));
        QCOMPARE(dlg.m_Edit_DrugSN_DX->text(), QString::number(m_env.drugs.value(QStringLiteral("PTT"))));

        Tm_ZYFJRecipeDlg herbal(nullptr, m_case, doctor());
        herbal.m_PopupMenu_ZYIndex->actions().at(3)->trigger();
        QCOMPARE(herbal.m_Label_ZYIndex->text(), QStringLiteral("按药名选择加减用中药(&I):"));
        // The herb search by name also takes _ literally.
        herbal.m_Edit_ZYPinYin->insert(QStringLiteral("_"));
        QCOMPARE(herbal.herbModel()->rowCount(), 0);
        herbal.m_Edit_ZYPinYin->clear();
        // Only 甘草 has this character in its name.
        herbal.m_Edit_ZYPinYin->insert(QStringLiteral("草"));
        QCOMPARE(herbal.herbModel()->rowCount(), 1);
        QVERIFY(herbal.m_DBGrid_ZY->isVisibleTo(&herbal));
        // The herb search field takes at most 10 characters.
        QCOMPARE(herbal.m_Edit_ZYPinYin->maxLength(), 10);
    }

    // Enter walks the entry fields and takes the drug from the list; Escape in
    // the list closes only the list.
    void keys_data() { TestDb::addDialectRows(); }
    // Keyboard walk through the single-item entry with the window active.
    void keys()
    {
        OPEN_ENV();
        ScriptedPrompter prompter;
        Tm_XYRecipeDlg dlg(nullptr, m_case, doctor(), 0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.m_Edit_PinYin->setFocus();
        QTest::keyClicks(dlg.m_Edit_PinYin, QStringLiteral("amxl"));
        QVERIFY(dlg.m_DBGrid_Drug->isVisible());
        // Down moves focus from the search field into the result list.
        QTest::keyClick(dlg.m_Edit_PinYin, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), dlg.m_DBGrid_Drug);
        // Escape in the list hides only the list and returns focus to the search field; the dialog
        // stays open.
        QTest::keyClick(dlg.m_DBGrid_Drug, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.m_DBGrid_Drug->isVisible());
        QCOMPARE(QApplication::focusWidget(), dlg.m_Edit_PinYin);
        QTest::keyClick(dlg.m_Edit_PinYin, Qt::Key_L);
        // Typing and deleting a letter reruns the search, which shows the list again.
        QTest::keyClick(dlg.m_Edit_PinYin, Qt::Key_Backspace);
        QVERIFY(dlg.m_DBGrid_Drug->isVisible());
        QTest::keyClick(dlg.m_Edit_PinYin, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.m_DBGrid_Drug);
        // Return in the list takes the drug and moves focus to the quantity field.
        QTest::keyClick(dlg.m_DBGrid_Drug, Qt::Key_Return);
        QVERIFY(!dlg.m_DBGrid_Drug->isVisible());
        QCOMPARE(QApplication::focusWidget(), dlg.m_Edit_DX_Volume);
        // The field still holds its default 1, so typing 2 gives 12, the count checked below.
        QTest::keyClicks(dlg.m_Edit_DX_Volume, QStringLiteral("2"));
        QTest::keyClick(dlg.m_Edit_DX_Volume, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.m_Edit_Type);
        QTest::keyClick(dlg.m_Edit_Type, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.m_Edit_Usuage);
        QTest::keyClicks(dlg.m_Edit_Usuage, QStringLiteral("Tid"));
        QTest::keyClick(dlg.m_Edit_Usuage, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.m_BitBtn_DX_Add);
        // Return on the add button enters the item and returns focus to the search for the next
        // drug.
        QTest::keyClick(dlg.m_BitBtn_DX_Add, Qt::Key_Return);
        QCOMPARE(describe(dlg.items()), QStringList{QStringLiteral("阿莫西林|0.25g|12|0.35|Tid|0")});
        QCOMPARE(QApplication::focusWidget(), dlg.m_Edit_PinYin);
        QVERIFY(dlg.isVisible());
        // Escape elsewhere abandons.
        QTest::keyClick(dlg.m_Edit_PinYin, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(rowsOf(m_env.db, "ZYBL_RecipeItem"), 0);
    }

    // The herb list by category asks for the category at each keystroke; Enter in the list enters the herb.
    void herbCategory_data() { TestDb::addDialectRows(); }
    // Category search asks for a category through the hook and lists only that category's herbs;
    // pinyin search never asks.
    void herbCategory()
    {
        OPEN_ENV();
        Launchers::Hooks hooks;
        QStringList prompts;
        const int typeSN = m_env.typeSN;
        // Stands in for the category picker: records each prompt and always answers with the
        // seeded category.
        hooks.selectHerbType = [&prompts, typeSN](const QString &prompt, int &sn, QString &name) {
            prompts << prompt;
            sn = typeSN;
            name = QStringLiteral("解表药");
            return Launchers::kOk;
        };
        Launchers::install(hooks);
        ScriptedPrompter prompter;
        Tm_ZYFJRecipeDlg dlg(nullptr, m_case, doctor());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // The second action switches the herb search to categories.
        dlg.m_PopupMenu_ZYIndex->actions().at(1)->trigger();
        QCOMPARE(dlg.m_Label_ZYIndex->text(), QStringLiteral("按类别选择加减用中药(&I):"));
        dlg.m_Edit_ZYPinYin->setFocus();
        QTest::keyClicks(dlg.m_Edit_ZYPinYin, QStringLiteral("a"));
        QCOMPARE(prompts, QStringList{QStringLiteral("请选择检索的中药类别")});
        // Only the two typed herbs are in the category; the third is left out.
        QCOMPARE(dlg.herbModel()->rowCount(), 2);
        QVERIFY(dlg.m_DBGrid_ZY->isVisible());
        QTest::keyClick(dlg.m_Edit_ZYPinYin, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), dlg.m_DBGrid_ZY);
        // The dose answer is queued before Return in the list, which enters the herb and asks for
        // the dose.
        prompter.answerText(QStringLiteral("15"));
        QTest::keyClick(dlg.m_DBGrid_ZY, Qt::Key_Return);
        QCOMPARE(dlg.items().size(), 1);
        QCOMPARE(dlg.items().at(0).count, 15);
        QVERIFY(!dlg.m_DBGrid_ZY->isVisible());
        // Back to pinyin: the category no longer narrows the list.
        dlg.m_PopupMenu_ZYIndex->actions().at(0)->trigger();
        dlg.m_Edit_ZYPinYin->clear();
        QTest::keyClicks(dlg.m_Edit_ZYPinYin, QStringLiteral("g"));
        // Pinyin search no longer narrows by category: GZ and GC both match g.
        QCOMPARE(dlg.herbModel()->rowCount(), 2); // 桂枝 and 甘草
        // Return in the search field moves focus to the list; Escape there hides only the list.
        QTest::keyClick(dlg.m_Edit_ZYPinYin, Qt::Key_Return);
        QTest::keyClick(dlg.m_DBGrid_ZY, Qt::Key_Escape);
        QVERIFY(!dlg.m_DBGrid_ZY->isVisible());
        QVERIFY(dlg.isVisible());
        // The hook was asked only once, for the first category search.
        QCOMPARE(prompts.size(), 1);
        // Closes the shown dialog without saving.
        dlg.reject();
    }

    // The editors as the operator sees them, written to PNG when ZYBL_EDITOR_SHOTS names a folder.
    void render()
    {
        // Skipped unless the variable names a folder; the images are only written, never compared.
        const QString folder = qEnvironmentVariable("ZYBL_EDITOR_SHOTS");
        if (folder.isEmpty())
            QSKIP("ZYBL_EDITOR_SHOTS is not set");
        QString error;
        resetEnv();
        // Uses SQLite only, so it needs no server.
        QVERIFY2(openEnv(Dialect::SQLite, m_env, &error), qPrintable(error));
        ScriptedPrompter prompter;
        Tm_XYRecipeDlg single(nullptr, m_case, doctor(), 0);
        addSingle(single, QStringLiteral("AMXL"), QStringLiteral("24"), QStringLiteral("0.5g Tid"));
        addSingle(single, QStringLiteral("LHJ"), QStringLiteral("3"), QStringLiteral("10ml Tid 饭后服"));
        // Leaves a search open so the image shows the result list.
        pick(single, QStringLiteral("L"));
        single.show();
        QVERIFY(QTest::qWaitForWindowExposed(&single));
        QVERIFY(single.grab().save(folder + QStringLiteral("/xyrecipe-single.png")));
        // Group mode with Tid over 3 days, two drugs in group 1 and one in group 2.
        Tm_XYRecipeDlg group(nullptr, m_case, doctor(), 1);
        group.m_ComboBox_ZH_PD->setCurrentIndex(3);
        group.m_SpinEdit_ZH_TS->setValue(3);
        addCombination(group, QStringLiteral("PTT"), QStringLiteral("1"), 1);
        addCombination(group, QStringLiteral("LHJ"), QStringLiteral("1"), 1);
        addCombination(group, QStringLiteral("PTT"), QStringLiteral("2"), 2);
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        QVERIFY(group.grab().save(folder + QStringLiteral("/xyrecipe-group.png")));
        Launchers::Hooks hooks;
        const int formulaSN = m_env.formulaSN;
        // Answers with the seeded formula only and leaves the name as given.
        hooks.selectFormula = [formulaSN](const QString &, int &sn, QString &) {
            sn = formulaSN;
            return Launchers::kOk;
        };
        Launchers::install(hooks);
        Tm_ZYFJRecipeDlg herbal(nullptr, m_case, doctor());
        herbal.m_BitBtn_SetBaseFJ->click();
        // Leaves a herb search open for the image.
        herbal.m_Edit_ZYPinYin->insert(QStringLiteral("G"));
        herbal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&herbal));
        QVERIFY(herbal.grab().save(folder + QStringLiteral("/zyfjrecipe.png")));
    }
};

// Creates the application the widget tests need and runs every test slot once per data row.
QTEST_MAIN(TestRecipeEditors)
#include "tst_recipeeditors.moc"
