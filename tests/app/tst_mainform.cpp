// The main window: menus and panels, rights checks and the administrator gate,
// the status bar, posted requests, the idle lock, help, background sound and
// leaving the program.
#include "app/helpwindow.h"
#include "app/logindlg.h"
#include "app/loginsession.h"
#include "app/mainform.h"
#include "app/shelllaunchers.h"
#include "case/caseobject.h"
#include "case/casestore.h"
#include "case/launchers.h"
#include "case/caselistdlg.h"
#include "case/casesearchdlg.h"
#include "common/scriptedprompter.h"
#include "core/casedatamodule.h"
#include "core/jpegcodec.h"
#include "core/rights.h"
#include "core/settings.h"
#include "maintenance/datalibmanagedlg.h"
#include "ui/caserequests.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Closes the modal dialog that the next command opens, noting its name.
void closeModalWhenShown(QString *opened)
{
    // The zero-delay timer fires only once an event loop runs. A command that opens a modal dialog
    // runs that dialog's own loop, so the timer must be armed before the trigger. If no modal
    // widget is up when it fires, *opened keeps its value, which tests read as "nothing opened".
    QTimer::singleShot(0, [opened] {
        // Only a QDialog is closed. Any other modal widget is left alone, and the name is not
        // recorded.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            *opened = dialog->objectName();
            // Rejecting ends the dialog's exec loop, so the trigger() that opened it returns and
            // the test continues.
            dialog->done(QDialog::Rejected); // without the exit question some screens ask
        }
    });
}

// The logout action's caption while nobody is logged in. menuLayouts expects it as the first
// system menu entry, and the status bar and login tests compare against it before anyone logs in.
const QString kLoggedOutCaption = QStringLiteral("注销登陆(&L)");

// Runs `act` on the first visible dialog of type D, waiting for it to appear.
template <typename D>
void whenVisible(std::function<void(D *)> act)
{
    // The timer has no parent. Every exit path stops it and hands it to deleteLater, either on a
    // match or after giving up.
    auto *timer = new QTimer;
    // The count is shared so that every timeout sees the same number of tries.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        // Each tick scans all top-level widgets for a visible dialog of type D.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<D *>(w); dialog && dialog->isVisible()) {
                // The timer is stopped before act runs. If act opens a nested event loop (for
                // example by clicking a button that closes the dialog), the lambda cannot fire
                // again inside it.
                timer->deleteLater();
                timer->stop();
                act(dialog);
                return;
            }
        }
        // It gives up silently after more than 500 ticks, about five seconds at 10 ms. The waiting
        // test then fails on its own QTRY checks.
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    // Polls every 10 ms, starting from the next pass of the event loop.
    timer->start(10);
}

// Gathers the caption of each recorded prompt in order, so a test can compare all captions asked
// at once.
QStringList captions(const QList<ScriptedPrompter::Asked> &asked)
{
    QStringList out;
    for (const auto &a : asked)
        out << a.caption;
    return out;
}

} // namespace

// Each test slot runs between init() and cleanup(). These give it a fresh temporary working
// folder, a newly created case database module, a scripted prompter and a login session. The main
// window is built lazily by form() on first use.
class TestMainForm : public QObject
{
    Q_OBJECT

    QString m_oldDir;
    // The temporary folder becomes the current directory for the whole test. It is released last
    // in cleanup, after the old directory is restored.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The case database module is created in the temporary folder. db() hands out its main
    // connection for direct SQL setup and checks.
    std::unique_ptr<Tm_CaseDataModule> m_module;
    // Rejects any visible case search dialog every 5 ms and counts each one in m_searchesShown.
    std::unique_ptr<QTimer> m_closeSearch;
    int m_searchesShown = 0;
    // Records every prompt asked and answers from queued replies. Resetting it in cleanup fails
    // the test on leftovers.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<LoginSession> m_session;
    std::unique_ptr<TMainForm> m_form;
    // Fake clock in milliseconds, used by the session only after idleLock calls setClock. With a
    // one-minute lock, 30'000 shows a 30-second countdown.
    qint64 m_now = 0;

    QSqlDatabase db() const { return m_module->mainDb(); }

    // The window is constructed on first call with the session pointer. Settings a test writes
    // before its first form() call are therefore in place when the window is built, as
    // coverPicture relies on.
    TMainForm *form()
    {
        if (!m_form)
            m_form = std::make_unique<TMainForm>(m_session.get());
        return m_form.get();
    }

    int addSection(const QString &name)
    {
        // The section gets an empty address and zero flag and type. Only its name matters to the
        // tests.
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO \"GLOBAL_SectionLib\" (\"SectionName\", \"SectionAddress\", \"SectionFlag\", "
                                 "\"SectionType\") VALUES (:n, '', 0, 0)"));
        q.bindValue(QStringLiteral(":n"), name);
        // On a failed insert it returns -1, so a caller's section number is negative.
        if (!q.exec())
            return -1;
        // Reads back the largest RecordSN as the new row's number. This holds because nothing else
        // inserts sections meanwhile.
        q.exec(QStringLiteral("SELECT max(\"RecordSN\") FROM \"GLOBAL_SectionLib\""));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // An operator of this system (group 8) with a hashed password; returns his record.
    CUserSecurityData addOperator(const QString &name, const QString &password, quint32 rights, int section = 1,
                                  const QByteArray &picture = QByteArray())
    {
        // The returned record is filled from the same values that are bound to the row, so callers
        // see what was stored.
        CUserSecurityData user;
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO \"GLOBAL_UserLib\" (\"UserName\", \"Password\", \"Property\", \"GroupSN\", "
                                 "\"SectionSN\", \"UserPicture\") VALUES (:n, :p, :r, 8, :s, :pic)"));
        user.UserName = name;
        // The row holds the hash, while login and the administrator gate are given the plain
        // password.
        user.Password = LoginSession::HashPassword(password);
        user.Rights = rights;
        user.GroupSN = 8;
        user.SectionSN = section;
        q.bindValue(QStringLiteral(":n"), name);
        q.bindValue(QStringLiteral(":p"), user.Password);
        // The column receives the same 32 bits reinterpreted as a signed value.
        q.bindValue(QStringLiteral(":r"), qint32(rights));
        q.bindValue(QStringLiteral(":s"), section);
        // A null picture binds a typed null, so the column is NULL rather than an empty blob.
        // statusBarShowsTheOperator needs one operator with a photo and one without.
        q.bindValue(QStringLiteral(":pic"), picture.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : picture);
        // If the insert fails, UserSN keeps its default, since the record is returned before the
        // read-back.
        if (!q.exec())
            return user;
        q.exec(QStringLiteral("SELECT max(\"RecordSN\") FROM \"GLOBAL_UserLib\""));
        // Same read-back of the newest RecordSN as addSection, with -1 when no row comes back.
        user.UserSN = q.next() ? q.value(0).toInt() : -1;
        return user;
    }

    // A logged-in operator who exists only in memory.
    static CUserSecurityData someone(quint32 rights, int section = 3)
    {
        // Nothing is written to the database. Only the session holds this user, with UserSN 77 and
        // group 8.
        CUserSecurityData user;
        user.UserName = QStringLiteral("张医生");
        user.UserSN = 77;
        user.Rights = rights;
        user.GroupSN = 8;
        user.SectionSN = section;
        return user;
    }

    int logRows(int flag) const
    {
        // Counts rows of the login/logout log with one flag value. After one login, flag 1 counts
        // 1 (startLogsIn). After confirmed leaving, flag 0 counts 1 (leaving).
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT count(*) FROM \"GLOBAL_UserLoginoutLib\" WHERE \"LoginoutFlag\" = :f"));
        q.bindValue(QStringLiteral(":f"), flag);
        // Returns -1 when the query fails, which no test expects.
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

    // Looks the action up by objectName among the form's children. It returns null for an unknown
    // name.
    QAction *action(const QString &name) { return form()->findChild<QAction *>(name); }

    static QStringList menuLayout(QMenu *menu)
    {
        // Flattens a menu into strings. A separator becomes "-", a submenu entry becomes the
        // submenu's title, and any other entry its text with the mnemonic ampersand kept.
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->title() : a->text());
        return out;
    }

