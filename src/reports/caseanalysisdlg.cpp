/*
 * Two report pages in one dialog: an age band or an address text selects cases, optionally of one
 * sex, and shows them with their count. Each page's button runs a query through a ReportStore on
 * the current main database. It then hands the rows to that page's own CaseAnalysisModel, which
 * turns a row into display texts only when the grid asks. A refused input or a failed read returns
 * before the model is touched, so the grid and the count label keep their previous contents.
 */
#include "reports/caseanalysisdlg.h"

#include "core/casedatamodule.h"
#include "ui/accessnames.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shows an input problem as an error-icon message titled 提示; each caller returns right after it,
// so no query runs.
void refuse(const QString &text)
{
    Prompter::instance().message(text, QStringLiteral("提示"), Prompter::Icon::Error);
}

// Only the first five columns get fixed pixel widths; any further column keeps whatever width the
// view gives it.
QTableView *grid(QWidget *parent, const char *name, QAbstractItemModel *model)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    SetUpRecordGrid(view);
    const int widths[] = {80, 80, 50, 60, 240};
    for (int c = 0; c < 5; ++c)
        view->setColumnWidth(c, widths[c]);
    return view;
}

QLabel *explanation(QWidget *parent, const char *text)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Replaces all rows in one model reset, so attached views drop the old rows and re-read the
// counts; the stored time is the moment data() computes ages from.
void CaseAnalysisModel::setRows(const QList<ReportStore::AnalysisRow> &rows, const QDateTime &now)
{
    beginResetModel();
    m_rows = rows;
    m_now = now;
    endResetModel();
}

int CaseAnalysisModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CaseAnalysisModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

// Builds all six texts of the row on every call and picks one column. A column past the list gives
// empty text through value(), and any role other than display gives nothing, so no alignment or
// colour is set here.
QVariant CaseAnalysisModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    return ReportStore::AnalysisTexts(m_rows.at(index.row()), m_now).value(index.column());
}

// Horizontal display titles come from the store's fixed list of six; row headers and other roles
// fall back to the base class.
QVariant CaseAnalysisModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return ReportStore::AnalysisTitles().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Tm_CaseAnalysisDlg::Tm_CaseAnalysisDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tm_CaseAnalysisDlg"));
    setWindowTitle(QStringLiteral("分类分析病人基本情况"));
    // The models must exist before the pages are built, because buildAgePage and buildAddressPage
    // attach them to their grids.
    m_ageModel = new CaseAnalysisModel(this);
    m_addressModel = new CaseAnalysisModel(this);
    m_PageControl_Analysis = new QTabWidget(this);
    m_PageControl_Analysis->setObjectName(QStringLiteral("m_PageControl_Analysis"));
    m_PageControl_Analysis->addTab(buildAgePage(), QStringLiteral("分析病人年龄阶段"));
    m_PageControl_Analysis->addTab(buildAddressPage(), QStringLiteral("分析病人地域来源"));
    // The dialog opens on the second tab, the address analysis.
    m_PageControl_Analysis->setCurrentIndex(1);
    m_BitBtn_Exit = new QPushButton(QStringLiteral("退出窗口(&X)"), this);
    m_BitBtn_Exit->setObjectName(QStringLiteral("m_BitBtn_Exit"));
    connect(m_BitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_BitBtn_Exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_PageControl_Analysis, 1);
    layout->addLayout(bottom);
    resize(860, 600);
    // Tab follows the layout: top to bottom, left to right.
    AccessNames::OrderTabsByLayout(this);
}

