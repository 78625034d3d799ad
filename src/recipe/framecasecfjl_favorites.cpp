// The favourites tab of the prescription page: the tree of a doctor's own
// folders and favourites, other doctors' shared favourites and the last search.
#include "recipe/framecasecfjl.h"

#include "case/caseobject.h"
#include "case/launchers.h"
#include "core/casedatamodule.h"
#include "core/rights.h"
#include "core/textutil.h"
#include "recipe/favoritestore.h"
#include "recipe/recipetext.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// Caption of every message box and question this tab shows.
const QString kPrompt = QStringLiteral("提示");
const QString kPlaceholder = QStringLiteral("该分组无条目");
// Each tree node keeps two integers in column 0: its number under kNumberRole (a folder or
// favourite record number, or one of kOwnRoot, kSharedRoot, kSearchRoot for the three roots) and
// its Node kind, cast to int, under kKindRole. Placeholders set no number, so nodeNumber reads 0
// for them.
constexpr int kNumberRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

// Every FavoriteStore and RecipeStore in this tab is built on this connection for one call and
// then dropped.
QSqlDatabase db()
{
    return Tm_CaseDataModule::currentMainDb();
}

// Errors are the default; informational refusals pass Prompter::Icon::Information.
void message(const QString &text, Prompter::Icon icon = Prompter::Icon::Error)
{
    Prompter::instance().message(text, kPrompt, icon);
}

// Moves nodes only through the page: a drop asks the page, which writes the
// change and rebuilds the tree, instead of moving the item itself.
class FavoriteTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;
    // Asked on every drag move with the item under the cursor. That item is null over empty space,
    // and canDropOn refuses null.
    std::function<bool(const QTreeWidgetItem *)> accepts;
    // Called once per drop with the target item, which may be null.
    std::function<void(QTreeWidgetItem *)> dropped;

protected:
    // Only drags that start in this same tree are taken; drags from other widgets or programs are
    // ignored here.
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->source() == this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // The proposed action is accepted only while a hook is set and it approves the item under the
    // cursor, so the drop indicator shows only over valid targets.
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (event->source() == this && accepts && accepts(itemAt(event->position().toPoint())))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // The base class is not called, so QTreeWidget never moves or copies the item itself.
    // IgnoreAction tells the drag source that nothing moved, so it removes nothing either. The
    // page writes the move and rebuilds the tree instead.
    void dropEvent(QDropEvent *event) override
    {
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (dropped)
            dropped(target);
    }
};

} // namespace

