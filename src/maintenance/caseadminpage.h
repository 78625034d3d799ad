#pragma once

#include <QSqlDatabase>
#include <QWidget>

class CaseAdminModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Page 3 of the maintenance frame, "住院病案管理(&3)": every case by name, the
// pinyin jump, and the administrator's forced seal, forced unseal and
// deletion. Each is written at once; cancelling the dialog undoes nothing.
class CaseAdminPage : public QWidget
{
    Q_OBJECT

public:
    explicit CaseAdminPage(const QSqlDatabase &db, QWidget *parent = nullptr);

    QTableView *m_DBGrid_CaseList;
    QLabel *m_Label_CaseCount;
    QLineEdit *m_Edit_CasePinYin;
    QPushButton *m_BitBtn_CaseLock;
    QPushButton *m_BitBtn_CaseUnlock;
    QPushButton *m_BitBtn_CaseDelete;
    QPushButton *m_BitBtn_CaseArchive;
    CaseAdminModel *m_model;

    void SealCase();
    void UnsealCase();
    void DeleteCase();
    // The selected case, sealed or not, as one PDF for the record archive.
    void ArchiveCase();
    void JumpToPinYin(const QString &text);

private:
    // The case under the cursor; -1 (after "未选择病案!") when there is none.
    int currentRow(bool sayWhenNone);
    void reloadAt(int row);
    void showCount();

    QSqlDatabase m_db;
};
