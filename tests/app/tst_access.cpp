// Every screen without a mouse and at high DPI: each opened on a database with
// the demo data, then its controls must carry names a screen reader can say,
// Tab must walk through all of them and come back, no two controls may answer
// the same Alt letter, and no caption may be cut off. Run a second time by
// ctest at QT_SCALE_FACTOR=2. With ZYBL_SHOT_DIR set, every screen is also
// saved there as <screen>.png (scripts/screenshots).
#include "aids/demoaids.h"
#include "aids/medicalnote.h"
#include "aids/studycampus.h"
#include "aids/userworknote.h"
#include "app/appsetup.h"
#include "app/casedataform.h"
#include "app/firstadmindlg.h"
#include "app/helpwindow.h"
#include "app/logindlg.h"
#include "app/loginsession.h"
#include "app/mainform.h"
#include "case/caselistdlg.h"
#include "case/caseobject.h"
#include "case/casepage.h"
#include "case/casesearchdlg.h"
#include "case/casestore.h"
#include "case/democases.h"
#include "common/tempmodule.h"
#include "core/demodata.h"
#include "core/demolibrary.h"
#include "core/rights.h"
#include "core/staffstore.h"
#include "maintenance/datalibmanagedlg.h"
#include "maintenance/demoadmin.h"
#include "maintenance/framemzcasesetup.h"
#include "pages/demopages.h"
#include "pages/lczddlg.h"
#include "recipe/demorecipes.h"
#include "recipe/demorecipestats.h"
#include "recipe/recipeprintdlg.h"
#include "recipe/recipeseldlg.h"
#include "recipe/recipetotaldlg.h"
#include "recipe/xyrecipedlg.h"
#include "recipe/xyseldlg.h"
#include "recipe/zyfjrecipedlg.h"
#include "recipe/zyfjseldlg.h"
#include "recipe/zyseldlg.h"
#include "recipe/zytypeseldlg.h"
#include "reports/caseanalysisdlg.h"
#include "reports/patientbookdlg.h"
#include "staff/sectionanduserseldlg.h"
#include "staff/sectionandusersetup.h"
#include "staff/userloginoutdatadlg.h"
#include "staff/userrightsetdlg.h"
#include "ui/accessnames.h"
#include "ui/inputdlg.h"
#include "ui/prompter.h"
#include "ui/wizarddlg.h"
#include "ward/demofees.h"
#include "ward/demoward.h"
#include "ward/feecommoninputdlg.h"
#include "ward/inouthospitalregisterdlg.h"
#include "ward/patientfeequerydlg.h"
#include "ward/patientgetbedanddoctor.h"
#include "ward/patientpayfeedlg.h"
#include "ward/wardbedseldlg.h"
#include "ward/zyfeesetupdlg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Says yes to nothing and lets every screen open without a dialog in the way.
class QuietPrompter : public Prompter
{
public:
    void message(const QString &, const QString &, Icon) override {}
    // Every question is answered no, every input or choice counts as cancelled, and every file
    // dialog returns an empty name. Any action that asks before it writes therefore stops there.
    bool question(const QString &, const QString &) override { return false; }
    bool inputText(const QString &, QString &, int, bool, QWidget *) override { return false; }
    bool selectOption(const QString &, const QStringList &, int &) override { return false; }
    QString openFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return QString(); }
};

// A control the keyboard can reach: shown, enabled and taking focus by Tab,
// not the edit inside a combo or spin box (their box is the control).
bool isControl(QWidget *w)
{
    // A widget that hands its focus to a proxy is skipped, so only the proxy is counted. Hidden
    // widgets, disabled widgets, and widgets that Tab cannot reach are not controls.
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
        return false;
    QWidget *parent = w->parentWidget();
    if (parent && (qobject_cast<QComboBox *>(parent) || qobject_cast<QAbstractSpinBox *>(parent)))
        return false;
    // Scroll bars are left out even when they take focus.
    return !qobject_cast<QScrollBar *>(w);
}

