#pragma once

#include <QDialog>

class QDateEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "操作员登陆系统资料查阅": the login and logout rows of a range of days, newest first.
class Tm_UserLoginoutDataDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_UserLoginoutDataDlg(QWidget *parent = nullptr);

    QDateEdit *m_DateTimePicker_Begin;
    QDateEdit *m_DateTimePicker_End;
    QPushButton *m_BitBtn_Query;
    QPushButton *m_BitBtn_Exit;
    QTableView *m_DBGrid_MemoData;

    QStandardItemModel *model() const { return m_model; }

    // Red for a login, blue for a logout, black for anything else.
    static QColor flagColor(int flag);

private:
    void m_BitBtn_QueryClick();

    QStandardItemModel *m_model;
};
