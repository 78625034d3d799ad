/*
 * Case page that shows a patient's prescriptions: a history tab with the prescription list, the
 * items of the current prescription and a formatted print preview, beside a tab of favourites.
 * ActivatePage sets m_open and calls reloadRecipes, which fills m_recipes and its grid and picks a
 * row. recipeChanged then reads m_items and showItems fills the item grid, while showPreview, or
 * m_RadioGroup_RecipeRangeClick in "all" mode, builds the text that HighlightRecipeHeadings writes
 * with styled headings. New prescriptions come from editor dialogs and item changes from the
 * context menu through RecipeStore, whose Change result reportChange turns into a message before
 * the data is read again. Rights set the widgets' state in AttachCase and are tested again in each
 * handler, and DeactivatePage drops all cached state.
 */
#include "recipe/framecasecfjl.h"

#include "case/caseobject.h"
#include "core/casedatamodule.h"
#include "core/fieldtext.h"
#include "core/librarystore.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "recipe/recipeprintdlg.h"
#include "recipe/recipetext.h"
#include "recipe/xyrecipedlg.h"
#include "recipe/xyseldlg.h"
#include "recipe/zyfjrecipedlg.h"
#include "recipe/zyseldlg.h"
#include "ui/accessnames.h"
#include "ui/printjob.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString kPrompt = QStringLiteral("提示");
// The refusal for prescriptions already booked, shown both before a change is tried and when
// RecipeStore answers Booked.
const QString kBooked = QStringLiteral("该处方已住院记帐,你不能做任何改动!");

// Every read and write goes to the case data module's current main database, fetched again at each
// call.
QSqlDatabase db()
{
    return Tm_CaseDataModule::currentMainDb();
}

// Infusion groups 1 to 5 in their colours; anything else black.
QColor groupColour(int group)
{
    // Applied to item rows only for combination prescriptions, by each item's groupFlag.
    switch (group) {
    case 1: return Qt::red;
    case 2: return Qt::blue;
    case 3: return QColor(0x80, 0x00, 0x80); // purple
    case 4: return Qt::magenta;              // fuchsia
    case 5: return QColor(0x00, 0x80, 0x00); // green
    default: return Qt::black;
    }
}

// Uses the error icon by default; callers pass Information for plain notices.
void message(const QString &text, Prompter::Icon icon = Prompter::Icon::Error)
{
    Prompter::instance().message(text, kPrompt, icon);
}

// Grid cells are read-only; changes go through the item menu and RecipeStore instead.
QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

} // namespace

Tm_FrameCaseCFJL::Tm_FrameCaseCFJL(QWidget *parent)
    : TCasePage(QStringLiteral("电子处方"), Rights::ReadRecipe, parent)
{
    m_Label_RightHint = makeRightHint(QStringLiteral("你没有访问处方记录的权限"));

    QWidget *panel = nullptr;
    m_PageControl_CFJL = makeTabbedContent(&panel);
    m_PageControl_CFJL->setObjectName(QStringLiteral("m_PageControl_CFJL"));
    m_TabSheet_CFJL_HistoryRecipe = buildHistoryTab();
    m_TabSheet_Favorite = buildFavoriteTab();
    m_PageControl_CFJL->addTab(m_TabSheet_CFJL_HistoryRecipe, QStringLiteral("患者所有已开处方(&O)"));
    m_PageControl_CFJL->addTab(m_TabSheet_Favorite, QStringLiteral("医师经验处方收藏(&X)"));
    m_PageLayout->addWidget(m_Label_RightHint, 1);
    // Tab 1 is the favourites tab. Its tree is reloaded each time that tab is shown.
    connect(m_PageControl_CFJL, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            ReloadFavoriteTree();
    });
}

