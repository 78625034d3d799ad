#pragma once

#include "core/librarystore.h"

#include <QWidget>

class LibraryModel;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

// The maintenance frame of "系统数据维护窗口": seven pages. The options, the
// print settings and the case administration (pages 1 to 3) take the first
// three places; this frame holds the reference libraries: herbs and formulas
// (4), the Western drug dictionary (5), the advice templates (6), wards and
// beds (7). Every change on pages 4 to 7 is written at once.
class Tm_Frame_MZCaseSetup : public QWidget
{
    Q_OBJECT

public:
    explicit Tm_Frame_MZCaseSetup(const QSqlDatabase &db, QWidget *parent = nullptr);

    enum Page { PageOptions, PagePrint, PageCases, PageHerbs, PageDrugs, PageTemplates, PageBeds, PageCount };
    // Puts the screen of one of the first three pages in its place.
    void setPageWidget(Page page, QWidget *widget);

    QTabWidget *m_PageControl_Manage;

    // Page 4: herbs, formulas, components.
    QTableView *m_DBGrid_ZY;
    QMenu *m_PopupMenu_ZY;
    QAction *m_MenuItem_ZYPrice;
    QAction *m_MenuItem_ZYType;
    QAction *m_MenuItem_ZYNote;
    QAction *m_MenuItem_ZYDelete;
    QLabel *m_Label_ZYCount;
    QLineEdit *m_Edit_ZYPinYin;
    QTableView *m_DBGrid_FJ;
    QMenu *m_PopupMenu_FJ;
    QAction *m_MenuItem_FJDelete;
    QAction *m_MenuItem_FJGY;
    QAction *m_MenuItem_FJXYSYZ;
    QLabel *m_Label_FJCount;
    QLineEdit *m_Edit_FJPinYin;
    QTableView *m_DBGrid_FJZC;
    QPushButton *m_Button_NewZY;
    QPushButton *m_Button_NewFJ;
    QPushButton *m_BitBtn_AddZC;
    QPushButton *m_BitBtn_DelZC;
    QPushButton *m_Button_ZYType;
    LibraryModel *m_herbs;
    LibraryModel *m_formulas;
    LibraryModel *m_components;

    // Page 5: Western drugs.
    QTableView *m_DBGrid_Drug;
    QMenu *m_PopupMenu_XY;
    QAction *m_MenuItem_XYPrice;
    QAction *m_MenuItem_XYUsage;
    QAction *m_MenuItem_XYLatin;
    QAction *m_MenuItem_XYDelete;
    QLabel *m_Label_DrugCount;
    QLineEdit *m_Edit_DrugPinYin;
    QLineEdit *m_Edit_XYName;
    QLineEdit *m_Edit_XYPinYin;
    QLineEdit *m_Edit_XYWuBi;
    QLineEdit *m_Edit_XYLatin;
    QLineEdit *m_Edit_XYGG;
    QComboBox *m_ComboBox_XYDW;
    QLineEdit *m_Edit_XYDJ;
    QLineEdit *m_Edit_XYUsuage;
    QPushButton *m_BitBtn_AddXY;
    LibraryModel *m_drugs;

    // Page 6: advice templates.
    QTreeWidget *m_TreeView_CFYZ_Template;
    QLineEdit *m_Edit_CFYZTemplate_Name;
    QPlainTextEdit *m_Memo_CFYZTemplate_Usuage;
    QPlainTextEdit *m_Memo_CFYZTemplate_Inhibit;
    QPushButton *m_Button_AddTemplate;
    QPushButton *m_Button_DeleteTemplate;

    // Page 7: wards and beds.
    QTreeWidget *m_ListView_SectionList;
    QTableView *m_DBGrid_WardBed;
    QComboBox *m_ComboBox_BedName;
    QComboBox *m_ComboBox_WardName;
    QComboBox *m_ComboBox_BedMemo;
    QPushButton *m_BitBtn_AddBed;
    QPushButton *m_BitBtn_DelBed;
    LibraryModel *m_beds;

    // The operations, as the buttons and menus run them.
    void NewHerb();
    void NewFormula();
    void AddComponent();
    void RemoveComponent();
    void SetHerbTypes();
    void HerbPrice();
    void HerbType();
    void HerbNote();
    void DeleteHerb();
    void DeleteFormula();
    void FormulaFunction();
    void FormulaIndication();
    void NewDrug();
    void DrugPrice();
    void DrugUsage();
    void DrugLatin();
    void DeleteDrug();
    void LoadTemplates();
    void AddTemplate();
    void DeleteTemplate();
    void AddBed();
    void DeleteBed();

    int currentRow(QTableView *grid) const;
    void selectRow(QTableView *grid, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHerbPage();
    QWidget *buildDrugPage();
    QWidget *buildTemplatePage();
    QWidget *buildBedPage();
    void showHerbCount(bool atStart);
    void showFormulaCount();
    void showDrugCount();
    void showComponents();
    void showTemplate(QTreeWidgetItem *item);
    int selectedSection() const;
    bool failedWrite(const QString &message);
    void reloadKeeping(LibraryModel *model, QTableView *grid);

    QSqlDatabase m_db;
    LibraryStore m_store;
    QWidget *m_pages[PageCount] = {};
};
