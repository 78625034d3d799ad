#pragma once

#include "core/chargestore.h"
#include "core/usersecurity.h"

#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TFeePatientPanel;

// "住院收费记帐窗口": books charges of one batch against one patient in hospital.
class Tm_FeeCommonInputDlg : public QDialog
{
    Q_OBJECT

public:
    // Reads the case and draws the batch number; when either fails (or the
    // patient has left) it has said so and ready() is false: do not show it.
    Tm_FeeCommonInputDlg(int caseSN, const CUserSecurityData &user, QWidget *parent = nullptr);

    bool ready() const { return m_ready; }
    int batchSN() const { return m_batchSN; }
    // Asks the quantity of the item on the search grid's row and books it.
    void chargeRow(int row);
    void deleteCurrent();
    void chooseFeeTime();

    TFeePatientPanel *m_Panel_CaseData;
    QLineEdit *m_Edit_PinYin;
    QTableView *m_DBGrid_FeeType;
    QTableView *m_DBGrid_ZY;
    QLineEdit *m_Edit_CurTotalFee;
    QLabel *m_Label_SetFeeDateTime;
    QDateTimeEdit *m_DateTimePicker_FeeDateTime;
    QPushButton *m_BitBtn_Delete;
    QPushButton *m_BitBtn_Exit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search(const QString &text);
    void closeSearch();
    void loadBatch();

    CUserSecurityData m_user;
    ChargeStore::Patient m_patient;
    int m_batchSN = -1;
    bool m_ready = false;
    QList<ChargeStore::Item> m_found;
    QList<ChargeStore::Charge> m_charges;
    QStandardItemModel *m_foundModel;
    QStandardItemModel *m_batchModel;
};
