#include "ward/patientfeequerydlg.h"

#include "case/launchers.h"
#include "core/casedatamodule.h"
#include "core/numfmt.h"
#include "core/settings.h"
#include "ui/columnmark.h"
#include "ui/printgrid.h"
#include "ui/printjob.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"
#include "ward/feepatientpanel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");
const QString kBillTitle = QStringLiteral("青岚舟病历系统-病人费用清单打印");

QStandardItem *cell(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(align);
    return item;
}

QString twoDecimals(double value)
{
    return QString::number(NumFmt::RoundHalfEven(value, 2), 'f', 2);
}

} // namespace

void FillFeeStatementModel(QStandardItemModel *model, const QList<ChargeStore::StatementLine> &lines)
{
    model->removeRows(0, model->rowCount());
    const Qt::Alignment number = Qt::AlignRight | Qt::AlignVCenter;
    for (const ChargeStore::StatementLine &l : lines)
        model->appendRow({cell(l.category), cell(l.item), cell(twoDecimals(l.price), number),
                          cell(twoDecimals(l.quantity), number), cell(l.unit), cell(twoDecimals(l.amount), number)});
}

QString FeeStatementTotal(const QList<ChargeStore::StatementLine> &lines)
{
    double total = 0;
    for (const ChargeStore::StatementLine &l : lines)
        total += l.amount;
    return twoDecimals(total);
}

void RenderFeeBill(PrintJob &job, const FeeBillParticulars &bill, QTableView *grid)
{
    QPainter &p = job.painter();
    const PrintJob::Margins m = job.margins();
    const QSize page = job.pageSize();
    const int right = page.width() - m.right;
    const int bottom = page.height() - m.bottom;

    QFont title = PrintJob::titleFont();
    title.setBold(true);
    title.setUnderline(true);
    p.setFont(title);
    p.setPen(PrintJob::titleColor());
    const QFontMetrics tm = p.fontMetrics();
    const QString heading = bill.unitName + QStringLiteral("病人住院费用帐单");
    const int titleWidth = tm.horizontalAdvance(heading);
    p.drawText(QPoint(m.left + (right - m.left - titleWidth) / 2, m.top + tm.ascent()), heading);
    int y = m.top + tm.height() + tm.leading();

    p.setFont(PrintJob::bodyFont());
    p.setPen(PrintJob::bodyColor());
    const QFontMetrics bm = p.fontMetrics();
    const int line = bm.height() + qMax(0, bm.leading());
    p.drawText(QPoint(m.left, y + bm.ascent()),
               QStringLiteral("姓名:") + bill.name + QStringLiteral("  性别:") + bill.sex + QStringLiteral("  年龄:") + bill.age
                   + QStringLiteral("  地址:") + bill.address + QStringLiteral("  付款方式:") + bill.payFeeType);
    y += line;
    p.drawText(QPoint(m.left, y + bm.ascent()),
               QStringLiteral("科室:") + bill.section + QStringLiteral("  入院日期:")
                   + bill.inHospitalDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  总费用:") + bill.total
                   + (bill.paid.isEmpty() ? QString()
                                          : QStringLiteral("  已交费用:") + bill.paid + QStringLiteral("  余额:") + bill.balance));
    y += line;

    const int last = PrintGrid(grid, &job, true, QRect(QPoint(m.left, y), QPoint(right, bottom)));
    int footer = (last < 0 ? y : last + line) + line;
    if (footer + line > bottom) { // no room left under the table: the footer goes to the next page
        job.newPage();
        p.setFont(PrintJob::bodyFont());
        p.setPen(PrintJob::bodyColor());
        footer = m.top;
    }
    p.drawText(QPoint(m.left, footer + bm.ascent()), QStringLiteral("打印日期:")
                                                          + bill.printDate.toString(QStringLiteral("yyyy-MM-dd"))
                                                          + QStringLiteral("  操作员:") + bill.operatorName);
}

