// The five pickers: each search kind with its rule (anywhere or at the start,
// upper-case entry, trimming), what OK hands back, OK on an empty list,
// Escape, the herb categories' maintenance mode and the prescription list.
#include "common/modal.h"
#include "common/scriptedprompter.h"
#include "common/testdb.h"
#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/librarystore.h"
#include "core/schema.h"
#include "recipe/recipeseldlg.h"
#include "recipe/xyseldlg.h"
#include "recipe/zyfjseldlg.h"
#include "recipe/zyseldlg.h"
#include "recipe/zytypeseldlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

using Record = LibraryStore::Record;

QStringList column(const LibraryModel *model, int col)
{
    QStringList list;
    for (int r = 0; r < model->rowCount(); ++r)
        list << model->data(model->index(r, col), Qt::DisplayRole).toString();
    return list;
}

std::unique_ptr<LibrarySelDlg> makePicker(const QString &which, const QSqlDatabase &db)
{
    if (which == QLatin1String("drug"))
        return std::make_unique<Tm_XYSelDlg>(nullptr, QStringLiteral("请选择西药"), db);
    if (which == QLatin1String("herb"))
        return std::make_unique<Tm_ZYSelDlg>(nullptr, QStringLiteral("请选择中药"), db);
    return std::make_unique<Tm_ZYFJSelDlg>(nullptr, QStringLiteral("请选择方剂"), db);
}

} // namespace

class TestPickers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Tm_CaseDataModule> m_module;
    QSqlDatabase m_db;

