#pragma once

#include "core/usersecurity.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TFeePatientPanel;

// "住院病人交费处理窗口": payments in by or for one patient in hospital.
class Tm_PatientPayFeeDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_PatientPayFeeDlg(const CUserSecurityData &user, QWidget *parent = nullptr);

    // Shows the case finder; a cancelled or empty choice keeps the screen as it is.
    void selectCase();
    // The patient of case `caseSN` (the finder's choice); false when missing or discharged.
    bool chooseCase(int caseSN);
    void saveFee();

    TFeePatientPanel *m_Panel_CaseData;
    QPushButton *m_BitBtn_SelCase;
    QTableView *m_DBGrid_ZY;
    QLineEdit *m_Edit_Fee;
    QPlainTextEdit *m_Memo_Memo;
    QPushButton *m_BitBtn_SaveFee;
    QPushButton *m_BitBtn_Exit;

private:
    void loadPayments();

    CUserSecurityData m_user;
    int m_caseSN = -1;
    QStandardItemModel *m_model;
};
