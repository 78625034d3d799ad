#include "ward/feecommoninputdlg.h"

#include "core/casedatamodule.h"
#include "core/numfmt.h"
#include "ui/accessnames.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"
#include "ward/feepatientpanel.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");

QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

QString money(double value)
{
    return QString::number(NumFmt::RoundHalfEven(value, 2), 'f', 2);
}

ChargeStore store()
{
    return ChargeStore(Tm_CaseDataModule::currentMainDb());
}

} // namespace

Tm_FeeCommonInputDlg::Tm_FeeCommonInputDlg(int caseSN, const CUserSecurityData &user, QWidget *parent)
    : QDialog(parent), m_user(user), m_foundModel(new QStandardItemModel(this)), m_batchModel(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("Tm_FeeCommonInputDlg"));
    setWindowTitle(QStringLiteral("住院收费记帐窗口"));

    m_Panel_CaseData = new TFeePatientPanel(false, this);
    m_Panel_CaseData->setTitle(QStringLiteral("病人资料"));

    m_Edit_PinYin = new QLineEdit(this);
    m_Edit_PinYin->setObjectName(QStringLiteral("m_Edit_PinYin"));
    m_Edit_PinYin->setMaxLength(10);
    m_Edit_PinYin->installEventFilter(this);

    m_DBGrid_FeeType = new QTableView(this);
    m_DBGrid_FeeType->setObjectName(QStringLiteral("m_DBGrid_FeeType"));
    m_DBGrid_FeeType->setModel(m_foundModel);
    SetUpRecordGrid(m_DBGrid_FeeType);
    m_DBGrid_FeeType->installEventFilter(this);
    m_DBGrid_FeeType->hide();
    m_foundModel->setHorizontalHeaderLabels({QStringLiteral("收费类别"), QStringLiteral("收费项目"),
                                             QStringLiteral("单价(元)"), QStringLiteral("单位")});

    m_DBGrid_ZY = new QTableView(this);
    m_DBGrid_ZY->setObjectName(QStringLiteral("m_DBGrid_ZY"));
    m_DBGrid_ZY->setModel(m_batchModel);
    SetUpRecordGrid(m_DBGrid_ZY);
    m_batchModel->setHorizontalHeaderLabels({QStringLiteral("收费类别"), QStringLiteral("收费项目"), QStringLiteral("单价"),
                                             QStringLiteral("单位"), QStringLiteral("用量"), QStringLiteral("合计")});

    m_Edit_CurTotalFee = new QLineEdit(QStringLiteral("0.0"), this);
    m_Edit_CurTotalFee->setObjectName(QStringLiteral("m_Edit_CurTotalFee"));
    m_Edit_CurTotalFee->setReadOnly(true);

    m_Label_SetFeeDateTime = new QLabel(QStringLiteral("<a href=\"time\">收费时间:</a>"), this);
    m_Label_SetFeeDateTime->setObjectName(QStringLiteral("m_Label_SetFeeDateTime"));
    m_DateTimePicker_FeeDateTime = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    m_DateTimePicker_FeeDateTime->setObjectName(QStringLiteral("m_DateTimePicker_FeeDateTime"));
    m_DateTimePicker_FeeDateTime->setDisplayFormat(QStringLiteral("yyyy 年 MM 月 dd 日 HH:mm"));
    m_DateTimePicker_FeeDateTime->setEnabled(false);

    m_BitBtn_Delete = new QPushButton(QStringLiteral("删除收费项目"), this);
    m_BitBtn_Delete->setObjectName(QStringLiteral("m_BitBtn_Delete"));
    m_BitBtn_Delete->setAutoDefault(false);
    m_BitBtn_Exit = new QPushButton(QStringLiteral("退出收费(&X)"), this);
    m_BitBtn_Exit->setObjectName(QStringLiteral("m_BitBtn_Exit"));
    m_BitBtn_Exit->setAutoDefault(false);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("拼音选择收费项目"), this));
    searchRow->addWidget(m_Edit_PinYin, 1);
    searchRow->addSpacing(20);
    searchRow->addWidget(m_Label_SetFeeDateTime);
    searchRow->addWidget(m_DateTimePicker_FeeDateTime);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("本次收费总金额"), this));
    totalRow->addWidget(m_Edit_CurTotalFee);
    totalRow->addWidget(new QLabel(QStringLiteral("元"), this));
    totalRow->addStretch();
    totalRow->addWidget(m_BitBtn_Delete);
    totalRow->addWidget(m_BitBtn_Exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_Panel_CaseData);
    layout->addLayout(searchRow);
    layout->addWidget(m_DBGrid_FeeType, 2);
    layout->addWidget(new QLabel(QStringLiteral("本次收费明细帐目:"), this));
    layout->addWidget(m_DBGrid_ZY, 3);
    layout->addLayout(totalRow);

    connect(m_Edit_PinYin, &QLineEdit::textChanged, this, &Tm_FeeCommonInputDlg::search);
    connect(m_DBGrid_FeeType, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { chargeRow(i.row()); });
    connect(m_Label_SetFeeDateTime, &QLabel::linkActivated, this, &Tm_FeeCommonInputDlg::chooseFeeTime);
    connect(m_BitBtn_Delete, &QPushButton::clicked, this, &Tm_FeeCommonInputDlg::deleteCurrent);
    connect(m_BitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 620);

    ChargeStore s = store();
    if (!s.patient(caseSN, &m_patient)) {
        Prompter::instance().message(ChargeStore::message(ChargeStore::Result::NoCase), kHint, Prompter::Icon::Error);
        return;
    }
    if (m_patient.hasOuted) {
        Prompter::instance().message(ChargeStore::message(ChargeStore::Result::Discharged), kHint, Prompter::Icon::Error);
        return;
    }
    m_Panel_CaseData->fill(m_patient);
    Tm_CaseDataModule *module = Tm_CaseDataModule::instance();
    m_batchSN = module ? module->GetNextSN(8) : -1;
    if (m_batchSN < 0) {
        Prompter::instance().message(ChargeStore::message(ChargeStore::Result::BadBatch), kHint, Prompter::Icon::Error);
        return;
    }
    m_ready = true;
    loadBatch();
    m_Edit_PinYin->setFocus();
    // Tab follows the layout: top to bottom, left to right.
    AccessNames::OrderTabsByLayout(this);
}

