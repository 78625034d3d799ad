#pragma once

#include "core/usersecurity.h"
#include "reports/reportstore.h"

#include <QDialog>

class PrintJob;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

// "病人档案花名册" printing: the title band and the grid's "√" columns.
// False, and nothing drawn, when the margins leave no room for a row.
bool RenderPatientBook(PrintJob &job, QTableView *grid, const QString &unitName);
// Fills a roster model (its ten titles carry their marks) with the rows.
void FillPatientBookModel(QStandardItemModel *model, const QList<ReportStore::RosterRow> &rows);
// A roster model with the ten "√" titles and no rows.
QStandardItemModel *NewPatientBookModel(QObject *parent);
// The column widths of the roster grid, in screen pixels.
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
    QStandardItemModel *m_model;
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
