#pragma once

#include "ui/librarymodel.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class QWidget;

// "中药类别窗口": picks a herb category; opened with an empty prompt it
// maintains the categories instead (add, delete).
class Tm_ZYTypeSelDlg : public QDialog
{
    Q_OBJECT

public:
    Tm_ZYTypeSelDlg(QWidget *owner, const QString &prompt, const QSqlDatabase &db);

    // After OK: `RecordSN` and trimmed `Name` of the chosen category.
    int typeSN() const { return m_typeSN; }
    QString typeName() const { return m_typeName; }

    QLabel *m_Panel_Wizard;
    QWidget *m_Panel_Process;
    QTableView *m_DBGrid_Type;
    QPushButton *m_BitBtn_Add;
    QPushButton *m_BitBtn_Delete;
    QPushButton *m_BitBtn_Ok;
    QPushButton *m_BitBtn_Cancel;
    LibraryModel *model() const { return m_model; }

    void accept() override;

private:
    void m_BitBtn_AddClick();
    void m_BitBtn_DeleteClick();

    QSqlDatabase m_db;
    LibraryModel *m_model;
    int m_typeSN = -1;
    QString m_typeName;
};

// SelectHerbType's dialog.
int RunSelectHerbType(const QString &prompt, int &typeSN, QString &typeName);