void Tm_FeeCommonInputDlg::search(const QString &text)
{
    const QString code = text.trimmed().toUpper();
    if (text != text.toUpper()) {
        const int cursor = m_Edit_PinYin->cursorPosition();
        m_Edit_PinYin->setText(text.toUpper()); // re-enters with the upper-case text
        m_Edit_PinYin->setCursorPosition(cursor);
        return;
    }
    if (code.isEmpty()) {
        closeSearch();
        return;
    }
    m_found = store().searchItems(code);
    m_foundModel->removeRows(0, m_foundModel->rowCount());
    for (const ChargeStore::Item &i : std::as_const(m_found))
        m_foundModel->appendRow({cell(i.category), cell(i.name), cell(NumFmt::Shortest(i.fee, 2)), cell(i.unit)});
    m_DBGrid_FeeType->setVisible(!m_found.isEmpty());
    if (!m_found.isEmpty())
        m_DBGrid_FeeType->selectRow(0);
}

void Tm_FeeCommonInputDlg::closeSearch()
{
    m_found.clear();
    m_foundModel->removeRows(0, m_foundModel->rowCount());
    m_DBGrid_FeeType->hide();
}

void Tm_FeeCommonInputDlg::loadBatch()
{
    m_charges = store().batch(m_batchSN);
    m_batchModel->removeRows(0, m_batchModel->rowCount());
    double total = 0;
    for (const ChargeStore::Charge &c : std::as_const(m_charges)) {
        m_batchModel->appendRow({cell(c.category), cell(c.item), cell(NumFmt::Shortest(c.price, 2)), cell(c.unit),
                                 cell(NumFmt::Shortest(c.quantity, 2)), cell(NumFmt::Shortest(c.amount, 2))});
        total += c.amount;
    }
    m_Edit_CurTotalFee->setText(m_charges.isEmpty() ? QStringLiteral("0.0") : money(total));
    // The charge time is frozen while the batch holds charges.
    m_Label_SetFeeDateTime->setEnabled(m_charges.isEmpty());
    m_Panel_CaseData->refreshTotals(Tm_CaseDataModule::currentMainDb());
}