// Buttons and the two grids go on the left of a splitter, and the range radios and the preview on
// the right. The widgets and actions are kept in members for AttachCase and the handlers.
QWidget *Tm_FrameCaseCFJL::buildHistoryTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("m_TabSheet_CFJL_HistoryRecipe"));

    m_SpeedButton_Recipe_AutoWrite = new QPushButton(QStringLiteral("新开处方"), tab);
    m_SpeedButton_Recipe_AutoWrite->setObjectName(QStringLiteral("m_SpeedButton_Recipe_AutoWrite"));
    m_SpeedButton_Recipe_AutoWrite->setToolTip(QStringLiteral("电脑辅助开处方"));
    connect(m_SpeedButton_Recipe_AutoWrite, &QPushButton::clicked, this,
            &Tm_FrameCaseCFJL::m_SpeedButton_Recipe_AutoWriteClick);
    m_SpeedButton_RecipeDelete = new QPushButton(QStringLiteral("删除处方"), tab);
    m_SpeedButton_RecipeDelete->setObjectName(QStringLiteral("m_SpeedButton_RecipeDelete"));
    m_SpeedButton_RecipeDelete->setToolTip(QStringLiteral("删当前处方"));
    connect(m_SpeedButton_RecipeDelete, &QPushButton::clicked, this, &Tm_FrameCaseCFJL::m_SpeedButton_RecipeDeleteClick);

    // These columns match the cells that reloadRecipes appends: key, booked mark, doctor, date and
    // type.
    m_recipeModel = new QStandardItemModel(0, 5, this);
    m_recipeModel->setHorizontalHeaderLabels({QStringLiteral("处方号"), QStringLiteral("记帐标记"),
                                              QStringLiteral("处方医师"), QStringLiteral("处方日期"),
                                              QStringLiteral("处方类别")});
    m_DBGrid_RecipeList = new QTableView(tab);
    m_DBGrid_RecipeList->setObjectName(QStringLiteral("m_DBGrid_RecipeList"));
    m_DBGrid_RecipeList->setModel(m_recipeModel);
    SetUpRecordGrid(m_DBGrid_RecipeList);
    m_DBGrid_RecipeList->setColumnWidth(0, 60);
    m_DBGrid_RecipeList->setColumnWidth(1, 70);
    m_DBGrid_RecipeList->setColumnWidth(2, 70);
    m_DBGrid_RecipeList->setColumnWidth(3, 90);
    connect(m_DBGrid_RecipeList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tm_FrameCaseCFJL::recipeChanged);

    // These columns match the cells that showItems appends: name, specification, count, unit,
    // price and usage.
    m_itemModel = new QStandardItemModel(0, 6, this);
    m_itemModel->setHorizontalHeaderLabels({QStringLiteral("药物名称"), QStringLiteral("药品规格"),
                                            QStringLiteral("用量"), QStringLiteral("单位"), QStringLiteral("单价"),
                                            QStringLiteral("用法")});
    m_DBGrid_RecipeItem = new QTableView(tab);
    m_DBGrid_RecipeItem->setObjectName(QStringLiteral("m_DBGrid_RecipeItem"));
    m_DBGrid_RecipeItem->setModel(m_itemModel);
    SetUpRecordGrid(m_DBGrid_RecipeItem);
    m_DBGrid_RecipeItem->setColumnWidth(0, 130);
    m_DBGrid_RecipeItem->setColumnWidth(1, 90);
    m_DBGrid_RecipeItem->setColumnWidth(2, 45);
    m_DBGrid_RecipeItem->setColumnWidth(3, 45);
    m_DBGrid_RecipeItem->setColumnWidth(4, 60);
    m_DBGrid_RecipeItem->setContextMenuPolicy(Qt::CustomContextMenu);

    m_PopupMenu_RecipeItem = new QMenu(this);
    m_PopupMenu_RecipeItem->setObjectName(QStringLiteral("m_PopupMenu_RecipeItem"));
    // Creates a named menu action wired to a slot. The action is returned so AttachCase can enable
    // it by right.
    const auto addEntry = [this](const char *name, const QString &caption, void (Tm_FrameCaseCFJL::*slot)()) {
        QAction *action = m_PopupMenu_RecipeItem->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_Popup_AddDrug = addEntry("m_Popup_AddDrug", QStringLiteral("向该处方增加一味药物"),
                               &Tm_FrameCaseCFJL::m_Popup_AddDrugClick);
    m_Popup_DeleteDrug = addEntry("m_Popup_DeleteDrug", QStringLiteral("删除处方中的当前药物"),
                                  &Tm_FrameCaseCFJL::m_Popup_DeleteDrugClick);
    m_Popup_ChangeCount = addEntry("m_Popup_ChangeCount", QStringLiteral("调整处方中该药物用量"),
                                   &Tm_FrameCaseCFJL::m_Popup_ChangeCountClick);
    m_Popup_ChangePrice = addEntry("m_Popup_ChangePrice", QStringLiteral("调整处方中该药物单价"),
                                   &Tm_FrameCaseCFJL::m_Popup_ChangePriceClick);
    m_PopupMenu_RecipeItem->addSeparator();
    m_Popup_CopyContent = addEntry("m_Popup_CopyContent", QStringLiteral("复制当前处方内容到剪贴板"),
                                   &Tm_FrameCaseCFJL::m_Popup_CopyContentClick);
    // The click point arrives in viewport coordinates and is mapped to the screen, so the menu
    // opens under the mouse.
    connect(m_DBGrid_RecipeItem, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        m_PopupMenu_RecipeItem->popup(m_DBGrid_RecipeItem->viewport()->mapToGlobal(pos));
    });

    auto *range = new QGroupBox(tab);
    m_RadioGroup_RecipeRange = range;
    range->setObjectName(QStringLiteral("m_RadioGroup_RecipeRange"));
    range->setToolTip(QStringLiteral("决定显示选定处方还是全部处方"));
    m_Radio_Selected = new QRadioButton(QStringLiteral("预览选定处方(&S)"), range);
    m_Radio_Selected->setObjectName(QStringLiteral("m_Radio_Selected"));
    m_Radio_All = new QRadioButton(QStringLiteral("预览所有处方(&A)"), range);
    m_Radio_All->setObjectName(QStringLiteral("m_Radio_All"));
    // The single-prescription preview is the default.
    m_Radio_Selected->setChecked(true);
    // Id 0 previews the selected prescription and id 1 all of them. The slot takes no id and reads
    // m_Radio_All instead.
    auto *rangeGroup = new QButtonGroup(range);
    rangeGroup->addButton(m_Radio_Selected, 0);
    rangeGroup->addButton(m_Radio_All, 1);
    connect(rangeGroup, &QButtonGroup::idClicked, this, &Tm_FrameCaseCFJL::m_RadioGroup_RecipeRangeClick);
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->setContentsMargins(6, 2, 6, 2);
    rangeLayout->addWidget(m_Radio_Selected);
    rangeLayout->addWidget(m_Radio_All);
    rangeLayout->addStretch(1);

    m_RichEdit_Recipe_Content = new QTextEdit(tab);
    m_RichEdit_Recipe_Content->setObjectName(QStringLiteral("m_RichEdit_Recipe_Content"));
    m_RichEdit_Recipe_Content->setReadOnly(true);
    m_RichEdit_Recipe_Content->setLineWrapMode(QTextEdit::NoWrap);
    m_RichEdit_Recipe_Content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_RichEdit_Recipe_Content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    const auto labelled = [tab](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, tab);
        label->setBuddy(buddy);
        return label;
    };

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_SpeedButton_Recipe_AutoWrite);
    buttons->addWidget(m_SpeedButton_RecipeDelete);
    buttons->addStretch(1);

    auto *listSide = new QWidget(tab);
    auto *listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addLayout(buttons);
    listLayout->addWidget(labelled(QStringLiteral("所有已开处方列表(&L):"), m_DBGrid_RecipeList));
    listLayout->addWidget(m_DBGrid_RecipeList, 3);
    listLayout->addWidget(new QLabel(QStringLiteral("当前处方明细内容(右键菜单修改内容):"), tab));
    listLayout->addWidget(m_DBGrid_RecipeItem, 2);

    auto *previewSide = new QWidget(tab);
    auto *previewLayout = new QVBoxLayout(previewSide);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_RadioGroup_RecipeRange);
    previewLayout->addWidget(labelled(QStringLiteral("当前处方打印内容(&C):"), m_RichEdit_Recipe_Content));
    previewLayout->addWidget(m_RichEdit_Recipe_Content, 1);

    auto *splitter = new QSplitter(Qt::Horizontal, tab);
    splitter->addWidget(listSide);
    splitter->addWidget(previewSide);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(splitter);
    return tab;
}

