#pragma once

#include "recipe/recipeeditor.h"

class LibraryModel;
class QActionGroup;
class QMenu;
class QSpinBox;

// "中药方剂处方自动录入窗口": writes a new herbal prescription, herb by
// herb or from a base formula adjusted afterwards.
class Tm_ZYFJRecipeDlg : public RecipeEditorBase
{
    Q_OBJECT

public:
    Tm_ZYFJRecipeDlg(QWidget *owner, TCaseObject &caseObject, const CUserSecurityData &user);

    enum SearchKind { ByPinYin, ByCategory, ByWuBi, ByName };

    QLineEdit *m_Edit_Usuage;
    QSpinBox *m_SpinEdit_Volume;
    QPushButton *m_BitBtn_SetBaseFJ;
    QPushButton *m_BitBtn_Delete;
    QPushButton *m_BitBtn_ChangeItemVolume;
    QToolButton *m_Label_ZYIndex;
    QMenu *m_PopupMenu_ZYIndex;
    QLineEdit *m_Edit_ZYPinYin;
    QTableView *m_DBGrid_ZY;

    LibraryModel *herbModel() const { return m_herbs; }
    int searchKind() const { return m_kind; }
    void chooseSearchKind(int index);

    void m_BitBtn_SetBaseFJClick();
    // Enter or a double click in the herb list: asks the dose and adds the herb.
    void enterHerb();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    int typeFlag() const override;
    int headerCount() const override;
    void itemsChanged() override;

private:
    void research();
    void closeHerbList();
    bool holds(int herbSN) const;

    int m_kind = ByPinYin;
    bool m_queryOpen = false;
    bool m_inCategoryDialog = false;
    bool m_byCategory = false;
    LibraryModel *m_herbs;
    QActionGroup *m_kindGroup;
};