// Stores the new button group through `buttons`; the ids 0, 1 and 2 given below are the ones sexOf
// and setSexFilter read. Because 所有人 starts checked, a query run before any click counts both
// sexes.
QGroupBox *Tm_CaseAnalysisDlg::sexGroup(const char *name, QButtonGroup **buttons)
{
    auto *group = new QGroupBox(QStringLiteral("统计筛选"), this);
    group->setObjectName(QString::fromLatin1(name));
    *buttons = new QButtonGroup(group);
    auto *layout = new QVBoxLayout(group);
    const char *const captions[] = {"所有人", "仅男性", "仅女性"};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(captions[i]), group);
        radio->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        (*buttons)->addButton(radio, i);
        layout->addWidget(radio);
    }
    (*buttons)->button(0)->setChecked(true);
    return group;
}

// Id 1 maps to male and 2 to female; id 0, and the -1 a group reports with nothing checked, both
// mean no sex filter.
ReportStore::Sex Tm_CaseAnalysisDlg::sexOf(QButtonGroup *buttons)
{
    switch (buttons->checkedId()) {
    case 1: return ReportStore::Sex::Male;
    case 2: return ReportStore::Sex::Female;
    default: return ReportStore::Sex::All;
    }
}

// Any group other than the age page's box drives the address page's buttons. A choice with no
// button, such as 3 or -1, leaves the current selection unchanged.
void Tm_CaseAnalysisDlg::setSexFilter(QGroupBox *group, int choice)
{
    QButtonGroup *buttons = group == m_RadioGroup_AgeSex ? m_ageSex : m_addressSex;
    if (QAbstractButton *button = buttons->button(choice))
        button->setChecked(true);
}

QWidget *Tm_CaseAnalysisDlg::buildAgePage()
{
    auto *page = new QWidget(this);
    m_SpinEdit_AgeBegin = new QSpinBox(page);
    m_SpinEdit_AgeBegin->setObjectName(QStringLiteral("m_SpinEdit_AgeBegin"));
    // Both spin boxes accept 1 to 99 and start at the band 20 to 30; nothing here keeps begin at
    // or below end, and QueryAge checks that when it runs.
    m_SpinEdit_AgeBegin->setRange(1, 99);
    m_SpinEdit_AgeBegin->setValue(20);
    m_SpinEdit_AgeEnd = new QSpinBox(page);
    m_SpinEdit_AgeEnd->setObjectName(QStringLiteral("m_SpinEdit_AgeEnd"));
    m_SpinEdit_AgeEnd->setRange(1, 99);
    m_SpinEdit_AgeEnd->setValue(30);
    m_RadioGroup_AgeSex = sexGroup("m_RadioGroup_AgeSex", &m_ageSex);
    m_BitBtn_QuertAge = new QPushButton(QStringLiteral("开始分析(&S)"), page);
    m_BitBtn_QuertAge->setObjectName(QStringLiteral("m_BitBtn_QuertAge"));
    m_Label_AgeTotal = new QLabel(QStringLiteral("本次统计病案数:"), page);
    m_Label_AgeTotal->setObjectName(QStringLiteral("m_Label_AgeTotal"));
    m_DBGrid_Age = grid(page, "m_DBGrid_Age", m_ageModel);

    auto *ages = new QHBoxLayout;
    ages->addWidget(new QLabel(QStringLiteral("起始年龄"), page));
    ages->addWidget(m_SpinEdit_AgeBegin);
    ages->addSpacing(16);
    ages->addWidget(new QLabel(QStringLiteral("截止年龄"), page));
    ages->addWidget(m_SpinEdit_AgeEnd);
    ages->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addLayout(ages);
    left->addWidget(explanation(page, "    输入开始年龄和截止年龄，系统将统计在此年龄段的全部病人。"));
    left->addWidget(m_BitBtn_QuertAge, 0, Qt::AlignLeft);
    left->addWidget(m_Label_AgeTotal);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(m_RadioGroup_AgeSex);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("本次统计结果:"), page));
    layout->addWidget(m_DBGrid_Age, 1);
    connect(m_BitBtn_QuertAge, &QPushButton::clicked, this, &Tm_CaseAnalysisDlg::QueryAge);
    return page;
}

