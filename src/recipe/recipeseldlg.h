#pragma once

#include "ui/librarymodel.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

// "住院处方选择窗口": picks a prescription of one case, or of every case, in number order.
class Tm_RecipeSelDlg : public QDialog
{
    Q_OBJECT

public:
    // `caseNumber` -1 lists the prescriptions of every case.
    Tm_RecipeSelDlg(QWidget *owner, const QString &prompt, int caseNumber, const QSqlDatabase &db);

    // `RecordSN` of the chosen prescription after OK.
    int recipeSN() const { return m_recipeSN; }

    QLabel *m_Panel_Wizard;
    QTableView *m_DBGrid_Recipe;
    QPushButton *m_BitBtn_Ok;
    QPushButton *m_BitBtn_Cancel;
    LibraryModel *model() const { return m_model; }

    void accept() override;

private:
    LibraryModel *m_model;
    int m_recipeSN = -1;
};

// SelectRecipe's dialog.
int RunSelectRecipe(const QString &prompt, int &recipeSN, int caseNumber);