// Creates the tab's widgets, stores them in the members and connects their signals.
// ReloadFavoriteTree, the folder handlers and showFavorite use m_TreeView_FavoriteRecipe and
// m_favoriteItemModel without null checks, so this has to run before any of them.
QWidget *Tm_FrameCaseCFJL::buildFavoriteTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("m_TabSheet_Favorite"));
    // Builds one toolbar button owned by the tab, with its object name and tooltip. The caller
    // connects the button.
    const auto button = [tab](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, tab);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        return b;
    };
    m_SpeedButton_Favorite_AppendGroup = button("m_SpeedButton_Favorite_AppendGroup", QStringLiteral("新建子收藏夹"),
                                                QStringLiteral("在当前收藏夹加入子文件夹"));
    m_SpeedButton_Favorite_DelteGroup = button("m_SpeedButton_Favorite_DelteGroup", QStringLiteral("删除子收藏夹"),
                                               QStringLiteral("删除当前选择子文件夹"));
    m_SpeedButton_Favorite_Fint = button("m_SpeedButton_Favorite_Fint", QStringLiteral("检索"),
                                         QStringLiteral("检索相关条目"));
    m_SpeedButton_Favorite_FavoriteProcess = button("m_SpeedButton_Favorite_FavoriteProcess",
                                                    QStringLiteral("处理当前收藏条目"),
                                                    QStringLiteral("将当前条目增加到收藏"));
    connect(m_SpeedButton_Favorite_AppendGroup, &QPushButton::clicked, this,
            &Tm_FrameCaseCFJL::m_SpeedButton_Favorite_AppendGroupClick);
    connect(m_SpeedButton_Favorite_DelteGroup, &QPushButton::clicked, this,
            &Tm_FrameCaseCFJL::m_SpeedButton_Favorite_DelteGroupClick);
    connect(m_SpeedButton_Favorite_Fint, &QPushButton::clicked, this, &Tm_FrameCaseCFJL::m_SpeedButton_Favorite_FintClick);
    connect(m_SpeedButton_Favorite_FavoriteProcess, &QPushButton::clicked, this,
            &Tm_FrameCaseCFJL::m_SpeedButton_Favorite_FavoriteProcessClick);

    // The tree is the FavoriteTree subclass, so the hooks below decide every drop.
    auto *tree = new FavoriteTree(tab);
    m_TreeView_FavoriteRecipe = tree;
    tree->setObjectName(QStringLiteral("m_TreeView_FavoriteRecipe"));
    tree->setHeaderHidden(true);
    // No in-place renaming; names change only through the store.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setDragEnabled(true);
    tree->setAcceptDrops(true);
    tree->setDropIndicatorShown(true);
    tree->setDragDropMode(QAbstractItemView::DragDrop);
    // Routes the drag checks and the drop to the page. These lambdas capture this, so the page
    // must outlive the tree, which it owns through the tab.
    tree->accepts = [this](const QTreeWidgetItem *target) { return canDropOn(target); };
    tree->dropped = [this](QTreeWidgetItem *target) { dropOn(target); };
    // Folders load lazily: expanding reads their contents from the store, collapsing throws them
    // away again.
    connect(tree, &QTreeWidget::itemExpanded, this, &Tm_FrameCaseCFJL::expandFolder);
    connect(tree, &QTreeWidget::itemCollapsed, this, &Tm_FrameCaseCFJL::collapseFolder);
    // Only favourite nodes refresh the details. Selecting a folder, root or placeholder leaves the
    // last favourite's details shown.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) { showFavorite(current); });

    // The operator's own name once a case is attached.
    m_Label_FavoriteTitle = new QLabel(QStringLiteral("医师个人收藏夹(&L)"), tab);
    m_Label_FavoriteTitle->setObjectName(QStringLiteral("m_Label_FavoriteTitle"));
    m_Label_FavoriteTitle->setBuddy(tree);

    m_Edit_Favorite_Name = new QLineEdit(tab);
    m_Edit_Favorite_Name->setObjectName(QStringLiteral("m_Edit_Favorite_Name"));
    // Name and remark only display the stored favourite; they are changed through the input
    // dialogs.
    m_Edit_Favorite_Name->setReadOnly(true);
    m_Memo_Favorite_Remark = new QPlainTextEdit(tab);
    // Tab moves on to the next control, as in every text box of the program.
    m_Memo_Favorite_Remark->setTabChangesFocus(true);
    m_Memo_Favorite_Remark->setObjectName(QStringLiteral("m_Memo_Favorite_Remark"));
    m_Memo_Favorite_Remark->setReadOnly(true);
    m_Memo_Favorite_Remark->setMaximumHeight(80);
    m_Label_FavoriteRecipeSN = new QLabel(QStringLiteral("本收藏条目对应的处方号:"), tab);
    m_Label_FavoriteRecipeSN->setObjectName(QStringLiteral("m_Label_FavoriteRecipeSN"));
    m_Label_Favorite_ShareFlag = new QLabel(QStringLiteral("(条目资料是私有资料)"), tab);
    m_Label_Favorite_ShareFlag->setObjectName(QStringLiteral("m_Label_Favorite_ShareFlag"));

    // Five columns that match the five cells showFavorite appends per item: name, specification,
    // total, form and usage.
    m_favoriteItemModel = new QStandardItemModel(0, 5, this);
    m_favoriteItemModel->setHorizontalHeaderLabels({QStringLiteral("药物名称"), QStringLiteral("药品规格"),
                                                    QStringLiteral("药品总量"), QStringLiteral("剂型"),
                                                    QStringLiteral("药品用法")});
    m_DBGrid_FavoriteRecipe = new QTableView(tab);
    m_DBGrid_FavoriteRecipe->setObjectName(QStringLiteral("m_DBGrid_FavoriteRecipe"));
    m_DBGrid_FavoriteRecipe->setModel(m_favoriteItemModel);
    SetUpRecordGrid(m_DBGrid_FavoriteRecipe);
    // Only the first four columns get fixed widths; usage keeps the default.
    m_DBGrid_FavoriteRecipe->setColumnWidth(0, 150);
    m_DBGrid_FavoriteRecipe->setColumnWidth(1, 100);
    m_DBGrid_FavoriteRecipe->setColumnWidth(2, 60);
    m_DBGrid_FavoriteRecipe->setColumnWidth(3, 50);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_SpeedButton_Favorite_AppendGroup, m_SpeedButton_Favorite_DelteGroup,
                           m_SpeedButton_Favorite_Fint, m_SpeedButton_Favorite_FavoriteProcess})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto *left = new QVBoxLayout;
    left->addWidget(m_Label_FavoriteTitle);
    left->addWidget(tree, 1);

    auto *details = new QGridLayout;
    auto *nameLabel = new QLabel(QStringLiteral("收藏条目名称(&M):"), tab);
    nameLabel->setBuddy(m_Edit_Favorite_Name);
    auto *remarkLabel = new QLabel(QStringLiteral("备注描述(&S):"), tab);
    remarkLabel->setBuddy(m_Memo_Favorite_Remark);
    details->addWidget(nameLabel, 0, 0);
    details->addWidget(m_Edit_Favorite_Name, 0, 1);
    details->addWidget(remarkLabel, 1, 0, Qt::AlignTop);
    details->addWidget(m_Memo_Favorite_Remark, 1, 1);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(m_Label_FavoriteRecipeSN);
    numberRow->addStretch(1);
    numberRow->addWidget(m_Label_Favorite_ShareFlag);
    auto *right = new QVBoxLayout;
    right->addLayout(details);
    right->addLayout(numberRow);
    right->addWidget(m_DBGrid_FavoriteRecipe, 1);
    auto *hint = new QLabel(QStringLiteral("操作提示:要使某个条目归属到其它子文件夹请将其直接拖拽到该子收藏夹即可"), tab);
    hint->setStyleSheet(QStringLiteral("color: #606060;"));
    right->addWidget(hint);

    auto *body = new QHBoxLayout;
    // The tree side and the details side share the width in the ratio 2:3.
    body->addLayout(left, 2);
    body->addLayout(right, 3);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(buttons);
    layout->addLayout(body, 1);
    return tab;
}

