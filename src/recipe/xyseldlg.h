#pragma once

#include "recipe/libraryseldlg.h"

// "西药选择窗口": picks a Western drug by pinyin, five-stroke code or name.
class Tm_XYSelDlg : public LibrarySelDlg
{
    Q_OBJECT

public:
    Tm_XYSelDlg(QWidget *owner, const QString &prompt, const QSqlDatabase &db);
    // `DrugSN` of the chosen drug after OK.
    int drugSN() const { return chosenKey(); }

    QLineEdit *m_Edit_PinYin;
    QTableView *m_DBGrid_XY;
};
