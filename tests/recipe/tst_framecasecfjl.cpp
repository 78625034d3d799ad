// The prescription page: rights, the list and its texts, the preview of one and
// of all prescriptions, delete with its question and refusals, and the item
// menu with its rights, booked refusals and checks.
#include "case/caseobject.h"
#include "common/modal.h"
#include "common/scriptedprompter.h"
#include "common/tempmodule.h"
#include "core/librarystore.h"
#include "core/rights.h"
#include "recipe/framecasecfjl.h"
#include "recipe/recipeprintdlg.h"
#include "recipe/recipetext.h"
#include "recipe/xyrecipedlg.h"
#include "recipe/xyseldlg.h"
#include "recipe/zyfjrecipedlg.h"
#include "recipe/zyseldlg.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

constexpr int kCase = 41;
constexpr quint32 kAll = Rights::ReadRecipe | Rights::WriteRecipe | Rights::DeleteRecipe;

RecipeStore::Item line(int drugSN, const QString &name, int group = 0)
{
    RecipeStore::Item i;
    i.drugSN = drugSN;
    i.drugName = name;
    i.gg = QStringLiteral("1g");
    i.dw = QStringLiteral("支");
    i.count = 2;
    i.price = 1.5;
    i.usage = QStringLiteral("Ivgtt Qd × 1天");
    i.groupFlag = group;
    return i;
}

} // namespace

class TestFrameCaseCFJL : public QObject
{
    Q_OBJECT

    TempModule m_temp;
    TCaseObject m_case;
    int m_drug = -1;
    int m_herb = -1;

    std::unique_ptr<Tm_FrameCaseCFJL> attached(quint32 rights = kAll)
    {
        CUserSecurityData user;
        user.UserName = QStringLiteral("李医生");
        user.UserSN = 3;
        user.Rights = rights;
        auto page = std::make_unique<Tm_FrameCaseCFJL>();
        page->resize(1100, 700);
        page->AttachCase(m_case, user);
        page->ActivatePage();
        return page;
    }

    RecipeStore store() { return RecipeStore(m_temp.db()); }

    void addRecipe(int sn, int kind, const QList<RecipeStore::Item> &items, int count = 1)
    {
        RecipeStore::Recipe r;
        r.recordSN = sn;
        r.patientID = kCase;
        r.patientName = m_case.PatientName;
        r.doctorSN = 3;
        r.doctorName = QStringLiteral("李医生");
        r.date = QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(sn * 60);
        r.typeFlag = kind;
        r.count = count;
        QVERIFY(store().addRecipe(r, items));
    }

    void select(Tm_FrameCaseCFJL &page, int row)
    {
        page.m_DBGrid_RecipeList->setCurrentIndex(page.m_DBGrid_RecipeList->model()->index(row, 0));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern")).clear();
        QString error;
        QVERIFY2(m_temp.open(&error), qPrintable(error));
        m_case = TCaseObject();
        m_case.CaseNumber = kCase;
        m_case.PatientName = QStringLiteral("王五");
        m_case.PatientSex = QStringLiteral("女");
        m_case.AgeDisplay = QStringLiteral("60岁");
        m_case.MainDiagnose = QStringLiteral("肺炎");
        LibraryStore lib(m_temp.db());
        m_drug = lib.addDrug({{QStringLiteral("DrugName"), QStringLiteral("阿莫西林胶囊")},
                              {QStringLiteral("PinYin"), QStringLiteral("QQQQ")}, {QStringLiteral("GG"), QStringLiteral("0.25g")},
                              {QStringLiteral("DW"), QStringLiteral("盒")}, {QStringLiteral("UnitPrice"), 12.5}});
        m_herb = lib.addHerb({{QStringLiteral("MC"), QStringLiteral("桂枝")}, {QStringLiteral("PY"), QStringLiteral("QQQQ")},
                              {QStringLiteral("GG"), QStringLiteral("1")}, {QStringLiteral("DW"), QStringLiteral("g")},
                              {QStringLiteral("DJ"), 0.08}});
        QVERIFY(m_drug >= 0 && m_herb >= 0);
    }

    void cleanup() { m_temp.close(); }

