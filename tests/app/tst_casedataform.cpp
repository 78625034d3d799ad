// The case window: page flags and button settings, opening (seal, access date,
// status bar, pages attached), page switching, saving, printing, the questions
// before leaving and closing, and cases it must refuse to open.
#include "app/casedataform.h"
#include "case/caseobject.h"
#include "maintenance/caseadminstore.h"
#include "case/casepage.h"
#include "case/casestore.h"
#include "case/democases.h"
#include "common/scriptedprompter.h"
#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/demodata.h"
#include "core/pinyin.h"
#include "core/rights.h"
#include "core/settings.h"

#include <QAction>
#include <QLabel>
#include <QPrinterInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// The operator who opens the case in most tests; sealer() returns this number while the window
// holds the seal.
constexpr int kUser = 7;
// A second operator, used to place a seal that belongs to someone else.
constexpr int kOther = 8;

// A page that writes down what the window asks of it.
class RecordingPage : public TCasePage
{
public:
    // The page title is "页" followed by the index; readRight comes from the array in makeForm.
    RecordingPage(int index, quint32 readRight, QStringList *log, QWidget *parent)
        : TCasePage(QStringLiteral("页%1").arg(index), readRight, parent), m_index(index), m_log(log)
    {
    }
    // Runs the base attach before logging, so the page is attached by the time "attach i" is
    // recorded.
    void AttachCase(TCaseObject &caseObject, const CUserSecurityData &user) override
    {
        TCasePage::AttachCase(caseObject, user);
        note(QStringLiteral("attach"));
    }
    // Each override logs "<call> <index>" into the shared list, so tests can compare the exact
    // order of calls across pages.
    void ActivatePage() override { note(QStringLiteral("activate")); }
    void DeactivatePage() override { note(QStringLiteral("deactivate")); }
    // printResult lets a test make the print fail and then check the error prompt.
    bool PrintPage() override
    {
        note(QStringLiteral("print"));
        return printResult;
    }
    void StoreToCase(TCaseObject &caseObject) override
    {
        note(QStringLiteral("store"));
        // An empty storedName leaves the case's name alone; a non-empty one becomes the name the
        // window saves.
        if (!storedName.isEmpty())
            caseObject.PatientName = storedName;
    }

    bool printResult = true;
    QString storedName;

private:
    // m_log points at the test's m_log and must outlive the page.
    void note(const QString &what) { m_log->append(QStringLiteral("%1 %2").arg(what).arg(m_index)); }
    int m_index;
    QStringList *m_log;
};

// Has all rights by default; tests pass fewer rights to check the read-right gates on printing.
CUserSecurityData doctor(quint32 rights = Rights::allRights())
{
    CUserSecurityData user;
    user.UserName = QStringLiteral("王医生");
    user.UserSN = kUser;
    user.Rights = rights;
    user.SectionSN = 1;
    return user;
}

} // namespace

class TestCaseDataForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Rebuilt in init on a fresh temporary folder, so each test starts from one unsealed case,
    // number 100.
    std::unique_ptr<Tm_CaseDataModule> m_module;
    // Cleared in init and wherever a test wants only the calls made after that point.
    QStringList m_log;

    QSqlDatabase db() const { return m_module->mainDb(); }

    // PatientName is stored empty, while the name lives in the case data, so an empty column later
    // shows that no save has written it; locked 0 with owner -1 means unsealed.
    void addCase(int number, const QByteArray &data, int locked = 0, int owner = -1)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"PatientID\", \"PatientName\", \"CaseData\", "
                                 "\"IsLocked\", \"LockOwnerSN\", \"HasOuted\") VALUES (:n, :id, '', :d, :l, :o, 0)"));
        q.bindValue(QStringLiteral(":n"), number);
        q.bindValue(QStringLiteral(":id"), QString::number(number));
        q.bindValue(QStringLiteral(":d"), data);
        q.bindValue(QStringLiteral(":l"), locked);
        q.bindValue(QStringLiteral(":o"), owner);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // Returns an invalid QVariant when the query fails or no row matches, which toInt() reads as 0
    // and toString() as empty.
    QVariant column(int number, const char *name)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT \"%1\" FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = :n").arg(QLatin1String(name)));
        q.bindValue(QStringLiteral(":n"), number);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    // Who holds the seal: -1 nobody.
    int sealer(int number)
    {
        // An IsLocked of 0 gives -1, whatever LockOwnerSN holds; otherwise it gives the owner,
        // even an owner number no operator has.
        return column(number, "IsLocked").toInt() ? column(number, "LockOwnerSN").toInt() : -1;
    }

    // flags 30 is 2+4+8+16, the bits for pages 1 to 4; the window adds bit 0 for the front page
    // itself.
    std::unique_ptr<TCaseDataForm> makeForm(int number, int flags = 30, const CUserSecurityData &user = doctor())
    {
        return std::make_unique<TCaseDataForm>(nullptr, QString::number(number), user, flags,
                                               [this](int index, QWidget *parent) -> TCasePage * {
                                                   // The read rights are listed in page order; index i
                                                   // gets read[i], so the factory is only good for
                                                   // indexes 0 to 4.
                                                   const quint32 read[] = {Rights::ReadFrontPage,
                                                                           Rights::ReadProgressNotes, Rights::ReadRecipe,
                                                                           Rights::ReadMonitoring,
                                                                           Rights::ReadExamination};
                                                   return new RecordingPage(index, read[index], &m_log, parent);
                                               });
    }
    // The static_cast holds only for forms built by makeForm, whose pages are all RecordingPage.
    static RecordingPage *page(TCaseDataForm &form, int index) { return static_cast<RecordingPage *>(form.page(index)); }

    // Visible-and-enabled pages give their index and consistent hidden pages give nothing; a
    // mismatch gives -1-i (page 2 gives -3), so any comparison with a plain index list fails.
    static QList<int> visiblePages(TCaseDataForm &form)
    {
        QList<int> pages;
        for (int i = 0; i < TCaseDataForm::PageCount; ++i) {
            if (form.page(i)->isVisibleTo(&form) != form.page(i)->isEnabled())
                pages << -1 - i; // shown but disabled, or hidden but enabled: never right
            else if (form.page(i)->isVisibleTo(&form))
                pages << i;
        }
        return pages;
    }

    // Fills the four fields the status bar shows.
    static TCaseObject patient()
    {
        TCaseObject c;
        c.PatientName = QStringLiteral("李秀英");
        c.PatientSex = QStringLiteral("女");
        c.AgeDisplay = QStringLiteral("67岁");
        c.Address = QStringLiteral("澄岭市河西路8号");
        return c;
    }

