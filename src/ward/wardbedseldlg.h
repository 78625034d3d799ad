#pragma once

#include <QDialog>

class QPushButton;
class QStandardItemModel;
class QTableView;

// "病房床位选择窗口": the beds of a department (-1: of all departments).
class Tm_WardBedSelDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_WardBedSelDlg(int sectionSN, QWidget *parent = nullptr);

    int chosenBed() const { return m_bed; }
    int rowCount() const;

    QTableView *m_DBGrid_Bed;
    QPushButton *m_BitBtn_Ok;
    QPushButton *m_BitBtn_Cancel;

private:
    void m_BitBtn_OkClick();

    QStandardItemModel *m_model;
    int m_bed = -1;
};
