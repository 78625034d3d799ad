/*
 * Builds and runs a dialog for entering Western-drug prescription items, in one of two modes. Mode
 * 0 adds single items, each with its own free-text usage. Mode 1 adds grouped items that all share
 * one route, frequency and day count. The flow is: text typed in the search box filters a drug
 * library model, and the current grid row fills the entry fields of the active mode. The add
 * button checks those fields and builds a RecipeStore::Item, which it appends to the draft list
 * handed to the base class. itemsChanged then recomputes the total price, locks or unlocks the
 * shared usage, and refreshes the preview.
 */
#include "recipe/xyrecipedlg.h"

#include "core/numfmt.h"
#include "core/textutil.h"
#include "recipe/recipetext.h"
#include "ui/accessnames.h"
#include "ui/librarymodel.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// One way of searching the drug library: the menu caption, the label shown once it is chosen, and
// the library column the search text is matched against.
struct SearchKind {
    const char *menuText;
    const char *labelText;
    const char *column;
};
// Indexed by m_kind, so the menu actions, chooseSearchKind's 0..2 guard and research all depend on
// this order. Entry 0 is the default and matches the "PinYin" search column passed to the library
// model.
const SearchKind kKinds[] = {
    {"按拼音编码选择药物", "拼音选择药物", "PinYin"},
    {"按五笔编码选择药物", "五笔选择药物", "WuBi"},
    {"按汉字名称选择药物", "药名选择药物", "DrugName"},
};

// The usage shorthand: submenu (empty at the top level), caption, appended text.
struct Shorthand {
    const char *submenu;
    const char *caption;
    const char *text;
};
// Captions are what the menu shows; the text is what gets appended to the usage field. Each text
// starts with a space so that it reads as a separate word after any usage already typed. Entries
// sharing a submenu name are grouped under one submenu, in first-appearance order.
const Shorthand kShorthands[] = {
    {"简易用法", "4#  Tid", " 4# Tid"},
    {"简易用法", "3#  Tid", " 3# Tid"},
    {"简易用法", "2#  Tid", " 2# Tid"},
    {"简易用法", "2#  Qid", " 2# Qid"},
    {"简易用法", "2#  Bid", " 2# Bid"},
    {"简易用法", "1#  Prn", " 1# Prn"},
    {"简易用法", "1/2#", " 1/2# "},
    {"简易用法", "1/3#", " 1/3# "},
    {"简易用法", "1/4#", " 1/4# "},
    {"简易用法", "粒 Tid", " 粒 Tid"},
    {"简易用法", "包 Tid", " 包 Tid"},
    {"简易用法", "ml Tid", " ml Tid"},
    {"注射用法", "肌注 ST", " 肌注 ST"},
    {"注射用法", "肌注 Bid", " 肌注Bid"},
    {"注射用法", "静注 ST", " 静注 ST"},
    {"注射用法", "ivgtt   st", " Ivgtt ST"},
    {"注射用法", "ivgtt  接", " Ivgtt 接"},
    {"", "必要时服S.O.S", " 必要时服S.O.S"},
    {"", "饭前服", " 饭前服"},
    {"", "睡前服", " 睡前服"},
    {"", "饭后服", " 饭后服"},
    {"", "外用", " 外用"},
    {"", "Qd ×    天", " Qd ×  天"},
    {"", "Bid ×    天", " Bid ×  天"},
    {"", "Tid ×    天", " Tid ×  天"},
    {"", "Qid ×    天", " Qid ×  天"},
    {"", "Qod ×    天", " Qod ×  天"},
};

// Routes offered in the editable combination-usage combo; the first one is selected by default.
const QStringList kRoutes = {QStringLiteral("Ivgtt"), QStringLiteral("Iv"), QStringLiteral("Im"),
                             QStringLiteral("雾化吸入"), QStringLiteral("静脉缓滴"), QStringLiteral("静脉缓推")};
// Frequency choices for combination items; index 0 (St) is treated as a single administration with
// no day count.
const QStringList kFrequencies = {QStringLiteral("St"), QStringLiteral("Qd"), QStringLiteral("Bid"),
                                  QStringLiteral("Tid"), QStringLiteral("Qid")};
// Administrations per day for each entry of kFrequencies at the same index. For example, Tid at
// index 3 gives 3 per day.
const int kFactors[] = {1, 1, 2, 3, 4};
// Group names for the combination group combo; the chosen index plus one becomes the item's
// groupFlag, so groups run from 1 to 5.
const QStringList kGroups = {QStringLiteral("第一组液体"), QStringLiteral("第二组液体"), QStringLiteral("第三组液体"),
                             QStringLiteral("第四组液体"), QStringLiteral("第五组液体")};
// What a combination usage adds to its route at most: " Qid × 10天".
constexpr int kUsageTail = 10;

// Treats both the main Return key and the keypad Enter key as Enter.
bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Columns of the draft-items grid, in order. The constructor retitles indexes 2 (count) and 4
// (usage) in combination mode, so reordering this list changes what those titles land on.
QList<RecipeDraftModel::Column> itemColumns()
{
    using F = RecipeDraftModel::Field;
    return {{F::DrugName, QStringLiteral("西药名称")},
            {F::GG, QStringLiteral("药品规格")},
            {F::Count, QStringLiteral("总用量")},
            {F::DW, QStringLiteral("单位")},
            {F::Usage, QStringLiteral("药品用法")}};
}

} // namespace