void Tm_FrameCaseCFJL::AttachCase(TCaseObject &caseObject, const CUserSecurityData &user)
{
    TCasePage::AttachCase(caseObject, user);
    m_Label_FavoriteTitle->setText(TrimRight(user.UserName) + QStringLiteral("的收藏夹(&L):"));
    m_TreeView_FavoriteRecipe->setAccessibleName(AccessNames::FromLabel(m_Label_FavoriteTitle->text()));
    // Without ReadRecipe the whole tabbed content is hidden and disabled, and only the hint shows.
    const bool mayRead = Rights::has(user.Rights, Rights::ReadRecipe);
    m_PageControl_CFJL->parentWidget()->setVisible(mayRead);
    m_PageControl_CFJL->parentWidget()->setEnabled(mayRead);
    m_Label_RightHint->setVisible(!mayRead);
    // The write right governs new prescriptions, added drugs, and count and price changes. The
    // delete right governs deleting prescriptions and drugs. Copying stays enabled for every
    // reader.
    const bool mayWrite = Rights::has(user.Rights, Rights::WriteRecipe);
    const bool mayDelete = Rights::has(user.Rights, Rights::DeleteRecipe);
    m_SpeedButton_Recipe_AutoWrite->setEnabled(mayWrite);
    m_SpeedButton_RecipeDelete->setEnabled(mayDelete);
    m_Popup_AddDrug->setEnabled(mayWrite);
    m_Popup_ChangeCount->setEnabled(mayWrite);
    m_Popup_ChangePrice->setEnabled(mayWrite);
    m_Popup_DeleteDrug->setEnabled(mayDelete);
}

