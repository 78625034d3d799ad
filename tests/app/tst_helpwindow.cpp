#include "app/helpwindow.h"
#include "case/caseobject.h"
#include "common/tempmodule.h"
#include "core/rights.h"
#include "core/usersecurity.h"
#include "pages/framecaseblsy.h"
#include "recipe/xyrecipedlg.h"
#include "ui/inputdlg.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

// The built-in manual: a page for every screen of the program, F1 finds the
// page of the screen that has the focus, and the window's contents, search
// and back/forward move between pages.
class TestHelpWindow : public QObject
{
    Q_OBJECT

private:
    TempModule m_module;

    static QString page(const QString &name)
    {
        QFile file(QStringLiteral(":/help/%1.html").arg(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_module.open(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_module.close(); }

    // Every screen class of the program, the main window, the case window and
    // the login among them.
    void everyScreenHasAPage_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *name :
             {"TMainForm", "TLoginDlg", "Tm_FirstAdminDlg", "TCaseDataForm", "Tm_FrameCaseBLSY", "Tm_FrameCaseBCJL",
              "Tm_FrameCaseCFJL", "Tm_FrameCaseJKJC", "Tm_FrameCaseFZJC", "Tm_LCZDDlg", "Tm_CaseListDlg", "Tm_CaseSearchDlg",
              "Tm_XYRecipeDlg", "Tm_ZYFJRecipeDlg", "Tm_XYSelDlg", "Tm_ZYSelDlg", "Tm_ZYFJSelDlg", "Tm_ZYTypeSelDlg",
              "Tm_RecipeSelDlg", "Tm_RecipePrintDlg", "Tm_RecipeTotalDlg", "Tm_InOutHospitalRegisterDlg",
              "Tm_PatientGetBedAndDoctor", "Tm_WardBedSelDlg", "Tm_FeeCommonInputDlg", "Tm_PatientPayFeeDlg",
              "Tm_PatientFeeQueryDlg", "Tm_ZYFeeSetupDlg", "Tm_SectionAndUserSetup", "Tm_UserRightSetDlg",
              "Tm_SectionAndUserSelDlg", "Tm_UserLoginoutDataDlg", "Tm_CaseAnalysisDlg", "Tm_PatientBookDlg",
              "Tm_MedicalNote", "Tm_StudyCampus", "Tm_UserWorkNote", "Tm_DataLibManageDlg", "Tm_Frame_MZCaseSetup",
              "Tm_InputDlg", "Tm_WizardDlg"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyScreenHasAPage()
    {
        QFETCH(QString, screen);
        QVERIFY(Tm_HelpWindow::ScreenClasses().contains(screen));
        const QString html = page(screen);
        QVERIFY2(html.contains(QStringLiteral("<h1>")), "no page");
        // What it is for, and what is on it or what it asks.
        QVERIFY(html.contains(QStringLiteral("<p>")));
        QVERIFY(html.contains(QStringLiteral("<h2>")));
        QVERIFY(html.contains(QStringLiteral("href=\"index.html\"")));
    }

    void generalPages()
    {
        QVERIFY(page(QStringLiteral("index")).contains(QStringLiteral("F1")));
        QVERIFY(page(QStringLiteral("start")).contains(QStringLiteral("第一个管理员")));
    }

    // F1 asks for the page of the nearest screen around the focus: the
    // prescription editor's own, a case page's inside its window.
    void pageForFocus()
    {
        TCaseObject patient;
        patient.CaseNumber = 1;
        patient.PatientName = QStringLiteral("测试");
        CUserSecurityData user;
        user.UserSN = 1;
        user.Rights = 0xffffffffu;
        {
            Tm_XYRecipeDlg editor(nullptr, patient, user, 0);
            editor.show();
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            QLineEdit *edit = editor.findChild<QLineEdit *>();
            if (edit)
                edit->setFocus();
            QCOMPARE(Tm_HelpWindow::PageForFocus(), QStringLiteral("Tm_XYRecipeDlg"));
            Tm_HelpWindow *help = Tm_HelpWindow::ShowPage(Tm_HelpWindow::PageForFocus());
            QCOMPARE(help->CurrentPage(), QStringLiteral("Tm_XYRecipeDlg"));
            QVERIFY(help->m_Browser->toPlainText().contains(QStringLiteral("西药处方录入")));
            help->close();
        }
        {
            QWidget window;
            auto *frontPage = new Tm_FrameCaseBLSY(&window);
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            frontPage->m_BLSY_XM->setFocus();
            QCOMPARE(Tm_HelpWindow::PageForFocus(), QStringLiteral("Tm_FrameCaseBLSY"));
        }
        {
            Tm_InputDlg input;
            input.show();
            QVERIFY(QTest::qWaitForWindowActive(&input));
            QCOMPARE(Tm_HelpWindow::PageForFocus(), QStringLiteral("Tm_InputDlg"));
        }
    }

    void searchAndHistory()
    {
        Tm_HelpWindow help;
        help.show();
        help.OpenPage(QStringLiteral("index"));
        QVERIFY(!help.m_Button_Back->isEnabled());
        help.OpenPage(QStringLiteral("Tm_FrameCaseBCJL"));
        QCOMPARE(help.CurrentPage(), QStringLiteral("Tm_FrameCaseBCJL"));
        QVERIFY(help.m_Button_Back->isEnabled());
        help.m_Button_Back->click();
        QCOMPARE(help.CurrentPage(), QStringLiteral("index"));
        help.m_Button_Forward->click();
        QCOMPARE(help.CurrentPage(), QStringLiteral("Tm_FrameCaseBCJL"));

        const QStringList found = help.Search(QStringLiteral("费用 记帐"));
        QVERIFY(found.contains(QStringLiteral("Tm_FeeCommonInputDlg")));
        QVERIFY(!found.contains(QStringLiteral("Tm_LCZDDlg")));
        QVERIFY(help.Search(QStringLiteral("无此词语zz")).isEmpty());
        QCOMPARE(help.m_List_Results->count(), 1); // "没有找到..."
        // An unknown page falls back to the first page.
        help.OpenPage(QStringLiteral("NoSuchScreen"));
        QCOMPARE(help.CurrentPage(), QStringLiteral("index"));
        if (qEnvironmentVariableIsSet("ZYBL_SHOT_DIR")) {
            help.resize(900, 640);
            help.OpenPage(QStringLiteral("Tm_XYRecipeDlg"));
            help.grab().save(qEnvironmentVariable("ZYBL_SHOT_DIR") + QStringLiteral("/help.png"));
        }
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