Tm_PatientFeeQueryDlg::Tm_PatientFeeQueryDlg(const CUserSecurityData &user, QWidget *parent)
    : QDialog(parent), m_user(user), m_model(new QStandardItemModel(0, 6, this))
{
    setObjectName(QStringLiteral("Tm_PatientFeeQueryDlg"));
    setWindowTitle(QStringLiteral("病人住院费用查询窗口"));
    m_Panel_CaseData = new TFeePatientPanel(true, this);
    m_Panel_CaseData->setTitle(QStringLiteral("病人资料"));
    m_BitBtn_SelCase = new QPushButton(QStringLiteral("选择查费病人"), this);
    m_BitBtn_SelCase->setObjectName(QStringLiteral("m_BitBtn_SelCase"));
    // Made here, so that Tab goes from the case button to the tabs and then into the page.
    auto *tabs = new QTabWidget(this);
    m_BitBtn_QueryTotalFee = new QPushButton(QStringLiteral("生成帐单"), this);
    m_BitBtn_QueryTotalFee->setObjectName(QStringLiteral("m_BitBtn_QueryTotalFee"));
    m_DBGrid_Total = new QTableView(this);
    m_DBGrid_Total->setObjectName(QStringLiteral("m_DBGrid_Total"));
    m_DBGrid_Total->setModel(m_model);
    SetUpRecordGrid(m_DBGrid_Total);
    m_model->setHorizontalHeaderLabels({QStringLiteral("√费用类别"), QStringLiteral("√费用名称"), QStringLiteral("√单价"),
                                        QStringLiteral("√用量"), QStringLiteral("√单位"), QStringLiteral("√小计")});
    EnableColumnMarks(m_DBGrid_Total, m_model);
    m_DBGrid_Total->setColumnWidth(0, 110);
    m_DBGrid_Total->setColumnWidth(1, 160);
    m_Label_FeeTotal = new QLabel(QStringLiteral("0.0"), this);
    m_Label_FeeTotal->setObjectName(QStringLiteral("m_Label_FeeTotal"));
    m_Label_FeeTotal->setMinimumWidth(100);
    m_BitBtn_PrintTotal = new QPushButton(QStringLiteral("打印帐单(&P)"), this);
    m_BitBtn_PrintTotal->setObjectName(QStringLiteral("m_BitBtn_PrintTotal"));
    m_BitBtn_Cancel = new QPushButton(QStringLiteral("退出查询(&C)"), this);
    m_BitBtn_Cancel->setObjectName(QStringLiteral("m_BitBtn_Cancel"));
    for (QPushButton *b : {m_BitBtn_SelCase, m_BitBtn_QueryTotalFee, m_BitBtn_PrintTotal, m_BitBtn_Cancel})
        b->setAutoDefault(false);

    auto *page = new QWidget(tabs);
    auto *pageLayout = new QVBoxLayout(page);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("病人总费用表:"), page));
    head->addStretch();
    head->addWidget(m_BitBtn_QueryTotalFee);
    pageLayout->addLayout(head);
    pageLayout->addWidget(m_DBGrid_Total, 1);
    auto *foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(new QLabel(QStringLiteral("合计(元)"), page));
    foot->addWidget(m_Label_FeeTotal);
    pageLayout->addLayout(foot);
    tabs->addTab(page, QStringLiteral("查询全部住院费用"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_Panel_CaseData, 1);
    top->addWidget(m_BitBtn_SelCase, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_BitBtn_PrintTotal);
    buttons->addWidget(m_BitBtn_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    connect(m_BitBtn_SelCase, &QPushButton::clicked, this, &Tm_PatientFeeQueryDlg::selectCase);
    connect(m_BitBtn_QueryTotalFee, &QPushButton::clicked, this, &Tm_PatientFeeQueryDlg::buildStatement);
    connect(m_BitBtn_PrintTotal, &QPushButton::clicked, this, &Tm_PatientFeeQueryDlg::printBill);
    connect(m_BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 640);
}

void Tm_PatientFeeQueryDlg::selectCase()
{
    int caseNumber = -1;
    // A cancelled or empty choice keeps the patient shown.
    if (SelectCase(m_user, QStringLiteral("选择待查询费用的病人"), 0, -1, caseNumber) != 1 || caseNumber < 0)
        return;
    chooseCase(caseNumber);
}

void Tm_PatientFeeQueryDlg::clearStatement()
{
    m_model->removeRows(0, m_model->rowCount());
    m_Label_FeeTotal->setText(QStringLiteral("0.0"));
    m_built = false;
}

bool Tm_PatientFeeQueryDlg::chooseCase(int caseSN)
{
    ChargeStore::Patient p;
    if (!ChargeStore(Tm_CaseDataModule::currentMainDb()).patient(caseSN, &p)) {
        Prompter::instance().message(ChargeStore::message(ChargeStore::Result::NoCase), kHint, Prompter::Icon::Error);
        return false;
    }
    // Another patient's lines must never be printed under these particulars.
    clearStatement();
    m_caseSN = caseSN;
    m_Panel_CaseData->fill(p);
    return true;
}

void Tm_PatientFeeQueryDlg::buildStatement()
{
    if (m_caseSN < 0) {
        Prompter::instance().message(QStringLiteral("请先选择待查询费用的病人!"), kHint, Prompter::Icon::Error);
        return;
    }
    bool ok = false;
    const QList<ChargeStore::StatementLine> lines = ChargeStore(Tm_CaseDataModule::currentMainDb()).statement(m_caseSN, &ok);
    clearStatement();
    if (!ok) {
        Prompter::instance().message(ChargeStore::message(ChargeStore::Result::Failed), kHint, Prompter::Icon::Error);
        return;
    }
    FillFeeStatementModel(m_model, lines);
    m_Label_FeeTotal->setText(FeeStatementTotal(lines));
    m_built = true;
    m_Panel_CaseData->refreshTotals(Tm_CaseDataModule::currentMainDb());
}

FeeBillParticulars Tm_PatientFeeQueryDlg::particulars() const
{
    FeeBillParticulars b;
    b.unitName = Settings::text(Setting::UnitName);
    const ChargeStore::Patient &p = m_Panel_CaseData->patient();
    b.name = p.name;
    b.sex = p.sex;
    b.age = m_Panel_CaseData->ageText();
    b.address = p.address;
    b.payFeeType = m_Panel_CaseData->payFeeTypeLabel();
    b.section = m_Panel_CaseData->sectionName();
    b.inHospitalDate = p.inHospitalDate.date();
    b.total = m_Label_FeeTotal->text();
    b.paid = twoDecimals(p.payFeeTotal);
    b.balance = twoDecimals(p.balance());
    b.printDate = QDate::currentDate();
    b.operatorName = m_user.UserName;
    return b;
}

void Tm_PatientFeeQueryDlg::printBill()
{
    if (!m_built || m_model->rowCount() == 0) {
        Prompter::instance().message(QStringLiteral("当前无病人费用清单!"), kHint, Prompter::Icon::Information);
        return;
    }
    const FeeBillParticulars bill = particulars();
    ShowPrintPreview(kBillTitle, [this, bill](PrintJob &job) { RenderFeeBill(job, bill, m_DBGrid_Total); }, this);
}
