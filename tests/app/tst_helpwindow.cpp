/*
 * Tests the help window against the screens of the program. Every listed screen class must be in
 * ScreenClasses() and have an HTML page in the ":/help/" resources. PageForFocus() must name the
 * nearest screen around the focused widget. The contents tree must select and show the current
 * page's line whichever way the page was reached. The back and forward buttons, search and the
 * fallback for an unknown page are also checked. The helpers read the window's member widgets
 * directly, and one TempModule stays open for the whole run.
 */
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
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QToolButton>
#include <QtTest>

// The built-in manual: a page for every screen of the program, F1 finds the
// page of the screen that has the focus, and the window's contents, search
// and back/forward move between pages.
class TestHelpWindow : public QObject
{
    Q_OBJECT

private:
    // Opened once in initTestCase and closed in cleanupTestCase, so every test function shares it;
    // if opening fails, QtTest skips the remaining functions.
    TempModule m_module;

    // Empty when the contents select the shown page and show its line.
    static QString contentsMismatch(Tm_HelpWindow *help)
    {
        // The checks run in order, and the first one that fails gives the message, so a caller
        // sees one reason only.
        QTreeWidget *tree = help->m_Tree_Contents;
        QTreeWidgetItem *item = tree->currentItem();
        if (!item)
            return QStringLiteral("no line is current");
        // Each contents line keeps its page name in column 0's Qt::UserRole data; that name is
        // compared, not the visible text.
        const QString page = item->data(0, Qt::UserRole).toString();
        if (page != help->CurrentPage())
            return QStringLiteral("the contents show %1 for %2").arg(page, help->CurrentPage());
        if (!item->isSelected())
            return QStringLiteral("the line is not selected");
        // The line's rectangle must lie wholly inside the viewport, so a line partly scrolled off
        // fails. A line under a folded group has an empty rectangle and fails too.
        if (!tree->viewport()->rect().contains(tree->visualItemRect(item)))
            return QStringLiteral("the line is out of sight");
        return QString();
    }

    // Clicks the link to `href` in the page shown.
    static bool clickLink(Tm_HelpWindow *help, const QString &href)
    {
        // Walks every text fragment of the shown page and stops at the first whose anchor href
        // matches exactly; returns false when there is none, which callers turn into a failed
        // QVERIFY.
        QTextDocument *document = help->m_Browser->document();
        int position = -1;
        // The outer condition ends the block loop once a position is found; the inner break only
        // leaves the current block.
        for (QTextBlock block = document->begin(); block.isValid() && position < 0; block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorHref() == href) {
                    // The middle of the fragment puts the click inside the link text, not on its
                    // edge: a fragment at 120 of length 10 gives 125.
                    position = it.fragment().position() + it.fragment().length() / 2;
                    break;
                }
        if (position < 0)
            return false;
        QTextCursor cursor(document);
        cursor.setPosition(position);
        help->m_Browser->setTextCursor(cursor);
        // Scrolls the browser so the cursor's point is on screen before the mouse is sent there.
        help->m_Browser->ensureCursorVisible();
        // cursorRect is the thin caret; shifting its centre 2 pixels right lands the click on the
        // character after it, still inside the link.
        const QPoint at = help->m_Browser->cursorRect(cursor).center() + QPoint(2, 0);
        // A real click on the viewport, so the browser's own link handling moves to the page.
        QTest::mouseClick(help->m_Browser->viewport(), Qt::LeftButton, {}, at);
        return true;
    }

