#pragma once

#include "recipe/libraryseldlg.h"

// "方剂选择窗口": picks a base formula by the start of its pinyin code, or by
// its function, Western indications or five-stroke code anywhere.
class Tm_ZYFJSelDlg : public LibrarySelDlg
{
    Q_OBJECT

public:
    Tm_ZYFJSelDlg(QWidget *owner, const QString &prompt, const QSqlDatabase &db);
    // After OK: `RecordSN` and trimmed `MC`; -1 and empty before.
    int formulaSN() const { return chosenKey(); }
    QString formulaName() const;

    QLineEdit *m_Edit_SearchContent;
    QTableView *m_DBGrid_FJ;
};

// SelectFormula's dialog.
int RunSelectFormula(const QString &prompt, int &formulaSN, QString &formulaName);