// --- Nodes ---------------------------------------------------------------------------

Tm_FrameCaseCFJL::Node Tm_FrameCaseCFJL::nodeKind(const QTreeWidgetItem *item)
{
    // A null item counts as a placeholder, so callers that refuse placeholders refuse null too.
    // Otherwise the stored int is cast back to Node.
    return item ? Node(item->data(0, kKindRole).toInt()) : Node::Placeholder;
}

int Tm_FrameCaseCFJL::nodeNumber(const QTreeWidgetItem *item)
{
    // A null item gives 0, the same value a placeholder gives.
    return item ? item->data(0, kNumberRole).toInt() : 0;
}

// Only top-level items are searched. Folders and favourites never sit at top level, so the
// negative numbers cannot clash with record numbers. Before the first ReloadFavoriteTree the tree
// is empty and this returns nullptr.
QTreeWidgetItem *Tm_FrameCaseCFJL::rootNode(int which) const
{
    for (int i = 0; i < m_TreeView_FavoriteRecipe->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_TreeView_FavoriteRecipe->topLevelItem(i);
        if (nodeNumber(item) == which)
            return item;
    }
    return nullptr;
}

namespace {

// The new item is appended as the last child of parent, which owns it from then on.
QTreeWidgetItem *node(QTreeWidgetItem *parent, Tm_FrameCaseCFJL::Node kind, int number, const QString &text,
                      QStyle::StandardPixmap icon)
{
    auto *item = new QTreeWidgetItem(parent, {text});
    item->setData(0, kKindRole, int(kind));
    item->setData(0, kNumberRole, number);
    item->setIcon(0, QApplication::style()->standardIcon(icon));
    return item;
}

void addPlaceholder(QTreeWidgetItem *folder)
{
    // The dummy child lets Qt draw an expand arrow on a folder that has not been read yet.
    auto *item = new QTreeWidgetItem(folder, {kPlaceholder});
    item->setData(0, kKindRole, int(Tm_FrameCaseCFJL::Node::Placeholder));
    // With only ItemIsEnabled set, the placeholder can be neither selected nor dragged.
    item->setFlags(Qt::ItemIsEnabled);
}

} // namespace

