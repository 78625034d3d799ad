#pragma once

#include "case/casepage.h"
#include "recipe/recipestore.h"

#include <QHash>
#include <QList>

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QMenu;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTextEdit;
class QWidget;
struct RecipePatient;
struct RecipeTextOptions;

// "电子处方": the prescriptions of the open case, the items of the selected
// one and its printed text; new prescriptions through the editors, deleting
// one, changing single items, printing. The second tab holds the doctor's
// favourite prescriptions.
class Tm_FrameCaseCFJL : public TCasePage
{
    Q_OBJECT

public:
    explicit Tm_FrameCaseCFJL(QWidget *parent = nullptr);

    void AttachCase(TCaseObject &caseObject, const CUserSecurityData &user) override;
    void ActivatePage() override;
    void DeactivatePage() override;
    bool PrintPage() override;

    // The text as the preview shows it: CR LF, LF CR and lone CR as one line break.
    static QString DisplayText(const QString &text);

    int currentRecipeSN() const;
    const QList<RecipeStore::Recipe> &recipes() const { return m_recipes; }
    const QList<RecipeStore::Item> &currentItems() const { return m_items; }

    QLabel *m_Label_RightHint;
    QTabWidget *m_PageControl_CFJL;
    QWidget *m_TabSheet_CFJL_HistoryRecipe;
    QWidget *m_TabSheet_Favorite;
    QLabel *m_Label_FavoriteTitle;
    QPushButton *m_SpeedButton_Recipe_AutoWrite;
    QPushButton *m_SpeedButton_RecipeDelete;
    QTableView *m_DBGrid_RecipeList;
    QTableView *m_DBGrid_RecipeItem;
    QWidget *m_RadioGroup_RecipeRange;
    QRadioButton *m_Radio_Selected;
    QRadioButton *m_Radio_All;
    QTextEdit *m_RichEdit_Recipe_Content;
    QMenu *m_PopupMenu_RecipeItem;
    QAction *m_Popup_AddDrug;
    QAction *m_Popup_DeleteDrug;
    QAction *m_Popup_ChangeCount;
    QAction *m_Popup_ChangePrice;
    QAction *m_Popup_CopyContent;

    // Favourites tab
    QTreeWidget *m_TreeView_FavoriteRecipe;
    QPushButton *m_SpeedButton_Favorite_AppendGroup;
    QPushButton *m_SpeedButton_Favorite_DelteGroup;
    QPushButton *m_SpeedButton_Favorite_Fint;
    QPushButton *m_SpeedButton_Favorite_FavoriteProcess;
    QLineEdit *m_Edit_Favorite_Name;
    QPlainTextEdit *m_Memo_Favorite_Remark;
    QLabel *m_Label_FavoriteRecipeSN;
    QLabel *m_Label_Favorite_ShareFlag;
    QTableView *m_DBGrid_FavoriteRecipe;

    // The integers kept with the three roots of the favourites tree.
    static constexpr int kOwnRoot = -8;
    static constexpr int kSharedRoot = -9;
    static constexpr int kSearchRoot = -7;
    enum class Node { Root, Folder, Favorite, Placeholder };
    static Node nodeKind(const QTreeWidgetItem *item);
    static int nodeNumber(const QTreeWidgetItem *item);
    QTreeWidgetItem *rootNode(int which) const;

    void ReloadFavoriteTree();
    // The drop of the selected node on `target`, as the tree's drag and drop does it.
    bool canDropOn(const QTreeWidgetItem *target) const;
    void dropOn(QTreeWidgetItem *target);

public slots:
    void m_SpeedButton_Recipe_AutoWriteClick();
    void m_SpeedButton_RecipeDeleteClick();
    void NewSingleRecipe();
    void NewCombinationRecipe();
    void NewHerbalRecipe();
    void m_Popup_AddDrugClick();
    void m_Popup_DeleteDrugClick();
    void m_Popup_ChangeCountClick();
    void m_Popup_ChangePriceClick();
    void m_Popup_CopyContentClick();
    void m_RadioGroup_RecipeRangeClick();
    void m_SpeedButton_Favorite_AppendGroupClick();
    void m_SpeedButton_Favorite_DelteGroupClick();
    void m_SpeedButton_Favorite_FintClick();
    void m_SpeedButton_Favorite_FavoriteProcessClick();
    void AddFavorite();
    void DeleteFavorite();
    void NewRecipeFromFavorite();
    void ShareFavorite();

private:
    QWidget *buildHistoryTab();
    QWidget *buildFavoriteTab();
    void reloadRecipes(int selectRecipeSN = -1);
    void recipeChanged();  // the current prescription moved: items and preview
    void showItems();
    void showPreview();
    void setPreview(const QString &text);
    // Writes the preview with the unit's heading highlighted.
    void HighlightRecipeHeadings(const QString &text);
    int currentRow() const;
    const RecipeStore::Item *currentItem() const;
    // The booked and rights checks every item change starts with.
    bool mayChangeItems(quint32 right);
    void reportChange(RecipeStore::Change change, const QString &error);
    void afterEditor(int recipeSN);
    QTreeWidgetItem *addFolderNode(QTreeWidgetItem *parent, int folderSN, const QString &name);
    QTreeWidgetItem *addFavoriteNode(QTreeWidgetItem *parent, int favoriteSN, const QString &name);
    void expandFolder(QTreeWidgetItem *item);
    void collapseFolder(QTreeWidgetItem *item);
    void showFavorite(QTreeWidgetItem *item);
    QTreeWidgetItem *selectedNode() const;
    // The selected favourite, or a refusal with the given texts for nothing / another node.
    QTreeWidgetItem *selectedFavorite(const QString &nothing, const QString &notFavorite);

    bool m_open = false;
    QList<RecipeStore::Recipe> m_recipes;
    QList<RecipeStore::Item> m_items;
    QStandardItemModel *m_recipeModel;
    QStandardItemModel *m_itemModel;
    QStandardItemModel *m_favoriteItemModel = nullptr;
    bool m_rebuildingTree = false;
};