// Any mode other than 1 is normalised to 0, so every later m_mode test only has to tell 0 from 1.
Tm_XYRecipeDlg::Tm_XYRecipeDlg(QWidget *owner, TCaseObject &caseObject, const CUserSecurityData &user, int mode)
    : RecipeEditorBase(owner, caseObject, user, QStringLiteral("Tm_XYRecipeDlg"), itemColumns()),
      m_mode(mode == 1 ? 1 : 0)
{
    setWindowTitle(QStringLiteral("处方项自动录入窗口"));
    m_DateTimePicker_RecipeDate->setDateTime(QDateTime::currentDateTime());

    // Search
    m_Label_DrugSel = MakeClickLabel(this, QStringLiteral("拼音选择药物:"), QStringLiteral("m_Label_DrugSel"));
    m_PopupMenu_DrugSel = new QMenu(this);
    m_PopupMenu_DrugSel->setObjectName(QStringLiteral("m_PopupMenu_DrugSel"));
    // The action group is exclusive by default, so checking one search kind unchecks the others.
    m_kindGroup = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        QAction *action = m_PopupMenu_DrugSel->addAction(QString::fromUtf8(kKinds[i].menuText));
        action->setCheckable(true);
        action->setChecked(i == 0);
        m_kindGroup->addAction(action);
        // Each action captures its own index, which chooseSearchKind uses to look up kKinds.
        connect(action, &QAction::triggered, this, [this, i] { chooseSearchKind(i); });
    }
    m_Label_DrugSel->setMenu(m_PopupMenu_DrugSel);
    m_Label_DrugSel->setPopupMode(QToolButton::InstantPopup);
    m_Edit_PinYin = new QLineEdit(this);
    m_Edit_PinYin->setObjectName(QStringLiteral("m_Edit_PinYin"));
    m_Edit_PinYin->setMaxLength(50);

    using F = LibraryModel::Format;
    // Library search starts on the "PinYin" column, matching the default search kind at index 0.
    m_drugs = new LibraryModel(m_db, LibraryStore::kDrugs, "PinYin",
                               {{QStringLiteral("DrugName"), QStringLiteral("名称"), F::Text},
                                {QStringLiteral("Latin"), QStringLiteral("拉丁名"), F::Text},
                                {QStringLiteral("GG"), QStringLiteral("规格"), F::Text},
                                {QStringLiteral("DW"), QStringLiteral("单位"), F::Text},
                                {QStringLiteral("UnitPrice"), QStringLiteral("单价"), F::Price},
                                {QStringLiteral("Usuage"), QStringLiteral("用法参考"), F::Text}},
                               this);
    m_DBGrid_Drug = new QTableView(this);
    m_DBGrid_Drug->setObjectName(QStringLiteral("m_DBGrid_Drug"));
    m_DBGrid_Drug->setModel(m_drugs);
    SetUpRecordGrid(m_DBGrid_Drug);
    // Only the first five of the six library columns get a fixed width; the usage-reference column
    // keeps its default.
    for (int c = 0; c < 5; ++c)
        m_DBGrid_Drug->setColumnWidth(c, QList<int>{150, 120, 90, 50, 60}.at(c));
    // The drug list stays hidden until a search returns rows (see research).
    m_DBGrid_Drug->hide();

    // This name-language menu must exist before buildSingle and buildCombination run, because both
    // attach it to their drug-name caption buttons.
    m_PopupMenu_DrugName = new QMenu(this);
    m_PopupMenu_DrugName->setObjectName(QStringLiteral("m_PopupMenu_DrugName"));
    m_nameGroup = new QActionGroup(this);
    QAction *chinese = m_PopupMenu_DrugName->addAction(QStringLiteral("仅使用中文名开处方"));
    QAction *latin = m_PopupMenu_DrugName->addAction(QStringLiteral("拉丁名开处方(若有)"));
    // The two actions are exclusive through m_nameGroup, and the Chinese-name option starts
    // checked to match the m_latin default that setLatinNames maintains.
    for (QAction *a : {chinese, latin}) {
        a->setCheckable(true);
        m_nameGroup->addAction(a);
    }
    chinese->setChecked(true);
    connect(chinese, &QAction::triggered, this, [this] { setLatinNames(false); });
    connect(latin, &QAction::triggered, this, [this] { setLatinNames(true); });

    // Both entry boxes are always built, so every member pointer is valid in either mode; only the
    // one for the current mode is shown.
    buildSingle();
    buildCombination();
    m_GroupBox_DX->setVisible(m_mode == 0);
    m_GroupBox_ZH->setVisible(m_mode == 1);
    if (m_mode == 1) {
        // In combination mode the count column holds a per-administration amount, and the usage
        // column holds the shared usage.
        m_model->setTitle(2, QStringLiteral("单次用量"));
        m_model->setTitle(4, QStringLiteral("药品用法(次数)"));
        m_model->setGroupColours(true);
    }

    m_BitBtn_Item_Delete = new QPushButton(QStringLiteral("剔除药物"), this);
    m_BitBtn_Item_Delete->setObjectName(QStringLiteral("m_BitBtn_Item_Delete"));
    m_BitBtn_ChangeCount = new QPushButton(QStringLiteral("调整用量"), this);
    m_BitBtn_ChangeCount->setObjectName(QStringLiteral("m_BitBtn_ChangeCount"));
    connect(m_BitBtn_Item_Delete, &QPushButton::clicked, this, &Tm_XYRecipeDlg::removeCurrentItem);
    connect(m_BitBtn_ChangeCount, &QPushButton::clicked, this, &Tm_XYRecipeDlg::changeCurrentItemCount);

    // Layout
    auto *main = new QVBoxLayout(this);
    main->addWidget(makePatientBox());
    auto *doctorRow = new QHBoxLayout;
    doctorRow->addWidget(new QLabel(QStringLiteral("处方医师:"), this));
    doctorRow->addWidget(m_Edit_DoctorName, 1);
    doctorRow->addSpacing(12);
    doctorRow->addWidget(m_Label_RecipeTime);
    doctorRow->addWidget(m_DateTimePicker_RecipeDate, 2);
    doctorRow->addSpacing(12);
    doctorRow->addWidget(new QLabel(QStringLiteral("处方药费:"), this));
    doctorRow->addWidget(m_Edit_RecipePrice, 1);
    doctorRow->addWidget(new QLabel(QStringLiteral("元"), this));
    main->addLayout(doctorRow);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_Label_DrugSel);
    searchRow->addWidget(m_Edit_PinYin, 1);
    left->addLayout(searchRow);
    left->addWidget(m_DBGrid_Drug, 2);
    left->addWidget(m_GroupBox_DX);
    left->addWidget(m_GroupBox_ZH);
    auto *itemsLabel = new QLabel(QStringLiteral("已录入的处方项(&Z):"), this);
    itemsLabel->setBuddy(m_DBGrid_RecipeItem);
    left->addWidget(itemsLabel);
    left->addWidget(m_DBGrid_RecipeItem, 3);
    auto *itemButtons = new QHBoxLayout;
    itemButtons->addWidget(m_BitBtn_Item_Delete);
    itemButtons->addWidget(m_BitBtn_ChangeCount);
    itemButtons->addStretch();
    left->addLayout(itemButtons);
    body->addLayout(left, 3);
    body->addWidget(makePreviewAndAdvice(), 2);
    main->addLayout(body, 1);
    main->addLayout(makeButtons());
    // Only the first four draft columns are sized; the usage column keeps the remaining width.
    m_DBGrid_RecipeItem->setColumnWidth(0, 150);
    m_DBGrid_RecipeItem->setColumnWidth(1, 90);
    m_DBGrid_RecipeItem->setColumnWidth(2, 70);
    m_DBGrid_RecipeItem->setColumnWidth(3, 50);
    resize(1000, 700);

    // Behaviour
    connect(m_Edit_PinYin, &QLineEdit::textChanged, this, [this](const QString &text) {
        // setText fires textChanged again with the upper-cased text, and that second call passes
        // this check and runs the search. Returning here keeps the search from running twice. The
        // cursor is saved and restored because setText moves it to the end.
        if (text != text.toUpper()) {
            // Upper-case entry: what is typed shows in capitals.
            const int cursor = m_Edit_PinYin->cursorPosition();
            m_Edit_PinYin->setText(text.toUpper());
            m_Edit_PinYin->setCursorPosition(cursor);
            return;
        }
        research();
    });
    // After each new search the first row becomes current, which fills the entry fields through
    // currentRowChanged. An empty result marks no drug as chosen by passing -1.
    connect(m_drugs, &QAbstractItemModel::modelReset, this, [this] {
        if (m_drugs->rowCount() > 0)
            m_DBGrid_Drug->setCurrentIndex(m_drugs->index(0, 0));
        else
            drugRowChanged(-1);
    });
    connect(m_DBGrid_Drug->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { drugRowChanged(current.isValid() ? current.row() : -1); });
    connect(m_DBGrid_Drug, &QTableView::doubleClicked, this, &Tm_XYRecipeDlg::drugListEnter);
    // Double-clicking either grid ends the drug search the same way Enter does.
    connect(m_DBGrid_RecipeItem, &QTableView::doubleClicked, this, &Tm_XYRecipeDlg::drugListEnter);
    // Key handling for the search box and the drug list lives in eventFilter.
    m_Edit_PinYin->installEventFilter(this);
    m_DBGrid_Drug->installEventFilter(this);

    m_Edit_PinYin->setFocus();
    // Tab follows the layout: top to bottom, left to right.
    AccessNames::OrderTabsByLayout(this);
}