QTreeWidgetItem *Tm_FrameCaseCFJL::addFolderNode(QTreeWidgetItem *parent, int folderSN, const QString &name)
{
    // Every folder starts with one placeholder child; expandFolder swaps it for the real contents.
    QTreeWidgetItem *item = node(parent, Node::Folder, folderSN, TrimRight(name), QStyle::SP_DirIcon);
    addPlaceholder(item);
    return item;
}

QTreeWidgetItem *Tm_FrameCaseCFJL::addFavoriteNode(QTreeWidgetItem *parent, int favoriteSN, const QString &name)
{
    return node(parent, Node::Favorite, favoriteSN, TrimRight(name), QStyle::SP_FileIcon);
}

// Rebuilds the whole tree from the store. Any expanded folders and the last search results are
// lost, and the search root goes back to "(无)". The flag makes the expand and collapse handlers
// ignore the signals the rebuild sends.
void Tm_FrameCaseCFJL::ReloadFavoriteTree()
{
    m_rebuildingTree = true;
    QTreeWidget *tree = m_TreeView_FavoriteRecipe;
    // Clearing also resets the current item. showFavorite ignores the null or root item it then
    // receives.
    tree->clear();
    const auto root = [tree](int number, const QString &text) {
        auto *item = new QTreeWidgetItem(tree, {text});
        item->setData(0, kKindRole, int(Node::Root));
        item->setData(0, kNumberRole, number);
        item->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon));
        return item;
    };
    QTreeWidgetItem *own = root(kOwnRoot, QStringLiteral("我的个人处方收藏资料"));
    QTreeWidgetItem *shared = root(kSharedRoot, QStringLiteral("其它医师共享出的处方收藏资料"));
    // The roots are created in the order own, shared, search; rootNode finds them by number, not
    // by position.
    root(kSearchRoot, QStringLiteral("最近检索结果(无)"));

    const int me = user().UserSN;
    FavoriteStore store(db());
    bool foldersOk = false;
    // Only the operator's own top-level folders are listed, all under the own root.
    for (const FavoriteStore::Folder &f : store.folders(me, FavoriteStore::kRoot, &foldersOk))
        addFolderNode(own, f.recordSN, f.name);
    bool favoritesOk = false;
    // Top-level favourites are sorted by owner: the operator's go under the own root, anyone
    // else's under the shared root. Shared favourites never get folders here.
    for (const FavoriteStore::Favorite &f : store.rootFavorites(me, &favoritesOk))
        addFavoriteNode(f.ownerSN == me ? own : shared, f.recordSN, f.name);
    // The roots are Root nodes, so these expansions fall through expandFolder without reading
    // anything.
    own->setExpanded(true);
    shared->setExpanded(true);
    m_rebuildingTree = false;
    // Errors are reported after the tree is built and the flag is cleared, so whatever was read
    // stays shown.
    if (!foldersOk || !favoritesOk)
        message(QStringLiteral("读取处方收藏资料失败!"));
}

// Replaces the folder's children (the placeholder, or contents from an earlier expand) with a
// fresh read: subfolders first, then favourites, each subfolder again with its own placeholder. It
// does nothing for roots and placeholders, and nothing while the flag is set.
void Tm_FrameCaseCFJL::expandFolder(QTreeWidgetItem *item)
{
    if (m_rebuildingTree || nodeKind(item) != Node::Folder)
        return;
    m_rebuildingTree = true;
    // takeChildren detaches the children and qDeleteAll frees them; the tree no longer owns them
    // after takeChildren.
    qDeleteAll(item->takeChildren());
    const int me = user().UserSN;
    FavoriteStore store(db());
    bool foldersOk = false;
    bool favoritesOk = false;
    for (const FavoriteStore::Folder &f : store.folders(me, nodeNumber(item), &foldersOk))
        addFolderNode(item, f.recordSN, f.name);
    for (const FavoriteStore::Favorite &f : store.favoritesIn(me, nodeNumber(item), &favoritesOk))
        addFavoriteNode(item, f.recordSN, f.name);
    // Collapsing here emits itemCollapsed. The flag is still set, so collapseFolder skips it
    // instead of redoing the placeholder.
    if (item->childCount() == 0) {
        // Nothing inside: the folder stays closed with its placeholder.
        addPlaceholder(item);
        item->setExpanded(false);
    }
    m_rebuildingTree = false;
    if (!foldersOk || !favoritesOk)
        message(QStringLiteral("读取处方收藏资料失败!"));
}

