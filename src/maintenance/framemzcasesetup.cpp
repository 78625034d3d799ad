#include "maintenance/framemzcasesetup.h"

#include "case/launchers.h"
#include "core/numfmt.h"
#include "core/pinyin.h"
#include "core/textutil.h"
#include "ui/accessnames.h"
#include "ui/librarymodel.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

void say(const QString &text)
{
    Prompter::instance().message(text, QStringLiteral("提示"), Prompter::Icon::Error);
}

} // namespace

Tm_Frame_MZCaseSetup::Tm_Frame_MZCaseSetup(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent), m_db(db), m_store(db)
{
    setObjectName(QStringLiteral("Tm_Frame_MZCaseSetup"));
    m_PageControl_Manage = new QTabWidget(this);
    m_PageControl_Manage->setObjectName(QStringLiteral("m_PageControl_Manage"));
    static const char *const captions[PageCount] = {"系统综合选项(&1)", "打印参数设置(&2)", "住院病案管理(&3)",
                                                    "处方中药方剂(&4)", "处方西药字典(&5)", "系统模板管理(&6)",
                                                    "住院病床设置(&7)"};
    // The first three pages stand empty until their screens are set in.
    for (int p = PageOptions; p <= PageCases; ++p)
        m_pages[p] = new QWidget(this);
    m_pages[PageHerbs] = buildHerbPage();
    m_pages[PageDrugs] = buildDrugPage();
    m_pages[PageTemplates] = buildTemplatePage();
    m_pages[PageBeds] = buildBedPage();
    for (int p = 0; p < PageCount; ++p)
        m_PageControl_Manage->addTab(m_pages[p], QString::fromUtf8(captions[p]));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_PageControl_Manage);

    connect(m_PageControl_Manage, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == PageTemplates)
            LoadTemplates();
    });
    m_PageControl_Manage->setCurrentIndex(PageHerbs);
    // Tab follows the layout: top to bottom, left to right.
    AccessNames::OrderTabsByLayout(this);
}

void Tm_Frame_MZCaseSetup::setPageWidget(Page page, QWidget *widget)
{
    if (page < PageOptions || page > PageCases || !widget)
        return;
    const QString caption = m_PageControl_Manage->tabText(page);
    m_PageControl_Manage->removeTab(page);
    delete m_pages[page];
    m_pages[page] = widget;
    m_PageControl_Manage->insertTab(page, widget, caption);
}

int Tm_Frame_MZCaseSetup::currentRow(QTableView *grid) const
{
    if (grid->model()->rowCount() == 0)
        return -1;
    return qMax(0, grid->currentIndex().row());
}

void Tm_Frame_MZCaseSetup::selectRow(QTableView *grid, int row)
{
    if (row < 0 || row >= grid->model()->rowCount())
        return;
    grid->selectRow(row);
    grid->scrollTo(grid->model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

void Tm_Frame_MZCaseSetup::reloadKeeping(LibraryModel *model, QTableView *grid)
{
    const int row = currentRow(grid);
    model->reload();
    if (model->rowCount() > 0)
        selectRow(grid, qBound(0, row, model->rowCount() - 1));
}

bool Tm_Frame_MZCaseSetup::failedWrite(const QString &message)
{
    const QString why = m_store.lastError();
    say(why.isEmpty() || why == message ? message : message + QStringLiteral("\n") + why);
    return false;
}

bool Tm_Frame_MZCaseSetup::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the pinyin field proposes the initials of the name, cut to the column.
    if (watched == m_Edit_XYPinYin && event->type() == QEvent::FocusIn) {
        const QString name = m_Edit_XYName->text().trimmed();
        if (!name.isEmpty())
            m_Edit_XYPinYin->setText(LibraryStore::fitted(LibraryStore::kDrugs, "PinYin", GetPinYinInitials(name)));
    }
    return QWidget::eventFilter(watched, event);
}