// Creates the single-item entry box. The hidden m_Edit_DrugSN_DX holds the chosen library key, and
// "-1" means no drug has been picked yet. The volume field defaults to "1" and accepts at most
// five characters.
void Tm_XYRecipeDlg::buildSingle()
{
    m_GroupBox_DX = new QGroupBox(QStringLiteral("单项药物处方录入"), this);
    m_GroupBox_DX->setObjectName(QStringLiteral("m_GroupBox_DX"));
    QGroupBox *box = m_GroupBox_DX;
    m_Label_DX_DrugName = MakeClickLabel(box, QStringLiteral("药物(&D):"), QStringLiteral("m_Label_DX_DrugName"));
    m_Label_DX_DrugName->setMenu(m_PopupMenu_DrugName);
    m_Label_DX_DrugName->setPopupMode(QToolButton::InstantPopup);
    m_Edit_Drugname = new QLineEdit(box);
    m_Edit_Drugname->setObjectName(QStringLiteral("m_Edit_Drugname"));
    m_Edit_Unit_DX = new QLineEdit(box);
    m_Edit_Unit_DX->setObjectName(QStringLiteral("m_Edit_Unit_DX"));
    m_Edit_DX_Volume = new QLineEdit(QStringLiteral("1"), box);
    m_Edit_DX_Volume->setObjectName(QStringLiteral("m_Edit_DX_Volume"));
    m_Edit_DX_Volume->setMaxLength(5);
    m_Edit_Type = new QLineEdit(box);
    m_Edit_Type->setObjectName(QStringLiteral("m_Edit_Type"));
    m_Label_DX_Usuage = MakeClickLabel(box, QStringLiteral("用法(&U):"), QStringLiteral("m_Label_DX_Usuage"));
    m_Edit_Usuage = new QLineEdit(box);
    m_Edit_Usuage->setObjectName(QStringLiteral("m_Edit_Usuage"));
    // The usage field cannot take more characters than the stored usage column holds.
    m_Edit_Usuage->setMaxLength(RecipeStore::usageLimit());
    m_BitBtn_DX_Add = new QPushButton(QStringLiteral("录入(&A)"), box);
    m_BitBtn_DX_Add->setObjectName(QStringLiteral("m_BitBtn_DX_Add"));
    m_Label_DX_Price = MakeClickLabel(box, QStringLiteral("单价(元):"), QStringLiteral("m_Label_DX_Price"));
    m_Label_DX_DJ = new QLabel(box);
    m_Label_DX_DJ->setObjectName(QStringLiteral("m_Label_DX_DJ"));
    m_Label_DX_DJ->setMinimumWidth(60);
    m_Edit_DrugSN_DX = new QLineEdit(QStringLiteral("-1"), box);
    m_Edit_DrugSN_DX->setObjectName(QStringLiteral("m_Edit_DrugSN_DX"));
    m_Edit_DrugSN_DX->hide();
    for (QLineEdit *edit : {m_Edit_Drugname, m_Edit_Unit_DX, m_Edit_Type})
        edit->setMaxLength(50);
    // Needs m_Label_DX_Usuage and m_Edit_Usuage, so it must run after they are created.
    buildUsageMenu();

    auto *grid = new QGridLayout(box);
    grid->addWidget(m_Label_DX_DrugName, 0, 0);
    grid->addWidget(m_Edit_Drugname, 0, 1, 1, 3);
    grid->addWidget(m_Edit_Unit_DX, 0, 4);
    grid->addWidget(m_Label_DX_Price, 0, 5);
    grid->addWidget(m_Label_DX_DJ, 0, 6);
    grid->addWidget(new QLabel(QStringLiteral("×"), box), 1, 0, Qt::AlignRight);
    grid->addWidget(m_Edit_DX_Volume, 1, 1);
    grid->addWidget(m_Edit_Type, 1, 2);
    grid->addWidget(m_Label_DX_Usuage, 1, 3, Qt::AlignRight);
    grid->addWidget(m_Edit_Usuage, 1, 4, 1, 2);
    grid->addWidget(m_BitBtn_DX_Add, 1, 6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 3);

    connect(m_Label_DX_Price, &QToolButton::clicked, this, &Tm_XYRecipeDlg::discountClick);
    connect(m_BitBtn_DX_Add, &QPushButton::clicked, this, &Tm_XYRecipeDlg::m_BitBtn_DX_AddClick);
    // Enter in these fields is handled by eventFilter, which moves focus on or presses the add
    // button.
    for (QWidget *w : std::initializer_list<QWidget *>{m_Edit_Drugname, m_Edit_Unit_DX, m_Edit_DX_Volume, m_Edit_Type,
                                                       m_Edit_Usuage, m_BitBtn_DX_Add})
        w->installEventFilter(this);
    setTabOrder(m_Edit_Drugname, m_Edit_Unit_DX);
    setTabOrder(m_Edit_Unit_DX, m_Edit_DX_Volume);
    setTabOrder(m_Edit_DX_Volume, m_Edit_Type);
    setTabOrder(m_Edit_Type, m_Edit_Usuage);
    setTabOrder(m_Edit_Usuage, m_BitBtn_DX_Add);
}