// Drops the loaded contents and leaves a single placeholder, so the next expand reads the store
// again. Open subfolders inside are discarded with their parent.
void Tm_FrameCaseCFJL::collapseFolder(QTreeWidgetItem *item)
{
    if (m_rebuildingTree || nodeKind(item) != Node::Folder)
        return;
    m_rebuildingTree = true;
    qDeleteAll(item->takeChildren());
    addPlaceholder(item);
    m_rebuildingTree = false;
}

// Fills the details side for one favourite node. Other node kinds and a failed fetch return at
// once, leaving the previous details and grid untouched.
void Tm_FrameCaseCFJL::showFavorite(QTreeWidgetItem *item)
{
    if (nodeKind(item) != Node::Favorite)
        return;
    FavoriteStore::Favorite favorite;
    if (!FavoriteStore(db()).fetch(nodeNumber(item), &favorite))
        return;
    m_Label_FavoriteRecipeSN->setText(QStringLiteral("本收藏条目对应的处方号:") + QString::number(favorite.recipeSN));
    m_Edit_Favorite_Name->setText(TrimRight(favorite.name));
    m_Memo_Favorite_Remark->setPlainText(TrimRight(favorite.comment));
    // The grid is emptied first, so a prescription without items leaves it empty rather than
    // stale.
    m_favoriteItemModel->removeRows(0, m_favoriteItemModel->rowCount());
    // The rows are the items of the favourite's own prescription number, in the store's table
    // order; the count goes in as a plain number.
    for (const RecipeStore::Item &i : RecipeStore(db()).itemsInTableOrder(favorite.recipeSN)) {
        QList<QStandardItem *> cells;
        for (const QString &text : {i.drugName.trimmed(), i.gg.trimmed(), QString::number(i.count), i.dw.trimmed(),
                                    i.usage.trimmed()}) {
            auto *c = new QStandardItem(text);
            c->setEditable(false);
            cells.append(c);
        }
        m_favoriteItemModel->appendRow(cells);
    }
    // The flag label shows both in words and in colour whether other doctors may see the
    // favourite: red for shared, blue for private.
    if (favorite.shared) {
        m_Label_Favorite_ShareFlag->setText(QStringLiteral("(收藏处方允许其他医师查阅)"));
        m_Label_Favorite_ShareFlag->setStyleSheet(QStringLiteral("color: red;"));
    } else {
        m_Label_Favorite_ShareFlag->setText(QStringLiteral("(收藏处方仅供私人查阅)"));
        m_Label_Favorite_ShareFlag->setStyleSheet(QStringLiteral("color: blue;"));
    }
}

// The current item, with placeholders treated as no selection. Every action below starts from
// this.
QTreeWidgetItem *Tm_FrameCaseCFJL::selectedNode() const
{
    QTreeWidgetItem *item = m_TreeView_FavoriteRecipe->currentItem();
    return item && nodeKind(item) != Node::Placeholder ? item : nullptr;
}

// --- Folders ---------------------------------------------------------------------------

void Tm_FrameCaseCFJL::m_SpeedButton_Favorite_AppendGroupClick()
{
    // The dialog opens with this default name filled in. Only a result of 1 goes on; anything else
    // ends silently.
    QString name = QStringLiteral("新子收藏夹名称");
    if (InputText(QStringLiteral("请输入新建子收藏夹名称"), name, 0) != 1)
        return;
    if (name.trimmed().isEmpty()) {
        message(QStringLiteral("录入名称无效!"));
        return;
    }
    QTreeWidgetItem *selected = selectedNode();
    // The new folder goes inside the selected folder. Any other selection, or none, puts it at the
    // top level.
    const int father = nodeKind(selected) == Node::Folder ? nodeNumber(selected) : FavoriteStore::kRoot;
    FavoriteStore store(db());
    // A negative result means failure. The tree is rebuilt either way.
    if (store.addFolder(user().UserSN, name, father) < 0)
        message(store.lastError());
    ReloadFavoriteTree();
}

