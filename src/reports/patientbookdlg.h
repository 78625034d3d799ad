#pragma once

#include "core/usersecurity.h"
#include "reports/reportstore.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QDialog>

class PrintJob;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

// The roster's rows with their ten titles, which carry the "√"/"×" marks
// (and their colour) as the column marks set them. Texts are made as the view
// asks, so ten thousand patients show at once.
class PatientBookModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit PatientBookModel(QObject *parent = nullptr);
    void setRows(const QList<ReportStore::RosterRow> &rows);
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

private:
    QList<ReportStore::RosterRow> m_rows;
    QStringList m_titles;
    QList<QVariant> m_titleColors;
};

// "病人档案花名册" printing: the title band and the grid's "√" columns.
// False, and nothing drawn, when the margins leave no room for a row.
bool RenderPatientBook(PrintJob &job, QTableView *grid, const QString &unitName);
// The column widths of the roster grid on screen.
void SizePatientBookGrid(QTableView *grid);

// "病人名册处理": the cases of a range of numbers, admission dates or
// discharge dates (of the operator's department when the operator has one)
// as a roster, printed as a table of the marked columns.
class Tm_PatientBookDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_PatientBookDlg(const CUserSecurityData &user, QWidget *parent = nullptr);

    QTabWidget *m_PageControl_Range;
    QLineEdit *m_Edit_Begin;
    QLineEdit *m_Edit_End;
    QDateEdit *m_DateTimePicker_InDate_Begin;
    QDateEdit *m_DateTimePicker_InDate_End;
    QDateEdit *m_DateTimePicker_OutDate_Begin;
    QDateEdit *m_DateTimePicker_OutDate_End;
    QTableView *m_DBGrid_Case;
    PatientBookModel *m_model;
    QPushButton *m_BitBtn_Quert;
    QPushButton *m_BitBtn_Print;
    QPushButton *m_BitBtn_Close;

    void BuildBook();
    void PrintBook();
    // Renders the roster as printed (for the preview and for tests).
    bool Render(PrintJob &job);

private:
    int m_sectionSN;
    bool m_built = false;
};