// Builds the usage shorthand menu from kShorthands. Submenus are created the first time their name
// appears and are reused after that; an empty name puts the action at the top level.
void Tm_XYRecipeDlg::buildUsageMenu()
{
    m_PopupMenu_DX_Usuage = new QMenu(this);
    m_PopupMenu_DX_Usuage->setObjectName(QStringLiteral("m_PopupMenu_DX_Usuage"));
    QHash<QString, QMenu *> submenus;
    for (const Shorthand &s : kShorthands) {
        const QString submenu = QString::fromUtf8(s.submenu);
        QMenu *menu = m_PopupMenu_DX_Usuage;
        if (!submenu.isEmpty()) {
            if (!submenus.contains(submenu))
                submenus.insert(submenu, m_PopupMenu_DX_Usuage->addMenu(submenu));
            menu = submenus.value(submenu);
        }
        QAction *action = menu->addAction(QString::fromUtf8(s.caption));
        const QString text = QString::fromUtf8(s.text);
        action->setData(text);
        connect(action, &QAction::triggered, this, [this, text] {
            // Appended at the end; a usage the column cannot hold is refused, not cut.
            const QString usage = m_Edit_Usuage->text() + text;
            // For example, if the field already holds text one short of the limit, appending " 外用"
            // would go over, so the message is shown and the field is left unchanged.
            if (usage.size() > RecipeStore::usageLimit()) {
                information(QStringLiteral("药物用法不能超过%1个字!").arg(RecipeStore::usageLimit()));
                return;
            }
            m_Edit_Usuage->setText(usage);
            m_Edit_Usuage->setFocus();
        });
    }
    m_Label_DX_Usuage->setMenu(m_PopupMenu_DX_Usuage);
    m_Label_DX_Usuage->setPopupMode(QToolButton::InstantPopup);
}

