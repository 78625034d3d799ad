#include "maintenance/datalibmanagedlg.h"

#include "core/casedatamodule.h"
#include "maintenance/caseadminpage.h"
#include "maintenance/framemzcasesetup.h"
#include "maintenance/optionspage.h"
#include "maintenance/printsetuppage.h"
#include "ui/dialogbuttons.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

Tm_DataLibManageDlg::Tm_DataLibManageDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tm_DataLibManageDlg"));
    setWindowTitle(QStringLiteral("系统数据维护窗口"));
    const QSqlDatabase db = Tm_CaseDataModule::currentMainDb();
    m_Frame_MZCaseSetup = new Tm_Frame_MZCaseSetup(db, this);
    m_Frame_MZCaseSetup->setObjectName(QStringLiteral("m_Frame_MZCaseSetup"));
    m_optionsPage = new OptionsPage;
    m_printPage = new PrintSetupPage;
    m_casePage = new CaseAdminPage(db);
    m_Frame_MZCaseSetup->setPageWidget(Tm_Frame_MZCaseSetup::PageOptions, m_optionsPage);
    m_Frame_MZCaseSetup->setPageWidget(Tm_Frame_MZCaseSetup::PagePrint, m_printPage);
    m_Frame_MZCaseSetup->setPageWidget(Tm_Frame_MZCaseSetup::PageCases, m_casePage);
    m_Frame_MZCaseSetup->m_PageControl_Manage->setCurrentIndex(Tm_Frame_MZCaseSetup::PageOptions);
    connect(m_optionsPage, &OptionsPage::unitNameChanged, m_printPage, &PrintSetupPage::setUnitName);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_Frame_MZCaseSetup, 1);
    layout->addLayout(MakeOkCancelRow(this, m_BitBtn_Ok, m_BitBtn_Cancel));
    m_BitBtn_Ok->setText(QStringLiteral("确认(&O)"));
    resize(1000, 680);
}

void Tm_DataLibManageDlg::accept()
{
    m_printPage->writeSettings();
    m_optionsPage->writeSettings();
    QDialog::accept();
}