private slots:
    // Test mode keeps standard paths, and the settings stored under them, out of the user's real
    // folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Clears the settings store, so any setting a previous test wrote is gone and the window
        // falls back to its defaults.
        QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern")).clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QString error;
        // create() returns null and fills error on failure, and QVERIFY2 then stops the test.
        m_module = Tm_CaseDataModule::create(m_dir->path(), &error);
        QVERIFY2(m_module, qPrintable(error));
        addCase(100, patient().toBytes());
        m_log.clear();
    }

    void cleanup()
    {
        // The module is released before its folder is deleted, so the database closes while its
        // files still exist.
        m_module.reset();
        m_dir.reset();
    }

    void pageFlagsAndButtons_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("settings"); // name=value of "综合选项"
        QTest::addColumn<QString>("visible");      // page actions: v visible and enabled, d visible but disabled, - hidden
        QTest::addColumn<QString>("buttons");      // open, search, certificate, advisor: 1 shown and enabled
        // With flags 0 the front page is shown, the prescriptions action is shown but disabled,
        // and the other three are hidden.
        QTest::newRow("flags 0: the front page only") << 0 << QStringList() << "v-d--" << "1111";
        QTest::newRow("every page") << 30 << QStringList() << "vvvvv" << "1111";
        // Flags 2+16 turn on pages 1 and 4; page 2 still shows disabled, while page 3 is hidden.
        QTest::newRow("notes and examinations") << 2 + 16 << QStringList() << "vvd-v" << "1111";
        // With the open and search buttons set to 0 those two go away, and the others keep the
        // default, which shows them.
        QTest::newRow("buttons off") << 30 << QStringList{"DisplayOpenButtonOnCaseDlg=0", "DisplaySearchButtonOnCaseDlg=0"}
                                     << "vvvvv" << "0011";
        // The values 2 and -1 both hide their buttons, so only the value 1 turns one on.
        QTest::newRow("only 1 is on") << 30 << QStringList{"DisplayYXWSButtonOnCaseDlg=2", "DisplayStudyButtonOnCaseDlg=-1"}
                                      << "vvvvv" << "1100";
    }
    void pageFlagsAndButtons()
    {
        QFETCH(int, flags);
        QFETCH(QStringList, settings);
        QFETCH(QString, visible);
        QFETCH(QString, buttons);
        // Each "name=value" entry is split at '=' and written to the general section before the
        // window is made, since the window reads these settings when it is built.
        for (const QString &s : settings)
            Settings::writeText(Settings::kGeneralSection, s.section(QLatin1Char('='), 0, 0), s.section(QLatin1Char('='), 1));
        auto form = makeForm(100, flags);
        QCOMPARE(form->windowTitle(), QStringLiteral("病历窗口"));
        // Bit 0 is always added, so flags 0 gives pageFlags 1.
        QCOMPARE(form->pageFlags(), flags | 1);
        const QAction *pages[] = {form->m_Action_CaseToolbar_SwitchToBLSY, form->m_Action_CaseToolbar_SwitchToBCJL,
                                  form->m_Action_CaseToolbar_SwitchToCFJL, form->m_Action_CaseToolbar_SwitchToJCJL,
                                  form->m_Action_CaseToolbar_SwitchToFZJC};
        QString seen;
        // Each action gives one character: "-" hidden, "v" visible and enabled, "d" visible but
        // disabled.
        for (const QAction *a : pages)
            seen += !a->isVisible() ? QLatin1Char('-') : a->isEnabled() ? QLatin1Char('v') : QLatin1Char('d');
        QCOMPARE(seen, visible);
        QString shown;
        for (const QAction *a : {form->m_Action_CaseToolbar_OpenCase, form->m_Action_CaseToolbar_SearchCase,
                                 form->m_Action_CaseToolbar_YXWS, form->m_Action_CaseToolbar_Study}) {
            // A button must never be shown but disabled, or hidden but enabled.
            QCOMPARE(a->isVisible(), a->isEnabled());
            shown += a->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
        }
        QCOMPARE(shown, buttons);

        // The progress-notes button has its own caption; the toolbar's order is fixed.
        QCOMPARE(form->m_Action_CaseToolbar_SwitchToBCJL->text(), QStringLiteral("门诊记录"));
        // The progress-notes action's menu text and toolbar text differ; iconText is what the
        // toolbar shows.
        QCOMPARE(form->m_Action_CaseToolbar_SwitchToBCJL->iconText(), QStringLiteral("病程记录"));
        QStringList order;
        // Separators are skipped, so only the order of buttons is compared.
        for (QAction *a : form->m_ToolBar_CaseRecord->actions())
            if (!a->isSeparator())
                order << a->iconText();
        QCOMPARE(order, QStringList({"病历首页", "病程记录", "电子处方", "健康监测", "辅助检查", "检索", "打开", "顾问", "证明",
                                     "打印", "保存", "关闭"}));
        // The action for Ctrl+F8 exists even though no page stands behind it; switchesPages relies
        // on this.
        QCOMPARE(form->m_Action_CaseToolbar_SwitchToMZGC->shortcut(), QKeySequence(QStringLiteral("Ctrl+F8")));
    }

    void opensSealsAndAttaches()
    {
        QSqlQuery q(db());
        // Gives the row an old access date, so the check below proves that opening rewrites it.
        QVERIFY(q.exec(QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"LastAccessDate\" = '2020-01-01 08:00:00.000'")));
        auto form = makeForm(100);
        form->show();
        QVERIFY(form->caseObject());
        QCOMPARE(form->caseObject()->CaseNumber, 100);
        // Opening seals the case to the operator who opened it.
        QCOMPARE(sealer(100), kUser);
        // The access date is stored as the start of today, with no time of day.
        QCOMPARE(Db::dateTimeFromDb(column(100, "LastAccessDate")), QDate::currentDate().startOfDay());
        QStringList status;
        for (QLabel *panel : form->m_StatusPanels)
            status << panel->text();
        QCOMPARE(status, QStringList({"青岚舟软件", "住院号:100", "姓名:李秀英", "性别:女", "年龄:67岁", "住宅地址:澄岭市河西路8号"}));
        // Pages are attached in the order 0, 2, 1, 3, 4; then only pages 1, 2 and 4 are
        // deactivated, and pages 0 and 3 never log activate or deactivate calls.
        QCOMPARE(m_log, QStringList({"attach 0", "attach 2", "attach 1", "attach 3", "attach 4", "deactivate 1",
                                     "deactivate 2", "deactivate 4"}));
        // After opening, only the front page is shown.
        QCOMPARE(visiblePages(*form), QList<int>{0});
        QCOMPARE(form->currentPage(), 0);
        QVERIFY(form->m_Action_CaseToolbar_SwitchToBLSY->isChecked());
    }

    void switchesPages()
    {
        auto form = makeForm(100);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        m_log.clear();

        // Each step presses a key or, where action is set, clicks that action's toolbar button; it
        // then checks the current page, the print tooltip and the calls logged.
        struct Step { QKeySequence key; QAction *action; int page; const char *hint; QStringList calls; };
        // Each switch logs one call for each of pages 1, 2 and 4: activate for the target page and
        // deactivate for the others.
        const Step steps[] = {
            {QKeySequence(QStringLiteral("Ctrl+F6")), nullptr, 1, "打印当前病程记录的内容",
             {"activate 1", "deactivate 2", "deactivate 4"}},
            {QKeySequence(), form->m_Action_CaseToolbar_SwitchToCFJL, 2, "打印选中已开处方的内容",
             {"deactivate 1", "activate 2", "deactivate 4"}},
            {QKeySequence(QStringLiteral("Ctrl+F10")), nullptr, 3, "打印当前检测记录的分析图",
             {"deactivate 1", "deactivate 2", "deactivate 4"}},
            {QKeySequence(QStringLiteral("Ctrl+F9")), nullptr, 4, "打印当前辅助检查单的内容",
             {"deactivate 1", "deactivate 2", "activate 4"}},
            {QKeySequence(QStringLiteral("Ctrl+F8")), nullptr, 4, "打印当前辅助检查单的内容", {}}, // no page behind it
            {QKeySequence(QStringLiteral("Ctrl+F5")), nullptr, 0, "打印病历首页的内容",
             {"deactivate 1", "deactivate 2", "deactivate 4"}},
        };
        for (const Step &step : steps) {
            m_log.clear();
            if (step.action) {
                QWidget *button = form->m_ToolBar_CaseRecord->widgetForAction(step.action);
                QTest::mouseClick(button, Qt::LeftButton);
            } else {
                QTest::keySequence(form.get(), step.key);
            }
            // Ctrl+F8 has no page behind it, so the step expects page 4 to stay current and the
            // log to stay empty.
            QCOMPARE(form->currentPage(), step.page);
            QCOMPARE(visiblePages(*form), QList<int>{step.page});
            QCOMPARE(m_log, step.calls);
            // The print tooltip follows the current page.
            QCOMPARE(form->m_Action_CaseToolbar_Print->toolTip(), QString::fromUtf8(step.hint));
            const QAction *actions[] = {form->m_Action_CaseToolbar_SwitchToBLSY, form->m_Action_CaseToolbar_SwitchToBCJL,
                                        form->m_Action_CaseToolbar_SwitchToCFJL, form->m_Action_CaseToolbar_SwitchToJCJL,
                                        form->m_Action_CaseToolbar_SwitchToFZJC};
            for (int i = 0; i < 5; ++i) {
                // Only the current page's action is checked, and only its button's style sheet
                // contains the colour #ff0000.
                QCOMPARE(actions[i]->isChecked(), i == step.page);
                const QWidget *button = form->m_ToolBar_CaseRecord->widgetForAction(const_cast<QAction *>(actions[i]));
                QCOMPARE(button->styleSheet().contains(QStringLiteral("#ff0000")), i == step.page);
            }
        }
    }

    void switchingToAPageThatIsOffDoesNothing()
    {
        auto form = makeForm(100, 0);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Neither shortcut may bring up a page that flags 0 leaves off.
        QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+F7")));
        QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+F6")));
        QCOMPARE(visiblePages(*form), QList<int>{0});
    }

    void savesTwiceKeepingTheSeal()
    {
        auto form = makeForm(100);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // The name the front page writes on the first save; the second save below writes a
        // different one.
        page(*form, 0)->storedName = QStringLiteral("李秀兰");
        // The prompter records each question; since no answer is queued, the asked.isEmpty() check
        // at the end proves the saves raised none.
        ScriptedPrompter script;
        m_log.clear();
        // Ctrl+S saves, writing the name to the PatientName column, keeping the seal and
        // refreshing the status bar's name panel.
        QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(column(100, "PatientName").toString(), QStringLiteral("李秀兰"));
        QCOMPARE(sealer(100), kUser);
        QCOMPARE(form->m_StatusPanels[2]->text(), QStringLiteral("姓名:李秀兰"));
        page(*form, 0)->storedName = QStringLiteral("李秀芳");
        QVERIFY(form->SaveCase());
        // Each save asked only page 0 to store, once per save.
        QCOMPARE(m_log, QStringList({"store 0", "store 0"}));
        QCOMPARE(sealer(100), kUser);
        TCaseObject stored;
        // The stored case data must read back and carry the second save's name.
        QVERIFY(stored.fromBytes(column(100, "CaseData").toByteArray()));
        QCOMPARE(stored.PatientName, QStringLiteral("李秀芳"));
        QVERIFY(script.asked.isEmpty());
    }

    // An administrator lifted the seal of an open case (a workstation that
    // seemed to have crashed): the window's save still succeeds and seals the
    // case to its operator again.
    void saveAfterForcedUnseal()
    {
        auto form = makeForm(100);
        form->show();
        page(*form, 0)->storedName = QStringLiteral("解封后保存");
        // ForceUnseal clears the seal, and sealer() confirms it reads as unsealed.
        QCOMPARE(CaseAdminStore(db()).ForceUnseal(100), CaseAdminStore::Result::Done);
        QCOMPARE(sealer(100), -1);
        ScriptedPrompter script;
        // Saving reseals to kUser and asks no question.
        QVERIFY(form->SaveCase());
        QCOMPARE(column(100, "PatientName").toString(), QStringLiteral("解封后保存"));
        QCOMPARE(column(100, "IsLocked").toInt(), 1);
        QCOMPARE(sealer(100), kUser);
        QVERIFY(script.asked.isEmpty());
    }

    void saveFailsWhenTheSealIsGone()
    {
        auto form = makeForm(100);
        form->show();
        page(*form, 0)->storedName = QStringLiteral("改过的名字");
        // The administrator took the case over in the meantime.
        QSqlQuery q(db());
        // Every row's owner becomes 32768 while IsLocked stays 1, so the case is sealed to an
        // owner that is not kUser.
        QVERIFY(q.exec(QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"LockOwnerSN\" = 32768")));
        ScriptedPrompter script;
        // Queues one OK, which the information prompt about the failed save consumes.
        script.acknowledge();
        QVERIFY(!form->SaveCase());
        QCOMPARE(script.lastText(), QStringLiteral("数据保存失败!当前的病案号可能已被他人锁定!\n请稍后再试!"));
        QCOMPARE(script.asked.at(0).caption, QStringLiteral("提示"));
        QCOMPARE(script.asked.at(0).icon, Prompter::Icon::Information);
        // Nothing reached the database: the column is still empty and the foreign seal is
        // untouched.
        QCOMPARE(column(100, "PatientName").toString(), QString());
        QCOMPARE(sealer(100), 32768);
        QVERIFY(form->isVisible());
        QCOMPARE(form->caseObject()->PatientName, QStringLiteral("改过的名字")); // the edits stay in the window
    }

    void closing_data()
    {
        QTest::addColumn<QString>("hint");   // SaveHintCloseCase, empty for the default
        QTest::addColumn<int>("answer");     // -1 no question, 0 No, 1 Yes
        QTest::addColumn<bool>("closes");
        // Empty hint uses the default, which asks; No keeps the window open.
        QTest::newRow("asked, No") << "" << 0 << false;
        QTest::newRow("asked, Yes") << "" << 1 << true;
        // Any hint other than "0" asks as well.
        QTest::newRow("any value but 0 asks") << "2" << 1 << true;
        // The value "0" closes without asking.
        QTest::newRow("hint off") << "0" << -1 << true;
    }
    void closing()
    {
        QFETCH(QString, hint);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        // An empty hint leaves the setting unwritten, so the window uses its default.
        if (!hint.isEmpty())
            Settings::writeText(Settings::kGeneralSection, QStringLiteral("SaveHintCloseCase"), hint);
        auto form = makeForm(100);
        form->show();
        page(*form, 0)->storedName = QStringLiteral("不该保存");
        ScriptedPrompter script;
        // An answer of -1 queues nothing, so any question there would go unanswered.
        if (answer == 1)
            script.answerYes();
        else if (answer == 0)
            script.answerNo();
        // close() returns false when the window refuses to close.
        QVERIFY(form->close() == closes);
        QCOMPARE(form->isVisible(), !closes);
        if (answer >= 0) {
            QCOMPARE(script.lastText(), QStringLiteral("提示!!!\n退出之前请确认所做的修改已保存!\n\n真的要退出当前病历处理吗?"));
            QCOMPARE(script.asked.at(0).caption, QStringLiteral("确认..."));
        } else {
            QVERIFY(script.asked.isEmpty());
        }
        // Closing gives the seal back, while a refused close keeps it.
        QCOMPARE(sealer(100), closes ? -1 : kUser);
        // storedName was set, but the column stays empty and no store call is logged, because
        // closing never saves.
        QCOMPARE(column(100, "PatientName").toString(), QString()); // closing never saves
        QVERIFY(!m_log.contains(QStringLiteral("store 0")));
    }

    void closeActionAndEscapeAsk()
    {
        auto form = makeForm(100);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        ScriptedPrompter script;
        // Queues No for the Escape question and Yes for the Ctrl+Q question, in that order.
        script.answerNo().answerYes();
        // Escape asks the close question; No keeps the window open.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(form->isVisible());
        // Ctrl+Q asks again; Yes closes the window and releases the seal.
        QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QVERIFY(!form->isVisible());
        QCOMPARE(script.asked.size(), 2);
        QCOMPARE(sealer(100), -1);
    }

    void refusesCasesItCannotSeal_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("sealedBy"); // before opening, -1 none
        QTest::addColumn<bool>("broken");  // the stored form does not read
        // Case 200 is added only for these rows; case 404 is never inserted.
        QTest::newRow("sealed by someone else") << 200 << kOther << false;
        // Even a seal already held by the same operator blocks opening.
        QTest::newRow("sealed by the same operator") << 200 << kUser << false;
        QTest::newRow("missing") << 404 << -1 << false;
        // Three bytes that the test expects not to read back as a case, with no seal on the row.
        QTest::newRow("unreadable") << 200 << -1 << true;
    }
    void refusesCasesItCannotSeal()
    {
        QFETCH(int, number);
        QFETCH(int, sealedBy);
        QFETCH(bool, broken);
        // sealedBy -1 stores an unsealed row (locked 0, owner -1); otherwise the row is sealed to
        // that operator.
        if (number == 200)
            addCase(200, broken ? QByteArray("\x05\x00\x00", 3) : patient().toBytes(), sealedBy >= 0 ? 1 : 0, sealedBy);
        auto form = makeForm(number);
        ScriptedPrompter script;
        script.acknowledge();
        form->show();
        // One error prompt names the case number and hints that the case may be sealed.
        QCOMPARE(script.lastText(), QStringLiteral("对指定的病案打开操作失败,病案号: %1\n\n该病案可能已被封存,请待解除封存后再试.")
                                        .arg(number));
        QCOMPARE(script.asked.at(0).caption, QStringLiteral("提示"));
        QCOMPARE(script.asked.at(0).icon, Prompter::Icon::Error);
        QVERIFY(form->loadFailed());
        // QTRY_VERIFY waits on the event loop, so the window may close later, after show()
        // returns; asked.size() of 1 proves it closed without the close question.
        QTRY_VERIFY(!form->isVisible()); // closes by itself, without the question
        QCOMPARE(script.asked.size(), 1);
        // No page was attached, since the log is empty.
        QVERIFY(m_log.isEmpty());
        // The prior seal stays; for the unreadable case, the window's own seal is released again,
        // leaving -1.
        if (number == 200)
            QCOMPARE(sealer(200), sealedBy); // anyone's seal stays; the window's own is given back
    }

    void printsTheVisiblePageWhenAllowed_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<quint32>("rights");
        QTest::addColumn<bool>("printResult");
        QTest::addColumn<bool>("printed");
        // Printing needs the right to read the current page, i.e. the read right makeForm assigns
        // to it.
        QTest::newRow("front page") << 0 << Rights::allRights() << true << true;
        QTest::newRow("front page, no right to read it") << 0 << (Rights::allRights() & ~Rights::ReadFrontPage) << true
                                                         << false;
        QTest::newRow("prescriptions") << 2 << quint32(Rights::ReadRecipe) << true << true;
        // Page 4 needs the examination read right, which the ReadRecipe-only user lacks, so
        // nothing prints.
        QTest::newRow("examinations without the right") << 4 << quint32(Rights::ReadRecipe) << true << false;
        // PrintPage returning false adds the print-error prompt.
        QTest::newRow("printing fails") << 3 << Rights::allRights() << false << true;
    }
    // The window stays open whatever the outcome, as the last check shows.
    void printsTheVisiblePageWhenAllowed()
    {
        QFETCH(int, pageIndex);
        QFETCH(quint32, rights);
        QFETCH(bool, printResult);
        QFETCH(bool, printed);
        auto form = makeForm(100, 30, doctor(rights));
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->ShowPage(pageIndex);
        page(*form, pageIndex)->printResult = printResult;
        m_log.clear();
        ScriptedPrompter script;
        // On a machine without printers, the print warning comes first and still has to be
        // acknowledged; the expected log still shows the page printing afterwards.
        const bool noPrinter = QPrinterInfo::availablePrinterNames().isEmpty();
        if (noPrinter)
            script.acknowledge();
        // One more OK for the print-error prompt; prompts are answered in order, so the messages
        // list below expects the printer warning first.
        if (printed && !printResult)
            script.acknowledge();
        QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+P")));
        // Only the current page is asked to print, and only when the right allows.
        QCOMPARE(m_log, printed ? QStringList{QStringLiteral("print %1").arg(pageIndex)} : QStringList());
        QStringList messages;
        for (const auto &a : script.asked)
            messages << a.text;
        QStringList expected;
        if (noPrinter)
            expected << QStringLiteral("Windows打印配置不正确!暂时不能打印,请检查你的打印配置!");
        if (printed && !printResult)
            expected << QStringLiteral("打印出现错误,请检查Windows的打印配置是否正确!");
        QCOMPARE(messages, expected);
        QVERIFY(form->isVisible());
    }

    // Each shortcut asks its own question before leaving the case.
    void leavingForAnotherCase_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("question");
        QTest::newRow("open") << "Ctrl+O" << "打开新的病案后将关闭当前病案,确认吗?";
        QTest::newRow("search") << "Ctrl+I" << "要检索病案必须将当前病案关闭,确认吗?";
    }
    void leavingForAnotherCase()
    {
        QFETCH(QString, shortcut);
        QFETCH(QString, question);
        auto form = makeForm(100);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        page(*form, 0)->storedName = QStringLiteral("李秀兰");
        ScriptedPrompter script;
        // The first press is answered No and the second Yes.
        script.answerNo().answerYes();
        // The first press gets No: the window stays and nothing is saved.
        QTest::keySequence(form.get(), QKeySequence(shortcut));
        QVERIFY(form->isVisible());
        QCOMPARE(column(100, "PatientName").toString(), QString());
        QTest::keySequence(form.get(), QKeySequence(shortcut));
        QCOMPARE(script.asked.size(), 2);
        QCOMPARE(script.lastText(), question);
        // After Yes the case is saved first, as the stored name shows.
        QCOMPARE(column(100, "PatientName").toString(), QStringLiteral("李秀兰")); // saved first
        // The window is disabled at once and then closes on its own without the close question,
        // releasing the seal.
        QVERIFY(!form->isEnabled());
        QTRY_VERIFY(!form->isVisible()); // then closed without the close question
        QCOMPARE(sealer(100), -1);
    }

    // A button turned off by settings loses its shortcut too.
    void hiddenOpenButtonHasNoShortcut()
    {
        Settings::writeText(Settings::kGeneralSection, QStringLiteral("DisplayOpenButtonOnCaseDlg"), QStringLiteral("0"));
        auto form = makeForm(100);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        ScriptedPrompter script; // any question would fail the test
        QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+O")));
        QVERIFY(script.asked.isEmpty());
        QVERIFY(form->isVisible());
    }

    void demoPatientsOpen()
    {
        QSqlQuery q(db());
        // Deletes case 100 and every other row, so only demo cases remain.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM \"ZYBL_CaseLibrary\"")));
        QString error;
        QVERIFY2(DemoData::Ensure(&error) && DemoCases::Ensure(&error), qPrintable(error));
        QVERIFY2(DemoCases::Ensure(&error), qPrintable(error)); // a second start adds nothing
        CaseStore store(db());
        const QList<CaseListRow> all = store.SearchCases(CaseStore::SearchKind::Name, QString(), 0, 100);
        // The demo data holds 33 cases, 30 of them not discharged, across two sections.
        QCOMPARE(all.size(), 33);
        QSet<int> sections;
        int inHospital = 0;
        for (const CaseListRow &row : all) {
            sections << row.sectionSN;
            inHospital += row.hasOuted ? 0 : 1;
            // Each row's pinyin column must equal the initials computed from its name, and the
            // WuBi initials must give one character per name character.
            QCOMPARE(row.pinYinName, GetPinYinInitials(row.patientName));
            QCOMPARE(DemoCases::WuBiInitials(row.patientName).size(), row.patientName.size());
            TCaseObject c;
            // Every demo case must load by its patient ID and carry its name and a main ICD-10
            // code.
            QVERIFY2(store.LoadCase(row.patientID, c), qPrintable(row.patientName));
            QCOMPARE(c.PatientName, row.patientName);
            QVERIFY(!c.MainDiagnoseICD10.isEmpty());
        }
        QCOMPARE(inHospital, 30);
        QCOMPARE(sections.size(), 2);

        // One of them in the real case window.
        auto form = std::make_unique<TCaseDataForm>(nullptr, all.first().patientID, doctor(), 30);
        form->show();
        QCOMPARE(form->m_StatusPanels[2]->text(), QStringLiteral("姓名:") + all.first().patientName);
        QCOMPARE(form->page(0)->objectName(), QStringLiteral("m_BLSY"));
        QCOMPARE(sealer(all.first().caseSN), kUser);
        QVERIFY(form->SaveCase());
        // Turns the close question off so close() needs no prompter.
        Settings::writeText(Settings::kGeneralSection, QStringLiteral("SaveHintCloseCase"), QStringLiteral("0"));
        QVERIFY(form->close());
        QCOMPARE(sealer(all.first().caseSN), -1);
    }

    // A second window on the same case must fail to load and close itself.
    void secondWindowIsRefusedWhileTheFirstIsOpen()
    {
        auto first = makeForm(100);
        first->show();
        CUserSecurityData nurse = doctor();
        nurse.UserSN = kOther;
        // The second window runs for another operator, kOther, and must fail to seal the case.
        auto second = makeForm(100, 30, nurse);
        ScriptedPrompter script;
        script.acknowledge();
        second->show();
        QVERIFY(second->loadFailed());
        QTRY_VERIFY(!second->isVisible());
        // The failed second window leaves the first window's seal in place; closing the first
        // releases it.
        QCOMPARE(sealer(100), kUser);
        Settings::writeText(Settings::kGeneralSection, QStringLiteral("SaveHintCloseCase"), QStringLiteral("0"));
        first->close();
        QCOMPARE(sealer(100), -1);
    }
};

// QTEST_MAIN provides main() and runs every private slot as a test.
QTEST_MAIN(TestCaseDataForm)
#include "tst_casedataform.moc"