void Tm_FrameCaseCFJL::ActivatePage()
{
    // m_open is set only when a case is attached and the user may read, so the other handlers do
    // nothing otherwise.
    if (!caseObject() || !Rights::has(user().Rights, Rights::ReadRecipe))
        return;
    m_open = true;
    reloadRecipes();
}

void Tm_FrameCaseCFJL::DeactivatePage()
{
    m_open = false;
    // Clearing the caches and grids means a later ActivatePage reads everything afresh.
    m_recipes.clear();
    m_items.clear();
    m_recipeModel->removeRows(0, m_recipeModel->rowCount());
    m_itemModel->removeRows(0, m_itemModel->rowCount());
    setPreview(QString());
}

bool Tm_FrameCaseCFJL::PrintPage()
{
    if (!Rights::has(user().Rights, Rights::ReadRecipe)) {
        message(QStringLiteral("你没有访问处方记录的权限"));
        return false;
    }
    if (m_recipes.isEmpty()) {
        message(QStringLiteral("当前并无现成处方可打印，请新开一张处方再打印!"));
        return false;
    }
    // The dialog works on the case itself; afterwards ActivatePage reads the list from the
    // database again.
    Tm_RecipePrintDlg dialog(this, *caseObject(), user());
    dialog.exec();
    ActivatePage();
    return true;
}

void Tm_FrameCaseCFJL::reloadRecipes(int selectRecipeSN)
{
    // Read before m_recipes is replaced, because currentRecipeSN looks the row up in the old list.
    const int previous = currentRecipeSN();
    bool ok = false;
    m_recipes = RecipeStore(db()).recipesOfCase(caseObject()->CaseNumber, &ok);
    if (!ok)
        message(QStringLiteral("读取处方失败!"));
    // Blocks currentRowChanged while rows are removed and added, so recipeChanged does not run for
    // each row and runs once after the new selection instead.
    QSignalBlocker blocker(m_DBGrid_RecipeList->selectionModel());
    m_recipeModel->removeRows(0, m_recipeModel->rowCount());
    // The prescription asked for, else the one that was current, else the first.
    int select = m_recipes.isEmpty() ? -1 : 0;
    int kept = -1;
    for (int r = 0; r < m_recipes.size(); ++r) {
        const RecipeStore::Recipe &recipe = m_recipes.at(r);
        m_recipeModel->appendRow({cell(QString::number(recipe.recordSN)),
                                  cell(FieldText::RecipeExecuted(recipe.executed)),
                                  cell(TrimRight(recipe.doctorName)),
                                  cell(recipe.date.toString(QStringLiteral("yyyy-MM-dd"))),
                                  cell(FieldText::RecipeType(recipe.typeFlag))});
        if (recipe.recordSN == selectRecipeSN)
            select = r;
        else if (recipe.recordSN == previous)
            kept = r;
    }
    // For example, with keys 5, 7 and 9 and 7 current: a negative selectRecipeSN leaves kept at
    // row 1; asking for 9 selects row 2; asking for 12, which is not listed, also falls back to
    // row 1, because row 0's key is not 12.
    if (kept >= 0 && (selectRecipeSN < 0 || m_recipes.at(select).recordSN != selectRecipeSN))
        select = kept;
    if (select >= 0) {
        m_DBGrid_RecipeList->setCurrentIndex(m_recipeModel->index(select, 0));
        m_DBGrid_RecipeList->selectRow(select);
    }
    // After unblocking, one refresh is made by hand: the "all" preview when that radio is on,
    // otherwise the items and preview of the selected row.
    blocker.unblock();
    if (m_Radio_All->isChecked())
        m_RadioGroup_RecipeRangeClick();
    else
        recipeChanged();
}

int Tm_FrameCaseCFJL::currentRow() const
{
    const QModelIndex index = m_DBGrid_RecipeList->currentIndex();
    // A grid index beyond m_recipes counts as no row, and -1 is returned.
    return index.isValid() && index.row() < m_recipes.size() ? index.row() : -1;
}

int Tm_FrameCaseCFJL::currentRecipeSN() const
{
    const int row = currentRow();
    return row < 0 ? -1 : m_recipes.at(row).recordSN;
}

