#pragma once

#include "core/chargestore.h"
#include "core/usersecurity.h"

#include <QDate>
#include <QDialog>

class PrintJob;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TFeePatientPanel;

// What the printed bill names besides its table.
struct FeeBillParticulars {
    QString unitName;
    QString name;
    QString sex;
    QString age;
    QString address;
    QString payFeeType;
    QString section;
    QDate inHospitalDate;
    QString total; // as the screen shows it
    QString paid;    // the paid-in total; with the balance (paid minus charged) when given
    QString balance;
    QDate printDate;
    QString operatorName;
};

// The statement grid's six columns ("√" marks the printed ones), filled with `lines`.
void FillFeeStatementModel(QStandardItemModel *model, const QList<ChargeStore::StatementLine> &lines);
// The statement's total as shown: the sum of the lines rounded to 2 decimals.
QString FeeStatementTotal(const QList<ChargeStore::StatementLine> &lines);
// Draws the bill on a begun job: centred title with the unit name, the two
// lines of particulars, the grid's "√" columns, and the footer, which moves to
// a new page when the table ends at the bottom of one.
void RenderFeeBill(PrintJob &job, const FeeBillParticulars &bill, QTableView *grid);

// "病人住院费用查询窗口": a patient's particulars, totals and itemised statement, and its bill.
class Tm_PatientFeeQueryDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_PatientFeeQueryDlg(const CUserSecurityData &user, QWidget *parent = nullptr);

    void selectCase();
    // The finder's choice; the previous patient's statement is cleared first.
    bool chooseCase(int caseSN);
    void buildStatement();
    void printBill();
    FeeBillParticulars particulars() const;

    TFeePatientPanel *m_Panel_CaseData;
    QPushButton *m_BitBtn_SelCase;
    QPushButton *m_BitBtn_QueryTotalFee;
    QTableView *m_DBGrid_Total;
    QLabel *m_Label_FeeTotal;
    QPushButton *m_BitBtn_PrintTotal;
    QPushButton *m_BitBtn_Cancel;

private:
    void clearStatement();

    CUserSecurityData m_user;
    int m_caseSN = -1;
    bool m_built = false;
    QStandardItemModel *m_model;
};