void Tm_FrameCaseCFJL::m_SpeedButton_Favorite_DelteGroupClick()
{
    // Refuses with a notice when nothing, a placeholder, a root or a favourite is selected.
    QTreeWidgetItem *selected = selectedNode();
    if (!selected) {
        message(QStringLiteral("请先选择一个子收藏夹,再将其删除!"), Prompter::Icon::Information);
        return;
    }
    if (nodeKind(selected) != Node::Folder) {
        message(QStringLiteral("只能先选择一个子收藏夹,才能将其删除!"), Prompter::Icon::Information);
        return;
    }
    if (!Prompter::instance().question(QStringLiteral("将要删除的子收藏夹: ") + selected->text(0)
                                           + QStringLiteral("\r\n\r\n原来属于该子收藏夹的条目将被归属到上一级收藏夹下."
                                                            "\r\n\r\n确认删除吗?"),
                                       kPrompt))
        return;
    FavoriteStore store(db());
    // The tree is rebuilt whether or not the delete succeeded.
    if (!store.deleteFolder(user().UserSN, nodeNumber(selected)))
        message(QStringLiteral("删除子收藏夹失败: ") + store.lastError());
    ReloadFavoriteTree();
}

// The selected node stands for the dragged one. Only a favourite or a folder may move, and never
// onto itself. It may land only on a folder or on the own root. Example: a favourite dragged over
// the shared root or the search root is refused, so no indicator shows there.
bool Tm_FrameCaseCFJL::canDropOn(const QTreeWidgetItem *target) const
{
    const QTreeWidgetItem *selected = selectedNode();
    if (!selected || !target || target == selected)
        return false;
    const Node kind = nodeKind(selected);
    if (kind != Node::Favorite && kind != Node::Folder)
        return false;
    return nodeKind(target) == Node::Folder || (nodeKind(target) == Node::Root && nodeNumber(target) == kOwnRoot);
}

void Tm_FrameCaseCFJL::dropOn(QTreeWidgetItem *target)
{
    QTreeWidgetItem *selected = selectedNode();
    // Checked again because the drop also fires over invalid or empty places.
    if (!canDropOn(target))
        return;
    // Dropping on the own root means the top level, FavoriteStore::kRoot.
    const int into = nodeKind(target) == Node::Root ? FavoriteStore::kRoot : nodeNumber(target);
    FavoriteStore store(db());
    bool ok = true;
    if (nodeKind(selected) == Node::Favorite) {
        // A favourite directly under the shared root belongs to another doctor and is refused
        // here. Search results are the operator's own favourites, so they may be moved from the
        // search root.
        if (selected->parent() && nodeNumber(selected->parent()) == kSharedRoot
            && nodeKind(selected->parent()) == Node::Root) {
            message(QStringLiteral("该条目是其它医师共享给你查阅的,你不能直接将其移动到你的私有收藏夹!"));
            return;
        }
        ok = store.moveFavorite(user().UserSN, nodeNumber(selected), into);
    } else {
        ok = store.moveFolder(user().UserSN, nodeNumber(selected), into);
    }
    if (!ok)
        message(store.lastError());
    // Rebuilt after success and failure alike, which also closes every folder that was open.
    ReloadFavoriteTree();
}

// --- Search ------------------------------------------------------------------------------

void Tm_FrameCaseCFJL::m_SpeedButton_Favorite_FintClick()
{
    // An empty or all-blank keyword ends silently and leaves the old results in place.
    QString keyword;
    if (InputText(QStringLiteral("请录入检索关键词"), keyword, 0) != 1)
        return;
    keyword = keyword.trimmed();
    if (keyword.isEmpty())
        return;
    // Missing only while the tree has not been built.
    QTreeWidgetItem *results = rootNode(kSearchRoot);
    if (!results)
        return;
    m_rebuildingTree = true;
    // Old results are removed before the new search, so a search with no hits leaves the root
    // empty.
    qDeleteAll(results->takeChildren());
    bool ok = false;
    // Only the operator's own favourites are searched. The trimmed name and trimmed comment are
    // joined and matched case-sensitively. Example: name "感冒方" and comment "风寒" give "感冒方风寒", so
    // the keyword "方风" matches across the join.
    for (const FavoriteStore::Favorite &f : FavoriteStore(db()).ownFavorites(user().UserSN, &ok)) {
        if ((f.name.trimmed() + f.comment.trimmed()).contains(keyword, Qt::CaseSensitive))
            addFavoriteNode(results, f.recordSN, f.name);
    }
    // The root's title carries the keyword only when there are hits; otherwise it reads "(无)".
    results->setText(0, results->childCount() > 0
                            ? QStringLiteral("最近检索结果(关键词:") + keyword + QStringLiteral(")")
                            : QStringLiteral("最近检索结果(无)"));
    results->setExpanded(true);
    m_rebuildingTree = false;
    if (!ok)
        message(QStringLiteral("读取处方收藏资料失败!"));
}