const RecipeStore::Item *Tm_FrameCaseCFJL::currentItem() const
{
    const QModelIndex index = m_DBGrid_RecipeItem->currentIndex();
    // The pointer is into m_items and becomes invalid once recipeChanged replaces that list.
    return index.isValid() && index.row() < m_items.size() ? &m_items.at(index.row()) : nullptr;
}

void Tm_FrameCaseCFJL::recipeChanged()
{
    const int row = currentRow();
    m_items.clear();
    // Items are read only while the page is open and a row is current; otherwise the grid is
    // emptied. The preview is rebuilt only in single mode, because the "all" text does not depend
    // on the current row.
    if (m_open && row >= 0) {
        bool ok = false;
        m_items = RecipeStore(db()).items(m_recipes.at(row).recordSN, &ok);
        if (!ok)
            message(QStringLiteral("读取处方明细失败!"));
    }
    showItems();
    if (!m_Radio_All->isChecked())
        showPreview();
}

void Tm_FrameCaseCFJL::showItems()
{
    const int row = currentRow();
    // Group colours apply only to combination prescriptions; other types stay in the default
    // colour.
    const bool combination = row >= 0 && m_recipes.at(row).typeFlag == RecipeStore::Combination;
    m_itemModel->removeRows(0, m_itemModel->rowCount());
    for (const RecipeStore::Item &item : std::as_const(m_items)) {
        QList<QStandardItem *> cells = {cell(item.drugName.trimmed()), cell(item.gg.trimmed()),
                                        cell(QString::number(item.count)), cell(item.dw.trimmed()),
                                        cell(RecipeMoney(item.price)), cell(item.usage.trimmed())};
        if (combination) {
            for (QStandardItem *c : cells)
                c->setForeground(groupColour(item.groupFlag));
        }
        m_itemModel->appendRow(cells);
    }
    // The first item becomes current, so the menu actions have a target without a click.
    if (!m_items.isEmpty())
        m_DBGrid_RecipeItem->setCurrentIndex(m_itemModel->index(0, 0));
}

void Tm_FrameCaseCFJL::showPreview()
{
    const int row = currentRow();
    // A closed page, a missing case or no current row gives an empty preview.
    if (!m_open || !caseObject() || row < 0) {
        setPreview(QString());
        return;
    }
    setPreview(BuildRecipeText(m_recipes.at(row), m_items, RecipePatient::fromCase(*caseObject()),
                               RecipeTextOptions::fromSettings()));
}