// Creates the combination entry box. Its route, frequency and day controls describe one usage
// shared by every item in the draft list, which itemsChanged locks once items exist.
void Tm_XYRecipeDlg::buildCombination()
{
    m_GroupBox_ZH = new QGroupBox(QStringLiteral("药物组合项录入"), this);
    m_GroupBox_ZH->setObjectName(QStringLiteral("m_GroupBox_ZH"));
    QGroupBox *box = m_GroupBox_ZH;
    m_Label_ZH_DrugName = MakeClickLabel(box, QStringLiteral("当前药物(&D):"), QStringLiteral("m_Label_ZH_DrugName"));
    m_Label_ZH_DrugName->setMenu(m_PopupMenu_DrugName);
    m_Label_ZH_DrugName->setPopupMode(QToolButton::InstantPopup);
    m_Edit_ZH_DrugName = new QLineEdit(box);
    m_Edit_ZH_DrugName->setObjectName(QStringLiteral("m_Edit_ZH_DrugName"));
    m_Edit_Unit_ZH = new QLineEdit(box);
    m_Edit_Unit_ZH->setObjectName(QStringLiteral("m_Edit_Unit_ZH"));
    auto *volumeLabel = new QLabel(QStringLiteral("单次用量(&V):"), box);
    m_Edit_ZH_Volume = new QLineEdit(box);
    m_Edit_ZH_Volume->setObjectName(QStringLiteral("m_Edit_ZH_Volume"));
    m_Edit_ZH_Volume->setMaxLength(5);
    volumeLabel->setBuddy(m_Edit_ZH_Volume);
    m_Edit_ZH_Type = new QLineEdit(box);
    m_Edit_ZH_Type->setObjectName(QStringLiteral("m_Edit_ZH_Type"));
    m_ComboBox_ZH_FZ = new QComboBox(box);
    m_ComboBox_ZH_FZ->setObjectName(QStringLiteral("m_ComboBox_ZH_FZ"));
    m_ComboBox_ZH_FZ->addItems(kGroups);
    m_ComboBox_ZH_Usuage = new QComboBox(box);
    m_ComboBox_ZH_Usuage->setObjectName(QStringLiteral("m_ComboBox_ZH_Usuage"));
    m_ComboBox_ZH_Usuage->setEditable(true);
    // Routes typed by hand are used as they are and are not added to the drop-down list.
    m_ComboBox_ZH_Usuage->setInsertPolicy(QComboBox::NoInsert);
    m_ComboBox_ZH_Usuage->addItems(kRoutes);
    m_ComboBox_ZH_Usuage->setCurrentIndex(0);
    // The usage is the route with the frequency and days after it; it must fit the column whole.
    m_ComboBox_ZH_Usuage->lineEdit()->setMaxLength(RecipeStore::usageLimit() - kUsageTail);
    m_ComboBox_ZH_PD = new QComboBox(box);
    m_ComboBox_ZH_PD->setObjectName(QStringLiteral("m_ComboBox_ZH_PD"));
    m_ComboBox_ZH_PD->addItems(kFrequencies);
    // Index 1 is Qd, once a day.
    m_ComboBox_ZH_PD->setCurrentIndex(1);
    m_SpinEdit_ZH_TS = new QSpinBox(box);
    m_SpinEdit_ZH_TS->setObjectName(QStringLiteral("m_SpinEdit_ZH_TS"));
    // The 1..10 range is what kUsageTail's ten-day worst case is sized for.
    m_SpinEdit_ZH_TS->setRange(1, 10);
    m_SpinEdit_ZH_TS->setValue(1);
    // Arrows only: the days are never typed.
    if (auto *spinText = m_SpinEdit_ZH_TS->findChild<QLineEdit *>())
        spinText->setReadOnly(true);
    m_BitBtn_ZH_Add = new QPushButton(QStringLiteral("录入(&A)"), box);
    m_BitBtn_ZH_Add->setObjectName(QStringLiteral("m_BitBtn_ZH_Add"));
    m_Label_ZH_Price = MakeClickLabel(box, QStringLiteral("药品单价(元):"), QStringLiteral("m_Label_ZH_Price"));
    m_Label_ZH_DJ = new QLabel(box);
    m_Label_ZH_DJ->setObjectName(QStringLiteral("m_Label_ZH_DJ"));
    m_Label_ZH_DJ->setMinimumWidth(60);
    m_Edit_DrugSN_ZH = new QLineEdit(QStringLiteral("-1"), box);
    m_Edit_DrugSN_ZH->setObjectName(QStringLiteral("m_Edit_DrugSN_ZH"));
    m_Edit_DrugSN_ZH->hide();
    for (QLineEdit *edit : {m_Edit_ZH_DrugName, m_Edit_Unit_ZH, m_Edit_ZH_Type})
        edit->setMaxLength(50);

    auto *grid = new QGridLayout(box);
    grid->addWidget(m_Label_ZH_DrugName, 0, 0);
    grid->addWidget(m_Edit_ZH_DrugName, 0, 1, 1, 3);
    grid->addWidget(m_Edit_Unit_ZH, 0, 4, 1, 2);
    grid->addWidget(m_Label_ZH_Price, 0, 6);
    grid->addWidget(m_Label_ZH_DJ, 0, 7);
    grid->addWidget(volumeLabel, 1, 0);
    grid->addWidget(m_Edit_ZH_Volume, 1, 1);
    grid->addWidget(m_Edit_ZH_Type, 1, 2);
    grid->addWidget(m_ComboBox_ZH_FZ, 1, 4, 1, 2);
    auto *usageRow = new QHBoxLayout;
    usageRow->addWidget(m_ComboBox_ZH_Usuage, 2);
    usageRow->addWidget(new QLabel(QStringLiteral("频度"), box));
    usageRow->addWidget(m_ComboBox_ZH_PD, 1);
    usageRow->addWidget(new QLabel(QStringLiteral("×"), box));
    usageRow->addWidget(m_SpinEdit_ZH_TS);
    usageRow->addWidget(new QLabel(QStringLiteral("天"), box));
    grid->addWidget(new QLabel(QStringLiteral("用法:"), box), 2, 0);
    grid->addLayout(usageRow, 2, 1, 1, 5);
    grid->addWidget(m_BitBtn_ZH_Add, 2, 7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnStretch(5, 1);

    connect(m_Label_ZH_Price, &QToolButton::clicked, this, &Tm_XYRecipeDlg::discountClick);
    connect(m_BitBtn_ZH_Add, &QPushButton::clicked, this, &Tm_XYRecipeDlg::m_BitBtn_ZH_AddClick);
    connect(m_ComboBox_ZH_PD, &QComboBox::currentIndexChanged, this, &Tm_XYRecipeDlg::frequencyChanged);
    // The editable combo's own line edit is listed separately, because that is the widget that
    // receives the key presses when typing a route.
    for (QWidget *w : std::initializer_list<QWidget *>{m_Edit_ZH_DrugName, m_Edit_Unit_ZH, m_Edit_ZH_Volume,
                                                       m_Edit_ZH_Type, m_ComboBox_ZH_FZ, m_ComboBox_ZH_Usuage,
                                                       m_ComboBox_ZH_Usuage->lineEdit(), m_ComboBox_ZH_PD,
                                                       m_SpinEdit_ZH_TS, m_BitBtn_ZH_Add})
        w->installEventFilter(this);
    setTabOrder(m_Edit_ZH_DrugName, m_Edit_Unit_ZH);
    setTabOrder(m_Edit_Unit_ZH, m_Edit_ZH_Volume);
    setTabOrder(m_Edit_ZH_Volume, m_Edit_ZH_Type);
    setTabOrder(m_Edit_ZH_Type, m_ComboBox_ZH_FZ);
    setTabOrder(m_ComboBox_ZH_FZ, m_ComboBox_ZH_Usuage);
    setTabOrder(m_ComboBox_ZH_Usuage, m_ComboBox_ZH_PD);
    setTabOrder(m_ComboBox_ZH_PD, m_SpinEdit_ZH_TS);
    setTabOrder(m_SpinEdit_ZH_TS, m_BitBtn_ZH_Add);
}

// Counts how many times the shared combination usage is given in total. St, or no selection,
// counts as 1; otherwise it is the per-day factor times the days. For example, Tid (index 3) for 5
// days gives 3 × 5 = 15. qBound keeps the index inside kFactors.
int Tm_XYRecipeDlg::administrations() const
{
    const int frequency = m_ComboBox_ZH_PD->currentIndex();
    if (frequency <= 0) // St
        return 1;
    return kFactors[qBound(0, frequency, 4)] * m_SpinEdit_ZH_TS->value();
}

int Tm_XYRecipeDlg::typeFlag() const
{
    // Tells the base class which kind of recipe is being built, based only on the mode.
    return m_mode == 1 ? RecipeStore::Combination : RecipeStore::Single;
}

int Tm_XYRecipeDlg::headerCount() const
{
    // Single recipes always report 1; combination recipes report the total administrations, such
    // as 15 in the Tid × 5 days example.
    return m_mode == 1 ? administrations() : 1;
}

// Out-of-range indexes are ignored. The matching action is checked here as well, so callers other
// than the menu keep the menu in step.
void Tm_XYRecipeDlg::chooseSearchKind(int index)
{
    if (index < 0 || index > 2)
        return;
    m_kind = index;
    m_kindGroup->actions().at(index)->setChecked(true);
    m_Label_DrugSel->setText(QString::fromUtf8(kKinds[index].labelText));
    // Accessible names are applied again because the label text they come from has just changed.
    AccessNames::Apply(this); // the search box is named after the kind
}

// Only the flag and the menu check change here. Entry fields already filled keep their name until
// the current drug row changes again.
void Tm_XYRecipeDlg::setLatinNames(bool on)
{
    m_latin = on;
    m_nameGroup->actions().at(on ? 1 : 0)->setChecked(true);
}

// Trailing spaces are dropped and the text is upper-cased before it is matched against the column
// for the current search kind. A blank search closes the list instead of showing every drug.
void Tm_XYRecipeDlg::research()
{
    const QString text = TrimRight(m_Edit_PinYin->text()).toUpper();
    if (text.isEmpty()) {
        closeDrugList();
        return;
    }
    // m_queryOpen tells drugListEnter whether a search result is on screen.
    m_queryOpen = true;
    m_drugs->setSearch(QString::fromLatin1(kKinds[m_kind].column), text, false);
    m_DBGrid_Drug->setVisible(m_drugs->rowCount() > 0);
}

void Tm_XYRecipeDlg::closeDrugList()
{
    // The selected drug stays in the entry fields.
    m_queryOpen = false;
    m_DBGrid_Drug->hide();
}

// Copies the library record at row into the entry fields of the current mode only. With no record,
// both hidden key fields go back to "-1", so either add button refuses to add anything; the other
// fields keep their old text.
void Tm_XYRecipeDlg::drugRowChanged(int row)
{
    const LibraryStore::Record *r = row >= 0 ? m_drugs->record(row) : nullptr;
    if (!r) {
        m_Edit_DrugSN_DX->setText(QStringLiteral("-1"));
        m_Edit_DrugSN_ZH->setText(QStringLiteral("-1"));
        return;
    }
    const QString latin = r->value(QStringLiteral("Latin")).toString();
    // The Latin name is used only when the Latin option is on and the record's Latin name is not
    // blank; otherwise the Chinese name is used.
    const QString name = m_latin && !latin.trimmed().isEmpty() ? TrimRight(latin)
                                                               : TrimRight(r->value(QStringLiteral("DrugName")).toString());
    // The list price is kept apart from the price label, so that a discount set with discountClick
    // can be undone once the item has been added.
    m_listPrice = RecipeMoney(r->value(QStringLiteral("UnitPrice")).toDouble(), 2);
    const QString sn = QString::number(m_drugs->key(row));
    const QString gg = TrimRight(r->value(QStringLiteral("GG")).toString());
    const QString dw = TrimRight(r->value(QStringLiteral("DW")).toString());
    if (m_mode == 0) {
        m_Edit_Drugname->setText(name);
        m_Edit_DrugSN_DX->setText(sn);
        m_Edit_Unit_DX->setText(gg);
        m_Label_DX_DJ->setText(m_listPrice);
        m_Edit_Type->setText(dw);
    } else {
        m_Edit_ZH_DrugName->setText(name);
        m_Edit_DrugSN_ZH->setText(sn);
        m_Edit_Unit_ZH->setText(gg);
        m_Label_ZH_DJ->setText(m_listPrice);
        m_Edit_ZH_Type->setText(dw);
    }
}

// Ends the drug search. When rows were showing, focus moves to the volume field of the current
// mode; otherwise it goes back to the search box. The row check has to be taken before
// closeDrugList clears m_queryOpen.
void Tm_XYRecipeDlg::drugListEnter()
{
    const bool rows = m_queryOpen && m_drugs->rowCount() > 0;
    closeDrugList();
    if (rows)
        (m_mode == 0 ? m_Edit_DX_Volume : m_Edit_ZH_Volume)->setFocus();
    else
        m_Edit_PinYin->setFocus();
}

// Lets the user enter a discounted unit price for the current drug, prefilled with the price now
// shown. Only a result of 1 from the prompt goes on to validation. The new price changes the label
// only, and the add handlers read their price from that label.
void Tm_XYRecipeDlg::discountClick()
{
    QLineEdit *nameEdit = m_mode == 0 ? m_Edit_Drugname : m_Edit_ZH_DrugName;
    QLabel *priceLabel = m_mode == 0 ? m_Label_DX_DJ : m_Label_ZH_DJ;
    QString value = priceLabel->text().trimmed();
    if (InputTextWithOwner(this, QStringLiteral("请输入 ") + nameEdit->text() + QStringLiteral(" 的让利单价"), value, 0)
        != 1)
        return;
    double price = 0;
    // Read in single precision, shown and used at 0.01.
    const bool valid = RecipeStore::parsePrice(value, &price) && std::isfinite(float(price))
                       && NumFmt::RoundHalfEven(float(price), 2) > 0;
    if (!valid) {
        information(QStringLiteral("输入的让利单价无效!"));
        return;
    }
    priceLabel->setText(RecipeMoney(float(price), 2));
}

// Enter and Escape in the drug list end the search. In the search box, Enter is swallowed on press
// and handled on release. In the entry fields, Enter presses an add button or moves to the next
// field. Everything else goes on to the base class filter.
bool Tm_XYRecipeDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_DBGrid_Drug) {
            if (isEnter(key)) {
                drugListEnter();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                closeDrugList();
                m_Edit_PinYin->setFocus();
                return true;
            }
            return false;
        }
        if (watched == m_Edit_PinYin)
            return isEnter(key); // acted on when released
        if (isEnter(key)) {
            if (watched == m_BitBtn_DX_Add || watched == m_BitBtn_ZH_Add) {
                static_cast<QPushButton *>(watched)->click();
                return true;
            }
            // Enter in the entry fields moves on to the next one, past the
            // caption buttons between them (Tab stops there, Enter does not).
            for (int guard = 0; guard < 8; ++guard) {
                focusNextChild();
                if (!AccessNames::IsActingAsLabel(QApplication::focusWidget()))
                    break;
            }
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && watched == m_Edit_PinYin) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Down or Enter only moves focus when there is a visible result list to move into.
        if ((key->key() == Qt::Key_Down || isEnter(key)) && m_DBGrid_Drug->isVisible()) {
            m_DBGrid_Drug->setFocus();
            return true;
        }
    }
    return RecipeEditorBase::eventFilter(watched, event);
}

