#pragma once

#include "reports/reportstore.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

// The rows of one analysis; ages are worked out as the view asks for them.
class CaseAnalysisModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(const QList<ReportStore::AnalysisRow> &rows, const QDateTime &now);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ReportStore::AnalysisRow> m_rows;
    QDateTime m_now;
};

// "分类分析病人基本情况": the cases of an age band, or from a place (their
// address contains a text), for one sex or both, with their number.
class Tm_CaseAnalysisDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_CaseAnalysisDlg(QWidget *parent = nullptr);

    QTabWidget *m_PageControl_Analysis;
    QSpinBox *m_SpinEdit_AgeBegin;
    QSpinBox *m_SpinEdit_AgeEnd;
    QGroupBox *m_RadioGroup_AgeSex;
    QPushButton *m_BitBtn_QuertAge;
    QLabel *m_Label_AgeTotal;
    QTableView *m_DBGrid_Age;
    QLineEdit *m_Edit_Address;
    QGroupBox *m_RadioGroup_AddressSex;
    QPushButton *m_BitBtn_QueryAddress;
    QLabel *m_Label_AddressTotal;
    QTableView *m_DBGrid_Address;
    QPushButton *m_BitBtn_Exit;
    CaseAnalysisModel *m_ageModel;
    CaseAnalysisModel *m_addressModel;

    // The time an age analysis counts from; the clock unless a test sets it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    void QueryAge();
    void QueryAddress();
    // 0 所有人, 1 仅男性, 2 仅女性.
    void setSexFilter(QGroupBox *group, int choice);

private:
    QWidget *buildAgePage();
    QWidget *buildAddressPage();
    QGroupBox *sexGroup(const char *name, QButtonGroup **buttons);
    static ReportStore::Sex sexOf(QButtonGroup *buttons);

    QButtonGroup *m_ageSex = nullptr;
    QButtonGroup *m_addressSex = nullptr;
};