QString Tm_FrameCaseCFJL::DisplayText(const QString &text)
{
    QString shown = text;
    // "\r\n" is replaced before lone "\r"; in the other order "a\r\nb" would become "a\n\nb".
    // "\n\r" pairs likewise become a single line break.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void Tm_FrameCaseCFJL::setPreview(const QString &text)
{
    // All preview text passes through here, so line breaks are normalised before headings are
    // searched.
    HighlightRecipeHeadings(DisplayText(text));
}

namespace {

bool isWordCharacter(QChar c)
{
    // Letters, digits and the underscore count as word characters.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The heading at `at` stands as a word of its own.
bool wholeWord(const QString &text, qsizetype at, qsizetype length)
{
    // For example, with a heading "Rx", "Rx:" matches, while "Rx_1" and "aRx" do not, because a
    // neighbouring character is a word character.
    return (at == 0 || !isWordCharacter(text.at(at - 1)))
           && (at + length >= text.size() || !isWordCharacter(text.at(at + length)));
}

} // namespace

void Tm_FrameCaseCFJL::HighlightRecipeHeadings(const QString &text)
{
    // Body text in the print settings' colour, every whole heading in the
    // title's; written in one pass, so that a long "all" preview stays quick.
    QTextCharFormat body;
    body.setFontFamilies({QStringLiteral("宋体")});
    body.setFontPointSize(12);
    body.setForeground(ColorFromWindows(Settings::integer(Setting::FixedFontColor)));
    QTextCharFormat heading;
    heading.setFontFamilies({QStringLiteral("楷体_GB2312")});
    heading.setFontPointSize(14);
    heading.setFontWeight(QFont::Bold);
    heading.setFontUnderline(true);
    heading.setForeground(ColorFromWindows(Settings::integer(Setting::MainTitleFontColor)));
    // An empty heading skips the search entirely, and the whole text is written as body.
    const QString title = RecipeHeading(RecipeTextOptions::fromSettings());

    QTextDocument *document = m_RichEdit_Recipe_Content->document();
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setBlockCharFormat(body);
    qsizetype from = 0;
    // A match that is not a whole word is skipped without writing anything: the search continues
    // after it, and its text stays in the pending body run that starts at from. For example, with
    // matches at 10 and 40 where the first lies inside a longer word, 0 to 39 is written as body,
    // then the heading at 40, then the rest.
    for (qsizetype at = title.isEmpty() ? -1 : text.indexOf(title); at >= 0; at = text.indexOf(title, at + title.size())) {
        if (!wholeWord(text, at, title.size()))
            continue;
        cursor.insertText(text.mid(from, at - from), body);
        cursor.insertText(title, heading);
        from = at + title.size();
    }
    cursor.insertText(text.mid(from), body);
    cursor.endEditBlock();
    // Places the caret at the start of the document.
    m_RichEdit_Recipe_Content->setTextCursor(QTextCursor(document));
}

void Tm_FrameCaseCFJL::m_RadioGroup_RecipeRangeClick()
{
    if (!m_open || !caseObject()) {
        setPreview(QString());
        return;
    }
    if (!m_Radio_All->isChecked()) {
        showPreview();
        return;
    }
    // All items of the case in one query rather than reloading them row by row.
    bool ok = false;
    const QHash<int, QList<RecipeStore::Item>> items = RecipeStore(db()).itemsOfCase(caseObject()->CaseNumber, &ok);
    // A failed read is reported, but the text is still built from whatever was returned.
    if (!ok)
        message(QStringLiteral("读取处方明细失败!"));
    setPreview(AllRecipesText(m_recipes, items, RecipePatient::fromCase(*caseObject()),
                              RecipeTextOptions::fromSettings()));
    // The walk over the list leaves the last prescription current.
    if (!m_recipes.isEmpty() && currentRow() != m_recipes.size() - 1) {
        // Setting the current index emits currentRowChanged, so recipeChanged loads that row's
        // items. It leaves the preview alone, because the "all" radio is checked.
        m_DBGrid_RecipeList->setCurrentIndex(m_recipeModel->index(int(m_recipes.size()) - 1, 0));
        m_DBGrid_RecipeList->selectRow(int(m_recipes.size()) - 1);
    }
}

// --- New and deleted prescriptions ------------------------------------------------

void Tm_FrameCaseCFJL::m_SpeedButton_Recipe_AutoWriteClick()
{
    if (!caseObject())
        return;
    if (!Rights::has(user().Rights, Rights::WriteRecipe)) {
        message(QStringLiteral("你没有书写处方的权限!"));
        return;
    }
    int choice = -1;
    // Only a result of 1 goes on. choice then holds the index of the option picked, 0 to 2, as the
    // switch below expects.
    if (SelectOption(QStringLiteral("请选择电脑辅助所开处方类型"),
                     {QStringLiteral("&1. 辅助开单项处方项 如:Vit C 0.2 Tid ×3"),
                      QStringLiteral("&2. 辅助开组合处方项 如:液体组合"), QStringLiteral("&3. 辅助开中药方剂")},
                     choice)
        != 1)
        return;
    switch (choice) {
    case 0: NewSingleRecipe(); break;
    case 1: NewCombinationRecipe(); break;
    case 2: NewHerbalRecipe(); break;
    default: break;
    }
}

void Tm_FrameCaseCFJL::NewSingleRecipe()
{
    // The last argument picks the western editor's kind: 0 here, 1 in NewCombinationRecipe. The
    // dialog runs only when isReady, and afterEditor is called either way with whatever recipeSN
    // reports.
    Tm_XYRecipeDlg editor(this, *caseObject(), user(), 0);
    if (editor.isReady())
        editor.exec();
    afterEditor(editor.recipeSN());
}

void Tm_FrameCaseCFJL::NewCombinationRecipe()
{
    Tm_XYRecipeDlg editor(this, *caseObject(), user(), 1);
    if (editor.isReady())
        editor.exec();
    afterEditor(editor.recipeSN());
}

void Tm_FrameCaseCFJL::NewHerbalRecipe()
{
    Tm_ZYFJRecipeDlg editor(this, *caseObject(), user());
    if (editor.isReady())
        editor.exec();
    afterEditor(editor.recipeSN());
}

void Tm_FrameCaseCFJL::afterEditor(int recipeSN)
{
    // Whatever the editor's result: a saved prescription is listed, and selected.
    if (m_open)
        reloadRecipes(recipeSN);
}

void Tm_FrameCaseCFJL::m_SpeedButton_RecipeDeleteClick()
{
    if (!Rights::has(user().Rights, Rights::DeleteRecipe)) {
        message(QStringLiteral("你没有删除处方的权限!"));
        return;
    }
    const int row = currentRow();
    if (!m_open || row < 0) {
        message(QStringLiteral("没有可删除的处方!"));
        return;
    }
    const RecipeStore::Recipe recipe = m_recipes.at(row);
    // Booked prescriptions are refused before any question is asked.
    if (recipe.executed) {
        message(kBooked);
        return;
    }
    // Confirmation is asked only when the HintDeleteData setting is on; the question warns that
    // related favourites are deleted too.
    if (Settings::flag(Setting::HintDeleteData)
        && !Prompter::instance().question(QStringLiteral("确认要删除以下处方记录吗?\r\n处方号:")
                                              + QString::number(recipe.recordSN)
                                              + QStringLiteral("\r\n这将一并删除与该处方相关的收藏处方资料!"),
                                          kPrompt))
        return;
    RecipeStore store(db());
    const RecipeStore::Change change = store.deleteRecipe(recipe.recordSN);
    if (change != RecipeStore::Change::Done)
        reportChange(change, store.lastError());
    // The list is reloaded whatever the outcome, so it shows the database's state.
    reloadRecipes();
}

// --- Item menu -------------------------------------------------------------------

bool Tm_FrameCaseCFJL::mayChangeItems(quint32 right)
{
    // Checks, in order: an open page with a current row (failing silently), the right, then the
    // booked mark. The message names deleting or writing according to the right asked for.
    const int row = currentRow();
    if (!m_open || row < 0)
        return false;
    if (!Rights::has(user().Rights, right)) {
        message(right == Rights::DeleteRecipe ? QStringLiteral("你没有删除处方的权限!")
                                              : QStringLiteral("你没有书写处方的权限!"));
        return false;
    }
    if (m_recipes.at(row).executed) {
        message(kBooked);
        return false;
    }
    return true;
}

void Tm_FrameCaseCFJL::reportChange(RecipeStore::Change change, const QString &error)
{
    // Done shows nothing. Refused shows the store's text as a notice, and Failed shows it as an
    // error prefixed with "保存失败: ".
    switch (change) {
    case RecipeStore::Change::Done: break;
    case RecipeStore::Change::Booked: message(kBooked); break;
    case RecipeStore::Change::Refused: message(error, Prompter::Icon::Information); break;
    case RecipeStore::Change::Failed: message(QStringLiteral("保存失败: ") + error); break;
    }
}

void Tm_FrameCaseCFJL::m_Popup_AddDrugClick()
{
    if (!mayChangeItems(Rights::WriteRecipe))
        return;
    const RecipeStore::Recipe recipe = m_recipes.at(currentRow());
    // Combination prescriptions never take added drugs.
    if (recipe.typeFlag == RecipeStore::Combination) {
        message(QStringLiteral("不允许向组合处方中临时增加药物!"));
        return;
    }
    // Any type other than single or herbal ends here without a message.
    if (recipe.typeFlag != RecipeStore::Single && recipe.typeFlag != RecipeStore::Herbal)
        return;
    const bool herbal = recipe.typeFlag == RecipeStore::Herbal;
    const QString pickPrompt = QStringLiteral("请选择将增加的药物");
    int drugSN = -1;
    if (herbal) {
        // Herbal prescriptions pick from the herb picker and the others from the drug picker; a
        // cancelled picker ends here.
        Tm_ZYSelDlg picker(this, pickPrompt, db());
        if (picker.exec() != QDialog::Accepted)
            return;
        drugSN = picker.herbSN();
    } else {
        Tm_XYSelDlg picker(this, pickPrompt, db());
        if (picker.exec() != QDialog::Accepted)
            return;
        drugSN = picker.drugSN();
    }
    RecipeStore store(db());
    // A drug already on the prescription is refused before the count is asked; its count can be
    // changed instead.
    if (store.hasDrug(recipe.recordSN, drugSN)) {
        message(QStringLiteral("你选择增加的药物处方中已包含,你可以调整其用量!"));
        return;
    }
    // The count is asked with "2" filled in and must pass RecipeStore::parseCount.
    QString countText = QStringLiteral("2");
    if (InputText(QStringLiteral("请输入药物用量"), countText, 0) != 1)
        return;
    int count = 0;
    if (!RecipeStore::parseCount(countText, &count)) {
        message(QStringLiteral("药物用量输入不合理!"));
        return;
    }
    QString usage;
    // Herbal items get no usage prompt. They copy the current item's usage, or the first item's
    // when none is current, or stay empty. Western items are asked with "2# Tid" filled in.
    if (herbal) {
        usage = m_items.isEmpty() ? QString() : m_items.first().usage.trimmed();
        if (const RecipeStore::Item *item = currentItem())
            usage = item->usage.trimmed();
    } else {
        usage = QStringLiteral("2# Tid");
        if (InputText(QStringLiteral("请输入药物用法,如2# Tid"), usage, 0) != 1)
            return;
        usage = usage.trimmed();
    }
    LibraryStore::Record drug;
    // The drug is read again from the library, so name, price, specification and unit come from
    // its current record. Herbs use the MC and DJ fields, drugs DrugName and UnitPrice.
    if (!LibraryStore(db()).fetch(herbal ? LibraryStore::kHerbs : LibraryStore::kDrugs, drugSN, &drug)) {
        message(QStringLiteral("所选药物已不在药库中!"));
        return;
    }
    RecipeStore::Item item;
    item.recipeSN = recipe.recordSN;
    item.drugSN = drugSN;
    item.drugName = TrimRight(drug.value(herbal ? QStringLiteral("MC") : QStringLiteral("DrugName")).toString());
    item.price = drug.value(herbal ? QStringLiteral("DJ") : QStringLiteral("UnitPrice")).toDouble();
    item.gg = TrimRight(drug.value(QStringLiteral("GG")).toString());
    item.dw = TrimRight(drug.value(QStringLiteral("DW")).toString());
    item.count = count;
    item.usage = usage;
    // Added drugs join no infusion group.
    item.groupFlag = RecipeStore::kNoGroup;
    const RecipeStore::Change change = store.addItem(item);
    // The outcome is reported and the items are reloaded whatever it was.
    reportChange(change, store.lastError());
    recipeChanged();
}

void Tm_FrameCaseCFJL::m_Popup_DeleteDrugClick()
{
    if (!mayChangeItems(Rights::DeleteRecipe))
        return;
    const RecipeStore::Item *item = currentItem();
    if (!item)
        return;
    // The last remaining drug cannot be deleted, so a prescription always keeps at least one item.
    if (m_items.size() == 1) {
        message(QStringLiteral("因这是已开处方,你不能将它完全删除,至少须保留一个药物!"), Prompter::Icon::Information);
        return;
    }
    if (!Prompter::instance().question(
            QStringLiteral("的确要删除处方中的该药吗?\r\n\r\n") + item->drugName.trimmed(), kPrompt))
        return;
    RecipeStore store(db());
    // item points into m_items, which recipeChanged replaces, so its key is read before that call.
    reportChange(store.deleteItem(item->recordSN), store.lastError());
    recipeChanged();
}

void Tm_FrameCaseCFJL::m_Popup_ChangeCountClick()
{
    if (!mayChangeItems(Rights::WriteRecipe))
        return;
    const RecipeStore::Item *item = currentItem();
    if (!item)
        return;
    // The current count is filled in, and the answer must pass parseCount as in adding a drug.
    QString text = QString::number(item->count);
    if (InputText(QStringLiteral("输入") + item->drugName.trimmed() + QStringLiteral("新的用量"), text, 0) != 1)
        return;
    int count = 0;
    if (!RecipeStore::parseCount(text, &count)) {
        message(QStringLiteral("输入的用量不合理!"));
        return;
    }
    RecipeStore store(db());
    // As in deleting, item is used before recipeChanged clears m_items.
    reportChange(store.setItemCount(item->recordSN, count), store.lastError());
    recipeChanged();
}

void Tm_FrameCaseCFJL::m_Popup_ChangePriceClick()
{
    if (!mayChangeItems(Rights::WriteRecipe))
        return;
    const RecipeStore::Item *item = currentItem();
    if (!item)
        return;
    // The current price is filled in using RecipeMoney's format, and the answer must pass
    // parsePrice.
    QString text = RecipeMoney(item->price);
    if (InputText(QStringLiteral("输入") + item->drugName.trimmed() + QStringLiteral("新的单价"), text, 0) != 1)
        return;
    double price = 0;
    if (!RecipeStore::parsePrice(text, &price)) {
        message(QStringLiteral("输入的单价不合理!"));
        return;
    }
    RecipeStore store(db());
    reportChange(store.setItemPrice(item->recordSN, price), store.lastError());
    recipeChanged();
}

void Tm_FrameCaseCFJL::m_Popup_CopyContentClick()
{
    // Copies only the text selected in the preview, not the grids. With nothing selected it asks
    // for a selection first.
    const QString selected = m_RichEdit_Recipe_Content->textCursor().selectedText();
    if (selected.isEmpty()) {
        message(QStringLiteral("请先用鼠标选中将要粘贴内容的范围!"), Prompter::Icon::Information);
        return;
    }
    m_RichEdit_Recipe_Content->copy();
}