    // Reads ":/help/<name>.html" as UTF-8; a missing resource gives an empty string, which makes
    // every content check on it fail.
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
        // Each row is named after its class, so a failure names the screen without a page.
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
        // Keeps the window's list of screen classes and this list in step.
        QVERIFY(Tm_HelpWindow::ScreenClasses().contains(screen));
        const QString html = page(screen);
        // An empty string from page() fails here first, with "no page".
        QVERIFY2(html.contains(QStringLiteral("<h1>")), "no page");
        // What it is for, and what is on it or what it asks.
        QVERIFY(html.contains(QStringLiteral("<p>")));
        QVERIFY(html.contains(QStringLiteral("<h2>")));
        // Every screen page links back to the first page.
        QVERIFY(html.contains(QStringLiteral("href=\"index.html\"")));
    }

    void generalPages()
    {
        // The first page must mention the F1 key, and the start page must contain the given text.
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
        // All 32 rights bits are set for the operator who opens the editor.
        user.Rights = 0xffffffffu;
        {
            Tm_XYRecipeDlg editor(nullptr, patient, user, 0);
            editor.show();
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            // Focus goes to the editor's first line edit when it has one; otherwise the focus
            // stays where the dialog put it.
            QLineEdit *edit = editor.findChild<QLineEdit *>();
            if (edit)
                edit->setFocus();
            QCOMPARE(Tm_HelpWindow::PageForFocus(), QStringLiteral("Tm_XYRecipeDlg"));
            // Goes through the same steps as F1: the page name that PageForFocus() returns is
            // passed to ShowPage().
            Tm_HelpWindow *help = Tm_HelpWindow::ShowPage(Tm_HelpWindow::PageForFocus());
            QCOMPARE(help->CurrentPage(), QStringLiteral("Tm_XYRecipeDlg"));
            QVERIFY(help->m_Browser->toPlainText().contains(QStringLiteral("西药处方录入")));
            help->close();
        }
        {
            // A plain QWidget is not a screen, so the frame inside it must be found as the nearest
            // screen to the focused field.
            QWidget window;
            auto *frontPage = new Tm_FrameCaseBLSY(&window);
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            frontPage->m_BLSY_XM->setFocus();
            QCOMPARE(Tm_HelpWindow::PageForFocus(), QStringLiteral("Tm_FrameCaseBLSY"));
        }
        {
            // No child is given the focus here; the shown dialog alone must resolve to its own
            // page.
            Tm_InputDlg input;
            input.show();
            QVERIFY(QTest::qWaitForWindowActive(&input));
            QCOMPARE(Tm_HelpWindow::PageForFocus(), QStringLiteral("Tm_InputDlg"));
        }
    }

    // However a page is reached, the contents select its line and scroll to
    // it, opening its group when it was folded.
    void contentsFollowThePage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // The path column selects how the page is reached; the expected column is the page that
        // must then be shown with its contents line.
        QTest::newRow("back") << "back" << "Tm_WizardDlg";
        QTest::newRow("forward") << "forward" << "Tm_WizardDlg";
        QTest::newRow("link in a page") << "link" << "Tm_DataLibManageDlg";
        QTest::newRow("F1") << "F1" << "Tm_InputDlg";
        QTest::newRow("search hit") << "search" << "Tm_UserLoginoutDataDlg";
        // The contents are moved to another line before Home reopens the page already shown, so
        // the line must be selected again without a page change.
        QTest::newRow("same page again") << "again" << "index";
    }
    void contentsFollowThePage()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        if (path == QLatin1String("F1")) {
            Tm_InputDlg input;
            input.show();
            QVERIFY(QTest::qWaitForWindowActive(&input));
            // ShowPage() returns a window this test does not own; the mismatch is taken before
            // close(), because the window may be gone afterwards.
            QPointer<Tm_HelpWindow> help = Tm_HelpWindow::ShowPage(Tm_HelpWindow::PageForFocus());
            QVERIFY(QTest::qWaitForWindowExposed(help));
            QCOMPARE(help->CurrentPage(), expected);
            const QString mismatch = contentsMismatch(help);
            help->close();
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
            return;
        }
        Tm_HelpWindow help;
        // Closing must not delete this stack object.
        help.setAttribute(Qt::WA_DeleteOnClose, false);
        help.resize(700, 360);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QTreeWidget *tree = help.m_Tree_Contents;
        if (path == QLatin1String("back")) {
            help.OpenPage(QStringLiteral("Tm_WizardDlg"));
            help.OpenPage(QStringLiteral("index"));
            // Folding every group first makes the page's group have to be opened again to show its
            // line.
            tree->collapseAll();
            help.m_Button_Back->click();
        } else if (path == QLatin1String("forward")) {
            help.OpenPage(QStringLiteral("index"));
            help.OpenPage(QStringLiteral("Tm_WizardDlg"));
            help.m_Button_Back->click();
            // Confirms that Back landed on the first page before Forward is tried.
            QCOMPARE(help.CurrentPage(), QStringLiteral("index"));
            tree->collapseAll();
            help.m_Button_Forward->click();
        } else if (path == QLatin1String("link")) {
            help.OpenPage(QStringLiteral("index"));
            tree->collapseAll();
            // The link target is the page name plus ".html".
            QVERIFY(clickLink(&help, expected + QStringLiteral(".html")));
        } else if (path == QLatin1String("search")) {
            help.OpenPage(QStringLiteral("index"));
            help.m_Edit_Search->setText(QStringLiteral("登陆"));
            // Return in the search field runs the search and fills the results list.
            QTest::keyClick(help.m_Edit_Search, Qt::Key_Return);
            // The last hit, chosen with the keyboard.
            QListWidget *results = help.m_List_Results;
            // More than one hit is needed so that the last hit differs from the current row.
            QVERIFY(results->count() > 1);
            // Each result keeps its page name in Qt::UserRole, the same way as the contents lines.
            QCOMPARE(results->item(results->count() - 1)->data(Qt::UserRole).toString(), expected);
            results->setFocus();
            results->setCurrentRow(results->count() - 1);
            QTest::keyClick(results, Qt::Key_Return);
        } else if (path == QLatin1String("again")) {
            help.OpenPage(QStringLiteral("index"));
            // Moves the contents' current line away from the page that is shown.
            tree->setCurrentItem(help.ContentsItem(QStringLiteral("Tm_WizardDlg")));
            help.m_Button_Home->click();
        }
        QCOMPARE(help.CurrentPage(), expected);
        const QString mismatch = contentsMismatch(&help);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void searchAndHistory()
    {
        Tm_HelpWindow help;
        help.show();
        help.OpenPage(QStringLiteral("index"));
        // With one page opened there is no history yet, so Back starts disabled.
        QVERIFY(!help.m_Button_Back->isEnabled());
        help.OpenPage(QStringLiteral("Tm_FrameCaseBCJL"));
        QCOMPARE(help.CurrentPage(), QStringLiteral("Tm_FrameCaseBCJL"));
        QVERIFY(help.m_Button_Back->isEnabled());
        help.m_Button_Back->click();
        QCOMPARE(help.CurrentPage(), QStringLiteral("index"));
        help.m_Button_Forward->click();
        QCOMPARE(help.CurrentPage(), QStringLiteral("Tm_FrameCaseBCJL"));

        // A query with two words; one page must be among the hits and another must not.
        const QStringList found = help.Search(QStringLiteral("费用 记帐"));
        QVERIFY(found.contains(QStringLiteral("Tm_FeeCommonInputDlg")));
        QVERIFY(!found.contains(QStringLiteral("Tm_LCZDDlg")));
        // No hits give an empty list, while the results widget still shows one line with the
        // message.
        QVERIFY(help.Search(QStringLiteral("无此词语zz")).isEmpty());
        QCOMPARE(help.m_List_Results->count(), 1); // "没有找到..."
        // An unknown page falls back to the first page.
        help.OpenPage(QStringLiteral("NoSuchScreen"));
        QCOMPARE(help.CurrentPage(), QStringLiteral("index"));
        // Only when this environment variable is set, a picture of the editor's page is saved into
        // that directory; no check depends on it.
        if (qEnvironmentVariableIsSet("ZYBL_SHOT_DIR")) {
            help.resize(900, 640);
            help.OpenPage(QStringLiteral("Tm_XYRecipeDlg"));
            help.grab().save(qEnvironmentVariable("ZYBL_SHOT_DIR") + QStringLiteral("/help.png"));
        }
    }
};

// QTEST_MAIN builds the application object that the widgets need and runs every private slot in
// order.
QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