// findChildren searches the whole tree. The window() test drops widgets that belong to a separate
// top-level window parented to this one.
QList<QWidget *> controlsOf(QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->window() == window && isControl(w))
            controls << w;
    return controls;
}

// Builds a label for a widget in failure messages. Example: a QLabel named bedLabel with the text
// "床号:" gives QLabel bedLabel "床号:". A widget with no object name and no caption gives just the
// class name.
QString describe(const QWidget *w)
{
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += QLatin1Char(' ') + w->objectName();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text += QStringLiteral(" \"%1\"").arg(button->text());
    else if (auto *label = qobject_cast<const QLabel *>(w))
        text += QStringLiteral(" \"%1\"").arg(label->text());
    return text;
}

// Reads the name the accessibility interface reports, which can come from a buddy label even when
// the widget's accessibleName property is empty. It falls back to the property when there is no
// interface. The text is trimmed, so a name made only of spaces counts as missing.
QString accessibleName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name).trimmed() : w->accessibleName();
}

// Alt letters the screen's captions, as given, share between two controls
// (Alt then moves between them).
const QMultiHash<QString, QString> kSharedLetters = {
    {QStringLiteral("Tm_FrameCaseFZJC"), QStringLiteral("Alt+R")},  // "报告时间(&R)", "检查结论(&R):"
    {QStringLiteral("Tm_ZYFeeSetupDlg"), QStringLiteral("Alt+L")},  // the two lists' labels
};

// Tab reaches the checked button of a group of radio buttons, the arrows the others.
bool reachedWithItsGroup(QWidget *w, const QSet<QWidget *> &visited)
{
    // Only auto-exclusive radio buttons qualify. Such a button counts as reached when Tab visited
    // another radio with the same parent widget and the same button group (two buttons with no
    // group also match). Example: with three radios in one box, Tab stops on the checked one, and
    // the other two are excused.
    auto *radio = qobject_cast<QRadioButton *>(w);
    if (!radio || !radio->autoExclusive())
        return false;
    for (QWidget *other : visited)
        if (auto *r = qobject_cast<QRadioButton *>(other);
            r && r != radio && r->parentWidget() == radio->parentWidget() && r->group() == radio->group())
            return true;
    return false;
}

// Runs `check` on the window as opened and then with each page of each of
// its tab widgets shown; the problems found, each under the page it was on.
QStringList onEveryTab(QWidget *window, const std::function<QStringList()> &check)
{
    // Problems from the window as opened carry no prefix. Those found on other tab pages are
    // prefixed with the page's tab text, and are dropped only when the same text was already found
    // on the opening state. A problem found on two other pages is therefore listed under each of
    // them.
    QStringList problems = check();
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (tabs->window() != window)
            continue;
        // A tab widget inside another one's page: show that page first.
        for (QWidget *w = tabs; w && w != window; w = w->parentWidget())
            if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
                stack && qobject_cast<QTabWidget *>(stack->parentWidget()))
                stack->setCurrentWidget(w);
        if (!tabs->isVisible())
            continue; // on a page of the case window that is not shown
        // The page that was current is put back at the end, so the next tab widget and the caller
        // see the window as it opened.
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == was || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            // Lets show and layout events run, so the check sees the new page's widgets visible
            // and sized.
            QCoreApplication::processEvents();
            for (const QString &problem : check())
                if (!problems.contains(problem))
                    problems << QStringLiteral("[%1] %2").arg(tabs->tabText(i), problem);
        }
        tabs->setCurrentIndex(was);
    }
    return problems;
}

} // namespace

// Each data row opens a new window for one screen through open(), checks it, and deletes it when
// the test function returns. The database, demo data, case and user are set up once in
// initTestCase and shared by every row.
class TestAccess : public QObject
{
    Q_OBJECT

