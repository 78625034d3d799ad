#pragma once

#include "core/usersecurity.h"

#include <QDialog>

class LibraryModel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class AdvisorDetailPanel;

// The medical knowledge advisor: Chinese-medicine diseases with their
// syndrome patterns and formulas, Western diseases, Western drugs, formulas
// and herbs, each list searched by pinyin initials, the texts editable in
// place by operators with the administrator's right.
class Tm_StudyCampus : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_StudyCampus(const CUserSecurityData &user, QWidget *parent = nullptr);
    ~Tm_StudyCampus() override;

    // Posts the edits typed into the detail panels; false when one could not be written.
    bool postEdits();
    void done(int result) override;

    QTabWidget *m_PageControl;
    // Chinese-medicine diseases and their patterns
    QTableView *m_DBGrid_ZD_ZYDesease, *m_DBGrid_ZD_BZSZ;
    QLineEdit *m_Edit_ZD_ZYD_Name, *m_Edit_ZD_ZYD_PinYin, *m_Edit_ZD_ZYD_Memo;
    QPlainTextEdit *m_Memo_ZD_ZYD_Reason;
    QPushButton *m_BitBtnt_ZD_ZYD_Append, *m_BitBtnt_ZD_ZYD_Delete;
    QLineEdit *m_Edit_ZD_BZSZ_MC;
    QPlainTextEdit *m_Memo_ZD_BZSZ_ZH, *m_Memo_ZD_BZSZ_FX, *m_Memo_ZD_BZSZ_ZF;
    QPushButton *m_BitBtnt_ZD_ZYBZSZ_Append, *m_BitBtnt_ZD_ZYBZSZ_Delete, *m_BitBtnt_ZD_ZYBZSZ_SetFJ;
    QLineEdit *m_Edit_PinYinZYZD;
    // Western diseases
    QTableView *m_DBGrid_ZD_XYDesease;
    QLineEdit *m_Edit_ZDXYDeseaseMC, *m_Edit_ZDXYDeseasePY, *m_Edit_ZDXYPinYinSearch;
    QPushButton *m_BitBtn_ZDXYDeseaseAppend, *m_BitBtn_ZDXYDeseaseDelete;
    // Drugs, formulas, herbs
    QTableView *m_DBGrid_Drug, *m_DBGrid_FJ, *m_DBGrid_FJZC, *m_DBGrid_ZY;
    QLineEdit *m_Edit_XYDrugPinYin, *m_Edit_FJPinYin, *m_Edit_ZYPinYin;
    QPushButton *m_BitBtn_Exit;

    void m_BitBtnt_ZD_ZYD_AppendClick();
    void m_BitBtnt_ZD_ZYD_DeleteClick();
    void m_BitBtnt_ZD_ZYBZSZ_AppendClick();
    void m_BitBtnt_ZD_ZYBZSZ_DeleteClick();
    void m_BitBtnt_ZD_ZYBZSZ_SetFJClick();
    void m_BitBtn_ZDXYDeseaseAppendClick();
    void m_BitBtn_ZDXYDeseaseDeleteClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildZYTab(QWidget *tab);
    QWidget *buildListTab(QTableView *&grid, const char *gridName, const QString &gridCaption, LibraryModel *model,
                          QLineEdit *&search, const char *searchName, const QString &searchCaption, const QString &hint,
                          AdvisorDetailPanel *panel, QWidget *extra = nullptr);
    void zyDiseaseChanged();
    void patternChanged();
    void jump(QTableView *grid, LibraryModel *model, const QString &column, const QString &typed, bool emptyToFirst);
    int currentKey(QTableView *grid, LibraryModel *model) const;
    static void select(QTableView *grid, int row);

    CUserSecurityData m_user;
    bool m_editable;
    LibraryModel *m_zyModel, *m_bzModel, *m_xyModel, *m_drugModel, *m_fjModel, *m_fjzcModel, *m_herbModel;
    AdvisorDetailPanel *m_xyPanel, *m_drugPanel, *m_fjPanel, *m_herbPanel;
};
