#include "app/helpwindow.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

struct Entry {
    const char *page;  // resource base name: a class name or a general page
    const char *group; // its heading in the contents
    const char *title;
};

// The contents in reading order; every screen class of the program has its line.
const QList<Entry> &entries()
{
    static const QList<Entry> list = {
        {"index", "开始", "使用说明首页"},
        {"start", "开始", "第一次使用:管理员入门"},
        {"keyboard", "开始", "键盘操作与常用按键"},
        {"TMainForm", "主窗口与登录", "主窗口"},
        {"TLoginDlg", "主窗口与登录", "系统登陆"},
        {"Tm_FirstAdminDlg", "主窗口与登录", "建立第一个管理员"},
        {"TCaseDataForm", "住院病历", "病案窗口"},
        {"Tm_FrameCaseBLSY", "住院病历", "病历首页"},
        {"Tm_LCZDDlg", "住院病历", "历次诊断处理"},
        {"Tm_FrameCaseBCJL", "住院病历", "病程记录"},
        {"Tm_FrameCaseCFJL", "住院病历", "电子处方"},
        {"Tm_FrameCaseJKJC", "住院病历", "监测记录"},
        {"Tm_FrameCaseFZJC", "住院病历", "辅助检查(检验单)"},
        {"Tm_CaseListDlg", "住院病历", "病案列表"},
        {"Tm_CaseSearchDlg", "住院病历", "病案检索"},
        {"Tm_XYRecipeDlg", "处方", "西药处方录入"},
        {"Tm_ZYFJRecipeDlg", "处方", "中药方剂处方录入"},
        {"Tm_XYSelDlg", "处方", "西药选择"},
        {"Tm_ZYSelDlg", "处方", "中药选择"},
        {"Tm_ZYFJSelDlg", "处方", "方剂选择"},
        {"Tm_ZYTypeSelDlg", "处方", "中药类别"},
        {"Tm_RecipeSelDlg", "处方", "住院处方选择"},
        {"Tm_RecipePrintDlg", "处方", "处方打印"},
        {"Tm_RecipeTotalDlg", "处方", "处方查询统计"},
        {"Tm_InOutHospitalRegisterDlg", "出入院与费用", "出入院登记及资料修改"},
        {"Tm_PatientGetBedAndDoctor", "出入院与费用", "分配病人床位及主管人员"},
        {"Tm_WardBedSelDlg", "出入院与费用", "病房床位选择"},
        {"Tm_FeeCommonInputDlg", "出入院与费用", "住院费用记帐"},
        {"Tm_PatientPayFeeDlg", "出入院与费用", "住院病人交费"},
        {"Tm_PatientFeeQueryDlg", "出入院与费用", "病人住院费用查询"},
        {"Tm_ZYFeeSetupDlg", "出入院与费用", "住院费用项目设置"},
        {"Tm_SectionAndUserSetup", "人员与权限", "科室及操作人员设置"},
        {"Tm_UserRightSetDlg", "人员与权限", "用户权限设置"},
        {"Tm_SectionAndUserSelDlg", "人员与权限", "操作员或科室选择"},
        {"Tm_UserLoginoutDataDlg", "人员与权限", "操作员登陆资料查阅"},
        {"Tm_CaseAnalysisDlg", "查询统计", "分类分析病人基本情况"},
        {"Tm_PatientBookDlg", "查询统计", "病人名册处理"},
        {"Tm_MedicalNote", "辅助功能", "医疗证明"},
        {"Tm_StudyCampus", "辅助功能", "医学知识顾问"},
        {"Tm_UserWorkNote", "辅助功能", "工作笔记与消息"},
        {"Tm_DataLibManageDlg", "系统维护", "系统数据维护"},
        {"Tm_Frame_MZCaseSetup", "系统维护", "系统数据维护的资料库页"},
        {"Tm_InputDlg", "通用窗口", "数据输入窗口"},
        {"Tm_WizardDlg", "通用窗口", "操作选择窗口"},
    };
    return list;
}

const QStringList kGeneralPages = {QStringLiteral("index"), QStringLiteral("start"), QStringLiteral("keyboard")};

QString pageText(const QString &page)
{
    QFile file(QStringLiteral(":/help/%1.html").arg(page));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString plainText(const QString &page)
{
    QTextDocument document;
    document.setHtml(pageText(page));
    return document.toPlainText();
}

QString titleOf(const QString &page)
{
    for (const Entry &e : entries())
        if (page == QLatin1String(e.page))
            return QString::fromUtf8(e.title);
    return page;
}

QPointer<Tm_HelpWindow> g_window;

// "qrc:/help/Tm_XYRecipeDlg.html#fields" is the page "Tm_XYRecipeDlg".
QString pageOfUrl(const QUrl &url)
{
    return url.path().section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
}

} // namespace