// Checks run in a fixed order: drug chosen, volume present, volume parses, usage present, drug not
// already listed. Each failure shows an error and focuses the field to fix. A volume that fails to
// parse is also cleared.
void Tm_XYRecipeDlg::m_BitBtn_DX_AddClick()
{
    if (m_Edit_DrugSN_DX->text().toInt() < 0) {
        error(QStringLiteral("并未选择一条待录入的药物!"));
        m_Edit_PinYin->setFocus();
        return;
    }
    if (m_Edit_DX_Volume->text().trimmed().isEmpty()) {
        error(QStringLiteral("必须输入药物的用量才能录入该药物"));
        m_Edit_DX_Volume->setFocus();
        return;
    }
    int count = 0;
    if (!RecipeStore::parseCount(m_Edit_DX_Volume->text(), &count)) {
        error(QStringLiteral("必须输入药物的有效用量才能录入该药物"));
        m_Edit_DX_Volume->clear();
        m_Edit_DX_Volume->setFocus();
        return;
    }
    if (m_Edit_Usuage->text().trimmed().isEmpty()) {
        error(QStringLiteral("必须输入药物的用法才能录入该药物"));
        m_Edit_Usuage->setFocus();
        return;
    }
    const int drugSN = m_Edit_DrugSN_DX->text().toInt();
    // A single recipe may hold each library drug only once; its count must be adjusted instead.
    for (const RecipeStore::Item &existing : items()) {
        if (existing.drugSN == drugSN) {
            error(QStringLiteral("当前处方已包含该药!你可以调整其用量,或将其删除."));
            return;
        }
    }
    RecipeStore::Item item;
    item.recipeSN = m_recipeSN;
    item.drugSN = drugSN;
    item.drugName = m_Edit_Drugname->text();
    item.gg = m_Edit_Unit_DX->text();
    item.dw = m_Edit_Type->text();
    item.count = count;
    // The price comes from the label, so a discount set with discountClick is what gets stored.
    item.price = m_Label_DX_DJ->text().trimmed().toDouble();
    item.usage = m_Edit_Usuage->text();
    // Group 0 marks a single item; combination items use 1 to 5.
    item.groupFlag = 0;
    QList<RecipeStore::Item> list = items();
    list.append(item);
    // A discounted price was for this item only.
    m_Label_DX_DJ->setText(m_listPrice);
    setItems(list);
    m_Edit_PinYin->setFocus();
}

