#pragma once

#include "recipe/libraryseldlg.h"

// "中药选择窗口": picks a herb by pinyin, five-stroke code or name.
class Tm_ZYSelDlg : public LibrarySelDlg
{
    Q_OBJECT

public:
    Tm_ZYSelDlg(QWidget *owner, const QString &prompt, const QSqlDatabase &db);
    // `DrugSN` of the chosen herb after OK.
    int herbSN() const { return chosenKey(); }

    QLineEdit *m_Edit_PinYin;
    QTableView *m_DBGrid_ZY;
};