    void rights_data()
    {
        QTest::addColumn<quint32>("rights");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("remove");
        QTest::newRow("all") << kAll << true << true << true;
        QTest::newRow("read only") << quint32(Rights::ReadRecipe) << true << false << false;
        QTest::newRow("read and delete") << quint32(Rights::ReadRecipe | Rights::DeleteRecipe) << true << false << true;
        QTest::newRow("no read") << quint32(Rights::WriteRecipe | Rights::DeleteRecipe) << false << true << true;
    }
    void rights()
    {
        QFETCH(quint32, rights);
        QFETCH(bool, shown);
        QFETCH(bool, write);
        QFETCH(bool, remove);
        auto page = attached(rights);
        page->show();
        QCOMPARE(page->m_PageControl_CFJL->isVisible(), shown);
        QCOMPARE(page->m_Label_RightHint->isVisible(), !shown);
        QCOMPARE(page->m_Label_RightHint->text(), QStringLiteral("你没有访问处方记录的权限"));
        QWidget *panel = page->m_PageControl_CFJL->parentWidget();
        QCOMPARE(page->m_SpeedButton_Recipe_AutoWrite->isEnabledTo(panel), write);
        QCOMPARE(page->m_SpeedButton_RecipeDelete->isEnabledTo(panel), remove);
        QCOMPARE(page->m_Popup_ChangeCount->isEnabled(), write);
        QCOMPARE(page->m_Popup_DeleteDrug->isEnabled(), remove);
        QCOMPARE(page->m_Label_FavoriteTitle->text(), QStringLiteral("李医生的收藏夹(&L):"));
    }

