#include "recipe/recipeseldlg.h"

#include "core/casedatamodule.h"
#include "ui/dialogbuttons.h"
#include "ui/recordgrid.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

Tm_RecipeSelDlg::Tm_RecipeSelDlg(QWidget *owner, const QString &prompt, int caseNumber, const QSqlDatabase &db)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Tm_RecipeSelDlg"));
    setWindowTitle(QStringLiteral("住院处方选择窗口"));

    m_Panel_Wizard = new QLabel(QStringLiteral("  请选择待记帐的处方:"), this);
    m_Panel_Wizard->setObjectName(QStringLiteral("m_Panel_Wizard"));
    m_Panel_Wizard->setText(prompt);
    m_Panel_Wizard->setFrameShape(QFrame::StyledPanel);
    m_Panel_Wizard->setMinimumHeight(36);
    QFont headingFont = m_Panel_Wizard->font();
    headingFont.setBold(true);
    m_Panel_Wizard->setFont(headingFont);

    using F = LibraryModel::Format;
    m_model = new LibraryModel(db, "ZYBL_RecipeLibrary", "RecordSN",
                               {{QStringLiteral("RecordSN"), QStringLiteral("处方号"), F::Text},
                                {QStringLiteral("PatientID"), QStringLiteral("住院号"), F::Text},
                                {QStringLiteral("PatientName"), QStringLiteral("病人姓名"), F::Text},
                                {QStringLiteral("Date"), QStringLiteral("处方时间"), F::DateTimeMinutes},
                                {QStringLiteral("DoctorName"), QStringLiteral("处方医师"), F::Text},
                                {QStringLiteral("HasExecuted"), QStringLiteral("划价取药"), F::Dispensed},
                                {QStringLiteral("TypeFlag"), QStringLiteral("处方类别"), F::RecipeType}},
                               this);
    if (caseNumber != -1)
        m_model->setEqual(QStringLiteral("PatientID"), caseNumber);
    m_DBGrid_Recipe = new QTableView(this);
    m_DBGrid_Recipe->setObjectName(QStringLiteral("m_DBGrid_Recipe"));
    m_DBGrid_Recipe->setModel(m_model);
    SetUpRecordGrid(m_DBGrid_Recipe);
    int column = 0;
    for (const int width : {60, 70, 90, 140, 90, 80})
        m_DBGrid_Recipe->setColumnWidth(column++, width);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_Panel_Wizard);
    layout->addWidget(m_DBGrid_Recipe, 1);
    layout->addLayout(MakeOkCancelRow(this, m_BitBtn_Ok, m_BitBtn_Cancel));
    resize(760, 420);

    connect(m_DBGrid_Recipe, &QTableView::doubleClicked, this, &Tm_RecipeSelDlg::accept);
    if (m_model->rowCount() > 0)
        m_DBGrid_Recipe->selectRow(0);
    m_DBGrid_Recipe->setFocus();
}

void Tm_RecipeSelDlg::accept()
{
    if (m_model->rowCount() == 0)
        return;
    m_recipeSN = m_model->key(qMax(0, m_DBGrid_Recipe->currentIndex().row()));
    QDialog::accept();
}

int RunSelectRecipe(const QString &prompt, int &recipeSN, int caseNumber)
{
    Tm_RecipeSelDlg dialog(QApplication::activeWindow(), prompt, caseNumber, Tm_CaseDataModule::currentMainDb());
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    recipeSN = dialog.recipeSN();
    return 1;
}