    TempModule m_module;
    // Installed as the global prompter before any screen opens, and removed in cleanupTestCase.
    QuietPrompter m_prompter;
    // Passed to the main form only; created after the demo data is in place.
    std::unique_ptr<LoginSession> m_session;
    // An administrator holding Rights::allRights() and the first section's number; filled in
    // initTestCase.
    CUserSecurityData m_user;
    // The open case with the lowest CaseSN, loaded in initTestCase; the case and recipe screens
    // open on it.
    TCaseObject m_case;
    // Stays -1 until initTestCase has found a case.
    int m_caseNumber = -1;

    // Opens `screen` as a user meets it; `shown` is the window it sits in
    // (the case window for a case page). The caller deletes what it gets.
    QWidget *open(const QString &screen)
    {
        // The map is rebuilt on each call. Its lambdas capture these locals by reference, which
        // holds because each factory runs before open() returns.
        const QSqlDatabase db = m_module.db();
        const QString prompt = QStringLiteral("请选择");
        const int section = m_user.SectionSN;
        // Keys are screen names. The five case page names all open the same case window, and the
        // page is picked after showing, further down.
        const QHash<QString, std::function<QWidget *()>> make = {
            {"TMainForm", [&] { return new TMainForm(m_session.get()); }},
            {"TLoginDlg", [] { return new TLoginDlg; }},
            {"Tm_FirstAdminDlg", [] { return new Tm_FirstAdminDlg; }},
            {"TCaseDataForm", [&] { return caseWindow(QString()); }},
            {"Tm_FrameCaseBLSY", [&] { return caseWindow(screen); }},
            {"Tm_FrameCaseBCJL", [&] { return caseWindow(screen); }},
            {"Tm_FrameCaseCFJL", [&] { return caseWindow(screen); }},
            {"Tm_FrameCaseJKJC", [&] { return caseWindow(screen); }},
            {"Tm_FrameCaseFZJC", [&] { return caseWindow(screen); }},
            {"Tm_LCZDDlg", [&] { return new Tm_LCZDDlg(nullptr, m_case); }},
            {"Tm_CaseListDlg", [&] { return new Tm_CaseListDlg(m_user, prompt, false, -1); }},
            {"Tm_CaseSearchDlg", [] { return new Tm_CaseSearchDlg; }},
            {"Tm_XYRecipeDlg", [&] { return new Tm_XYRecipeDlg(nullptr, m_case, m_user, 0); }},
            {"Tm_ZYFJRecipeDlg", [&] { return new Tm_ZYFJRecipeDlg(nullptr, m_case, m_user); }},
            {"Tm_XYSelDlg", [&] { return new Tm_XYSelDlg(nullptr, prompt, db); }},
            {"Tm_ZYSelDlg", [&] { return new Tm_ZYSelDlg(nullptr, prompt, db); }},
            {"Tm_ZYFJSelDlg", [&] { return new Tm_ZYFJSelDlg(nullptr, prompt, db); }},
            {"Tm_ZYTypeSelDlg", [&] { return new Tm_ZYTypeSelDlg(nullptr, prompt, db); }},
            {"Tm_RecipeSelDlg", [&] { return new Tm_RecipeSelDlg(nullptr, prompt, m_caseNumber, db); }},
            {"Tm_RecipePrintDlg", [&] { return new Tm_RecipePrintDlg(nullptr, m_case, m_user); }},
            {"Tm_RecipeTotalDlg", [] { return new Tm_RecipeTotalDlg; }},
            {"Tm_InOutHospitalRegisterDlg", [&] { return new Tm_InOutHospitalRegisterDlg(m_user); }},
            {"Tm_PatientGetBedAndDoctor", [&] { return new Tm_PatientGetBedAndDoctor(m_user); }},
            {"Tm_WardBedSelDlg", [&] { return new Tm_WardBedSelDlg(section); }},
            {"Tm_FeeCommonInputDlg", [&] { return new Tm_FeeCommonInputDlg(m_caseNumber, m_user); }},
            {"Tm_PatientPayFeeDlg", [&] { return new Tm_PatientPayFeeDlg(m_user); }},
            {"Tm_PatientFeeQueryDlg", [&] { return new Tm_PatientFeeQueryDlg(m_user); }},
            {"Tm_ZYFeeSetupDlg", [] { return new Tm_ZYFeeSetupDlg; }},
            {"Tm_SectionAndUserSetup", [&] { return new Tm_SectionAndUserSetup(m_user); }},
            {"Tm_UserRightSetDlg", [&] { return new Tm_UserRightSetDlg(m_user); }},
            {"Tm_SectionAndUserSelDlg", [&] { return new Tm_SectionAndUserSelDlg(prompt, 0); }},
            {"Tm_UserLoginoutDataDlg", [] { return new Tm_UserLoginoutDataDlg; }},
            {"Tm_CaseAnalysisDlg", [] { return new Tm_CaseAnalysisDlg; }},
            {"Tm_PatientBookDlg", [&] { return new Tm_PatientBookDlg(m_user); }},
            {"Tm_MedicalNote", [&] { return new Tm_MedicalNote(&m_case, m_user); }},
            {"Tm_StudyCampus", [&] { return new Tm_StudyCampus(m_user); }},
            {"Tm_UserWorkNote", [&] { return new Tm_UserWorkNote(m_user); }},
            {"Tm_DataLibManageDlg", [] { return new Tm_DataLibManageDlg; }},
            {"Tm_Frame_MZCaseSetup", [&] { return new Tm_Frame_MZCaseSetup(db); }},
            {"Tm_InputDlg", [] { return new Tm_InputDlg; }},
            {"Tm_WizardDlg", [] { return new Tm_WizardDlg; }},
            {"Tm_HelpWindow", [] {
                 auto *help = new Tm_HelpWindow;
                 // The help window otherwise deletes itself when closed. That is turned off so the
                 // caller's unique_ptr stays the only owner. A page is opened so that the window
                 // has content to check.
                 help->setAttribute(Qt::WA_DeleteOnClose, false);
                 help->OpenPage(QStringLiteral("Tm_XYRecipeDlg"));
                 return help;
             }},
        };
        // An unknown name gives nullptr, which each test reports as a failure.
        if (!make.contains(screen))
            return nullptr;
        QWidget *window = make.value(screen)();
        // Shown here only if the constructor has not already shown it.
        if (!window->isVisible())
            window->show();
        // An unexposed window is only warned about; the checks still run.
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("%s not exposed", qPrintable(screen));
        // The window is made active so keyboard focus and Tab land in it. The short wait lets
        // pending events settle.
        QApplication::setActiveWindow(window);
        QTest::qWait(20);
        // For the case window, every page whose help page name equals `screen` is shown. Each case
        // page row therefore checks its own page.
        if (auto *form = qobject_cast<TCaseDataForm *>(window)) {
            for (int i = 0; i < TCaseDataForm::PageCount; ++i)
                if (Tm_HelpWindow::PageOf(form->page(i)) == screen)
                    form->ShowPage(i);
            QTest::qWait(20);
        }
        return window;
    }