Tm_HelpWindow::Tm_HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Tm_HelpWindow"));
    setWindowTitle(QStringLiteral("系统使用说明"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_Button_Back = new QToolButton(this);
    m_Button_Back->setObjectName(QStringLiteral("m_Button_Back"));
    m_Button_Back->setText(QStringLiteral("后退(&B)"));
    m_Button_Back->setAccessibleName(QStringLiteral("后退"));
    m_Button_Forward = new QToolButton(this);
    m_Button_Forward->setObjectName(QStringLiteral("m_Button_Forward"));
    m_Button_Forward->setText(QStringLiteral("前进(&N)"));
    m_Button_Forward->setAccessibleName(QStringLiteral("前进"));
    m_Button_Home = new QToolButton(this);
    m_Button_Home->setObjectName(QStringLiteral("m_Button_Home"));
    m_Button_Home->setText(QStringLiteral("首页(&H)"));
    m_Button_Home->setAccessibleName(QStringLiteral("首页"));
    auto *searchLabel = new QLabel(QStringLiteral("查找(&S):"), this);
    m_Edit_Search = new QLineEdit(this);
    m_Edit_Search->setObjectName(QStringLiteral("m_Edit_Search"));
    m_Edit_Search->setPlaceholderText(QStringLiteral("输入要找的词,按回车"));
    m_Edit_Search->setAccessibleName(QStringLiteral("查找"));
    searchLabel->setBuddy(m_Edit_Search);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_Button_Back);
    bar->addWidget(m_Button_Forward);
    bar->addWidget(m_Button_Home);
    bar->addSpacing(16);
    bar->addWidget(searchLabel);
    bar->addWidget(m_Edit_Search, 1);

    m_Tree_Contents = new QTreeWidget(this);
    m_Tree_Contents->setObjectName(QStringLiteral("m_Tree_Contents"));
    m_Tree_Contents->setHeaderHidden(true);
    m_Tree_Contents->setAccessibleName(QStringLiteral("目录"));
    m_List_Results = new QListWidget(this);
    m_List_Results->setObjectName(QStringLiteral("m_List_Results"));
    m_List_Results->setAccessibleName(QStringLiteral("查找结果"));
    m_List_Results->hide();
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_Tree_Contents, 2);
    leftLayout->addWidget(m_List_Results, 1);

    m_Browser = new QTextBrowser(this);
    m_Browser->setObjectName(QStringLiteral("m_Browser"));
    m_Browser->setAccessibleName(QStringLiteral("说明内容"));
    m_Browser->setOpenExternalLinks(false);
    m_Browser->setSearchPaths({QStringLiteral(":/help")});

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_Browser);
    split->setStretchFactor(1, 1);
    split->setSizes({230, 620});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    resize(880, 640);

    fillContents();
    m_Button_Back->setEnabled(false);
    m_Button_Forward->setEnabled(false);
    connect(m_Button_Back, &QToolButton::clicked, m_Browser, &QTextBrowser::backward);
    connect(m_Button_Forward, &QToolButton::clicked, m_Browser, &QTextBrowser::forward);
    connect(m_Button_Home, &QToolButton::clicked, this, [this] { OpenPage(QStringLiteral("index")); });
    connect(m_Browser, &QTextBrowser::backwardAvailable, m_Button_Back, &QToolButton::setEnabled);
    connect(m_Browser, &QTextBrowser::forwardAvailable, m_Button_Forward, &QToolButton::setEnabled);
    connect(m_Tree_Contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        const QString page = item->data(0, Qt::UserRole).toString();
        if (!page.isEmpty())
            OpenPage(page);
    });
    connect(m_Tree_Contents, &QTreeWidget::itemClicked, m_Tree_Contents, &QTreeWidget::itemActivated);
    connect(m_Edit_Search, &QLineEdit::returnPressed, this, &Tm_HelpWindow::runSearch);
    connect(m_List_Results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { OpenPage(item->data(Qt::UserRole).toString()); });
    connect(m_List_Results, &QListWidget::itemClicked, m_List_Results, &QListWidget::itemActivated);
    // However a page was reached (contents, search, a link, back/forward, F1),
    // the contents show where the reader is.
    // The browser tells of a followed link before its source() says so: the
    // page comes from the signal.
    connect(m_Browser, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) { syncContents(pageOfUrl(url)); });
}

void Tm_HelpWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page opened before the window was shown was selected but could not be scrolled to.
    syncContents(CurrentPage());
}