    void emptyCase()
    {
        auto page = attached();
        QVERIFY(page->m_RichEdit_Recipe_Content->toPlainText().isEmpty());
        ScriptedPrompter prompter;
        prompter.acknowledge().acknowledge();
        QVERIFY(!page->PrintPage());
        QCOMPARE(prompter.asked.at(0).text, QStringLiteral("当前并无现成处方可打印，请新开一张处方再打印!"));
        page->m_SpeedButton_RecipeDeleteClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("没有可删除的处方!"));
    }

    // Printing opens the print dialog for the case; the list is read again afterwards.
    void printOpensDialog()
    {
        addRecipe(1, RecipeStore::Single, {line(m_drug, QStringLiteral("阿莫西林胶囊"))});
        auto page = attached();
        QString shown;
        whenShown<Tm_RecipePrintDlg>([&shown](Tm_RecipePrintDlg *d) {
            shown = QString::number(d->tickedRecipes().size() + d->m_ListView_Recipe->topLevelItemCount());
            d->reject();
        });
        addRecipe(2, RecipeStore::Herbal, {line(900, QStringLiteral("麻黄"))}, 2);
        QVERIFY(page->PrintPage());
        QVERIFY(!shown.isEmpty());
        QCOMPARE(page->recipes().size(), 2);
    }

    void listAndPreview()
    {
        addRecipe(1, RecipeStore::Single, {line(m_drug, QStringLiteral("阿莫西林胶囊"))});
        addRecipe(2, RecipeStore::Combination,
                  {line(5, QStringLiteral("NS"), 2), line(6, QStringLiteral("头孢曲松钠"), 1)}, 3);
        addRecipe(3, 9, {line(7, QStringLiteral("某药"))});
        QVERIFY(store().setExecuted(1, true));
        auto page = attached();
        QAbstractItemModel *list = page->m_DBGrid_RecipeList->model();
        QCOMPARE(list->rowCount(), 3);
        const QStringList expected[] = {{"1", "住院记帐", "李医生", "2026-12-01", "单项处方"},
                                        {"2", "未记帐", "李医生", "2026-12-01", "组合处方"},
                                        {"3", "未记帐", "李医生", "2026-12-01", "不详"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                QCOMPARE(list->index(r, c).data().toString(), expected[r][c]);

        // Moving to the combination prescription: its items by group, in colour, and its text.
        select(*page, 1);
        QAbstractItemModel *items = page->m_DBGrid_RecipeItem->model();
        QCOMPARE(items->rowCount(), 2);
        QCOMPARE(items->index(0, 0).data().toString(), QStringLiteral("头孢曲松钠"));
        QCOMPARE(items->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QCOMPARE(items->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
        QCOMPARE(items->index(0, 4).data().toString(), QStringLiteral("1.5"));
        const QString one = BuildRecipeText(page->recipes().at(1), page->currentItems(), RecipePatient::fromCase(m_case),
                                            RecipeTextOptions::fromSettings());
        QVERIFY(one.contains(QStringLiteral("药费:18")));
        QCOMPARE(page->m_RichEdit_Recipe_Content->toPlainText(), Tm_FrameCaseCFJL::DisplayText(one));

        // The heading is highlighted in the title colour (red by default).
        QTextCursor heading = page->m_RichEdit_Recipe_Content->document()->find(QStringLiteral("澄岭市某诊所处方单"));
        QVERIFY(!heading.isNull());
        QCOMPARE(heading.charFormat().foreground().color(), QColor(Qt::red));
        QVERIFY(heading.charFormat().fontUnderline());

        // All prescriptions: each text and LF LF, the last one left current.
        page->m_Radio_All->click();
        const QString all = page->m_RichEdit_Recipe_Content->toPlainText();
        QCOMPARE(all.count(QStringLiteral("澄岭市某诊所处方单")), 3);
        QVERIFY(all.startsWith(QStringLiteral("    澄岭市某诊所处方单\n姓名:王五")));
        QCOMPARE(page->currentRecipeSN(), 3);
        select(*page, 0);
        QCOMPARE(page->m_RichEdit_Recipe_Content->toPlainText(), all); // stays on all
        page->m_Radio_Selected->click();
        QVERIFY(page->m_RichEdit_Recipe_Content->toPlainText().contains(QStringLiteral("阿莫西林胶囊  1g × 2支")));
    }

    // New prescription: the kind is chosen first; each choice opens its editor,
    // and an abandoned editor leaves the list as it was.
    void newRecipe_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("editor");
        QTest::newRow("cancelled") << -1 << QString();
        QTest::newRow("single") << 0 << QStringLiteral("Tm_XYRecipeDlg");
        QTest::newRow("combination") << 1 << QStringLiteral("Tm_XYRecipeDlg");
        QTest::newRow("herbal") << 2 << QStringLiteral("Tm_ZYFJRecipeDlg");
    }
    void newRecipe()
    {
        QFETCH(int, choice);
        QFETCH(QString, editor);
        addRecipe(1, RecipeStore::Single, {line(m_drug, QStringLiteral("阿莫西林胶囊"))});
        auto page = attached();
        ScriptedPrompter prompter;
        prompter.answerOption(choice);
        QString shown;
        int mode = -1;
        if (choice == 2) {
            whenShown<Tm_ZYFJRecipeDlg>([&shown](Tm_ZYFJRecipeDlg *d) {
                shown = QString::fromLatin1(d->metaObject()->className());
                d->reject();
            });
        } else if (choice >= 0) {
            whenShown<Tm_XYRecipeDlg>([&shown, &mode](Tm_XYRecipeDlg *d) {
                shown = QString::fromLatin1(d->metaObject()->className());
                mode = d->findChild<QWidget *>(QStringLiteral("m_GroupBox_ZH"))->isVisible() ? 1 : 0;
                d->reject();
            });
        }
        page->m_SpeedButton_Recipe_AutoWriteClick();
        QCOMPARE(prompter.asked.first().text, QStringLiteral("请选择电脑辅助所开处方类型"));
        QCOMPARE(prompter.asked.first().items.size(), 3);
        QCOMPARE(shown, editor);
        if (choice < 2)
            QCOMPARE(mode, choice);
        QCOMPARE(page->recipes().size(), 1);
        QCOMPARE(page->currentRecipeSN(), 1);
    }

    void deleteRecipe()
    {
        addRecipe(1, RecipeStore::Single, {line(m_drug, QStringLiteral("阿莫西林胶囊"))});
        addRecipe(2, RecipeStore::Single, {line(m_drug, QStringLiteral("阿莫西林胶囊"))});
        QVERIFY(store().setExecuted(2, true));
        auto page = attached();
        ScriptedPrompter prompter;

        select(*page, 1);
        prompter.acknowledge();
        page->m_SpeedButton_RecipeDeleteClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("该处方已住院记帐,你不能做任何改动!"));

        select(*page, 0);
        prompter.answerNo();
        page->m_SpeedButton_RecipeDeleteClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("确认要删除以下处方记录吗?\r\n处方号:1\r\n"
                                                     "这将一并删除与该处方相关的收藏处方资料!"));
        QCOMPARE(page->recipes().size(), 2);
        prompter.answerYes();
        page->m_SpeedButton_RecipeDeleteClick();
        QCOMPARE(page->recipes().size(), 1);
        QVERIFY(store().items(1).isEmpty());

        // Without the question when the option is off.
        QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern"))
            .setValue(QStringLiteral("综合选项/HintDeleteData"), QStringLiteral("0"));
        QVERIFY(store().setExecuted(2, false));
        page->ActivatePage();
        page->m_SpeedButton_RecipeDeleteClick();
        QCOMPARE(page->recipes().size(), 0);
        QVERIFY(!prompter.pending());
    }

    void itemMenuRefusals_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<quint32>("rights");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<QString>("message");
        const QString booked = QStringLiteral("该处方已住院记帐,你不能做任何改动!");
        const quint32 read = Rights::ReadRecipe;
        QTest::newRow("add without write") << "add" << quint32(read | Rights::DeleteRecipe) << false
                                           << QStringLiteral("你没有书写处方的权限!");
        QTest::newRow("count without write") << "count" << read << false << QStringLiteral("你没有书写处方的权限!");
        QTest::newRow("price without write") << "price" << read << false << QStringLiteral("你没有书写处方的权限!");
        QTest::newRow("remove without delete") << "remove" << quint32(read | Rights::WriteRecipe) << false
                                               << QStringLiteral("你没有删除处方的权限!");
        QTest::newRow("add booked") << "add" << kAll << true << booked;
        QTest::newRow("count booked") << "count" << kAll << true << booked;
        QTest::newRow("price booked") << "price" << kAll << true << booked;
        QTest::newRow("remove booked") << "remove" << kAll << true << booked;
        QTest::newRow("add to combination") << "add" << kAll << false
                                            << QStringLiteral("不允许向组合处方中临时增加药物!");
    }
    void itemMenuRefusals()
    {
        QFETCH(QString, entry);
        QFETCH(quint32, rights);
        QFETCH(bool, booked);
        QFETCH(QString, message);
        addRecipe(1, RecipeStore::Combination, {line(5, QStringLiteral("NS"), 1), line(6, QStringLiteral("氯化钾"), 1)});
        if (booked)
            QVERIFY(store().setExecuted(1, true));
        auto page = attached(rights);
        ScriptedPrompter prompter;
        prompter.acknowledge();
        if (entry == QLatin1String("add"))
            page->m_Popup_AddDrugClick();
        else if (entry == QLatin1String("count"))
            page->m_Popup_ChangeCountClick();
        else if (entry == QLatin1String("price"))
            page->m_Popup_ChangePriceClick();
        else
            page->m_Popup_DeleteDrugClick();
        QCOMPARE(prompter.lastText(), message);
        QCOMPARE(store().items(1).size(), 2);
        QCOMPARE(store().items(1).at(0).count, 2);
    }

    void itemMenuChanges()
    {
        addRecipe(1, RecipeStore::Single, {line(m_drug, QStringLiteral("阿莫西林胶囊"))});
        auto page = attached();
        ScriptedPrompter prompter;

        // Removing the only item is refused.
        prompter.acknowledge();
        page->m_Popup_DeleteDrugClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("因这是已开处方,你不能将它完全删除,至少须保留一个药物!"));

        // Dose: nonsense and too large refused, a whole number stored.
        prompter.answerText(QStringLiteral("65536")).acknowledge();
        page->m_Popup_ChangeCountClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("输入的用量不合理!"));
        prompter.answerText(QStringLiteral("7"));
        page->m_Popup_ChangeCountClick();
        QCOMPARE(prompter.asked.last().text, QStringLiteral("输入阿莫西林胶囊新的用量"));
        QCOMPARE(store().items(1).at(0).count, 7);
        QVERIFY(page->m_RichEdit_Recipe_Content->toPlainText().contains(QStringLiteral("× 7支")));

        // Price: "inf" refused, a price stored.
        prompter.answerText(QStringLiteral("inf")).acknowledge();
        page->m_Popup_ChangePriceClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("输入的单价不合理!"));
        prompter.answerText(QStringLiteral("2.25"));
        page->m_Popup_ChangePriceClick();
        QCOMPARE(store().items(1).at(0).price, 2.25);

        // Adding the drug already prescribed is refused; a herb goes into a herbal one.
        whenShown<Tm_XYSelDlg>([](Tm_XYSelDlg *picker) {
            picker->m_Edit_PinYin->setText(QStringLiteral("QQQQ"));
            picker->accept();
        });
        prompter.acknowledge();
        page->m_Popup_AddDrugClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("你选择增加的药物处方中已包含,你可以调整其用量!"));

        addRecipe(2, RecipeStore::Herbal, {line(900, QStringLiteral("麻黄"), 0)}, 3);
        page->ActivatePage();
        select(*page, 1);
        whenShown<Tm_ZYSelDlg>([](Tm_ZYSelDlg *picker) {
            picker->m_Edit_PinYin->setText(QStringLiteral("QQQQ"));
            picker->accept();
        });
        prompter.answerText(QStringLiteral("0")).acknowledge();
        page->m_Popup_AddDrugClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("药物用量输入不合理!"));
        whenShown<Tm_ZYSelDlg>([](Tm_ZYSelDlg *picker) {
            picker->m_Edit_PinYin->setText(QStringLiteral("QQQQ"));
            picker->accept();
        });
        prompter.answerText(QStringLiteral("12"));
        page->m_Popup_AddDrugClick();
        const QList<RecipeStore::Item> herbs = store().items(2);
        QCOMPARE(herbs.size(), 2);
        QCOMPARE(herbs.at(1).drugName, QStringLiteral("桂枝"));
        QCOMPARE(herbs.at(1).count, 12);
        QCOMPARE(herbs.at(1).price, 0.08);
        QCOMPARE(herbs.at(1).usage, QStringLiteral("Ivgtt Qd × 1天")); // the prescription's usage
        QCOMPARE(herbs.at(1).groupFlag, RecipeStore::kNoGroup);

        // Copy with nothing selected.
        prompter.acknowledge();
        page->m_Popup_CopyContentClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("请先用鼠标选中将要粘贴内容的范围!"));
        QVERIFY(!prompter.pending());
    }
};

QTEST_MAIN(TestFrameCaseCFJL)
#include "tst_framecasecfjl.moc"