private slots:
    void initTestCase()
    {
        QString error;
        m_module = Tm_CaseDataModule::create(m_dir.path(), &error);
        QVERIFY2(m_module, qPrintable(error));
        m_db = m_module->mainDb();
        // Only this test's rows: the starter formulary goes.
        for (const char *table : {LibraryStore::kDrugs, LibraryStore::kHerbs, LibraryStore::kFormulas, LibraryStore::kComponents,
                                  LibraryStore::kHerbTypes, LibraryStore::kTemplates})
            QVERIFY(Db::exec(m_db, QStringLiteral("DELETE FROM ") + Db::quoted(QString::fromLatin1(table)), nullptr));
        LibraryStore store(m_db);
        struct Drug { const char *name, *py, *wubi, *latin; double price; };
        for (const Drug &d : {Drug{"阿莫西林", "AMXL", "BAIS", "Amoxicillin", 0.35}, Drug{"氨茶碱", "ACJ", "RAD", "Aminophylline", 0.1},
                              Drug{"10%葡萄糖注射液", "PTTZS", "", "Glucose", 4.5}})
            QVERIFY(store.addDrug({{QStringLiteral("DrugName"), QString::fromUtf8(d.name)}, {QStringLiteral("PinYin"), QString::fromLatin1(d.py)},
                                   {QStringLiteral("WuBi"), QString::fromLatin1(d.wubi)}, {QStringLiteral("Latin"), QString::fromLatin1(d.latin)},
                                   {QStringLiteral("UnitPrice"), d.price}}) >= 0);
        struct Herb { const char *name, *py, *wubi; };
        for (const Herb &h : {Herb{"麻黄", "MH", "YSAM"}, Herb{"桂枝", "GZ", "SFSF"}, Herb{"麻子仁", "MZR", "YBW"}})
            QVERIFY(store.addHerb({{QStringLiteral("MC"), QString::fromUtf8(h.name)}, {QStringLiteral("PY"), QString::fromLatin1(h.py)},
                                   {QStringLiteral("WuBi"), QString::fromLatin1(h.wubi)}, {QStringLiteral("DJ"), 0.05},
                                   {QStringLiteral("TypeName"), QStringLiteral("解表药")}}) >= 0);
        struct Formula { const char *name, *py, *wubi, *gy, *xy; };
        for (const Formula &f : {Formula{"麻黄汤", "MHT", "YAI", "发汗解表,宣肺平喘", "感冒"},
                                 Formula{"桂枝汤", "GZT", "SSI", "解肌发表,调和营卫", "流行性感冒"},
                                 Formula{"小青龙汤", "XQLT", "IGD", "解表散寒,温肺化饮", "支气管炎"}})
            QVERIFY(store.addFormula({{QStringLiteral("MC"), QString::fromUtf8(f.name)}, {QStringLiteral("PY"), QString::fromLatin1(f.py)},
                                      {QStringLiteral("WuBi"), QString::fromLatin1(f.wubi)}, {QStringLiteral("GY"), QString::fromUtf8(f.gy)},
                                      {QStringLiteral("XYSYZ"), QString::fromUtf8(f.xy)}}) >= 0);
    }

    // Typed text, the search kind chosen from the label's menu, the names listed.
    void searches_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // what the edit shows
        QTest::addColumn<QStringList>("names");
        const QStringList allDrugs = {QStringLiteral("氨茶碱"), QStringLiteral("阿莫西林"), QStringLiteral("10%葡萄糖注射液")};
        QTest::newRow("drug pinyin upper-cased") << "drug" << 0 << "amxl" << "AMXL" << QStringList{QStringLiteral("阿莫西林")};
        QTest::newRow("drug pinyin anywhere") << "drug" << 0 << "TZ" << "TZ" << QStringList{QStringLiteral("10%葡萄糖注射液")};
        QTest::newRow("drug pinyin right-trimmed") << "drug" << 0 << "AMXL  " << "AMXL  " << QStringList{QStringLiteral("阿莫西林")};
        QTest::newRow("drug leading blank kept") << "drug" << 0 << " AMXL" << " AMXL" << QStringList();
        QTest::newRow("drug empty lists all") << "drug" << 0 << "" << "" << allDrugs;
        QTest::newRow("drug five-stroke") << "drug" << 1 << "ai" << "AI" << QStringList{QStringLiteral("阿莫西林")};
        QTest::newRow("drug five-stroke empty: rows with a code") << "drug" << 1 << "" << ""
                                                                  << QStringList{QStringLiteral("氨茶碱"), QStringLiteral("阿莫西林")};
        QTest::newRow("drug name, % literal") << "drug" << 2 << "%" << "%" << QStringList{QStringLiteral("10%葡萄糖注射液")};
        QTest::newRow("drug name") << "drug" << 2 << "西林" << "西林" << QStringList{QStringLiteral("阿莫西林")};
        QTest::newRow("herb pinyin anywhere") << "herb" << 0 << "h" << "H" << QStringList{QStringLiteral("麻黄")};
        QTest::newRow("herb five-stroke") << "herb" << 1 << "sf" << "SF" << QStringList{QStringLiteral("桂枝")};
        QTest::newRow("herb name") << "herb" << 2 << "麻" << "麻" << QStringList{QStringLiteral("麻黄"), QStringLiteral("麻子仁")};
        QTest::newRow("herb _ literal") << "herb" << 2 << "_" << "_" << QStringList();
        QTest::newRow("formula pinyin at the start") << "formula" << 0 << "MH" << "MH" << QStringList{QStringLiteral("麻黄汤")};
        QTest::newRow("formula pinyin not inside") << "formula" << 0 << "HT" << "HT" << QStringList();
        QTest::newRow("formula pinyin trimmed, any case") << "formula" << 0 << "  mh " << "  mh " << QStringList{QStringLiteral("麻黄汤")};
        QTest::newRow("formula function anywhere") << "formula" << 1 << "解表" << "解表"
                                                   << QStringList{QStringLiteral("麻黄汤"), QStringLiteral("小青龙汤")};
        QTest::newRow("formula indication") << "formula" << 2 << "感冒" << "感冒"
                                            << QStringList{QStringLiteral("桂枝汤"), QStringLiteral("麻黄汤")};
        QTest::newRow("formula five-stroke") << "formula" << 3 << "I" << "I"
                                             << QStringList{QStringLiteral("桂枝汤"), QStringLiteral("麻黄汤"), QStringLiteral("小青龙汤")};
    }
    void searches()
    {
        QFETCH(QString, picker);
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, names);
        auto dialog = makePicker(picker, m_db);
        // The menu entry checks itself and renames the label.
        QMenu *menu = dialog->m_PopupMenu_SelType;
        menu->actions().at(kind)->trigger();
        QVERIFY(menu->actions().at(kind)->isChecked());
        QCOMPARE(dialog->searchKind(), kind);
        dialog->m_Edit_Search->clear();
        // Typed key by key where the test can; Chinese as an input method commits it.
        bool ascii = true;
        for (const QChar c : typed)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(dialog->m_Edit_Search, typed);
        else
            dialog->m_Edit_Search->insert(typed);
        QCOMPARE(dialog->m_Edit_Search->text(), shown);
        QCOMPARE(column(dialog->model(), 0), names);
    }

    void labelsAndColumns()
    {
        Tm_XYSelDlg drug(nullptr, QStringLiteral("请选择西药"), m_db);
        QCOMPARE(drug.windowTitle(), QStringLiteral("西药选择窗口"));
        QCOMPARE(drug.m_Label_SelType->text(), QStringLiteral("拼音选择:"));
        QCOMPARE(drug.m_Panel_Wizard->text(), QStringLiteral("请选择西药"));
        drug.m_PopupMenu_SelType->actions().at(2)->trigger();
        QCOMPARE(drug.m_Label_SelType->text(), QStringLiteral("药名选择"));
        QStringList headers;
        for (int c = 0; c < drug.model()->columnCount(); ++c)
            headers << drug.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers, QStringList({"名称", "拉丁名", "规格", "单位", "单价", "参考说明"}));
        drug.m_Edit_PinYin->insert(QStringLiteral("阿莫"));
        QCOMPARE(drug.model()->data(drug.model()->index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("0.35"));
        Tm_ZYFJSelDlg formula(nullptr, QStringLiteral("选方"), m_db);
        QCOMPARE(formula.m_Label_SelType->text(), QStringLiteral("按拼音检索(&I):"));
        QCOMPARE(formula.m_BitBtn_Ok->text(), QStringLiteral("确认(&O)"));
        QCOMPARE(formula.m_Edit_SearchContent->maxLength(), 10);
        Tm_ZYSelDlg herb(nullptr, QStringLiteral("选药"), m_db);
        QCOMPARE(herb.windowTitle(), QStringLiteral("中药选择窗口"));
        QCOMPARE(herb.m_Edit_PinYin->maxLength(), 10);
    }

    // OK hands back the current row; on an empty list it does nothing;
    // Escape cancels.
    void results()
    {
        Tm_XYSelDlg drug(nullptr, QStringLiteral("请选择西药"), m_db);
        QTest::keyClicks(drug.m_Edit_PinYin, QStringLiteral("ZZZ"));
        QCOMPARE(drug.model()->rowCount(), 0);
        drug.show();
        QTest::mouseClick(drug.m_BitBtn_Ok, Qt::LeftButton);
        QVERIFY(drug.isVisible());
        QCOMPARE(drug.result(), 0);
        QCOMPARE(drug.drugSN(), -1);
        drug.m_Edit_PinYin->clear();
        QTest::keyClicks(drug.m_Edit_PinYin, QStringLiteral("AMXL"));
        QTest::mouseClick(drug.m_BitBtn_Ok, Qt::LeftButton);
        QCOMPARE(drug.result(), int(QDialog::Accepted));
        QCOMPARE(drug.drugSN(), LibraryStore(m_db).keyWhere(LibraryStore::kDrugs, "DrugName", QStringLiteral("阿莫西林")));

        Tm_ZYSelDlg herb(nullptr, QStringLiteral("选药"), m_db);
        herb.show();
        QTest::keyClick(&herb, Qt::Key_Escape);
        QVERIFY(!herb.isVisible());
        QCOMPARE(herb.result(), int(QDialog::Rejected));

        // SelectFormula: -1 and empty when cancelled, the trimmed name on OK.
        int formulaSN = 7;
        QString formulaName = QStringLiteral("x");
        whenShown<Tm_ZYFJSelDlg>([](Tm_ZYFJSelDlg *d) { d->reject(); });
        QCOMPARE(RunSelectFormula(QStringLiteral("选方"), formulaSN, formulaName), 2);
        QCOMPARE(formulaSN, -1);
        QCOMPARE(formulaName, QString());
        whenShown<Tm_ZYFJSelDlg>([](Tm_ZYFJSelDlg *d) {
            QCOMPARE(d->m_Panel_Wizard->text(), QStringLiteral("选方"));
            QTest::keyClicks(d->m_Edit_SearchContent, QStringLiteral("XQ"));
            QTest::mouseClick(d->m_BitBtn_Ok, Qt::LeftButton);
        });
        QCOMPARE(RunSelectFormula(QStringLiteral("选方"), formulaSN, formulaName), 1);
        QCOMPARE(formulaName, QStringLiteral("小青龙汤"));
        QCOMPARE(formulaSN, LibraryStore(m_db).keyWhere(LibraryStore::kFormulas, "MC", formulaName));
    }

    // With a prompt the category picker picks; without one it maintains:
    // a blank name is refused, a deleted category leaves its herbs without one.
    void herbTypes()
    {
        LibraryStore store(m_db);
        const int type = store.addHerbType(QStringLiteral("解表药"), QStringLiteral("发散表邪"));
        QVERIFY(type >= 0);
        const int mh = store.keyWhere(LibraryStore::kHerbs, "MC", QStringLiteral("麻黄"));
        QVERIFY(store.setHerbType(mh, type, QStringLiteral("解表药")));

        whenShown<Tm_ZYTypeSelDlg>([](Tm_ZYTypeSelDlg *d) {
            QVERIFY(d->m_Panel_Wizard->isVisible());
            QVERIFY(!d->m_Panel_Process->isVisible());
            QCOMPARE(d->windowTitle(), QStringLiteral("中药类别窗口"));
            QTest::mouseClick(d->m_BitBtn_Ok, Qt::LeftButton);
        });
        int typeSN = -1;
        QString typeName;
        QCOMPARE(RunSelectHerbType(QStringLiteral("请选择 麻黄 所属类别"), typeSN, typeName), 1);
        QCOMPARE(typeSN, type);
        QCOMPARE(typeName, QStringLiteral("解表药"));

        Tm_ZYTypeSelDlg maintain(nullptr, QStringLiteral("  "), m_db);
        maintain.show();
        QVERIFY(!maintain.m_Panel_Wizard->isVisible());
        QVERIFY(maintain.m_Panel_Process->isVisible());
        {
            ScriptedPrompter prompter;
            prompter.answerText(QStringLiteral("  ")).acknowledge();
            QTest::mouseClick(maintain.m_BitBtn_Add, Qt::LeftButton);
            QCOMPARE(prompter.lastText(), QStringLiteral("输入的名称无效!"));
            QCOMPARE(prompter.asked.last().icon, Prompter::Icon::Error);
        }
        {
            ScriptedPrompter prompter;
            prompter.answerText(QStringLiteral(" 清热药 ")).answerText(QStringLiteral("清泄里热"));
            QTest::mouseClick(maintain.m_BitBtn_Add, Qt::LeftButton);
            QCOMPARE(prompter.asked.at(1).text, QStringLiteral("请输入新分类的备注"));
        }
        QCOMPARE(column(maintain.model(), 0), QStringList({QStringLiteral("解表药"), QStringLiteral("清热药")}));
        {
            ScriptedPrompter prompter;
            prompter.answerYes();
            maintain.m_DBGrid_Type->selectRow(0);
            QTest::mouseClick(maintain.m_BitBtn_Delete, Qt::LeftButton);
            QCOMPARE(prompter.lastText(),
                     QStringLiteral("删除 解表药 分类后\r\n原来属于该类的中药将不属于任何类!\r\n\r\n确认删除吗?"));
        }
        QCOMPARE(column(maintain.model(), 0), QStringList({QStringLiteral("清热药")}));
        Record herb;
        QVERIFY(store.fetch(LibraryStore::kHerbs, mh, &herb));
        QCOMPARE(herb.value(QStringLiteral("TypeSN")).toInt(), -1);
        QCOMPARE(herb.value(QStringLiteral("TypeName")).toString(), QString());
    }

    // One case's prescriptions, or everyone's in number order, with their texts.
    void recipes()
    {
        QSqlQuery q(m_db);
        for (const auto &[sn, patient, type, done] : {std::tuple{30, 2, 2, 1}, std::tuple{10, 1, 0, 0}, std::tuple{20, 2, 7, 0}}) {
            q.prepare(QStringLiteral("INSERT INTO \"ZYBL_RecipeLibrary\" (\"RecordSN\", \"PatientID\", \"PatientName\", \"DoctorName\", "
                                     "\"Date\", \"TypeFlag\", \"HasExecuted\", \"Count\") VALUES (:sn, :p, '张三', '王医生', :d, :t, :e, 1)"));
            q.bindValue(QStringLiteral(":sn"), sn);
            q.bindValue(QStringLiteral(":p"), patient);
            q.bindValue(QStringLiteral(":d"), Db::toDb(QDateTime(QDate(2026, 12, 1), QTime(9, 5))));
            q.bindValue(QStringLiteral(":t"), type);
            q.bindValue(QStringLiteral(":e"), done);
            QVERIFY(q.exec());
        }
        Tm_RecipeSelDlg all(nullptr, QStringLiteral("请选择处方"), -1, m_db);
        QCOMPARE(all.windowTitle(), QStringLiteral("住院处方选择窗口"));
        QCOMPARE(column(all.model(), 0), QStringList({"10", "20", "30"}));
        QCOMPARE(column(all.model(), 3).first(), QStringLiteral("2026-12-01 09:05"));
        QCOMPARE(column(all.model(), 5), QStringList({"未取药", "未取药", "划价取药"}));
        QCOMPARE(column(all.model(), 6), QStringList({"单项处方", "不详", "中药处方"}));
        Tm_RecipeSelDlg one(nullptr, QStringLiteral("请选择处方"), 2, m_db);
        QCOMPARE(column(one.model(), 0), QStringList({"20", "30"}));
        whenShown<Tm_RecipeSelDlg>([](Tm_RecipeSelDlg *d) {
            d->m_DBGrid_Recipe->selectRow(1);
            QTest::mouseClick(d->m_BitBtn_Ok, Qt::LeftButton);
        });
        int recipeSN = -1;
        QCOMPARE(RunSelectRecipe(QStringLiteral("请选择处方"), recipeSN, 2), 1);
        QCOMPARE(recipeSN, 30);
        Tm_RecipeSelDlg none(nullptr, QStringLiteral("请选择处方"), 99, m_db);
        none.show();
        QTest::mouseClick(none.m_BitBtn_Ok, Qt::LeftButton);
        QVERIFY(none.isVisible());
    }
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