// --- Favourite actions ----------------------------------------------------------------

void Tm_FrameCaseCFJL::m_SpeedButton_Favorite_FavoriteProcessClick()
{
    // The choice is the index of the picked option, 0 to 3. A cancelled dialog or any other index
    // does nothing.
    int choice = -1;
    if (SelectOption(QStringLiteral("处理当前收藏条目: ") + m_Edit_Favorite_Name->text().trimmed(),
                     {QStringLiteral("&1. 将指定处方作为我的资料收藏."), QStringLiteral("&2. 删除当前的收藏条目."),
                      QStringLiteral("&3. 以当前收藏处方作为模板生成新处方."),
                      QStringLiteral("&4. 设置当前条目共享以使其它医师可使用.")},
                     choice)
        != 1)
        return;
    switch (choice) {
    case 0: AddFavorite(); break;
    case 1: DeleteFavorite(); break;
    case 2: NewRecipeFromFavorite(); break;
    case 3: ShareFavorite(); break;
    default: break;
    }
}

// Collects a prescription number, a name and a comment, checking each as it comes, then confirms.
// It stores the favourite in the selected folder, or at the top level when no folder is selected.
// Cancelling any dialog ends silently.
void Tm_FrameCaseCFJL::AddFavorite()
{
    int recipeSN = -1;
    if (SelectRecipe(QStringLiteral("请选择待收藏的处方"), recipeSN, -1) != 1)
        return;
    // Number 0 is a real first prescription; only one that does not exist is refused.
    if (!RecipeStore(db()).fetch(recipeSN, nullptr)) {
        message(QStringLiteral("收藏的处方号无效!"));
        return;
    }
    QString name;
    if (InputText(QStringLiteral("输入收藏条目名称"), name, 0) != 1)
        return;
    if (name.trimmed().isEmpty()) {
        message(QStringLiteral("收藏条目名称输入无效!"));
        return;
    }
    // The length counts QString units, UTF-16 code units, against the store's limit.
    if (name.size() > FavoriteStore::nameLimit()) {
        message(QStringLiteral("收藏条目名称不能超过%1个字!").arg(FavoriteStore::nameLimit()));
        return;
    }
    QString comment;
    // The comment may stay empty; only its length is limited.
    if (InputText(QStringLiteral("输入收藏条目备注描述"), comment, 0) != 1)
        return;
    if (comment.size() > FavoriteStore::commentLimit()) {
        message(QStringLiteral("收藏条目备注描述不能超过%1个字!").arg(FavoriteStore::commentLimit()));
        return;
    }
    QTreeWidgetItem *selected = selectedNode();
    const bool inFolder = nodeKind(selected) == Node::Folder;
    const int group = inFolder ? nodeNumber(selected) : FavoriteStore::kRoot;
    if (!Prompter::instance().question(QStringLiteral("确实要录入以下新条目吗?\r\n\r\n<名称> ") + name
                                           + QStringLiteral("<保存所在收藏夹> ")
                                           + (inFolder ? selected->text(0) : QStringLiteral("根收藏夹")),
                                       kPrompt))
        return;
    FavoriteStore store(db());
    // A negative result means failure; the tree is reloaded either way.
    if (store.addFavorite(user().UserSN, name, comment, recipeSN, group) < 0)
        message(store.lastError());
    ReloadFavoriteTree();
}

// Returns the selected favourite node. With no selection, or a placeholder, it shows nothing; with
// a root or folder it shows notFavorite. In both cases it returns nullptr.
QTreeWidgetItem *Tm_FrameCaseCFJL::selectedFavorite(const QString &nothing, const QString &notFavorite)
{
    QTreeWidgetItem *selected = selectedNode();
    if (!selected) {
        message(nothing);
        return nullptr;
    }
    if (nodeKind(selected) != Node::Favorite) {
        message(notFavorite);
        return nullptr;
    }
    return selected;
}