QTreeWidgetItem *Tm_HelpWindow::ContentsItem(const QString &page) const
{
    if (page.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(m_Tree_Contents); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == page)
            return *it;
    return nullptr;
}

void Tm_HelpWindow::syncContents(const QString &page)
{
    setWindowTitle(QStringLiteral("系统使用说明 - ") + titleOf(page));
    QTreeWidgetItem *item = ContentsItem(page);
    if (!item) {
        m_Tree_Contents->clearSelection();
        return;
    }
    for (QTreeWidgetItem *group = item->parent(); group; group = group->parent())
        group->setExpanded(true);
    if (m_Tree_Contents->currentItem() != item)
        m_Tree_Contents->setCurrentItem(item);
    else if (!item->isSelected())
        item->setSelected(true);
    m_Tree_Contents->scrollToItem(item);
}

void Tm_HelpWindow::fillContents()
{
    QTreeWidgetItem *group = nullptr;
    QString groupName;
    for (const Entry &e : entries()) {
        if (!group || groupName != QString::fromUtf8(e.group)) {
            groupName = QString::fromUtf8(e.group);
            group = new QTreeWidgetItem(m_Tree_Contents, {groupName});
            group->setExpanded(true);
        }
        auto *item = new QTreeWidgetItem(group, {QString::fromUtf8(e.title)});
        item->setData(0, Qt::UserRole, QString::fromLatin1(e.page));
    }
}

QStringList Tm_HelpWindow::ScreenClasses()
{
    QStringList classes;
    for (const Entry &e : entries())
        if (!kGeneralPages.contains(QLatin1String(e.page)))
            classes << QString::fromLatin1(e.page);
    return classes;
}

QString Tm_HelpWindow::PageOf(const QObject *object)
{
    if (!object)
        return QString();
    const QStringList classes = ScreenClasses();
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        const QString name = QString::fromLatin1(meta->className());
        if (classes.contains(name))
            return name;
    }
    return QString();
}

QString Tm_HelpWindow::PageUrl(const QString &page)
{
    return QStringLiteral("qrc:/help/%1.html").arg(page);
}

QString Tm_HelpWindow::PageForFocus()
{
    // From the focused control outwards: a case page inside the case window
    // has its own page, the window its own.
    for (const QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        const QString page = PageOf(w);
        if (!page.isEmpty())
            return page;
    }
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    const QString page = PageOf(window);
    return page.isEmpty() ? QStringLiteral("index") : page;
}

Tm_HelpWindow *Tm_HelpWindow::ShowPage(const QString &page)
{
    QWidget *modal = QApplication::activeModalWidget();
    Tm_HelpWindow *window = nullptr;
    if (modal && !qobject_cast<Tm_HelpWindow *>(modal)) {
        // A window of the modal dialog's own is not blocked by it.
        window = modal->findChild<Tm_HelpWindow *>(QString(), Qt::FindDirectChildrenOnly);
        if (!window)
            window = new Tm_HelpWindow(modal);
    } else {
        if (!g_window)
            g_window = new Tm_HelpWindow;
        window = g_window;
    }
    window->OpenPage(page);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void Tm_HelpWindow::OpenPage(const QString &page)
{
    const QString name = QFile::exists(QStringLiteral(":/help/%1.html").arg(page)) ? page : QStringLiteral("index");
    m_Browser->setSource(QUrl(PageUrl(name)));
    // The same page again changes no source, yet the contents may have moved on.
    syncContents(CurrentPage());
}

QString Tm_HelpWindow::CurrentPage() const
{
    return pageOfUrl(m_Browser->source());
}

QStringList Tm_HelpWindow::Search(const QString &text)
{
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList pages;
    m_List_Results->clear();
    if (words.isEmpty()) {
        m_List_Results->hide();
        return pages;
    }
    for (const Entry &e : entries()) {
        const QString page = QString::fromLatin1(e.page);
        const QString content = plainText(page);
        bool all = true;
        for (const QString &word : words)
            all = all && content.contains(word, Qt::CaseInsensitive);
        if (!all)
            continue;
        pages << page;
        auto *item = new QListWidgetItem(QString::fromUtf8(e.title), m_List_Results);
        item->setData(Qt::UserRole, page);
    }
    if (pages.isEmpty())
        new QListWidgetItem(QStringLiteral("没有找到含有“%1”的说明").arg(text.trimmed()), m_List_Results);
    m_List_Results->show();
    return pages;
}

void Tm_HelpWindow::runSearch()
{
    const QStringList pages = Search(m_Edit_Search->text());
    if (!pages.isEmpty()) {
        m_List_Results->setCurrentRow(0);
        OpenPage(pages.first());
        m_Browser->find(m_Edit_Search->text().split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0));
    }
}
