#pragma once

#include "recipe/recipeeditor.h"

class LibraryModel;
class QActionGroup;
class QMenu;
class QSpinBox;

// "处方项自动录入窗口": writes a new Western prescription, single-item
// (mode 0) or in infusion groups (mode 1).
class Tm_XYRecipeDlg : public RecipeEditorBase
{
    Q_OBJECT

public:
    Tm_XYRecipeDlg(QWidget *owner, TCaseObject &caseObject, const CUserSecurityData &user, int mode);

    int mode() const { return m_mode; }
    bool latinNames() const { return m_latin; }
    // Administrations of a combination prescription: 1 for St, else frequency factor × days.
    int administrations() const;

    // Search
    QToolButton *m_Label_DrugSel;
    QMenu *m_PopupMenu_DrugSel;
    QLineEdit *m_Edit_PinYin;
    QTableView *m_DBGrid_Drug;
    QMenu *m_PopupMenu_DrugName; // Chinese or Latin names

    // Single item
    QGroupBox *m_GroupBox_DX;
    QToolButton *m_Label_DX_DrugName;
    QLineEdit *m_Edit_Drugname;
    QLineEdit *m_Edit_Unit_DX;
    QToolButton *m_Label_DX_Price;
    QLabel *m_Label_DX_DJ;
    QLineEdit *m_Edit_Type;
    QLineEdit *m_Edit_DrugSN_DX;
    QLineEdit *m_Edit_DX_Volume;
    QToolButton *m_Label_DX_Usuage;
    QMenu *m_PopupMenu_DX_Usuage;
    QLineEdit *m_Edit_Usuage;
    QPushButton *m_BitBtn_DX_Add;

    // Combination
    QGroupBox *m_GroupBox_ZH;
    QToolButton *m_Label_ZH_DrugName;
    QLineEdit *m_Edit_ZH_DrugName;
    QLineEdit *m_Edit_Unit_ZH;
    QToolButton *m_Label_ZH_Price;
    QLabel *m_Label_ZH_DJ;
    QLineEdit *m_Edit_ZH_Type;
    QLineEdit *m_Edit_DrugSN_ZH;
    QLineEdit *m_Edit_ZH_Volume;
    QComboBox *m_ComboBox_ZH_Usuage;
    QComboBox *m_ComboBox_ZH_PD;
    QSpinBox *m_SpinEdit_ZH_TS;
    QComboBox *m_ComboBox_ZH_FZ;
    QPushButton *m_BitBtn_ZH_Add;

    QPushButton *m_BitBtn_Item_Delete;
    QPushButton *m_BitBtn_ChangeCount;

    LibraryModel *drugModel() const { return m_drugs; }

    void chooseSearchKind(int index);
    void setLatinNames(bool on);
    void m_BitBtn_DX_AddClick();
    void m_BitBtn_ZH_AddClick();
    // Enter in the drug list: takes the drug and moves on to its quantity.
    void drugListEnter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    int typeFlag() const override;
    int headerCount() const override;
    void itemsChanged() override;

private:
    void buildSingle();
    void buildCombination();
    void buildUsageMenu();
    void research();
    void closeDrugList();
    void drugRowChanged(int row);
    void discountClick();
    void frequencyChanged();

    int m_mode;
    bool m_latin = false;
    int m_kind = 0;
    bool m_queryOpen = false;
    QString m_listPrice; // the selected drug's own price, restored after a discounted item
    LibraryModel *m_drugs;
    QActionGroup *m_kindGroup;
    QActionGroup *m_nameGroup;
};