// Runs the same drug and volume checks as the single add. It then builds the shared usage from the
// route, the frequency and, unless St is chosen, the day count. For example, "Ivgtt", "Bid" and 3
// days give "Ivgtt Bid × 3天".
void Tm_XYRecipeDlg::m_BitBtn_ZH_AddClick()
{
    if (m_Edit_DrugSN_ZH->text().toInt() < 0) {
        error(QStringLiteral("并未选择一条待录入的药物!"));
        m_Edit_PinYin->setFocus();
        return;
    }
    if (m_Edit_ZH_Volume->text().trimmed().isEmpty()) {
        error(QStringLiteral("必须输入药物的用量才能录入该药物"));
        m_Edit_ZH_Volume->setFocus();
        return;
    }
    int count = 0;
    if (!RecipeStore::parseCount(m_Edit_ZH_Volume->text(), &count)) {
        error(QStringLiteral("必须输入药物的有效用量才能录入该药物"));
        m_Edit_ZH_Volume->clear();
        m_Edit_ZH_Volume->setFocus();
        return;
    }
    const QString frequency = m_ComboBox_ZH_PD->currentText();
    QString usage = m_ComboBox_ZH_Usuage->currentText() + QLatin1Char(' ') + frequency;
    if (m_ComboBox_ZH_PD->currentIndex() != 0)
        usage += QStringLiteral(" × ") + QString::number(m_SpinEdit_ZH_TS->value()) + QStringLiteral("天");
    // The route's maximum length already leaves room for kUsageTail, so this check is a last guard
    // on the total length.
    if (usage.size() > RecipeStore::usageLimit()) {
        error(QStringLiteral("药物用法不能超过%1个字!").arg(RecipeStore::usageLimit()));
        return;
    }
    RecipeStore::Item item;
    item.recipeSN = m_recipeSN;
    item.drugSN = m_Edit_DrugSN_ZH->text().toInt();
    item.drugName = m_Edit_ZH_DrugName->text();
    item.gg = m_Edit_Unit_ZH->text();
    item.dw = m_Edit_ZH_Type->text();
    item.count = count;
    item.price = m_Label_ZH_DJ->text().trimmed().toDouble();
    item.usage = usage;
    // The group combo index 0..4 becomes group 1..5.
    item.groupFlag = m_ComboBox_ZH_FZ->currentIndex() + 1;
    QList<RecipeStore::Item> list = items();
    list.append(item);
    // The grid and the preview read the items by group.
    std::stable_sort(list.begin(), list.end(),
                     [](const RecipeStore::Item &a, const RecipeStore::Item &b) { return a.groupFlag < b.groupFlag; });
    m_Label_ZH_DJ->setText(m_listPrice);
    setItems(list);
    m_Edit_PinYin->setFocus();
}

