#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "选择窗口": the shared picker of one operator (mode 0) or one department
// (mode 1). Other subsystems reach it through the launcher SelectSectionOrUser.
class Tm_SectionAndUserSelDlg : public QDialog
{
    Q_OBJECT

public:
    enum Mode { Operators = 0, Sections = 1 };

    Tm_SectionAndUserSelDlg(const QString &prompt, int mode, QWidget *parent = nullptr);

    // After OK: the chosen row's name (a department's as stored, padded) and key.
    QString chosenName() const { return m_name; }
    int chosenSN() const { return m_sn; }
    int rowCount() const;

    QLabel *m_Panel_Wizard;
    QLabel *m_Label_List;
    QTableView *m_DBGrid_List;
    QPushButton *m_BitBtn_Ok;
    QPushButton *m_BitBtn_Cancel;

private:
    void m_BitBtn_OkClick();

    QStandardItemModel *m_model;
    QString m_name;
    int m_sn = -1;
};

// Shows the picker modally; 1 with `name` and `sn` filled on OK, else 2.
int SelectSectionOrUserDialog(const QString &prompt, int mode, QString &name, int &sn);
