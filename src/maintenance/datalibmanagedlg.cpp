#include "maintenance/datalibmanagedlg.h"

#include "core/casedatamodule.h"
#include "maintenance/framemzcasesetup.h"
#include "ui/dialogbuttons.h"

#include <QPushButton>
#include <QVBoxLayout>

Tm_DataLibManageDlg::Tm_DataLibManageDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tm_DataLibManageDlg"));
    setWindowTitle(QStringLiteral("系统数据维护窗口"));
    m_Frame_MZCaseSetup = new Tm_Frame_MZCaseSetup(Tm_CaseDataModule::currentMainDb(), this);
    m_Frame_MZCaseSetup->setObjectName(QStringLiteral("m_Frame_MZCaseSetup"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_Frame_MZCaseSetup, 1);
    layout->addLayout(MakeOkCancelRow(this, m_BitBtn_Ok, m_BitBtn_Cancel));
    m_BitBtn_Ok->setText(QStringLiteral("确认(&O)"));
    resize(1000, 680);
}
