/*
 * A patient roster dialog and its printout. The user picks a range on one of three tabs (case
 * numbers, admission dates, discharge dates). BuildBook turns that range into bounds for
 * ReportStore::Roster, with the operator's SectionSN as the department filter, and loads the rows
 * into a PatientBookModel. The model's ten header titles begin with "√" and can be rewritten,
 * colour included, through setHeaderData. Printing is allowed only after a build that returned
 * rows. The preview calls Render, which draws a centred title band and then the grid through
 * PrintGrid, using a second view that shares the model but is sized to the page.
 */
#include "reports/patientbookdlg.h"

#include "core/casedatamodule.h"
#include "core/oledate.h"
#include "core/settings.h"
#include "ui/columnmark.h"
#include "ui/printgrid.h"
#include "ui/printjob.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Title of the print preview window.
const QString kTitle = QStringLiteral("青岚舟病历系统-病人档案花名册打印");

// Date pickers start at today's date and show yyyy-MM-dd with a calendar popup.
QDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

} // namespace

// Every title starts as "√" plus the store's title, e.g. √住院号. Each title gets one colour slot,
// which starts as an invalid QVariant; that leaves the header its default colour until
// setHeaderData fills it.
PatientBookModel::PatientBookModel(QObject *parent) : QAbstractTableModel(parent)
{
    for (const QString &title : ReportStore::RosterTitles())
        m_titles << QStringLiteral("√") + title;
    m_titleColors.resize(m_titles.size());
}

// Resets only the rows; titles and their colours are untouched, so marks set on the header survive
// a rebuild.
void PatientBookModel::setRows(const QList<ReportStore::RosterRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// A row out of range gives empty text instead of failing, and RosterText gives empty text for an
// unknown column.
QString PatientBookModel::text(int row, int column) const
{
    return row >= 0 && row < m_rows.size() ? ReportStore::RosterText(m_rows.at(row), column) : QString();
}

int PatientBookModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PatientBookModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant PatientBookModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return text(index.row(), index.column());
}

// Only horizontal sections within the title list answer display text and foreground; everything
// else goes to the base class.
QVariant PatientBookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_titles.size()) {
        if (role == Qt::DisplayRole)
            return m_titles.at(section);
        if (role == Qt::ForegroundRole)
            return m_titleColors.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Accepts a new title text (display or edit role) or a foreground value for a horizontal section
// in range. Any other role, orientation or section returns false with nothing changed; the change
// signal lets the header repaint that one section.
bool PatientBookModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_titles[section] = value.toString();
    else if (role == Qt::ForegroundRole)
        m_titleColors[section] = value;
    else
        return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

namespace {

// Column widths in Chinese characters: on screen, and as printed (45 fill an
// A4 page at 12 points between 10 mm margins; PrintGrid keeps the proportions).
constexpr int kScreenCharacters[] = {4, 5, 3, 13, 11, 5, 5, 6, 7, 7};
// The screen list totals 66 character widths, wider than a page, so printing uses this second
// list.
constexpr int kPrintCharacters[] = {3, 4, 2, 6, 6, 4, 4, 4, 6, 6};

// Expects a ten-column view. Each width is the count times the pixel advance of 正, plus half an
// advance as padding: at 14 px, 13 characters give 13 × 14 + 7 = 189. The advance is held at 1 or
// more so that every column still gets a width. Last-section stretch is turned off first so the
// final column keeps its computed width.
void sizeColumns(QTableView *grid, const int (&characters)[10])
{
    grid->horizontalHeader()->setStretchLastSection(false);
    const int character = qMax(1, grid->fontMetrics().horizontalAdvance(QStringLiteral("正")));
    for (int c = 0; c < 10; ++c)
        grid->setColumnWidth(c, characters[c] * character + character / 2);
}

} // namespace

void SizePatientBookGrid(QTableView *grid)
{
    sizeColumns(grid, kScreenCharacters);
}

// Returns false before anything is drawn when the print area is empty.
bool RenderPatientBook(PrintJob &job, QTableView *grid, const QString &unitName)
{
    const QRect area = job.printArea();
    if (area.isEmpty())
        return false;
    QPainter &p = job.painter();
    const PrintJob::Margins m = job.margins();
    // The right and bottom edges of the usable area in page coordinates: the page size less the
    // margins.
    const int right = job.pageSize().width() - m.right;
    const int bottom = job.pageSize().height() - m.bottom;

    QFont title = PrintJob::titleFont();
    title.setBold(true);
    title.setUnderline(true);
    p.setFont(title);
    p.setPen(PrintJob::titleColor());
    const QFontMetrics tm = p.fontMetrics();
    // A band one title line high at the top margin, the title centred in it.
    const QRect band(QPoint(m.left, m.top), QPoint(right, m.top + tm.height()));
    // If the title band alone reaches the bottom edge there is no room for any row, so the
    // function returns false before drawing the title.
    if (band.bottom() >= bottom)
        return false;
    p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, unitName + QStringLiteral("病人档案花名册"));

    p.setFont(PrintJob::bodyFont());
    p.setPen(PrintJob::bodyColor());
    // The printed proportions are the page's, whatever the screen's columns are.
    QTableView printed;
    printed.setModel(grid->model());
    sizeColumns(&printed, kPrintCharacters);
    // The grid area starts one pixel under the title band and runs to the bottom margin; a
    // negative result from PrintGrid counts as failure.
    return PrintGrid(&printed, &job, true, QRect(QPoint(m.left, band.bottom() + 1), QPoint(right, bottom))) >= 0;
}