QWidget *Tm_CaseAnalysisDlg::buildAddressPage()
{
    auto *page = new QWidget(this);
    m_Edit_Address = new QLineEdit(page);
    m_Edit_Address->setObjectName(QStringLiteral("m_Edit_Address"));
    m_RadioGroup_AddressSex = sexGroup("m_RadioGroup_AddressSex", &m_addressSex);
    m_BitBtn_QueryAddress = new QPushButton(QStringLiteral("开始分析(&S)"), page);
    m_BitBtn_QueryAddress->setObjectName(QStringLiteral("m_BitBtn_QueryAddress"));
    m_Label_AddressTotal = new QLabel(QStringLiteral("本次统计病案数:"), page);
    m_Label_AddressTotal->setObjectName(QStringLiteral("m_Label_AddressTotal"));
    m_DBGrid_Address = grid(page, "m_DBGrid_Address", m_addressModel);

    auto *address = new QHBoxLayout;
    address->addWidget(new QLabel(QStringLiteral("输入将分析地址:"), page));
    address->addWidget(m_Edit_Address, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(address);
    left->addWidget(explanation(page, "    输入将分析地址，开始分析那些病人是来自该地址，并统计总人数。"));
    left->addWidget(m_BitBtn_QueryAddress, 0, Qt::AlignLeft);
    left->addWidget(m_Label_AddressTotal);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(m_RadioGroup_AddressSex);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("本次统计结果:"), page));
    layout->addWidget(m_DBGrid_Address, 1);
    connect(m_BitBtn_QueryAddress, &QPushButton::clicked, this, &Tm_CaseAnalysisDlg::QueryAddress);
    return page;
}

void Tm_CaseAnalysisDlg::QueryAge()
{
    const int from = m_SpinEdit_AgeBegin->value();
    const int to = m_SpinEdit_AgeEnd->value();
    // Equal ends are let through; only a begin above the end is refused, before any database work.
    if (to < from) {
        refuse(QStringLiteral("开始分析年龄不能大于截止分析年龄必!"));
        return;
    }
    // With 20 and 30, the store looks for birthdays from 10950 to 7300 days before this moment,
    // and the model later shows each age as of this same moment.
    const QDateTime at = now();
    bool ok = false;
    // A store is made per query over the database that is current at click time; its lastError
    // text is read only when ok comes back false.
    ReportStore store(Tm_CaseDataModule::currentMainDb());
    const QList<ReportStore::AnalysisRow> rows = store.AgeAnalysis(from, to, at, sexOf(m_ageSex), &ok);
    if (!ok) {
        Prompter::instance().message(QStringLiteral("无法读取病案资料!\n") + store.lastError(), QStringLiteral("错误..."),
                                     Prompter::Icon::Error);
        return;
    }
    // The count is the number of rows returned, e.g. 本次统计病案数:12 for twelve cases.
    m_ageModel->setRows(rows, at);
    m_Label_AgeTotal->setText(QStringLiteral("本次统计病案数:%1").arg(rows.size()));
}

void Tm_CaseAnalysisDlg::QueryAddress()
{
    // Surrounding spaces are dropped before the check and the search, so an address of only spaces
    // is refused like an empty one.
    const QString text = m_Edit_Address->text().trimmed();
    if (text.isEmpty()) {
        refuse(QStringLiteral("必须输入地址才能分析!"));
        return;
    }
    bool ok = false;
    ReportStore store(Tm_CaseDataModule::currentMainDb());
    const QList<ReportStore::AnalysisRow> rows = store.AddressAnalysis(text, sexOf(m_addressSex), &ok);
    if (!ok) {
        Prompter::instance().message(QStringLiteral("无法读取病案资料!\n") + store.lastError(), QStringLiteral("错误..."),
                                     Prompter::Icon::Error);
        return;
    }
    // The address query has no time bound; the clock is read here only so the model can show each
    // row's age.
    m_addressModel->setRows(rows, now());
    m_Label_AddressTotal->setText(QStringLiteral("本次统计病案数:%1").arg(rows.size()));
}