private slots:
    void initTestCase()
    {
        // Test mode redirects QStandardPaths to test locations, so settings and data written here
        // do not touch the real user's files.
        QStandardPaths::setTestModeEnabled(true);
        // Saved so that cleanup can leave the temporary folder before deleting it.
        m_oldDir = QDir::currentPath();
    }

    void init()
    {
        // Empties the settings store under these organization and application names, so each test
        // starts from default settings.
        QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern")).clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Makes the temporary folder current. Files looked up relative to the working folder, such
        // as a help file, are therefore absent unless a test creates them.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        QString error;
        // Returns null and fills error on failure. QVERIFY2 then stops the test with that text.
        m_module = Tm_CaseDataModule::create(m_dir->path(), &error);
        QVERIFY2(m_module, qPrintable(error));
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_session = std::make_unique<LoginSession>();
        m_now = 0;
        // The case search the search command opens is another screen's test:
        // here it only has to go away again.
        m_closeSearch = std::make_unique<QTimer>();
        // Each tick rejects every visible case search dialog and counts it. searchRequest expects
        // exactly one.
        connect(m_closeSearch.get(), &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<Tm_CaseSearchDlg *>(w); d && d->isVisible()) {
                    ++m_searchesShown;
                    d->reject();
                }
            }
        });
        m_closeSearch->start(5);
        // Resetting after start() is fine, because the timer cannot fire before control returns to
        // the event loop.
        m_searchesShown = 0;
    }

    void cleanup()
    {
        // The search poller stops first, so it cannot touch widgets while the window is torn down.
        m_closeSearch.reset();
        // The form is destroyed before the session it was constructed with, and both before the
        // database module they may use.
        m_form.reset();
        m_session.reset();
        m_prompter.reset(); // fails the test when a scripted answer was left over
        m_module.reset();
        // Leaves the temporary folder before deleting it, since the current directory cannot
        // usefully be a removed folder.
        QDir::setCurrent(m_oldDir);
        m_dir.reset();
    }

    // --- menus and panels ---------------------------------------------------

    void menuBar()
    {
        // The window's menu bar is also expected to be the one QMainWindow reports.
        QMenuBar *bar = form()->m_MainMenu;
        QCOMPARE(bar->objectName(), QStringLiteral("m_MainMenu"));
        QCOMPARE(form()->menuBar(), bar);
        QStringList titles;
        // Titles are collected as in menuLayout, with the separator as "-". The separator sits at
        // index 4, between the aids and help menus.
        for (QAction *a : bar->actions())
            titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // The separator puts the help menu at the right end.
        QCOMPARE(titles, QStringList({"系统操作(&S)", "病房管理(&C)", "出入院处(J)", "辅助功能(&F)", "-", "系统帮助(&H)"}));

        // The bar must be shown and exposed before actionGeometry reports laid-out positions.
        form()->show();
        QVERIFY(QTest::qWaitForWindowExposed(form()));
        const QList<QAction *> items = bar->actions();
        // Index 3 is the aids menu and index 5 the help menu, matching the title list above.
        const QRect aids = bar->actionGeometry(items.at(3));
        const QRect help = bar->actionGeometry(items.at(5));
        // The help menu's right edge must be within 30 pixels of the bar's width. A help menu laid
        // out straight after the aids menu would also fail the 100-pixel gap check below.
        QVERIFY2(help.right() > bar->width() - 30, qPrintable(QStringLiteral("help at %1 of %2").arg(help.right()).arg(bar->width())));
        QVERIFY(help.left() > aids.right() + 100);
    }

    void menuLayouts_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("layout");
        // Each row names a menu by objectName and lists its entries in order, in menuLayout's
        // format.
        QTest::newRow("system") << "m_Menu_XTCZ"
                                << QStringList{kLoggedOutCaption, "修改登陆密码(&P)", "暂时锁定系统(&O)", "-", "系统数据维护", "-",
                                               "退出系统(&X)"};
        QTest::newRow("maintenance") << "m_Menu_XTSJWH"
                                     << QStringList{"打印机管理(&J)", "系统数据维护(&M)", "科室及操作人员设置",
                                                    "查阅用户登陆操作情况", "住院费用项目设置"};
        QTest::newRow("ward") << "m_Menu_BFGL"
                              << QStringList{"住院电子病历(&E)", "分配病人床位及主管人员", "查找病人档案(&B)", "-",
                                             "处方及用药查询统计(&R)", "统计分析病人基本情况", "病人档案花名册打印(&D)", "-",
                                             "病人档案封存(&L)", "病人档案解封(&U)"};
        QTest::newRow("admission office")
            << "m_Menu_CRYC"
            << QStringList{"出入院登及资料修改", "住院病人交费处理", "住院费用记帐(&F)", "-", "住院病人费用查询", "-",
                           "按主管医师统计业务量", "按主管护士统计业务量", "按科室统计业务量"};
        QTest::newRow("aids") << "m_Menu_FZGN"
                              << QStringList{"播放背景音效", "-", "工作日志及短消息处理", "医学证明文书处理", "医疗业务顾问"};
        QTest::newRow("help") << "m_Menu_XTBZ" << QStringList{"系统使用说明(&I)", "关于本软件(&A)"};
    }
    void menuLayouts()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, layout);
        auto *m = form()->findChild<QMenu *>(menu);
        QVERIFY(m);
        // The whole sequence must match, including separators and disabled entries.
        QCOMPARE(menuLayout(m), layout);
        // Every command carries a hint for the banner.
        for (QAction *a : m->actions())
            QVERIFY2(a->isSeparator() || a->menu() || !a->statusTip().isEmpty(), qPrintable(a->text()));
    }

    void disabledEntries()
    {
        // The outpatient fee statistics entry exists with its caption but is disabled.
        QVERIFY(!form()->m_Action_MZFeeTotal->isEnabled());
        QCOMPARE(form()->m_Action_MZFeeTotal->text(), QStringLiteral("门诊收费查询统计(&K)"));
        // The admission office menu, separators counted: entries 0–2 are commands, 3 is a
        // separator, 4 is a command, 5 a separator, and 6–8 are the three workload statistics
        // commands that must be disabled.
        const QList<QAction *> office = form()->findChild<QMenu *>(QStringLiteral("m_Menu_CRYC"))->actions();
        for (int i = 6; i < 9; ++i)
            QVERIFY(!office.at(i)->isEnabled());
        // The main menu action list includes disabled entries. Every member is named with the
        // m_Action_ prefix.
        QVERIFY(form()->m_ActionList_MainMenu.contains(form()->m_Action_MZFeeTotal));
        for (QAction *a : form()->m_ActionList_MainMenu)
            QVERIFY(a->objectName().startsWith(QStringLiteral("m_Action_")));
    }

    void speedButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("panel");
        // Columns: the speed button's objectName, its caption without padding, and the page of
        // m_Panel_Client it must bring up.
        QTest::newRow("ward") << "m_SpeedButton_ZYCL" << "病房管理" << "m_Panel_ZYCL";
        QTest::newRow("statistics") << "m_SpeedButton_CXTJ" << "查询统计" << "m_Panel_CXTJ";
        QTest::newRow("aids") << "m_SpeedButton_FZGN" << "辅助功能" << "m_Panel_FZGN";
        QTest::newRow("system") << "m_SpeedButton_XTCZ" << "系统操作" << "m_Panel_XTCZ";
        QTest::newRow("cover") << "m_SpeedButton_Main" << "主 界 面" << "m_Panel_Main";
    }
    void speedButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, panel);
        form()->show();
        // The button is looked for only inside the left panel.
        auto *b = form()->m_Panel_Left->findChild<QAbstractButton *>(button);
        QVERIFY(b);
        // Captions are padded with a leading space. The comparison below trims it away.
        QVERIFY(b->text().startsWith(QLatin1Char(' ')));
        QCOMPARE(b->text().trimmed(), caption);
        // Start elsewhere, so that every row switches.
        QTest::mouseClick(button == QLatin1String("m_SpeedButton_Main") ? form()->m_SpeedButton_XTCZ
                                                                        : form()->m_SpeedButton_Main,
                          Qt::LeftButton);
        // Clicking the row's button must switch the stacked client panel to its page and leave the
        // button checked.
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(form()->m_Panel_Client->currentWidget()->objectName(), panel);
        QVERIFY(b->isChecked());
    }

    void navigationButtonsRunTheirCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("action");
        // Each navigation button must trigger the named menu action exactly once per click.
        QTest::newRow("search") << "m_Button_BAJS" << "m_Action_BAJS";
        QTest::newRow("roster") << "m_Button_PatientBook" << "m_Action_PatientBook";
        QTest::newRow("advisor") << "m_Button_StudyCampus" << "m_Action_StudyCampus";
        QTest::newRow("work notes") << "m_Button_UserWorkNote" << "m_Action_UserWorkNote";
    }
    void navigationButtonsRunTheirCommands()
    {
        QFETCH(QString, button);
        QFETCH(QString, action);
        form()->show();
        auto *b = form()->findChild<QPushButton *>(button);
        QVERIFY(b);
        // Shows the page that holds the button, so the click lands on a widget on the current
        // page.
        form()->m_Panel_Client->setCurrentWidget(b->parentWidget());
        QSignalSpy triggered(this->action(action), &QAction::triggered);
        QString opened; // the work notes open their screen: closed again at once
        closeModalWhenShown(&opened);
        QTest::mouseClick(b, Qt::LeftButton);
        // The spy shows that the button runs the same action as the menu entry.
        QCOMPARE(triggered.count(), 1);
        // Lets the close timer fire now even if no dialog opened. It cannot then run later, after
        // `opened` has gone out of scope.
        QCoreApplication::processEvents();
    }

    void navigationButtonsWithoutFunction()
    {
        // Both outpatient buttons are present but disabled.
        QVERIFY(!form()->findChild<QPushButton *>(QStringLiteral("m_Button_MZQKTJ"))->isEnabled());
        QVERIFY(!form()->findChild<QPushButton *>(QStringLiteral("m_Button_MZFeeTotal"))->isEnabled());
        QCOMPARE(form()->findChild<QPushButton *>(QStringLiteral("m_Button_MZQKTJ"))->text(), QStringLiteral("门诊情况统计"));
    }

    void menuHintsInTheBanner()
    {
        form()->show();
        const QString banner = form()->m_Label_Rights->text();
        // With no menu open, the banner shows the form's static banner text, which ends with the
        // F1 hint.
        QCOMPARE(banner, TMainForm::bannerText());
        QVERIFY(banner.endsWith(QStringLiteral("请按F1键打开系统使用说明。")));
        auto *ward = form()->findChild<QMenu *>(QStringLiteral("m_Menu_BFGL"));
        // The menu must really be shown for hovering to reach it.
        ward->popup(form()->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(ward));
        // Making an action active is what hovering does. The banner must switch to that action's
        // status tip.
        ward->setActiveAction(form()->m_Action_BAJS);
        QCOMPARE(form()->m_Label_Rights->text(), form()->m_Action_BAJS->statusTip());
        // The status bar keeps its panels meanwhile.
        QVERIFY(form()->m_StatusBar_Main->currentMessage().isEmpty());
        // Closing the menu puts the banner text back.
        ward->hide();
        QCOMPARE(form()->m_Label_Rights->text(), banner);
    }

    // --- rights -------------------------------------------------------------

    void rightsChecked_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<quint32>("bit");
        QTest::addColumn<QString>("refusal");
        // Columns: the command, the single right it needs, and the refusal text. Prescriptions and
        // analysis share the statistics right and its refusal.
        QTest::newRow("beds and staff") << "m_Action_PatientGetBedAndDoctor" << Rights::AssignBedAndStaff
                                        << "你没有执行设置主管医师等的权限,请联系管理员!";
        QTest::newRow("prescriptions") << "m_Action_RecipeTotal" << Rights::Statistics
                                       << "你没有执行统计操作的权限,请联系管理员!";
        QTest::newRow("analysis") << "m_Action_CaseAnalysis" << Rights::Statistics
                                  << "你没有执行统计操作的权限,请联系管理员!";
        QTest::newRow("admission") << "m_Action_CRYDJ" << Rights::Admission << "你没有执行出入院登记的权限,请联系管理员!";
        QTest::newRow("deposits") << "m_Action_PatientPayFee" << Rights::Deposits
                                  << "你没有执行住院收费的权限,请联系管理员!";
        QTest::newRow("fee entry") << "m_Action_ZYSF" << Rights::FeeEntry
                                   << "你没有执行住院费用记帐的权限,请联系管理员!";
        QTest::newRow("login history") << "m_Action_UserLoginoutData" << Rights::SystemAdmin
                                       << "你没有执行查询该资料的权限,请联系管理员!";
    }
    void rightsChecked()
    {
        QFETCH(QString, action);
        QFETCH(quint32, bit);
        QFETCH(QString, refusal);
        int finderRuns = 0;
        // The stub finder counts its runs and reports 2 with no case. caseFinderFromRequest treats
        // 2 as a cancelled search, so a command that reaches the finder here opens nothing.
        form()->setCaseFinder([&](const CUserSecurityData &, const QString &, quint8, int, int &caseNumber) {
            ++finderRuns;
            caseNumber = -1;
            return 2;
        });

        // Every other right is not enough.
        m_session->adoptUser(someone(Rights::allRights() & ~bit));
        // One acknowledgement is queued for the expected refusal message.
        m_prompter->acknowledge();
        this->action(action)->trigger();
        QCOMPARE(m_prompter->asked.size(), 1);
        QCOMPARE(m_prompter->asked.at(0).kind, ScriptedPrompter::Kind::Message);
        QCOMPARE(m_prompter->asked.at(0).text, refusal);
        QCOMPARE(m_prompter->asked.at(0).caption, QStringLiteral("提示"));
        QCOMPARE(m_prompter->asked.at(0).icon, Prompter::Icon::Error);
        // A refused command never reaches the finder, so the rights check comes before choosing a
        // patient.
        QCOMPARE(finderRuns, 0);

        // The one bit is: no refusal (an unexpected prompt would fail the test).
        m_session->adoptUser(someone(bit));
        QString opened;
        closeModalWhenShown(&opened);
        this->action(action)->trigger();
        QCoreApplication::processEvents();
        // The count still includes only the earlier refusal. The right alone lets the command
        // through without any prompt.
        QCOMPARE(m_prompter->asked.size(), 1);
        // Each command with a screen of its own must have opened it, identified by the dialog's
        // objectName.
        if (action == QLatin1String("m_Action_UserLoginoutData"))
            QCOMPARE(opened, QStringLiteral("Tm_UserLoginoutDataDlg"));
        if (action == QLatin1String("m_Action_CRYDJ"))
            QCOMPARE(opened, QStringLiteral("Tm_InOutHospitalRegisterDlg"));
        if (action == QLatin1String("m_Action_PatientGetBedAndDoctor"))
            QCOMPARE(opened, QStringLiteral("Tm_PatientGetBedAndDoctor"));
        if (action == QLatin1String("m_Action_PatientPayFee"))
            QCOMPARE(opened, QStringLiteral("Tm_PatientPayFeeDlg"));
        if (action == QLatin1String("m_Action_RecipeTotal"))
            QCOMPARE(opened, QStringLiteral("Tm_RecipeTotalDlg"));
        if (action == QLatin1String("m_Action_CaseAnalysis"))
            QCOMPARE(opened, QStringLiteral("Tm_CaseAnalysisDlg"));
        // Only fee entry goes through the finder. Its cancelled result leaves `opened` empty for
        // that row.
        QCOMPARE(finderRuns, action == QLatin1String("m_Action_ZYSF") ? 1 : 0);
    }

    // The fee commands: an OK on an empty finder opens nothing; a chosen
    // patient opens fee entry; deposits and the statement open their screens.
    void feeCommandsOpenTheirScreens()
    {
        NewCase patient;
        // Case 501 is created so that a finder choosing 501 leads to a real case.
        patient.caseSN = 501;
        patient.patientName = QStringLiteral("费用病人");
        patient.patientSex = QStringLiteral("男");
        patient.inHospitalDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        patient.sectionSN = addSection(QStringLiteral("内科"));
        // The case is added with an empty case object. Only its row is needed.
        QVERIFY(CaseStore(db()).AddCase(patient, TCaseObject()));
        // The operator holds exactly the two fee rights the commands below check.
        m_session->adoptUser(someone(Rights::FeeEntry | Rights::Deposits));

        // OK with no case chosen: fee entry must open nothing and, as the last check shows, ask
        // nothing.
        form()->setCaseFinder([](const CUserSecurityData &, const QString &, quint8, int, int &caseNumber) {
            caseNumber = -1;
            return 1;
        });
        QString opened;
        closeModalWhenShown(&opened);
        action(QStringLiteral("m_Action_ZYSF"))->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(opened, QString());

        QString prompt;
        // Now the finder chooses case 501 and records the prompt text it was given.
        form()->setCaseFinder([&prompt](const CUserSecurityData &, const QString &text, quint8, int, int &caseNumber) {
            prompt = text;
            caseNumber = 501;
            return 1;
        });
        const QHash<QString, QString> screens = {{"m_Action_ZYSF", "Tm_FeeCommonInputDlg"},
                                                 {"m_Action_PatientPayFee", "Tm_PatientPayFeeDlg"},
                                                 {"m_Action_PatientFeeQuery", "Tm_PatientFeeQueryDlg"}};
        // Shell launchers are installed only around these triggers. The empty install afterwards
        // replaces them before later tests.
        InstallShellLaunchers();
        // QHash order is unspecified. Each iteration arms its own close timer and checks its own
        // screen, so order does not matter.
        for (auto it = screens.cbegin(); it != screens.cend(); ++it) {
            opened.clear();
            closeModalWhenShown(&opened);
            action(it.key())->trigger();
            QCoreApplication::processEvents();
            QCOMPARE(opened, it.value());
        }
        Launchers::install({});
        // The prompt the finder last received.
        QCOMPARE(prompt, QStringLiteral("选择待收费的病人"));
        QVERIFY(m_prompter->asked.isEmpty());
    }

    void commandsWithoutRights_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("screen"); // the screen it opens, empty for none here
        // These four commands must open nothing here. The finder stub cancels for the commands
        // that use it.
        for (const char *name : {"m_Action_BAJS", "m_Action_UserLockCase", "m_Action_UserUnLockCase",
                                 "m_Action_PatientFeeQuery"})
            QTest::newRow(name) << name << QString();
        // These commands open their screens without any right.
        QTest::newRow("m_Action_PatientBook") << "m_Action_PatientBook" << "Tm_PatientBookDlg";
        QTest::newRow("m_Action_UserWorkNote") << "m_Action_UserWorkNote" << "Tm_UserWorkNote";
        QTest::newRow("m_Action_MedicalNote") << "m_Action_MedicalNote" << "Tm_MedicalNote";
        QTest::newRow("m_Action_StudyCampus") << "m_Action_StudyCampus" << "Tm_StudyCampus";
    }
    void commandsWithoutRights()
    {
        QFETCH(QString, action);
        QFETCH(QString, screen);
        form()->setCaseFinder([](const CUserSecurityData &, const QString &, quint8, int, int &caseNumber) {
            caseNumber = -1;
            return 2;
        });
        // The operator holds no rights at all, yet none of these commands may show a refusal.
        m_session->adoptUser(someone(0));
        QString opened;
        // Only rows that expect a screen install the launchers and arm the close timer.
        if (!screen.isEmpty()) {
            InstallShellLaunchers();
            closeModalWhenShown(&opened);
        }
        this->action(action)->trigger();
        QCoreApplication::processEvents();
        // Takes the launchers out again whatever happened, before the check can end the test.
        Launchers::install({});
        QCOMPARE(opened, screen);
        QVERIFY(m_prompter->asked.isEmpty());
    }

    // Sealing and unsealing from the main window, with the finder's choice scripted.
    void sealAndUnseal_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("chosen");     // -1: OK without a case
        QTest::addColumn<int>("lockedBy");   // the case's sealer before, -1 free
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lockedAfter");
        // Example: in the free-case row, operator 41 picks case 7 with no seal. The case ends
        // sealed with owner 41.
        QTest::newRow("seal: none chosen") << "m_Action_UserLockCase" << -1 << -1 << "你没有选择待封存的病案!" << -1;
        QTest::newRow("seal: free case") << "m_Action_UserLockCase" << 7 << -1 << "病案封存成功!要再次使用该病案必须先解封!" << 41;
        QTest::newRow("seal: sealed by another") << "m_Action_UserLockCase" << 7 << 99 << "指定的病案已被他人先行封存!\n请稍后再试!" << 99;
        QTest::newRow("unseal: none chosen") << "m_Action_UserUnLockCase" << -1 << -1 << "你没有选择待解封的病案!" << -1;
        QTest::newRow("unseal: not sealed") << "m_Action_UserUnLockCase" << 7 << -1 << "指定的病案并未被封存!" << -1;
        QTest::newRow("unseal: own seal") << "m_Action_UserUnLockCase" << 7 << 41 << "病案解封成功!" << -1;
        // Another operator's seal (99) stays untouched after the refusal.
        QTest::newRow("unseal: another's seal") << "m_Action_UserUnLockCase" << 7 << 99 << "病案解封失败!不能解封他人封存的病案!!!" << 99;
    }
    void sealAndUnseal()
    {
        QFETCH(QString, action);
        QFETCH(int, chosen);
        QFETCH(int, lockedBy);
        QFETCH(QString, message);
        QFETCH(int, lockedAfter);
        QSqlQuery q(db());
        // A single case 7 row carries the row's starting seal state.
        q.prepare(QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"PatientID\", \"IsLocked\", \"LockOwnerSN\", "
                                 "\"HasOuted\") VALUES (7, '7', :l, :o, 0)"));
        // A free case is stored as not locked with owner -1, the form the final checks expect
        // after unsealing.
        q.bindValue(QStringLiteral(":l"), lockedBy == -1 ? 0 : 1);
        q.bindValue(QStringLiteral(":o"), lockedBy);
        QVERIFY(q.exec());
        QString prompt;
        // The finder reports OK with the row's choice, so -1 exercises the "none chosen" messages.
        form()->setCaseFinder([&](const CUserSecurityData &, const QString &p, quint8, int, int &caseNumber) {
            prompt = p;
            caseNumber = chosen;
            return 1;
        });
        CUserSecurityData user = someone(0);
        // 41 is the owner a successful seal must write.
        user.UserSN = 41;
        m_session->adoptUser(user);
        // Every row ends with exactly one message, acknowledged here.
        m_prompter->acknowledge();
        this->action(action)->trigger();
        // The finder's prompt depends on the command: rows whose action name contains "UnLock" get
        // the unseal prompt.
        QCOMPARE(prompt, action.contains(QStringLiteral("UnLock")) ? QStringLiteral("请选择一条待解封的病案:")
                                                                   : QStringLiteral("请选择一条待封存的病案:"));
        QCOMPARE(m_prompter->lastText(), message);
        // Reads back the only case row. After "unseal: own seal", 41 becomes not locked with owner
        // -1.
        QVERIFY(q.exec(QStringLiteral("SELECT \"IsLocked\", \"LockOwnerSN\" FROM \"ZYBL_CaseLibrary\"")) && q.next());
        QCOMPARE(q.value(0).toInt(), lockedAfter == -1 ? 0 : 1);
        QCOMPARE(q.value(1).toInt(), lockedAfter);
    }

    void adminGate_data()
    {
        QTest::addColumn<quint32>("rights");
        QTest::addColumn<QStringList>("answers"); // "!" cancels
        QTest::addColumn<bool>("refused");
        // The right itself lets all three commands through without any prompt.
        QTest::newRow("administrator right") << quint32(Rights::SystemAdmin) << QStringList() << false;
        // A user without the right gets past by typing a stored administrator's name and plain
        // password.
        QTest::newRow("an administrator's credentials") << quint32(0) << QStringList{"管理员", "root-pw"} << false;
        QTest::newRow("wrong name") << quint32(0) << QStringList{"管理", "root-pw"} << true;
        // The password check is case-sensitive.
        QTest::newRow("wrong password") << quint32(0) << QStringList{"管理员", "root-PW"} << true;
        // Valid credentials of an operator who lacks the administrator right are refused as well.
        QTest::newRow("an operator without the right") << quint32(0) << QStringList{"普通", "plain-pw"} << true;
        // Cancelling either input ends quietly: no refusal, and no screen opens either.
        QTest::newRow("name cancelled") << quint32(0) << QStringList{"!"} << false;
        QTest::newRow("password cancelled") << quint32(0) << QStringList{"管理员", "!"} << false;
    }
    void adminGate()
    {
        QFETCH(quint32, rights);
        QFETCH(QStringList, answers);
        QFETCH(bool, refused);
        // Two operators are stored with hashed passwords: one administrator and one holding every
        // other right.
        addOperator(QStringLiteral("管理员"), QStringLiteral("root-pw"), Rights::SystemAdmin);
        addOperator(QStringLiteral("普通"), QStringLiteral("plain-pw"), Rights::allRights() & ~Rights::SystemAdmin);
        m_session->adoptUser(someone(rights));

        // The same user and script are replayed for each of the three gated commands.
        for (const char *name : {"m_Action_DataManage", "m_Action_SectionAndUserSetup", "m_Action_ZYFeeSetup"}) {
            // Prompts are cleared per command, so counts below refer to this command only.
            m_prompter->asked.clear();
            // Replies are queued in order: the name, then the password. "!" queues a cancel
            // instead.
            for (const QString &answer : answers) {
                if (answer == QLatin1String("!"))
                    m_prompter->cancelInput();
                else
                    m_prompter->answerText(answer);
            }
            // A refusal message needs an acknowledgement of its own.
            if (refused)
                m_prompter->acknowledge();
            // Through the gate, each command opens its screen.
            const bool passes = !refused && !answers.contains(QStringLiteral("!"));
            const QHash<QString, QString> screens = {{"m_Action_DataManage", "Tm_DataLibManageDlg"},
                                                     {"m_Action_SectionAndUserSetup", "Tm_SectionAndUserSetup"},
                                                     {"m_Action_ZYFeeSetup", "Tm_ZYFeeSetupDlg"}};
            QString opened;
            closeModalWhenShown(&opened);
            action(QString::fromLatin1(name))->trigger();
            QCoreApplication::processEvents();
            // An empty result means the command stopped at the gate.
            QCOMPARE(opened, passes ? screens.value(QString::fromLatin1(name)) : QString());

            // Inputs asked plus one refusal message. "Wrong name": 2 + 1 = 3. "Name cancelled": 1.
            // "Administrator right": 0.
            QCOMPARE(m_prompter->asked.size(), answers.size() + (refused ? 1 : 0));
            if (!answers.isEmpty()) {
                QCOMPARE(m_prompter->asked.at(0).text, QStringLiteral("请输入系统管理员名称:"));
                // The name prompt uses input mode 0 and shows its text. The password prompt below
                // is masked.
                QCOMPARE(m_prompter->asked.at(0).mode, 0);
                QVERIFY(!m_prompter->asked.at(0).masked);
            }
            if (answers.size() > 1) {
                QCOMPARE(m_prompter->asked.at(1).text, QStringLiteral("请输入系统管理员密码:"));
                QVERIFY(m_prompter->asked.at(1).masked);
            }
            if (refused) {
                const auto &message = m_prompter->asked.constLast();
                QCOMPARE(message.kind, ScriptedPrompter::Kind::Message);
                QCOMPARE(message.text, QStringLiteral("输入的管理员数据错误!\n你不能进入系统数据管理!"));
                QCOMPARE(message.caption, QStringLiteral("提示"));
                QCOMPARE(message.icon, Prompter::Icon::Error);
            }
        }
    }

    // --- operator, status bar, login ----------------------------------------

    void statusBarShowsTheOperator()
    {
        // The section name must reach the fourth status panel after login.
        const int section = addSection(QStringLiteral("心内科"));
        QByteArray photo;
        // A small solid-colour image, JPEG-encoded, serves as the operator's photograph.
        QImage face(40, 50, QImage::Format_RGB32);
        face.fill(Qt::darkCyan);
        QVERIFY(JpegCodec::encode(face, &photo));
        // Both operators share the section and rights value. Only the photograph differs.
        const CUserSecurityData user = addOperator(QStringLiteral("王医生"), QStringLiteral("w1"), 4, section, photo);
        const CUserSecurityData other = addOperator(QStringLiteral("李护士"), QStringLiteral("l1"), 4, section);

        // Before anyone logs in, the panels show default texts and there is no picture.
        QCOMPARE(form()->m_StatusPanel_0->text(), QStringLiteral("青岚舟住院病历系统"));
        QCOMPARE(form()->m_StatusPanel_1->text(), QStringLiteral("澄岭市某医院"));
        QCOMPARE(form()->m_StatusPanel_2->text(), QStringLiteral("操作者:"));
        QCOMPARE(form()->m_Action_LoginAgain->text(), kLoggedOutCaption);
        QVERIFY(form()->m_Image_UserPicture->pixmap().isNull());

        // The unit name is written after the window exists. adoptUser refreshes the second panel,
        // so it is read at login rather than only at construction.
        Settings::setText(Setting::UnitName, QStringLiteral("青岚人民医院"));
        m_session->adoptUser(user);
        QCOMPARE(form()->m_StatusPanel_1->text(), QStringLiteral("青岚人民医院"));
        QCOMPARE(form()->m_StatusPanel_2->text(), QStringLiteral("操作者:王医生"));
        QCOMPARE(form()->m_StatusPanel_3->text(), QStringLiteral("所属科室:心内科"));
        QCOMPARE(form()->m_MainTitle->text(), QStringLiteral("住院病历系统"));
        // Once someone is logged in, the logout caption names the operator.
        QCOMPARE(form()->m_Action_LoginAgain->text(), QStringLiteral("注销[王医生],从新登陆(&L)"));
        QVERIFY(!form()->m_Image_UserPicture->pixmap().isNull());

        // Someone without a photograph: the previous one goes.
        m_session->adoptUser(other);
        QCOMPARE(form()->m_StatusPanel_2->text(), QStringLiteral("操作者:李护士"));
        QVERIFY(form()->m_Image_UserPicture->pixmap().isNull());
    }

    void startLogsIn()
    {
        const CUserSecurityData user = addOperator(QStringLiteral("王医生"), QStringLiteral("w1"), 4);
        form()->show();
        // start() posts the login. The dialog appears only once the event loop runs.
        form()->start();
        QCOMPARE(form()->m_Action_LoginAgain->text(), kLoggedOutCaption); // not yet: posted
        // The poll fills in the password and presses OK on the login dialog when it shows.
        whenVisible<TLoginDlg>([](TLoginDlg *d) {
            d->m_PassWord->setText(QStringLiteral("w1"));
            QTest::mouseClick(d->m_XP_Button_Ok, Qt::LeftButton);
        });
        // Waits until one login row is written.
        QTRY_COMPARE(logRows(1), 1);
        QCOMPARE(logRows(0), 0); // the first login asks nothing and logs nobody out
        QCOMPARE(form()->m_Action_LoginAgain->text(), QStringLiteral("注销[王医生],从新登陆(&L)"));
        QCOMPARE(form()->m_StatusPanel_2->text(), QStringLiteral("操作者:王医生"));
        QVERIFY(form()->isVisible());
        QVERIFY(m_prompter->asked.isEmpty());
        // The session now holds the stored operator's record.
        QCOMPARE(m_session->user().UserSN, user.UserSN);
    }

    void cancelledLoginEndsWithoutQuestion()
    {
        addOperator(QStringLiteral("王医生"), QStringLiteral("w1"), 4);
        form()->show();
        form()->start();
        // Pressing the dialog's exit button closes the main window.
        whenVisible<TLoginDlg>([](TLoginDlg *d) { QTest::mouseClick(d->m_XP_Button_Exit, Qt::LeftButton); });
        QTRY_VERIFY(!form()->isVisible());
        // No leaving question is asked and no log row is written, since nobody was logged in.
        QVERIFY(m_prompter->asked.isEmpty());
        QCOMPARE(logRows(0), 0);
        QCOMPARE(logRows(1), 0);
    }

    void leaving_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void leaving()
    {
        QFETCH(bool, yes);
        // A stored operator is used, so leaving can write a logout row for him.
        m_session->adoptUser(addOperator(QStringLiteral("王医生"), QStringLiteral("w1"), 4));
        form()->show();
        // The reply to the single leaving question.
        yes ? m_prompter->answerYes() : m_prompter->answerNo();
        form()->m_Action_Exit->trigger();
        QCOMPARE(m_prompter->asked.size(), 1);
        QCOMPARE(m_prompter->asked.at(0).kind, ScriptedPrompter::Kind::Question);
        QCOMPARE(m_prompter->asked.at(0).text, QStringLiteral("真的要退出住院病历系统吗?"));
        QCOMPARE(m_prompter->asked.at(0).caption, QStringLiteral("提示"));
        // Yes closes the window and writes one logout row (flag 0). No leaves both unchanged.
        QCOMPARE(form()->isVisible(), !yes);
        QCOMPARE(logRows(0), yes ? 1 : 0);
    }

    // --- posted requests and the case finder --------------------------------

    void caseFinderFromRequest_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("opened");
        // Columns: the finder's result, the case it reports, the message expected (empty for
        // none), and what lastOpenedCase must be afterwards.
        QTest::newRow("cancelled") << 2 << -1 << QString() << -1;
        QTest::newRow("OK without a case") << 1 << -1 << QStringLiteral("你没有选择待编辑的病案!") << -1;
        // No such case in the database: the case window opens and says it cannot load it.
        QTest::newRow("a case") << 1 << 1024
                                << QStringLiteral("对指定的病案打开操作失败,病案号: 1024\n\n该病案可能已被封存,请待解除封存后再试.")
                                << 1024;
    }
    void caseFinderFromRequest()
    {
        QFETCH(int, result);
        QFETCH(int, chosen);
        QFETCH(QString, message);
        QFETCH(int, opened);
        m_session->adoptUser(someone(0, 5));
        QString prompt;
        int discharged = -1, section = 0, runs = 0;
        // The finder records what the form passes it: prompt, discharged flag, section, and a
        // reference to the user.
        form()->setCaseFinder([&](const CUserSecurityData &user, const QString &p, quint8 d, int s, int &caseNumber) {
            ++runs;
            prompt = p;
            discharged = d;
            section = s;
            // A copy, not the window's own record.
            [&] { QVERIFY(&user != &m_session->user()); }();
            caseNumber = chosen;
            return result;
        });
        // A message is expected only for OK without a case and for the unloadable case.
        if (!message.isEmpty())
            m_prompter->acknowledge();
        // Moves away from the start-up folder, so that a case window restoring it can be observed
        // at the end.
        QDir::setCurrent(QDir::tempPath());
        // Posting -1 asks the form to run the finder rather than open a known case.
        CaseRequests::postOpenCase(-1);
        // Delivers the posted open-case event to the form now, synchronously.
        QCoreApplication::sendPostedEvents(form(), CaseRequestEvent::OpenCase);

        QCOMPARE(runs, 1);
        QCOMPARE(prompt, QStringLiteral("请选择老病人对应的的病案资料:"));
        // The finder is asked for cases not yet discharged (0) in the operator's own section, 5
        // here.
        QCOMPARE(discharged, 0);
        QCOMPARE(section, 5);
        QCOMPARE(form()->lastOpenedCase(), opened);
        if (message.isEmpty()) {
            QVERIFY(m_prompter->asked.isEmpty());
        } else {
            QCOMPARE(m_prompter->lastText(), message);
            // Without a case the caption is the error caption. The case window's load failure uses
            // the hint caption.
            QCOMPARE(m_prompter->asked.at(0).caption, opened < 0 ? QStringLiteral("错误...") : QStringLiteral("提示"));
            QCOMPARE(m_prompter->asked.at(0).icon, Prompter::Icon::Error);
        }
        if (opened >= 0) // the start-up directory is current again after a case window
            QCOMPARE(QDir::currentPath(), form()->startupDir());
    }

    void realCaseFinderCancels()
    {
        // No finder stub is installed here, so the form's own case list dialog is used.
        m_session->adoptUser(someone(0));
        // Should the real case list come up, cancel it rather than wait.
        QTimer::singleShot(0, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<Tm_CaseListDlg *>(w); d && d->isVisible())
                    d->reject();
        });
        CaseRequests::postOpenCase(-1);
        QCoreApplication::sendPostedEvents(form(), CaseRequestEvent::OpenCase);
        // The cancelled list opens nothing and asks nothing.
        QCOMPARE(form()->lastOpenedCase(), -1);
        QVERIFY(m_prompter->asked.isEmpty());
    }

    void pageFlags_data()
    {
        QTest::addColumn<QStringList>("settings"); // name=value
        QTest::addColumn<int>("flags");
        // Each row lists general-section settings as name=value and the page flag value the case
        // window must be opened with.
        QTest::newRow("defaults") << QStringList() << 30;
        QTest::newRow("no examinations") << QStringList{"FZJC=0"} << 14;
        QTest::newRow("no examinations, progress notes 2") << QStringList{"FZJC=0", "BCJL=2"} << 12;
        QTest::newRow("prescriptions and monitoring off") << QStringList{"DZCF=0", "JCJL=0"} << 18;
    }
    void pageFlags()
    {
        QFETCH(QStringList, settings);
        QFETCH(int, flags);
        for (const QString &s : settings) {
            // Splits at '=' into the setting's name and its value.
            const QStringList kv = s.split(QLatin1Char('='));
            Settings::writeText(Settings::kGeneralSection, kv.at(0), kv.at(1));
        }
        // Nothing has been opened before the request.
        QCOMPARE(form()->lastOpenedCase(), -1);
        m_prompter->acknowledge(); // there is no case 315: the case window says so and closes
        CaseRequests::postOpenCase(315);
        QCoreApplication::sendPostedEvents(form(), CaseRequestEvent::OpenCase);
        // The case number is recorded even though loading it fails.
        QCOMPARE(form()->lastOpenedCase(), 315);
        QCOMPARE(form()->lastPageFlags(), flags);
        // The failure message names the requested case.
        QVERIFY(m_prompter->lastText().contains(QStringLiteral("病案号: 315")));
    }

    void searchRequest()
    {
        QSignalSpy search(form()->m_Action_BAJS, &QAction::triggered);
        // The test fails if the numeric values of the three request event types change.
        QCOMPARE(int(CaseRequestEvent::OpenCase), 2048);
        QCOMPARE(int(CaseRequestEvent::SearchCase), 2050);
        QCOMPARE(int(CaseRequestEvent::Lock), 2051);
        CaseRequests::postSearchCase();
        // A search request runs the search menu action once. The poller from init() rejects the
        // dialog it opens.
        QCoreApplication::sendPostedEvents(form(), CaseRequestEvent::SearchCase);
        QCOMPARE(search.count(), 1);
        QCOMPARE(m_searchesShown, 1); // the case search came up
    }

    // --- idle lock ----------------------------------------------------------

    void lockRequest_data()
    {
        QTest::addColumn<bool>("byCommand");
        QTest::newRow("posted") << false;
        QTest::newRow("lock command") << true;
    }
    void lockRequest()
    {
        QFETCH(bool, byCommand);
        m_session->adoptUser(addOperator(QStringLiteral("王医生"), QStringLiteral("w1"), 4));
        QStringList panelWhileLocked;
        // Records the fourth panel's text each time the session becomes suspended.
        connect(m_session.get(), &LoginSession::suspendedChanged, form(), [&](bool locked) {
            if (locked)
                panelWhileLocked << form()->m_StatusPanel_4->text();
        });
        // The first reply is wrong, so the password is asked again. The padded second reply
        // unlocks, as the checks below show.
        m_prompter->answerText(QStringLiteral("wrong")).answerText(QStringLiteral(" w1 "));
        if (byCommand)
            form()->m_Action_LockSystem->trigger();
        else
            CaseRequests::postLock();
        QCOMPARE(m_prompter->asked.size(), 0); // posted, not run at once
        QCoreApplication::sendPostedEvents(form(), CaseRequestEvent::Lock);
        // Two password prompts: the wrong answer and the accepted one.
        QCOMPARE(m_prompter->asked.size(), 2);
        QCOMPARE(m_prompter->asked.at(0).text, QStringLiteral("系统已被锁定,输入王医生的密码解除锁定"));
        // While locked, the panel showed the locked text, exactly once.
        QCOMPARE(panelWhileLocked, QStringList{QStringLiteral("系统已被锁定")});
        QVERIFY(!m_session->isSuspended());
        // After unlocking, the panel returns to the countdown.
        QVERIFY(form()->m_StatusPanel_4->text().startsWith(QStringLiteral("锁定倒计时:")));
    }

    void idleLock()
    {
        // From here the session reads time from m_now instead of the real clock.
        m_session->setClock([this] { return m_now; });
        // A one-minute idle period, which the session must report.
        Settings::setInteger(Setting::SystemLockMinute, 1);
        form()->show();
        QCOMPARE(m_session->lockMinutes(), 1);
        // The countdown applies to a logged-in operator.
        m_session->adoptUser(addOperator(QStringLiteral("王医生"), QStringLiteral("w1"), 4));

        // 30 s into a 60 s period, so 30 seconds remain.
        m_now = 30'000;
        QTRY_COMPARE(form()->m_StatusPanel_4->text(), QStringLiteral("锁定倒计时:0分30秒"));
        // Any input, anywhere, starts the period again.
        QTest::keyClick(form()->m_Panel_Left, Qt::Key_A);
        // The key press restarts the period at 30'000, so the full minute shows again.
        QTRY_COMPARE(form()->m_StatusPanel_4->text(), QStringLiteral("锁定倒计时:1分0秒"));
        // At 50 s a mouse click restarts the period once more. It now runs out at 110'000.
        m_now = 50'000;
        QTest::mouseMove(form()->m_MainTitle, QPoint(5, 5));
        QTest::mousePress(form()->m_MainTitle, Qt::LeftButton);
        QTest::mouseRelease(form()->m_MainTitle, Qt::LeftButton);
        QTRY_COMPARE(form()->m_StatusPanel_4->text(), QStringLiteral("锁定倒计时:1分0秒"));
        QVERIFY(form()->m_Label_CurDateTime->text().startsWith(QStringLiteral("当前时间:\n")));
        // Only the length matters: the label's date and time must have the length of the sample
        // text.
        QCOMPARE(form()->m_Label_CurDateTime->text().size(), QStringLiteral("当前时间:\n2024-01-01 12:00").size());

        // A minute without input locks the workstation.
        m_prompter->answerText(QStringLiteral("w1"));
        // 110'000 is exactly 60 s after the last input at 50'000, so the lock sets in.
        m_now = 110'000;
        QTRY_COMPARE(m_prompter->asked.size(), 1);
        QCOMPARE(m_prompter->asked.at(0).text, QStringLiteral("系统已被锁定,输入王医生的密码解除锁定"));
        // The correct password ends the suspension.
        QVERIFY(!m_session->isSuspended());
    }

    // --- help, printer, about, sound, cover ---------------------------------

    // Without a help file in the working folder, the menu opens the built-in
    // manual at its first page and F1 at the page of the screen in front.
    void helpOpensManual_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("page");
        QTest::newRow("F1 anywhere") << true << "TMainForm";
        QTest::newRow("menu") << false << "index";
    }
    void helpOpensManual()
    {
        QFETCH(bool, byKey);
        QFETCH(QString, page);
        form()->show();
        // The window must be active for the F1 key to reach the focused panel.
        QVERIFY(QTest::qWaitForWindowActive(form()));
        if (byKey) {
            // F1 is sent to a child panel. The page opened is still the main window's, the screen
            // in front.
            form()->m_Panel_ZYCL->setFocus();
            QTest::keyPress(form()->m_Panel_ZYCL, Qt::Key_F1);
            QTest::keyRelease(form()->m_Panel_ZYCL, Qt::Key_F1);
        } else {
            form()->m_Action_Help->trigger();
        }
        // Opening the manual asks nothing.
        QVERIFY(m_prompter->asked.isEmpty());
        Tm_HelpWindow *help = nullptr;
        // Picks a visible help window. If several were shown, the last one found wins.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *h = qobject_cast<Tm_HelpWindow *>(w); h && h->isVisible())
                help = h;
        QVERIFY(help);
        QCOMPARE(help->CurrentPage(), page);
        // Closed, so that no help window is left for later tests.
        help->close();
    }

    void about()
    {
        m_prompter->acknowledge();
        form()->m_Action_About->trigger();
        // Exactly one prompt is shown, with the about caption.
        QCOMPARE(captions(m_prompter->asked), QStringList{QStringLiteral("关于本软件")});
        QVERIFY(m_prompter->lastText().contains(QStringLiteral("青岚舟住院病历系统")));
    }

    void printerSetupWithoutPrinter()
    {
        // The message appears only when no printer is found, so the test is skipped on machines
        // that have one.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer");
        m_prompter->acknowledge();
        form()->m_Action_PrinterSetup->trigger();
        QCOMPARE(m_prompter->lastText(), QStringLiteral("未找到默认的打印机"));
        QCOMPARE(m_prompter->asked.at(0).caption, QStringLiteral("错误"));
        QCOMPARE(m_prompter->asked.at(0).icon, Prompter::Icon::Error);
    }

    void backgroundSoundMissing()
    {
        // A path inside the temporary folder that is never created.
        const QString file = QDir(m_dir->path()).filePath(QStringLiteral("无此文件.mid"));
        Settings::setText(Setting::BackMidiMusic, file);
        // The form reports the configured sound file as it was stored.
        QCOMPARE(form()->backMusicFileName(), file);
        QCOMPARE(form()->m_Action_PlayBackMidiMusic->text(), QStringLiteral("播放背景音效"));
        m_prompter->acknowledge();
        form()->m_Action_PlayBackMidiMusic->trigger();
        QCOMPARE(m_prompter->asked.size(), 1);
        QCOMPARE(m_prompter->asked.at(0).text, QStringLiteral("找不到指定的背景音效文件:\n文件名:") + file
                                                   + QStringLiteral("\n请在系统数据维护窗口从新设置有效的背景音效文件!"));
        QCOMPARE(m_prompter->asked.at(0).caption, QStringLiteral("提示"));
        QCOMPARE(m_prompter->asked.at(0).icon, Prompter::Icon::Error);
        // After the failure the action stays unchecked, yet its caption changes to the stopped
        // text.
        QVERIFY(!form()->m_Action_PlayBackMidiMusic->isChecked());
        QCOMPARE(form()->m_Action_PlayBackMidiMusic->text(), QStringLiteral("背景音效(停止...)"));
    }

    void backgroundSoundUnplayable()
    {
        const QString file = QDir(m_dir->path()).filePath(QStringLiteral("noise.mid"));
        // Writes 4096 filler bytes that form no playable sound file.
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, '\x5a'));
        garbage.close();
        Settings::setText(Setting::BackMidiMusic, file);
        m_prompter->acknowledge();
        form()->m_Action_PlayBackMidiMusic->trigger();
        // The failure message may come only after trigger() returns, so the test waits up to 20
        // seconds for it.
        QTRY_COMPARE_WITH_TIMEOUT(m_prompter->asked.size(), 1, 20000);
        QCOMPARE(m_prompter->asked.at(0).text, QStringLiteral("系统无法播放指定的背景音效文件:\n文件名:") + file
                                                   + QStringLiteral("\n请确认该文件是MP3,Wav或Mid格式音效文件!\n"
                                                                    "如果系统有其它音乐软件正在播放则无法播放背景音效!"));
        QCOMPARE(m_prompter->asked.at(0).icon, Prompter::Icon::Error);
        // The action may become unchecked later as well, hence the waiting check.
        QTRY_VERIFY(!form()->m_Action_PlayBackMidiMusic->isChecked());
        QCOMPARE(form()->m_Action_PlayBackMidiMusic->text(), QStringLiteral("背景音效(停止...)"));
    }

    void coverPicture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        // Columns: how the picture file is prepared, and whether the cover must show it.
        QTest::newRow("a JPEG") << "jpeg" << true;
        QTest::newRow("not a JPEG") << "garbage" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("not set") << "" << false;
    }
    void coverPicture()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        const QString file = QDir(m_dir->path()).filePath(QStringLiteral("flag.jpg"));
        if (kind == QLatin1String("jpeg")) {
            QImage flag(300, 200, QImage::Format_RGB32);
            flag.fill(Qt::red);
            // A real JPEG file that the cover must display.
            QVERIFY(JpegCodec::encodeFile(flag, file));
        } else if (kind == QLatin1String("garbage")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A file that starts like another image format and holds no JPEG data.
            f.write("GIF89a not at all a jpeg");
        }
        // "Missing" sets a path that has no file. "Not set" leaves the setting alone.
        if (!kind.isEmpty())
            Settings::setText(Setting::FlagImageFileName, file);
        // This is the first form() call in the test, so the window reads the picture setting as it
        // is built.
        QCOMPARE(!form()->m_Image_Flag->pixmap().isNull(), shown);
        QCOMPARE(form()->m_MainTitle->text(), QStringLiteral("住院病历系统"));
        // Whatever the picture, the title and the cover page stay as they are.
        QCOMPARE(form()->m_Panel_Client->currentWidget(), form()->m_Panel_Main);
    }
};

// Creates the application object the widgets need and runs each private slot as a test, with its
// _data rows.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