    QWidget *caseWindow(const QString &)
    {
        // The case number is passed as text; the argument naming the screen is not used.
        return new TCaseDataForm(nullptr, QString::number(m_caseNumber), m_user, 0xff);
    }

    // Gathers the Alt letter of each visible caption. Sources are buttons, labels with a buddy (a
    // label without one moves focus nowhere), group box titles, each tab of a tab bar, and visible
    // menu titles. Example: "查找(&S):" gives Alt+S. A letter with two or more owners is reported as
    // "Alt+S: owner / owner", unless kSharedLetters lists that letter for this screen.
    static QStringList sharedLetters(QWidget *window, const QString &screen)
    {
        QMultiHash<QString, QString> owners;
        auto note = [&](const QString &text, const QString &who) {
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty())
                owners.insert(key.toString(), who);
        };
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->window() != window || !w->isVisible())
                continue;
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                note(button->text(), describe(w));
            else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
                note(label->text(), QStringLiteral("label \"%1\"").arg(label->text()));
            else if (auto *box = qobject_cast<QGroupBox *>(w))
                note(box->title(), QStringLiteral("group \"%1\"").arg(box->title()));
            else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
                for (int i = 0; i < tabs->count(); ++i)
                    note(tabs->tabText(i), QStringLiteral("tab \"%1\"").arg(tabs->tabText(i)));
            } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
                for (QAction *menu : bar->actions())
                    if (menu->isVisible())
                        note(menu->text(), QStringLiteral("menu \"%1\"").arg(menu->text()));
            }
        }
        QStringList shared;
        for (const QString &key : owners.uniqueKeys())
            if (owners.count(key) > 1 && !kSharedLetters.contains(screen, key))
                shared << key + QStringLiteral(": ") + QStringList(owners.values(key)).join(QStringLiteral(" / "));
        return shared;
    }

    // A label needs its minimum size hint. A word-wrapped label needs only the height its text
    // takes at its current width, so the width is set to 0 there. Other buttons, such as check and
    // radio boxes, need their full size hint, indicator included. Every other widget is skipped.
    static QStringList clippedCaptions(QWidget *window)
    {
        QStringList clipped;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->window() != window || !w->isVisible())
                continue;
            QSize need;
            if (auto *label = qobject_cast<QLabel *>(w)) {
                if (label->text().isEmpty())
                    continue;
                need = label->minimumSizeHint();
                if (label->wordWrap())
                    need = QSize(0, label->heightForWidth(label->width()));
            } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                if (button->text().isEmpty())
                    continue;
                need = button->sizeHint();
                // Needed size: caption size with the mnemonic ampersand hidden, plus the icon
                // width and 4 pixels when there is an icon. Text under the icon takes the wider of
                // the two, and an icon-only tool button has no caption to clip.
                if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w)) {
                    // Push buttons like a width of their own; what counts is the caption.
                    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
                    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
                    auto *tool = qobject_cast<QToolButton *>(w);
                    const Qt::ToolButtonStyle style = tool ? tool->toolButtonStyle() : Qt::ToolButtonTextBesideIcon;
                    if (style == Qt::ToolButtonIconOnly)
                        continue;
                    if (style == Qt::ToolButtonTextUnderIcon)
                        need = QSize(qMax(text.width(), icon), text.height());
                    else
                        need = QSize(text.width() + icon, text.height());
                }
            } else {
                continue;
            }
            // One pixel of slack on each side. Example: a button 80x24 whose caption needs 83x18
            // is reported as "... 80x24 < 83x18".
            if (w->width() + 1 < need.width() || w->height() + 1 < need.height())
                clipped << QStringLiteral("%1 %2x%3 < %4x%5")
                               .arg(describe(w))
                               .arg(w->width())
                               .arg(w->height())
                               .arg(need.width())
                               .arg(need.height());
        }
        return clipped;
    }

    // Rows are every screen class the help window lists, plus the help window itself. A listed
    // screen with no factory in open() fails its rows.
    static void addScreens()
    {
        QTest::addColumn<QString>("screen");
        // The manual's screens, and the manual itself.
        QStringList screens = Tm_HelpWindow::ScreenClasses();
        screens << QStringLiteral("Tm_HelpWindow");
        for (const QString &screen : screens)
            QTest::newRow(qPrintable(screen)) << screen;
    }

