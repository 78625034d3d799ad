#include "ward/patientpayfeedlg.h"

#include <cmath>

#include "case/launchers.h"
#include "core/casedatamodule.h"
#include "core/chargestore.h"
#include "core/numfmt.h"
#include "core/schema.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"
#include "ward/feepatientpanel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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

ChargeStore store()
{
    return ChargeStore(Tm_CaseDataModule::currentMainDb());
}

} // namespace

Tm_PatientPayFeeDlg::Tm_PatientPayFeeDlg(const CUserSecurityData &user, QWidget *parent)
    : QDialog(parent), m_user(user), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("Tm_PatientPayFeeDlg"));
    setWindowTitle(QStringLiteral("住院病人交费处理窗口"));
    m_Panel_CaseData = new TFeePatientPanel(false, this);
    m_Panel_CaseData->setTitle(QStringLiteral("病人资料"));
    m_BitBtn_SelCase = new QPushButton(QStringLiteral("选择交费病人"), this);
    m_BitBtn_SelCase->setObjectName(QStringLiteral("m_BitBtn_SelCase"));
    m_BitBtn_SelCase->setAutoDefault(false);
    m_DBGrid_ZY = new QTableView(this);
    m_DBGrid_ZY->setObjectName(QStringLiteral("m_DBGrid_ZY"));
    m_DBGrid_ZY->setModel(m_model);
    SetUpRecordGrid(m_DBGrid_ZY);
    m_model->setHorizontalHeaderLabels({QStringLiteral("交费时间"), QStringLiteral("金额"), QStringLiteral("操作员"),
                                        QStringLiteral("备注")});
    m_Edit_Fee = new QLineEdit(QStringLiteral("0.0"), this);
    m_Edit_Fee->setObjectName(QStringLiteral("m_Edit_Fee"));
    m_Memo_Memo = new QPlainTextEdit(this);
    // Tab moves on to the next control, as in every text box of the program.
    m_Memo_Memo->setTabChangesFocus(true);
    m_Memo_Memo->setObjectName(QStringLiteral("m_Memo_Memo"));
    m_Memo_Memo->setFixedHeight(60);
    m_BitBtn_SaveFee = new QPushButton(QStringLiteral("确认交费"), this);
    m_BitBtn_SaveFee->setObjectName(QStringLiteral("m_BitBtn_SaveFee"));
    m_BitBtn_SaveFee->setAutoDefault(false);
    m_BitBtn_SaveFee->setEnabled(false);
    m_BitBtn_Exit = new QPushButton(QStringLiteral("退出收费(&X)"), this);
    m_BitBtn_Exit->setObjectName(QStringLiteral("m_BitBtn_Exit"));
    m_BitBtn_Exit->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(m_Panel_CaseData, 1);
    top->addWidget(m_BitBtn_SelCase, 0, Qt::AlignTop);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("交费金额:"), m_Edit_Fee);
    form->addRow(QStringLiteral("备注描述:"), m_Memo_Memo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_BitBtn_SaveFee);
    buttons->addWidget(m_BitBtn_Exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("当前病人交费明细:"), this));
    layout->addWidget(m_DBGrid_ZY, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_BitBtn_SelCase, &QPushButton::clicked, this, &Tm_PatientPayFeeDlg::selectCase);
    connect(m_BitBtn_SaveFee, &QPushButton::clicked, this, &Tm_PatientPayFeeDlg::saveFee);
    connect(m_BitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 580);
}

void Tm_PatientPayFeeDlg::selectCase()
{
    int caseNumber = -1;
    if (SelectCase(m_user, QStringLiteral("选择待交费的病人"), 0, -1, caseNumber) != 1 || caseNumber < 0)
        return;
    chooseCase(caseNumber);
}

bool Tm_PatientPayFeeDlg::chooseCase(int caseSN)
{
    ChargeStore::Patient p;
    if (!store().patient(caseSN, &p) || p.hasOuted) {
        Prompter::instance().message(
            ChargeStore::message(p.hasOuted ? ChargeStore::Result::Discharged : ChargeStore::Result::NoCase), kHint,
            Prompter::Icon::Error);
        return false;
    }
    m_caseSN = caseSN;
    m_Panel_CaseData->fill(p);
    m_BitBtn_SelCase->setEnabled(false);
    m_BitBtn_SaveFee->setEnabled(true);
    loadPayments();
    m_DBGrid_ZY->setColumnWidth(0, 150);
    return true;
}

void Tm_PatientPayFeeDlg::loadPayments()
{
    m_model->removeRows(0, m_model->rowCount());
    for (const ChargeStore::Payment &p : store().payments(m_caseSN))
        m_model->appendRow({cell(p.at.toString(QStringLiteral("yyyy-MM-dd hh:mm"))),
                            cell(QString::number(NumFmt::RoundHalfEven(p.fee, 2), 'f', 2)), cell(p.userName),
                            cell(p.memo)});
    m_Panel_CaseData->refreshTotals(Tm_CaseDataModule::currentMainDb());
}

void Tm_PatientPayFeeDlg::saveFee()
{
    if (m_caseSN < 0)
        return;
    bool isNumber = false;
    double fee = m_Edit_Fee->text().trimmed().toDouble(&isNumber);
    if (!isNumber)
        fee = 0;
    if (!(fee > 0) || !std::isfinite(fee)) {
        Prompter::instance().message(QStringLiteral("输入的交费金额有误!"), kHint, Prompter::Icon::Error);
        m_Edit_Fee->setFocus();
        return;
    }
    QString error;
    const ChargeStore::Result result = store().pay(m_caseSN, fee, m_Memo_Memo->toPlainText(), m_user.UserSN,
                                                   QDateTime::currentDateTime(), &error);
    if (result != ChargeStore::Result::Done) {
        QString text = ChargeStore::message(result);
        if (result == ChargeStore::Result::Failed && !error.isEmpty())
            text += QStringLiteral("\n") + error;
        Prompter::instance().message(text, kHint, Prompter::Icon::Error);
    }
    loadPayments();
}