void Tm_FeeCommonInputDlg::chargeRow(int row)
{
    if (!m_ready || row < 0 || row >= m_found.size())
        return;
    const ChargeStore::Item item = m_found.at(row);
    QString text = QStringLiteral("1.0");
    if (InputText(QStringLiteral("请输入<") + item.name + QStringLiteral(">的收费数量"), text, 0) != 1)
        return;
    bool isNumber = false;
    double quantity = text.trimmed().toDouble(&isNumber);
    if (!isNumber)
        quantity = 0;
    if (!(quantity > 0)) {
        Prompter::instance().message(QStringLiteral("你输入的收费数量有误!"), kHint, Prompter::Icon::Error);
        return;
    }
    ChargeStore::BatchHeader h;
    h.batchSN = m_batchSN;
    h.caseSN = m_patient.caseSN;
    h.at = m_DateTimePicker_FeeDateTime->dateTime();
    h.sectionSN = m_patient.sectionSN;
    h.ownDoctorSN = m_patient.ownDoctorSN;
    h.userSN = m_user.UserSN;
    QString error;
    const ChargeStore::Result result = store().charge(h, {{item.fee2SN, quantity}}, nullptr, &error);
    if (result != ChargeStore::Result::Done) {
        QString text = ChargeStore::message(result);
        if (result == ChargeStore::Result::Failed && !error.isEmpty())
            text += QStringLiteral("\n") + error;
        Prompter::instance().message(text, kHint, Prompter::Icon::Error);
        loadBatch();
        return;
    }
    loadBatch();
    closeSearch();
    m_Edit_PinYin->setFocus();
}

void Tm_FeeCommonInputDlg::deleteCurrent()
{
    const QModelIndex current = m_DBGrid_ZY->currentIndex();
    if (!m_ready || m_charges.isEmpty() || !current.isValid() || current.row() >= m_charges.size())
        return;
    const ChargeStore::Charge c = m_charges.at(current.row());
    if (!Prompter::instance().question(QStringLiteral("确认要删除该收费吗?\r\n\r\n项目名称:") + c.item, kHint))
        return;
    QString error;
    const ChargeStore::Result result = store().deleteCharge(m_patient.caseSN, m_batchSN, c.recordSN, &error);
    if (result != ChargeStore::Result::Done)
        Prompter::instance().message(ChargeStore::message(result), kHint, Prompter::Icon::Error);
    loadBatch();
}

void Tm_FeeCommonInputDlg::chooseFeeTime()
{
    if (!m_charges.isEmpty())
        return;
    QString text = m_DateTimePicker_FeeDateTime->dateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (InputText(QStringLiteral("请输入收费时间:"), text, 3) != 1)
        return;
    QDateTime at = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!at.isValid())
        at = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm"));
    if (!at.isValid()) {
        Prompter::instance().message(QStringLiteral("输入的收费时间无效!"), kHint, Prompter::Icon::Error);
        return;
    }
    m_DateTimePicker_FeeDateTime->setDateTime(at);
}

bool Tm_FeeCommonInputDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == m_Edit_PinYin && (key == Qt::Key_Down || enter)) {
            if (m_DBGrid_FeeType->isVisible())
                m_DBGrid_FeeType->setFocus();
            return true; // Enter never presses a button here
        }
        if (watched == m_DBGrid_FeeType) {
            if (enter) {
                chargeRow(m_DBGrid_FeeType->currentIndex().isValid() ? m_DBGrid_FeeType->currentIndex().row() : -1);
                return true;
            }
            if (key == Qt::Key_Escape) {
                closeSearch();
                m_Edit_PinYin->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