Tm_PatientBookDlg::Tm_PatientBookDlg(const CUserSecurityData &user, QWidget *parent)
    : QDialog(parent), m_sectionSN(user.SectionSN)
{
    setObjectName(QStringLiteral("Tm_PatientBookDlg"));
    setWindowTitle(QStringLiteral("病人名册处理"));

    m_PageControl_Range = new QTabWidget(this);
    m_PageControl_Range->setObjectName(QStringLiteral("m_PageControl_Range"));
    auto *numbers = new QWidget(this);
    m_Edit_Begin = new QLineEdit(QStringLiteral("1"), numbers);
    m_Edit_Begin->setObjectName(QStringLiteral("m_Edit_Begin"));
    m_Edit_End = new QLineEdit(QStringLiteral("100"), numbers);
    m_Edit_End->setObjectName(QStringLiteral("m_Edit_End"));
    auto *numberLayout = new QFormLayout(numbers);
    numberLayout->addRow(QStringLiteral("开始病案号(&B):"), m_Edit_Begin);
    numberLayout->addRow(QStringLiteral("截止病案号(&E):"), m_Edit_End);

    auto *admitted = new QWidget(this);
    m_DateTimePicker_InDate_Begin = dateEdit(admitted, "m_DateTimePicker_InDate_Begin");
    m_DateTimePicker_InDate_End = dateEdit(admitted, "m_DateTimePicker_InDate_End");
    auto *inLayout = new QFormLayout(admitted);
    inLayout->addRow(QStringLiteral("起始入院日期"), m_DateTimePicker_InDate_Begin);
    inLayout->addRow(QStringLiteral("截止入院日期"), m_DateTimePicker_InDate_End);

    auto *discharged = new QWidget(this);
    m_DateTimePicker_OutDate_Begin = dateEdit(discharged, "m_DateTimePicker_OutDate_Begin");
    m_DateTimePicker_OutDate_End = dateEdit(discharged, "m_DateTimePicker_OutDate_End");
    auto *outLayout = new QFormLayout(discharged);
    outLayout->addRow(QStringLiteral("起始出院日期"), m_DateTimePicker_OutDate_Begin);
    outLayout->addRow(QStringLiteral("截止出院日期"), m_DateTimePicker_OutDate_End);

    // The tab order fixes the indexes BuildBook switches on: 0 for numbers, 1 for admission dates,
    // any other for discharge dates.
    m_PageControl_Range->addTab(numbers, QStringLiteral("按住院号码生成(&1)"));
    m_PageControl_Range->addTab(admitted, QStringLiteral("按入院日期生成(&2)"));
    m_PageControl_Range->addTab(discharged, QStringLiteral("按出院日期生成(&3)"));
    m_PageControl_Range->setMaximumHeight(150);

    m_BitBtn_Quert = new QPushButton(QStringLiteral("生成名册(&S)"), this);
    m_BitBtn_Quert->setObjectName(QStringLiteral("m_BitBtn_Quert"));
    m_BitBtn_Print = new QPushButton(QStringLiteral("打印名册(&P)"), this);
    m_BitBtn_Print->setObjectName(QStringLiteral("m_BitBtn_Print"));
    m_BitBtn_Close = new QPushButton(QStringLiteral("退出(&X)"), this);
    m_BitBtn_Close->setObjectName(QStringLiteral("m_BitBtn_Close"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_BitBtn_Quert);
    buttons->addWidget(m_BitBtn_Print);
    buttons->addWidget(m_BitBtn_Close);
    buttons->addStretch(1);

    m_model = new PatientBookModel(this);
    m_DBGrid_Case = new QTableView(this);
    m_DBGrid_Case->setObjectName(QStringLiteral("m_DBGrid_Case"));
    m_DBGrid_Case->setModel(m_model);
    SetUpRecordGrid(m_DBGrid_Case);
    SizePatientBookGrid(m_DBGrid_Case);
    // The "√" titles that the column marks change live in this model's header data, which the
    // printout reads through the shared model.
    EnableColumnMarks(m_DBGrid_Case, m_model);
    auto *gridLabel = new QLabel(QStringLiteral("病人档案名册表(&L):"), this);
    gridLabel->setBuddy(m_DBGrid_Case);

    auto *top = new QHBoxLayout;
    top->addWidget(m_PageControl_Range, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridLabel);
    layout->addWidget(m_DBGrid_Case, 1);
    resize(960, 620);

    connect(m_BitBtn_Quert, &QPushButton::clicked, this, &Tm_PatientBookDlg::BuildBook);
    connect(m_BitBtn_Print, &QPushButton::clicked, this, &Tm_PatientBookDlg::PrintBook);
    connect(m_BitBtn_Close, &QPushButton::clicked, this, &QDialog::reject);
}

void Tm_PatientBookDlg::BuildBook()
{
    bool beginOk = false, endOk = false;
    int begin = m_Edit_Begin->text().trimmed().toInt(&beginOk);
    int end = m_Edit_End->text().trimmed().toInt(&endOk);
    // Both numbers must parse as integers; if either fails, both become -1. Only the numbers tab
    // checks this, so bad text there does not block a date query.
    if (!beginOk || !endOk)
        begin = end = -1;
    ReportStore::Range range = ReportStore::Range::Numbers;
    QVariant from, to;
    switch (m_PageControl_Range->currentIndex()) {
    case 0:
        // -1 stands for a failed parse, so a begin typed as -1 is refused the same way.
        if (begin == -1) {
            Prompter::instance().message(QStringLiteral("病案号输入无效!"), QStringLiteral("提示"), Prompter::Icon::Error);
            return;
        }
        from = begin;
        to = end;
        break;
    case 1:
        range = ReportStore::Range::Admitted;
        // Each picked day goes through OleDate::DayBound, with false for the begin picker and true
        // for the end picker, and the results are sent to the store as the inclusive lower and
        // upper bounds.
        from = OleDate::DayBound(false, m_DateTimePicker_InDate_Begin->date().startOfDay());
        to = OleDate::DayBound(true, m_DateTimePicker_InDate_End->date().startOfDay());
        break;
    default:
        range = ReportStore::Range::Discharged;
        from = OleDate::DayBound(false, m_DateTimePicker_OutDate_Begin->date().startOfDay());
        to = OleDate::DayBound(true, m_DateTimePicker_OutDate_End->date().startOfDay());
        break;
    }
    bool ok = false;
    ReportStore store(Tm_CaseDataModule::currentMainDb());
    // A department of -1 makes the store return cases of every department.
    const QList<ReportStore::RosterRow> rows = store.Roster(range, from, to, m_sectionSN, &ok);
    if (!ok) {
        Prompter::instance().message(QStringLiteral("无法读取病案资料!\n") + store.lastError(), QStringLiteral("错误..."),
                                     Prompter::Icon::Error);
        return;
    }
    // m_built is set only after a successful read, so a failed query keeps the earlier rows and
    // the earlier print permission.
    m_model->setRows(rows);
    m_built = true;
}

bool Tm_PatientBookDlg::Render(PrintJob &job)
{
    // The unit name from the settings becomes the prefix of the printed title.
    return RenderPatientBook(job, m_DBGrid_Case, Settings::text(Setting::UnitName));
}

void Tm_PatientBookDlg::PrintBook()
{
    // Printing needs a build that returned at least one row; an empty roster gets an information
    // message instead of a blank preview.
    if (!m_built || m_model->rowCount() == 0) {
        Prompter::instance().message(QStringLiteral("当前无病人档案花名册可打印,请先生成花名册再打印!"), QStringLiteral("提示"),
                                     Prompter::Icon::Information);
        return;
    }
    // The preview calls Render for its pages and ignores its boolean result.
    ShowPrintPreview(kTitle, [this](PrintJob &job) { Render(job); }, this);
}
