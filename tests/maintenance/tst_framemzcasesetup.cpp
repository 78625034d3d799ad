// The library pages of the maintenance frame: the chains of prompts for a new
// herb and a new formula with their refusals, components, the popup menus,
// counts and pinyin jumps, the drug dictionary with a long name, the template
// tree after every change, and beds with the one a patient holds.
#include "common/scriptedprompter.h"
#include "case/launchers.h"
#include "core/casedatamodule.h"
#include "core/corestore.h"
#include "core/database.h"
#include "core/librarystore.h"
#include "maintenance/datalibmanagedlg.h"
#include "maintenance/framemzcasesetup.h"
#include "ui/librarymodel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

QStringList column(const QAbstractItemModel *model, int col)
{
    QStringList list;
    for (int r = 0; r < model->rowCount(); ++r)
        list << model->data(model->index(r, col), Qt::DisplayRole).toString();
    return list;
}

QStringList texts(const ScriptedPrompter &p)
{
    QStringList list;
    for (const ScriptedPrompter::Asked &a : p.asked)
        list << a.text;
    return list;
}

} // namespace

class TestFrameMZCaseSetup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Tm_CaseDataModule> m_module;
    QSqlDatabase m_db;
    int m_typeSN = -1;

private slots:
    void initTestCase()
    {
        QString error;
        m_module = Tm_CaseDataModule::create(m_dir.path(), &error);
        QVERIFY2(m_module, qPrintable(error));
        m_db = m_module->mainDb();
        for (const char *table : {LibraryStore::kDrugs, LibraryStore::kHerbs, LibraryStore::kFormulas, LibraryStore::kComponents,
                                  LibraryStore::kHerbTypes, LibraryStore::kTemplates})
            QVERIFY(Db::exec(m_db, QStringLiteral("DELETE FROM ") + Db::quoted(QString::fromLatin1(table)), nullptr));
        m_typeSN = LibraryStore(m_db).addHerbType(QStringLiteral("解表药"), QString());
        // The category picker answers with that category.
        Launchers::Hooks hooks;
        hooks.selectHerbType = [this](const QString &prompt, int &typeSN, QString &typeName) {
            if (prompt.isEmpty())
                return 2;
            typeSN = m_typeSN;
            typeName = QStringLiteral("解表药");
            return 1;
        };
        Launchers::install(hooks);
    }

    void pages()
    {
        Tm_DataLibManageDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("系统数据维护窗口"));
        QTabWidget *tabs = dialog.m_Frame_MZCaseSetup->m_PageControl_Manage;
        QCOMPARE(tabs->count(), 7);
        QCOMPARE(tabs->tabText(3), QStringLiteral("处方中药方剂(&4)"));
        QCOMPARE(tabs->tabText(6), QStringLiteral("住院病床设置(&7)"));
        auto *options = new QLabel(QStringLiteral("options"));
        dialog.m_Frame_MZCaseSetup->setPageWidget(Tm_Frame_MZCaseSetup::PageOptions, options);
        QCOMPARE(tabs->widget(0), options);
        QCOMPARE(tabs->tabText(0), QStringLiteral("系统综合选项(&1)"));
    }

    // "新增中药": every prompt in order; a price that is no number is refused.
    void newHerb()
    {
        Tm_Frame_MZCaseSetup frame(m_db);
        frame.show();
        QCOMPARE(frame.m_Label_ZYCount->text(), QStringLiteral("共有0味中药"));
        {
            ScriptedPrompter p;
            p.answerText(QStringLiteral("麻黄")).answerText(QStringLiteral("MH")).answerText(QStringLiteral("yam"))
                .answerText(QStringLiteral("克")).answerText(QStringLiteral("1克")).answerText(QStringLiteral("abc")).acknowledge();
            QTest::mouseClick(frame.m_Button_NewZY, Qt::LeftButton);
            QCOMPARE(texts(p), QStringList({"输入药名: ", "请输入药物拼音编码:", "请输入药物五笔编码:",
                                            "请输入药物使用单位(如:两,钱,克,毫克...):", "请输入药物规格(1片,1丸,1克等):",
                                            "请输入药物单价:", "输入的单价无效,单价必须是大于0的数字!"}));
        }
        QCOMPARE(frame.m_herbs->rowCount(), 0);
        {
            ScriptedPrompter p;
            p.answerText(QStringLiteral("  ")).acknowledge();
            QTest::mouseClick(frame.m_Button_NewZY, Qt::LeftButton);
            QCOMPARE(p.lastText(), QStringLiteral("药物名称输入无效!"));
        }
        const auto addHerb = [&frame](const QString &name, const QString &pinyin) {
            ScriptedPrompter p;
            // The proposed pinyin is the name's initials.
            p.answerText(name).answerText(pinyin).answerText(QString()).answerText(QStringLiteral("克"))
                .answerText(QStringLiteral("1克")).answerText(QStringLiteral("0.05")).answerText(QStringLiteral("发汗"));
            QTest::mouseClick(frame.m_Button_NewZY, Qt::LeftButton);
        };
        addHerb(QStringLiteral("麻黄"), QStringLiteral("mh"));
        addHerb(QStringLiteral("桂枝"), QStringLiteral("GZ"));
        addHerb(QStringLiteral("杏仁"), QStringLiteral("XR"));
        QCOMPARE(column(frame.m_herbs, 0), QStringList({"桂枝", "麻黄", "杏仁"}));
        QCOMPARE(column(frame.m_herbs, 1), QStringList({"GZ", "MH", "XR"}));
        QCOMPARE(column(frame.m_herbs, 5).first(), QStringLiteral("解表药"));
        QCOMPARE(frame.m_Label_ZYCount->text(), QStringLiteral("共3味中药"));
        // Pinyin jump.
        frame.m_Edit_ZYPinYin->setText(QStringLiteral("X"));
        QCOMPARE(frame.m_DBGrid_ZY->currentIndex().row(), 2);
        // Popup: a price that is no number keeps the old one.
        {
            ScriptedPrompter p;
            p.answerText(QStringLiteral("inf")).acknowledge();
            frame.m_MenuItem_ZYPrice->trigger();
            QCOMPARE(p.asked.first().text, QStringLiteral("输入中药<杏仁>新的单价:"));
            QCOMPARE(p.lastText(), QStringLiteral("输入的新价格无效,旧价格将保持不便!"));
        }
        {
            ScriptedPrompter p;
            p.answerText(QStringLiteral("0.25"));
            frame.m_MenuItem_ZYPrice->trigger();
        }
        QCOMPARE(column(frame.m_herbs, 4).at(2), QStringLiteral("0.25"));
    }

    // "新增方剂", components with their refusals, and the deletes.
    void formulas()
    {
        Tm_Frame_MZCaseSetup frame(m_db);
        frame.show();
        {
            ScriptedPrompter p;
            p.answerText(QStringLiteral("麻黄汤")).answerText(QStringLiteral("MHT")).answerText(QString())
                .answerText(QStringLiteral("水煎服")).answerText(QStringLiteral("发汗解表")).answerText(QStringLiteral("感冒"));
            QTest::mouseClick(frame.m_Button_NewFJ, Qt::LeftButton);
            QCOMPARE(texts(p), QStringList({"请输入方剂的名称:", "请输入方剂的拼音编码:", "请输入方剂的五笔编码:", "请输入方剂的用法:",
                                            "请输入方剂的功用(如清热解毒):", "请输入方剂的西医适应症(如慢支炎):"}));
        }
        {
            ScriptedPrompter p;
            p.answerText(QStringLiteral("桂枝汤")).answerText(QStringLiteral("GZT")).answerText(QString())
                .answerText(QStringLiteral("水煎服")).answerText(QString()).answerText(QString());
            QTest::mouseClick(frame.m_Button_NewFJ, Qt::LeftButton);
        }
        QCOMPARE(frame.m_Label_FJCount->text(), QStringLiteral("共2张方剂"));
        QCOMPARE(column(frame.m_formulas, 0), QStringList({"桂枝汤", "麻黄汤"}));
        frame.selectRow(frame.m_DBGrid_FJ, 1);
        frame.selectRow(frame.m_DBGrid_ZY, 1); // 麻黄
        for (const char *bad : {"12.5", "abc", "-1"}) {
            ScriptedPrompter p;
            p.answerText(QString::fromLatin1(bad)).acknowledge();
            QTest::mouseClick(frame.m_BitBtn_AddZC, Qt::LeftButton);
            QCOMPARE(p.asked.first().text, QStringLiteral("输入麻黄在方剂<麻黄汤>中的用量"));
            QCOMPARE(p.lastText(), QStringLiteral("用量必须是1到65535之间的整数!"));
        }
        QCOMPARE(frame.m_components->rowCount(), 0);
        for (int herbRow : {1, 0}) {
            ScriptedPrompter p;
            p.answerText(QStringLiteral("9"));
            frame.selectRow(frame.m_DBGrid_ZY, herbRow);
            QTest::mouseClick(frame.m_BitBtn_AddZC, Qt::LeftButton);
        }
        QCOMPARE(column(frame.m_components, 0), QStringList({"麻黄", "桂枝"}));
        QCOMPARE(column(frame.m_components, 2), QStringList({"克", "克"}));
        {
            ScriptedPrompter p;
            p.acknowledge();
            QTest::mouseClick(frame.m_BitBtn_AddZC, Qt::LeftButton);
            QCOMPARE(p.lastText(), QStringLiteral("麻黄汤 已包含中药 桂枝"));
            QCOMPARE(p.asked.last().icon, Prompter::Icon::Information);
        }
        // The other formula gets 桂枝 too.
        frame.selectRow(frame.m_DBGrid_FJ, 0);
        {
            ScriptedPrompter p;
            p.answerText(QStringLiteral("6"));
            QTest::mouseClick(frame.m_BitBtn_AddZC, Qt::LeftButton);
        }
        QCOMPARE(column(frame.m_components, 0), QStringList({"桂枝"}));
        // Deleting 桂枝 takes it out of both formulas.
        frame.selectRow(frame.m_DBGrid_ZY, 0);
        {
            ScriptedPrompter p;
            p.answerYes();
            frame.m_MenuItem_ZYDelete->trigger();
            QVERIFY(p.lastText().startsWith(QStringLiteral("慎重提示:将被删除的中药是 桂枝")));
        }
        QCOMPARE(frame.m_Label_ZYCount->text(), QStringLiteral("共2味中药"));
        QCOMPARE(frame.m_components->rowCount(), 0);
        {
            ScriptedPrompter p;
            p.acknowledge();
            QTest::mouseClick(frame.m_BitBtn_DelZC, Qt::LeftButton);
            QCOMPARE(p.lastText(), QStringLiteral("所选择的方剂< 桂枝汤 >并无组成药物!"));
        }
        frame.selectRow(frame.m_DBGrid_FJ, 1);
        QCOMPARE(column(frame.m_components, 0), QStringList({"麻黄"}));
        {
            ScriptedPrompter p;
            p.answerYes();
            QTest::mouseClick(frame.m_BitBtn_DelZC, Qt::LeftButton);
            QCOMPARE(p.lastText(), QStringLiteral("确认要将 麻黄 从方剂<麻黄汤>中删除吗?"));
        }
        QCOMPARE(frame.m_components->rowCount(), 0);
        {
            ScriptedPrompter p;
            p.answerYes();
            frame.m_MenuItem_FJDelete->trigger();
            QCOMPARE(p.lastText(), QStringLiteral("确认要删除本味方剂吗?\n\n麻黄汤"));
        }
        QCOMPARE(frame.m_Label_FJCount->text(), QStringLiteral("共1张方剂"));
        frame.m_Edit_FJPinYin->setText(QStringLiteral("G"));
        QCOMPARE(frame.m_DBGrid_FJ->currentIndex().row(), 0);
    }

    // A drug with a long name gets its pinyin cut to the column and is stored.
    void drugs()
    {
        Tm_Frame_MZCaseSetup frame(m_db);
        frame.show();
        frame.m_PageControl_Manage->setCurrentIndex(Tm_Frame_MZCaseSetup::PageDrugs);
        QCOMPARE(frame.m_Label_DrugCount->text(), QStringLiteral("共有0种西药"));
        QCOMPARE(frame.m_ComboBox_XYDW->currentText(), QStringLiteral("片"));
        QCOMPARE(frame.m_Edit_XYName->maxLength(), 50);
        frame.m_Edit_XYName->setText(QStringLiteral("阿莫西林克拉维酸钾片"));
        QFocusEvent focusIn(QEvent::FocusIn);
        QApplication::sendEvent(frame.m_Edit_XYPinYin, &focusIn);
        QCOMPARE(frame.m_Edit_XYPinYin->text(), QStringLiteral("AMXLK"));
        frame.m_Edit_XYDJ->setText(QStringLiteral("nan"));
        {
            ScriptedPrompter p;
            p.acknowledge();
            QTest::mouseClick(frame.m_BitBtn_AddXY, Qt::LeftButton);
            QCOMPARE(p.lastText(), QStringLiteral("输入的单价无效,单价必须是大于0的数字!"));
        }
        frame.m_Edit_XYDJ->setText(QStringLiteral("2.5"));
        QTest::mouseClick(frame.m_BitBtn_AddXY, Qt::LeftButton);
        QCOMPARE(column(frame.m_drugs, 0), QStringList({"阿莫西林克拉维酸钾片"}));
        QCOMPARE(frame.m_Label_DrugCount->text(), QStringLiteral("共有1种西药"));
        {
            ScriptedPrompter p;
            p.answerText(QStringLiteral("Amoxicillin"));
            frame.m_MenuItem_XYLatin->trigger();
        }
        QCOMPARE(column(frame.m_drugs, 2), QStringList({"Amoxicillin"}));
        {
            ScriptedPrompter p;
            p.answerYes();
            frame.m_MenuItem_XYDelete->trigger();
            QCOMPARE(p.lastText(), QStringLiteral("确认删除以下药物吗?\n阿莫西林克拉维酸钾片"));
        }
        QCOMPARE(frame.m_Label_DrugCount->text(), QStringLiteral("共有0种西药"));
        {
            ScriptedPrompter p;
            p.acknowledge();
            frame.m_MenuItem_XYDelete->trigger();
            QCOMPARE(p.lastText(), QStringLiteral("当前无删除的药物!"));
        }
    }

    // The tree is rebuilt after every change, also when the last template goes.
    void templates()
    {
        Tm_Frame_MZCaseSetup frame(m_db);
        frame.show();
        frame.m_PageControl_Manage->setCurrentIndex(Tm_Frame_MZCaseSetup::PageTemplates);
        QCOMPARE(frame.m_TreeView_CFYZ_Template->topLevelItemCount(), 0);
        {
            ScriptedPrompter p;
            p.acknowledge();
            QTest::mouseClick(frame.m_Button_AddTemplate, Qt::LeftButton);
            QCOMPARE(p.lastText(), QStringLiteral("必须输入模板名称才能保存!"));
        }
        frame.m_Edit_CFYZTemplate_Name->setText(QStringLiteral("饭后服"));
        frame.m_Memo_CFYZTemplate_Usuage->setPlainText(QString(250, QChar(0x5403)));
        QCOMPARE(frame.m_Memo_CFYZTemplate_Usuage->toPlainText().size(), 200);
        {
            ScriptedPrompter p;
            p.answerYes().acknowledge();
            QTest::mouseClick(frame.m_Button_AddTemplate, Qt::LeftButton);
            QCOMPARE(p.asked.first().text, QStringLiteral("确实要将 饭后服 做为新的处方医嘱模板保存吗?"));
            QCOMPARE(p.lastText(), QStringLiteral("模板保存成功!"));
        }
        QTreeWidgetItem *root = frame.m_TreeView_CFYZ_Template->topLevelItem(0);
        QVERIFY(root);
        QCOMPARE(root->text(0), QStringLiteral("处方医嘱模板"));
        QCOMPARE(root->childCount(), 1);
        frame.m_TreeView_CFYZ_Template->setCurrentItem(root);
        QTest::mouseClick(frame.m_Button_DeleteTemplate, Qt::LeftButton); // the root stays, nothing asked
        frame.m_TreeView_CFYZ_Template->setCurrentItem(frame.m_TreeView_CFYZ_Template->topLevelItem(0)->child(0));
        QCOMPARE(frame.m_Memo_CFYZTemplate_Usuage->toPlainText().size(), 200);
        {
            ScriptedPrompter p;
            p.answerYes();
            QTest::mouseClick(frame.m_Button_DeleteTemplate, Qt::LeftButton);
            QCOMPARE(p.lastText(), QStringLiteral("确实要删除该模板吗:\n\n饭后服"));
        }
        QCOMPARE(frame.m_TreeView_CFYZ_Template->topLevelItemCount(), 0);
        {
            ScriptedPrompter p;
            p.acknowledge();
            QTest::mouseClick(frame.m_Button_DeleteTemplate, Qt::LeftButton);
            QCOMPARE(p.lastText(), QStringLiteral("请先选择一个模板再将其删除!"));
        }
    }

    // Beds need a department; one that a patient in hospital holds stays.
    void beds()
    {
        const int section = CoreStore(m_db).ensureSection(QStringLiteral("内科"));
        Tm_Frame_MZCaseSetup frame(m_db);
        frame.show();
        frame.m_PageControl_Manage->setCurrentIndex(Tm_Frame_MZCaseSetup::PageBeds);
        QTest::mouseClick(frame.m_BitBtn_AddBed, Qt::LeftButton); // no department: nothing
        QCOMPARE(LibraryStore(m_db).beds(section).size(), 0);
        QTreeWidgetItem *item = nullptr;
        for (int i = 0; i < frame.m_ListView_SectionList->topLevelItemCount(); ++i) {
            if (frame.m_ListView_SectionList->topLevelItem(i)->text(1) == QStringLiteral("内科"))
                item = frame.m_ListView_SectionList->topLevelItem(i);
        }
        QVERIFY(item);
        frame.m_ListView_SectionList->setCurrentItem(item);
        frame.m_ComboBox_BedName->setEditText(QStringLiteral(" "));
        {
            ScriptedPrompter p;
            p.acknowledge();
            QTest::mouseClick(frame.m_BitBtn_AddBed, Qt::LeftButton);
            QCOMPARE(p.lastText(), QStringLiteral("你必须输入病床名称才能添加!"));
        }
        frame.m_ComboBox_BedName->setCurrentIndex(2);
        QTest::mouseClick(frame.m_BitBtn_AddBed, Qt::LeftButton);
        QCOMPARE(column(frame.m_beds, 0), QStringList({"三号床"}));
        QCOMPARE(column(frame.m_beds, 1), QStringList({"一病房"}));
        const int bed = frame.m_beds->key(0);
        QVERIFY(Db::exec(m_db, QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"PatientID\", \"BedNoSN\", \"HasOuted\") "
                                              "VALUES (901, '901', %1, 0)").arg(bed), nullptr));
        {
            ScriptedPrompter p;
            p.answerYes().acknowledge();
            QTest::mouseClick(frame.m_BitBtn_DelBed, Qt::LeftButton);
            QCOMPARE(p.asked.first().text, QStringLiteral("的确要删除该床位吗?\n\n床位名称:三号床\n所属科室:内科"));
            QVERIFY(p.lastText().contains(QStringLiteral("该床位上有在院病人,不能删除!")));
        }
        QCOMPARE(frame.m_beds->rowCount(), 1);
        QVERIFY(Db::exec(m_db, QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"HasOuted\" = 1 WHERE \"CaseSN\" = 901"), nullptr));
        {
            ScriptedPrompter p;
            p.answerYes();
            QTest::mouseClick(frame.m_BitBtn_DelBed, Qt::LeftButton);
        }
        QCOMPARE(frame.m_beds->rowCount(), 0);
    }
};

QTEST_MAIN(TestFrameMZCaseSetup)
#include "tst_framemzcasesetup.moc"