// St has no day count, so the days are reset to 1 and locked. The total is then recomputed,
// because it depends on the number of administrations.
void Tm_XYRecipeDlg::frequencyChanged()
{
    const bool st = m_ComboBox_ZH_PD->currentIndex() == 0;
    if (st)
        m_SpinEdit_ZH_TS->setValue(1);
    m_SpinEdit_ZH_TS->setReadOnly(st);
    itemsChanged();
}

void Tm_XYRecipeDlg::itemsChanged()
{
    const QList<RecipeStore::Item> &list = items();
    double total = 0;
    for (const RecipeStore::Item &item : list)
        total += item.count * item.price;
    if (m_mode == 1)
        total *= administrations();
    m_Edit_RecipePrice->setText(RecipeMoney(total, 3));
    if (m_mode == 1) {
        // All items share one usage: it is fixed while there are any.
        const bool open = list.isEmpty();
        m_ComboBox_ZH_Usuage->setEnabled(open);
        m_ComboBox_ZH_PD->setEnabled(open);
        m_SpinEdit_ZH_TS->setEnabled(open);
    }
    // The preview is only rebuilt while its check box is on. An empty list clears it instead of
    // formatting nothing.
    if (m_CheckBox_Preview->isChecked()) {
        if (list.isEmpty())
            m_Memo_Preview->clear();
        else
            ShowPlainText(m_Memo_Preview, (m_mode == 0 ? SingleItemText(list) : CombinationItemText(list)).trimmed());
    }
}