namespace {

// True only for direct children of the shared root, which are other doctors' favourites. Nodes
// under the own root or the search root are the operator's own.
bool underSharedRoot(const QTreeWidgetItem *item)
{
    return item->parent() && Tm_FrameCaseCFJL::nodeKind(item->parent()) == Tm_FrameCaseCFJL::Node::Root
           && Tm_FrameCaseCFJL::nodeNumber(item->parent()) == Tm_FrameCaseCFJL::kSharedRoot;
}

} // namespace

void Tm_FrameCaseCFJL::DeleteFavorite()
{
    QTreeWidgetItem *selected = selectedFavorite(QStringLiteral("请先选择一个条目再将其删除!"),
                                                 QStringLiteral("请先选择一个条目而不是文件夹!"));
    if (!selected)
        return;
    // Other doctors' favourites cannot be deleted from this tab.
    if (underSharedRoot(selected)) {
        message(QStringLiteral("该条目是其它医师共享给你查阅,你无权删除!"));
        return;
    }
    if (!Prompter::instance().question(QStringLiteral("确认要删除该条目吗?\r\n\r\n") + selected->text(0), kPrompt))
        return;
    FavoriteStore store(db());
    if (!store.deleteFavorite(user().UserSN, nodeNumber(selected)))
        message(store.lastError());
    // Rebuilt whether or not the delete succeeded.
    ReloadFavoriteTree();
}

void Tm_FrameCaseCFJL::ShareFavorite()
{
    QTreeWidgetItem *selected = selectedFavorite(QStringLiteral("请先选择一个条目再将其共享!"),
                                                 QStringLiteral("请先选择一个条目而不是文件夹!"));
    if (!selected)
        return;
    // Only the operator's own favourites can have their sharing changed.
    if (underSharedRoot(selected)) {
        message(QStringLiteral("该条目是其它医师共享给你查阅,你无权再共享!"));
        return;
    }
    int choice = -1;
    // Option 0 shares the favourite and option 1 withdraws it. A cancelled dialog or a negative
    // choice ends here.
    if (SelectOption(QStringLiteral("设置当前收藏条目的共享: ") + m_Edit_Favorite_Name->text().trimmed(),
                     {QStringLiteral("1. 将当前条共享使其它医师可查阅."), QStringLiteral("2. 取消当前条共享禁止其它医师使用.")},
                     choice)
            != 1
        || choice < 0)
        return;
    FavoriteStore store(db());
    // The tree is not reloaded, and the share label keeps its old text until the favourite is
    // shown again.
    if (!store.setShared(user().UserSN, nodeNumber(selected), choice == 0))
        message(store.lastError());
}

// Copies the selected favourite's prescription into the open case as a new prescription. It needs
// an attached case, the WriteRecipe right, a favourite that still exists and a fresh prescription
// number. It stops with a message at the first of these that fails, except for a missing case,
// which ends silently.
void Tm_FrameCaseCFJL::NewRecipeFromFavorite()
{
    QTreeWidgetItem *selected = selectedFavorite(QStringLiteral("请先选择一个条目再将其复制为新开处方处方!"),
                                                 QStringLiteral("请先选择一个处方收藏条目而不是收藏文件夹!"));
    if (!selected || !caseObject())
        return;
    if (!Rights::has(user().Rights, Rights::WriteRecipe)) {
        message(QStringLiteral("你没有书写处方的权限!"));
        return;
    }
    FavoriteStore store(db());
    if (!store.fetch(nodeNumber(selected), nullptr)) {
        message(QStringLiteral("查找收藏资料出错！"));
        return;
    }
    // A negative number means none could be issued, so nothing is copied.
    const int recipeSN = RecipeStore(db()).nextRecipeSN();
    if (recipeSN < 0) {
        message(QStringLiteral("无法取得新的处方号,请稍后再试!"));
        return;
    }
    // The new prescription gets the case number and patient name of the attached case, the
    // operator's number and name, and the current time.
    if (!store.copyToCase(nodeNumber(selected), recipeSN, caseObject()->CaseNumber, caseObject()->PatientName,
                          user().UserSN, user().UserName, QDateTime::currentDateTime())) {
        message(store.lastError());
        return;
    }
    // Switches to the first tab. The list is reloaded with the new prescription selected only
    // while m_open is set.
    m_PageControl_CFJL->setCurrentIndex(0);
    if (m_open)
        reloadRecipes(recipeSN);
}