private slots:
    void initTestCase()
    {
        // Installed first, so no message box can block start-up or the demo data setup.
        Prompter::install(&m_prompter);
        // The program's style, font and the labels' pairing of every window, as at start.
        SetUpApplication(*qApp);
        QString error;
        QVERIFY2(m_module.open(&error), qPrintable(error));
        // The && chain stops at the first Ensure that fails, and `error` then holds that step's
        // message.
        QVERIFY2(DemoData::Ensure(&error) && DemoCases::Ensure(&error) && DemoLibrary::Ensure(&error)
                     && DemoWard::Ensure(&error) && DemoFees::Ensure(&error) && DemoPages::Ensure(&error)
                     && DemoRecipes::Ensure(&error) && DemoRecipeStats::Ensure(&error) && DemoAdmin::Ensure(&error)
                     && DemoAids::Ensure(&error),
                 qPrintable(error));
        QSqlQuery q(m_module.db());
        // Picks the lowest CaseSN with HasOuted = 0; the next QVERIFY requires at least one such
        // case in the demo data.
        QVERIFY(q.exec(QStringLiteral("SELECT \"CaseSN\" FROM \"ZYBL_CaseLibrary\" WHERE \"HasOuted\" = 0 "
                                      "ORDER BY \"CaseSN\"")));
        QVERIFY(q.next());
        m_caseNumber = q.value(0).toInt();
        QVERIFY(CaseStore::current().LoadCase(QString::number(m_caseNumber), m_case, &error));
        m_user.UserName = DemoData::kAdministrator;
        m_user.UserSN = 1;
        m_user.Rights = Rights::allRights();
        const QList<StaffStore::Section> sections = StaffStore(m_module.db()).sections();
        QVERIFY(!sections.isEmpty());
        m_user.SectionSN = sections.first().sn;
        m_session = std::make_unique<LoginSession>();
    }
    // Torn down in reverse order: the session before the module's database closes, and the
    // prompter last.
    void cleanupTestCase()
    {
        m_session.reset();
        m_module.close();
        Prompter::install(nullptr);
    }

    // Worked cases for FromLabel. The mnemonic ampersand goes whether it sits inside the text or
    // in "(&C)" after the colon. A trailing ASCII or full-width colon is dropped, and other
    // parentheses stay. "&&" becomes a literal "&", and rich text tags are removed.
    void labelNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("mnemonic") << QStringLiteral("查找(&S):") << QStringLiteral("查找");
        QTest::newRow("full-width") << QStringLiteral("病人姓名：") << QStringLiteral("病人姓名");
        QTest::newRow("colon first") << QStringLiteral("病程内容:(&C)") << QStringLiteral("病程内容");
        QTest::newRow("inner") << QStringLiteral("药物列表(&L)(右键菜单设置当前药物):")
                               << QStringLiteral("药物列表(右键菜单设置当前药物)");
        QTest::newRow("latin") << QStringLiteral("&Name && Co:") << QStringLiteral("Name & Co");
        QTest::newRow("rich") << QStringLiteral("<b>床号</b>:") << QStringLiteral("床号");
    }
    void labelNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(AccessNames::FromLabel(text), name);
    }

    // The labels find their fields in forms, grids and rows; a screen's own
    // name or buddy stays.
    void pairsFromLayouts()
    {
        // The widgets get no parent here. The layout set on `window` further down reparents them,
        // so `window` owns them all. The pairings are checked only after the window is shown and
        // exposed.
        QWidget window;
        auto *form = new QFormLayout;
        auto *nameLabel = new QLabel(QStringLiteral("姓名(&N):"));
        auto *nameEdit = new QLineEdit;
        form->addRow(nameLabel, nameEdit);
        auto *grid = new QGridLayout;
        auto *bedLabel = new QLabel(QStringLiteral("床号:"));
        auto *bed = new QComboBox;
        auto *listLabel = new QLabel(QStringLiteral("病人列表(&L):"));
        auto *list = new QListWidget;
        grid->addWidget(bedLabel, 0, 0);
        grid->addWidget(bed, 0, 1);
        grid->addWidget(listLabel, 1, 0);
        // The list sits below its label in a cell spanning two columns, so a label can pair
        // downward as well as to the right.
        grid->addWidget(list, 2, 0, 1, 2);
        auto *row = new QHBoxLayout;
        auto *ownLabel = new QLabel(QStringLiteral("备注(&M):"));
        auto *own = new QLineEdit;
        own->setAccessibleName(QStringLiteral("医嘱备注"));
        auto *caption = new QLabel(QStringLiteral("合计:"));
        auto *sum = new QLineEdit;
        // NamesNothing keeps this caption from pairing, so `sum` must end up with no name.
        AccessNames::NamesNothing(caption);
        row->addWidget(ownLabel);
        row->addWidget(own);
        row->addWidget(caption);
        row->addWidget(sum);
        auto *layout = new QVBoxLayout(&window);
        layout->addLayout(form);
        layout->addLayout(grid);
        layout->addLayout(row);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(nameLabel->buddy(), nameEdit);
        // The line edit's name is checked on its property, but the combo box, list and `own` are
        // checked through the accessibility interface, since their names reach it from the buddy
        // or, for `own`, from its own setting.
        QCOMPARE(nameEdit->accessibleName(), QStringLiteral("姓名"));
        QCOMPARE(bedLabel->buddy(), bed);
        QCOMPARE(accessibleName(bed), QStringLiteral("床号"));
        QCOMPARE(listLabel->buddy(), list);
        QCOMPARE(accessibleName(list), QStringLiteral("病人列表"));
        QCOMPARE(ownLabel->buddy(), own);
        QCOMPARE(accessibleName(own), QStringLiteral("医嘱备注"));
        QVERIFY(!caption->buddy());
        QVERIFY(sum->accessibleName().isEmpty());
    }

    // A caption that is a link is reached by Tab and followed with Enter.
    void linkCaptionsAnswerTheKeyboard()
    {
        // The link label sits between two edits. Tab from the first edit must stop on it, Return
        // must emit linkActivated with the href, and the edit after it must take the link's text
        // as its name.
        QWidget window;
        auto *edit = new QLineEdit;
        auto *link = new QLabel(QStringLiteral("<a href=\"time\">收费时间:</a>"));
        auto *time = new QLineEdit;
        auto *row = new QHBoxLayout(&window);
        row->addWidget(edit);
        row->addWidget(link);
        row->addWidget(time);
        QSignalSpy followed(link, &QLabel::linkActivated);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), link);
        QTest::keyClick(link, Qt::Key_Return);
        QCOMPARE(followed.count(), 1);
        QCOMPARE(followed.first().first().toString(), QStringLiteral("time"));
        QCOMPARE(accessibleName(time), QStringLiteral("收费时间"));
    }

    // (a) a name from its label or its own caption for every control.
    void everyControlIsNamed_data() { addScreens(); }
    // Tab bars are left out, since their tabs carry the names.
    void everyControlIsNamed()
    {
        QFETCH(QString, screen);
        std::unique_ptr<QWidget> window(open(screen));
        QVERIFY2(window, "no way to open this screen in the test");
        const QStringList unnamed = onEveryTab(window.get(), [&] {
            QStringList found;
            for (QWidget *w : controlsOf(window.get()))
                if (accessibleName(w).isEmpty() && !qobject_cast<QTabBar *>(w))
                    found << describe(w);
            return found;
        });
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // (b) Tab from the first control visits every control and comes back.
    void tabVisitsEveryControl_data() { addScreens(); }
    // Steps: find the first control in the focus chain, then press Tab until focus returns to it,
    // within at most 4 × controls + 10 presses (5 controls give 30). Then every control must have
    // been visited, apart from radios excused by their group. Finally the visiting order must
    // match the layout order.
    void tabVisitsEveryControl()
    {
        QFETCH(QString, screen);
        std::unique_ptr<QWidget> window(open(screen));
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QList<QWidget *> controls = controlsOf(window.get());
        if (controls.isEmpty())
            return;
        // The first control in the focus chain.
        QWidget *first = nullptr;
        // Follows the focus chain from the window itself, stopping at the first widget that is a
        // control or when the chain comes round to the window.
        for (QWidget *w = window->nextInFocusChain(); w != window.get() && !first; w = w->nextInFocusChain())
            if (controls.contains(w))
                first = w;
        QVERIFY(first);
        first->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), first);
        QSet<QWidget *> visited = {first};
        QList<QWidget *> sequence = {first};
        QWidget *at = first;
        bool back = false;
        for (int step = 0; step < 4 * controls.size() + 10 && !back; ++step) {
            QTest::keyClick(at, Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY2(now, "focus lost");
            // Focus must neither vanish nor move to another top-level window.
            QVERIFY2(now->window() == window.get(), qPrintable(QStringLiteral("focus left the window to ") + describe(now)));
            // A widget that keeps focus on Tab, such as a grid moving between cells, gets up to
            // 200 more presses to let go.
            if (now == at) {
                // A grid walks its cells; it must let go at its end.
                for (int more = 0; more < 200 && now == at; ++more) {
                    QTest::keyClick(at, Qt::Key_Tab);
                    now = QApplication::focusWidget();
                }
                QVERIFY2(now != at, qPrintable(QStringLiteral("Tab is caught in ") + describe(at)));
            }
            back = now == first;
            if (!visited.contains(now))
                sequence << now;
            visited.insert(now);
            at = now;
        }
        QVERIFY2(back, qPrintable(QStringLiteral("Tab does not come back to the first control, it stays about ")
                                  + describe(at)));
        QStringList missed;
        for (QWidget *w : controls)
            if (!visited.contains(w) && !reachedWithItsGroup(w, visited))
                missed << describe(w);
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not reached: ") + missed.join(QStringLiteral(", "))));

        // In the order of the layouts: top to bottom, left to right (a tab
        // bar's scroll buttons are the tab bar's business).
        QList<QWidget *> expected;
        // The layout order keeps only widgets that Tab visited, each once.
        for (QWidget *w : AccessNames::LayoutOrder(window.get()))
            if (visited.contains(w) && !expected.contains(w))
                expected << w;
        // The Tab sequence is cut to the same widgets and rotated to start where the layout
        // starts. Example: sequence B, C, A with layout A, B, C becomes A, B, C. The two are then
        // compared place by place, and their lengths must match.
        sequence.removeIf([&](QWidget *w) { return !expected.contains(w); });
        QVERIFY(!expected.isEmpty());
        const qsizetype start = sequence.indexOf(expected.first());
        QVERIFY(start >= 0);
        std::rotate(sequence.begin(), sequence.begin() + start, sequence.end());
        for (qsizetype i = 0; i < qMin(sequence.size(), expected.size()); ++i)
            QVERIFY2(sequence.at(i) == expected.at(i),
                     qPrintable(QStringLiteral("after %1 Tab goes to %2, the layout has %3 next")
                                    .arg(i ? describe(sequence.at(i - 1)) : QStringLiteral("the start"),
                                         describe(sequence.at(i)), describe(expected.at(i)))));
        QCOMPARE(sequence.size(), expected.size());
    }

    // (c) one control per Alt letter in a window.
    void mnemonicsAreUnique_data() { addScreens(); }
    // The Alt letters are checked on the window as opened and on each tab page.
    void mnemonicsAreUnique()
    {
        QFETCH(QString, screen);
        std::unique_ptr<QWidget> window(open(screen));
        QVERIFY(window);
        const QStringList shared = onEveryTab(window.get(), [&] { return sharedLetters(window.get(), screen); });
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QStringLiteral("; "))));
    }

    // (d) no caption cut off, at any scale the run was started with.
    void captionsFit_data() { addScreens(); }
    void captionsFit()
    {
        QFETCH(QString, screen);
        std::unique_ptr<QWidget> window(open(screen));
        QVERIFY(window);
        // The screenshot shows the window as opened, before any tab page is switched.
        if (const QString dir = qEnvironmentVariable("ZYBL_SHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            window->grab().save(QDir(dir).filePath(screen + QStringLiteral(".png")));
        }
        const QStringList clipped = onEveryTab(window.get(), [&] { return clippedCaptions(window.get()); });
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets need; the other test gets by with
// QTEST_GUILESS_MAIN.
QTEST_MAIN(TestAccess)
#include "tst_access.moc"
