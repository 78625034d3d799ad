#pragma once

#include "ui/librarymodel.h"

#include <QDialog>

class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

// What the drug, herb and formula pickers share: the prompt panel, a search
// edit narrowing the list while the operator types, a clickable label whose
// radio menu chooses the searched column, the list, OK and cancel.
class LibrarySelDlg : public QDialog
{
    Q_OBJECT

public:
    struct SearchKind {
        QString menuText;  // entry of the label's menu
        QString labelText; // the label after choosing it
        QString column;
        bool prefix = false; // else anywhere in the column
    };
    struct Setup {
        QString objectName;
        QString caption;
        QString listCaption;
        QString gridName;
        QString editName;
        QString okText = QStringLiteral("确定(&O)");
        const char *table = nullptr;
        const char *orderColumn = nullptr;
        QList<LibraryModel::Column> columns;
        QList<SearchKind> kinds;
        QList<int> widths; // of the columns but the last
        int maxLength = 0;      // of the search edit; 0 none
        bool upperCase = true;  // upper-case entry, right-trimmed; else trimmed at both ends
    };

    LibrarySelDlg(const Setup &setup, const QString &prompt, const QSqlDatabase &db, QWidget *parent);

    // Key of the chosen row after OK, -1 before.
    int chosenKey() const { return m_chosenKey; }
    const LibraryStore::Record &chosen() const { return m_chosen; }

    QLabel *m_Panel_Wizard;
    QToolButton *m_Label_SelType;
    QMenu *m_PopupMenu_SelType;
    QLineEdit *m_Edit_Search;
    QTableView *m_Grid;
    QPushButton *m_BitBtn_Ok;
    QPushButton *m_BitBtn_Cancel;
    LibraryModel *model() const { return m_model; }
    // The search kind in use (0-based).
    int searchKind() const { return m_kind; }
    void chooseSearchKind(int index);

    void accept() override;

private:
    void research();

    Setup m_setup;
    LibraryModel *m_model;
    QActionGroup *m_group;
    int m_kind = 0;
    int m_chosenKey = -1;
    LibraryStore::Record m_chosen;
};
