#include "recipe/zyfjrecipedlg.h"

#include "case/launchers.h"
#include "core/textutil.h"
#include "recipe/recipetext.h"
#include "ui/accessnames.h"
#include "ui/librarymodel.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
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

namespace {

struct SearchKindText {
    const char *menuText;
    const char *labelText;
    const char *column; // nullptr: by category
};
const SearchKindText kKinds[] = {
    {"按拼音选择加减用中药(&P)", "按拼音选择加减用中药(&Q):", "PY"},
    {"按类别选择加减用中药(&G)", "按类别选择加减用中药(&I):", nullptr},
    {"按五笔选择加减用中药(&W)", "按五笔选择加减用中药(&I):", "WuBi"},
    {"按药名选择加减用中药(&M)", "按药名选择加减用中药(&I):", "MC"},
};

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

QList<RecipeDraftModel::Column> itemColumns()
{
    using F = RecipeDraftModel::Field;
    return {{F::DrugName, QStringLiteral("中药名称")},
            {F::GG, QStringLiteral("药品规格")},
            {F::Price, QStringLiteral("单价")},
            {F::Count, QStringLiteral("用量")},
            {F::DW, QStringLiteral("单位")}};
}

} // namespace

Tm_ZYFJRecipeDlg::Tm_ZYFJRecipeDlg(QWidget *owner, TCaseObject &caseObject, const CUserSecurityData &user)
    : RecipeEditorBase(owner, caseObject, user, QStringLiteral("Tm_ZYFJRecipeDlg"), itemColumns())
{
    setWindowTitle(QStringLiteral("中药方剂处方自动录入窗口"));
    m_DateTimePicker_RecipeDate->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    m_Label_RecipeTime->setText(QStringLiteral("处方时间"));

    m_Edit_Usuage = new QLineEdit(QStringLiteral("一日两剂,煎水服"), this);
    m_Edit_Usuage->setObjectName(QStringLiteral("m_Edit_Usuage"));
    m_Edit_Usuage->setMaxLength(RecipeStore::usageLimit());
    m_SpinEdit_Volume = new QSpinBox(this);
    m_SpinEdit_Volume->setObjectName(QStringLiteral("m_SpinEdit_Volume"));
    m_SpinEdit_Volume->setRange(1, 10);
    m_SpinEdit_Volume->setValue(1);

    m_BitBtn_SetBaseFJ = new QPushButton(QStringLiteral("套用基本方剂"), this);
    m_BitBtn_SetBaseFJ->setObjectName(QStringLiteral("m_BitBtn_SetBaseFJ"));
    m_BitBtn_Delete = new QPushButton(QStringLiteral("剔除一味中药"), this);
    m_BitBtn_Delete->setObjectName(QStringLiteral("m_BitBtn_Delete"));
    m_BitBtn_ChangeItemVolume = new QPushButton(QStringLiteral("加减中药用量"), this);
    m_BitBtn_ChangeItemVolume->setObjectName(QStringLiteral("m_BitBtn_ChangeItemVolume"));
    connect(m_BitBtn_SetBaseFJ, &QPushButton::clicked, this, &Tm_ZYFJRecipeDlg::m_BitBtn_SetBaseFJClick);
    connect(m_BitBtn_Delete, &QPushButton::clicked, this, &Tm_ZYFJRecipeDlg::removeCurrentItem);
    connect(m_BitBtn_ChangeItemVolume, &QPushButton::clicked, this, &Tm_ZYFJRecipeDlg::changeCurrentItemCount);

    m_Label_ZYIndex = MakeClickLabel(this, QString::fromUtf8(kKinds[0].labelText), QStringLiteral("m_Label_ZYIndex"));
    m_PopupMenu_ZYIndex = new QMenu(this);
    m_PopupMenu_ZYIndex->setObjectName(QStringLiteral("m_PopupMenu_ZYIndex"));
    m_kindGroup = new QActionGroup(this);
    for (int i = 0; i < 4; ++i) {
        QAction *action = m_PopupMenu_ZYIndex->addAction(QString::fromUtf8(kKinds[i].menuText));
        action->setCheckable(true);
        action->setChecked(i == 0);
        m_kindGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { chooseSearchKind(i); });
    }
    m_Label_ZYIndex->setMenu(m_PopupMenu_ZYIndex);
    m_Label_ZYIndex->setPopupMode(QToolButton::InstantPopup);
    m_Edit_ZYPinYin = new QLineEdit(this);
    m_Edit_ZYPinYin->setObjectName(QStringLiteral("m_Edit_ZYPinYin"));
    m_Edit_ZYPinYin->setMaxLength(10);

    using F = LibraryModel::Format;
    m_herbs = new LibraryModel(m_db, LibraryStore::kHerbs, "PY",
                               {{QStringLiteral("MC"), QStringLiteral("药物名称"), F::Text},
                                {QStringLiteral("GG"), QStringLiteral("规格"), F::Text},
                                {QStringLiteral("DW"), QStringLiteral("单位"), F::Text},
                                {QStringLiteral("TypeName"), QStringLiteral("所属类别"), F::Text},
                                {QStringLiteral("CKSM"), QStringLiteral("参考说明"), F::Text}},
                               this);
    m_DBGrid_ZY = new QTableView(this);
    m_DBGrid_ZY->setObjectName(QStringLiteral("m_DBGrid_ZY"));
    m_DBGrid_ZY->setModel(m_herbs);
    SetUpRecordGrid(m_DBGrid_ZY);
    for (int c = 0; c < 4; ++c)
        m_DBGrid_ZY->setColumnWidth(c, QList<int>{110, 70, 50, 90}.at(c));
    m_DBGrid_ZY->hide();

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
    doctorRow->addWidget(new QLabel(QStringLiteral("每付单价:"), this));
    doctorRow->addWidget(m_Edit_RecipePrice, 1);
    doctorRow->addWidget(new QLabel(QStringLiteral("元"), this));
    main->addLayout(doctorRow);
    auto *usageRow = new QHBoxLayout;
    auto *usageLabel = new QLabel(QStringLiteral("中药用法(&U):"), this);
    usageLabel->setBuddy(m_Edit_Usuage);
    usageRow->addWidget(usageLabel);
    usageRow->addWidget(m_Edit_Usuage, 1);
    usageRow->addSpacing(12);
    usageRow->addWidget(new QLabel(QStringLiteral("共取"), this));
    usageRow->addWidget(m_SpinEdit_Volume);
    usageRow->addWidget(new QLabel(QStringLiteral("付"), this));
    main->addLayout(usageRow);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_Label_ZYIndex);
    searchRow->addWidget(m_Edit_ZYPinYin, 1);
    left->addLayout(searchRow);
    left->addWidget(m_DBGrid_ZY, 2);
    auto *itemsLabel = new QLabel(QStringLiteral("本张处方已录入的中药(&Z):"), this);
    itemsLabel->setBuddy(m_DBGrid_RecipeItem);
    left->addWidget(itemsLabel);
    left->addWidget(m_DBGrid_RecipeItem, 3);
    auto *itemButtons = new QHBoxLayout;
    itemButtons->addWidget(m_BitBtn_SetBaseFJ);
    itemButtons->addWidget(m_BitBtn_Delete);
    itemButtons->addWidget(m_BitBtn_ChangeItemVolume);
    itemButtons->addStretch();
    left->addLayout(itemButtons);
    body->addLayout(left, 3);
    body->addWidget(makePreviewAndAdvice(), 2);
    main->addLayout(body, 1);
    main->addLayout(makeButtons());
    m_DBGrid_RecipeItem->setColumnWidth(0, 120);
    m_DBGrid_RecipeItem->setColumnWidth(1, 90);
    m_DBGrid_RecipeItem->setColumnWidth(2, 70);
    m_DBGrid_RecipeItem->setColumnWidth(3, 60);
    resize(960, 660);

    // Behaviour
    connect(m_Edit_ZYPinYin, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != text.toUpper()) {
            const int cursor = m_Edit_ZYPinYin->cursorPosition();
            m_Edit_ZYPinYin->setText(text.toUpper());
            m_Edit_ZYPinYin->setCursorPosition(cursor);
            return;
        }
        research();
    });
    connect(m_herbs, &QAbstractItemModel::modelReset, this, [this] {
        if (m_herbs->rowCount() > 0)
            m_DBGrid_ZY->setCurrentIndex(m_herbs->index(0, 0));
    });
    connect(m_DBGrid_ZY, &QTableView::doubleClicked, this, &Tm_ZYFJRecipeDlg::enterHerb);
    m_Edit_ZYPinYin->installEventFilter(this);
    m_DBGrid_ZY->installEventFilter(this);
    m_Edit_ZYPinYin->setFocus();
    // Tab follows the layout: top to bottom, left to right.
    AccessNames::OrderTabsByLayout(this);
}

int Tm_ZYFJRecipeDlg::typeFlag() const
{
    return RecipeStore::Herbal;
}

int Tm_ZYFJRecipeDlg::headerCount() const
{
    return m_SpinEdit_Volume->value();
}

void Tm_ZYFJRecipeDlg::chooseSearchKind(int index)
{
    if (index < 0 || index > 3)
        return;
    m_kind = index;
    m_kindGroup->actions().at(index)->setChecked(true);
    m_Label_ZYIndex->setText(QString::fromUtf8(kKinds[index].labelText));
}

void Tm_ZYFJRecipeDlg::research()
{
    if (m_kind == ByCategory) {
        // Any keystroke asks for the category.
        if (m_inCategoryDialog)
            return;
        m_inCategoryDialog = true;
        int typeSN = -1;
        QString typeName;
        const int result = SelectHerbType(QStringLiteral("请选择检索的中药类别"), typeSN, typeName);
        m_inCategoryDialog = false;
        if (result != Launchers::kOk)
            return;
        m_herbs->setSearch(QString(), QString(), false);
        m_herbs->setEqual(QStringLiteral("TypeSN"), typeSN);
        m_byCategory = true;
        m_queryOpen = true;
        m_DBGrid_ZY->setVisible(m_herbs->rowCount() > 0);
        return;
    }
    const QString text = m_Edit_ZYPinYin->text().trimmed().toUpper();
    if (text.isEmpty()) {
        closeHerbList();
        return;
    }
    if (m_byCategory) {
        m_byCategory = false;
        m_herbs->setEqual(QString(), QVariant());
    }
    m_herbs->setSearch(QString::fromLatin1(kKinds[m_kind].column), text, false);
    m_queryOpen = true;
    m_DBGrid_ZY->setVisible(m_herbs->rowCount() > 0);
}

void Tm_ZYFJRecipeDlg::closeHerbList()
{
    m_queryOpen = false;
    m_DBGrid_ZY->hide();
}

bool Tm_ZYFJRecipeDlg::holds(int herbSN) const
{
    for (const RecipeStore::Item &item : items())
        if (item.drugSN == herbSN)
            return true;
    return false;
}

void Tm_ZYFJRecipeDlg::enterHerb()
{
    if (!m_queryOpen || m_herbs->rowCount() == 0)
        return;
    const int row = qMax(0, m_DBGrid_ZY->currentIndex().row());
    const int herbSN = m_herbs->key(row);
    LibraryStore::Record herb;
    if (!LibraryStore(m_db).fetch(LibraryStore::kHerbs, herbSN, &herb)) {
        if (const LibraryStore::Record *listed = m_herbs->record(row))
            herb = *listed;
    }
    if (holds(herbSN)) {
        error(QStringLiteral("当前处方已包含该药!你可以调整其用量,或将其删除."));
        return;
    }
    const QString name = herb.value(QStringLiteral("MC")).toString();
    QString value;
    if (InputTextWithOwner(this, QStringLiteral("请输入中药 ") + TrimRight(name) + QStringLiteral(" 的用量"), value, 0)
        != 1)
        return;
    int count = 0;
    if (!RecipeStore::parseCount(value, &count)) {
        error(QStringLiteral("用量输入无效!"));
        return;
    }
    RecipeStore::Item item;
    item.recipeSN = m_recipeSN;
    item.drugSN = herbSN;
    item.drugName = name;
    item.gg = herb.value(QStringLiteral("GG")).toString();
    item.dw = herb.value(QStringLiteral("DW")).toString();
    item.count = count;
    item.price = herb.value(QStringLiteral("DJ")).toDouble();
    item.usage = m_Edit_Usuage->text().trimmed();
    item.groupFlag = 0;
    QList<RecipeStore::Item> list = items();
    list.append(item);
    setItems(list);
    closeHerbList();
    m_Edit_ZYPinYin->setFocus();
    m_Edit_ZYPinYin->selectAll();
}

void Tm_ZYFJRecipeDlg::m_BitBtn_SetBaseFJClick()
{
    int formulaSN = -1;
    QString formulaName;
    if (SelectFormula(QStringLiteral("请选择想导入到当前处方的基本方剂"), formulaSN, formulaName) != Launchers::kOk)
        return;
    LibraryStore library(m_db);
    QList<RecipeStore::Item> list = items();
    QStringList unusable;
    const QString usage = m_Edit_Usuage->text().trimmed();
    for (const LibraryStore::Record &component : library.components(formulaSN)) {
        const int herbSN = component.value(QStringLiteral("ZYSN")).toInt();
        // A herb already prescribed keeps its dose.
        bool present = false;
        for (const RecipeStore::Item &item : std::as_const(list))
            present = present || item.drugSN == herbSN;
        if (present)
            continue;
        const QString name = component.value(QStringLiteral("ZYName")).toString();
        int count = 0;
        if (!RecipeStore::parseCount(component.value(QStringLiteral("ZYValue")).toString(), &count)) {
            unusable << TrimRight(name);
            continue;
        }
        LibraryStore::Record herb;
        const bool found = library.fetch(LibraryStore::kHerbs, herbSN, &herb);
        RecipeStore::Item item;
        item.recipeSN = m_recipeSN;
        item.drugSN = herbSN;
        item.drugName = name;
        item.count = count;
        item.price = found ? herb.value(QStringLiteral("DJ")).toDouble() : 0.0;
        const QString gg = found ? herb.value(QStringLiteral("GG")).toString() : QString();
        item.gg = gg.trimmed().isEmpty() ? QStringLiteral("1") : gg;
        item.dw = component.value(QStringLiteral("ZYUnit")).toString();
        item.usage = usage;
        item.groupFlag = 0;
        list.append(item);
    }
    setItems(list);
    if (!unusable.isEmpty())
        information(QStringLiteral("以下中药在方剂中的用量无效,未导入:") + QStringLiteral("\r\n")
                    + unusable.join(QStringLiteral("、")));
}

bool Tm_ZYFJRecipeDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_DBGrid_ZY) {
            if (isEnter(key)) {
                enterHerb();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                closeHerbList();
                m_Edit_ZYPinYin->setFocus();
                return true;
            }
        } else if (watched == m_Edit_ZYPinYin && isEnter(key)) {
            return true; // acted on when released
        }
    } else if (event->type() == QEvent::KeyRelease && watched == m_Edit_ZYPinYin) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Down || isEnter(key)) && m_DBGrid_ZY->isVisible()) {
            m_DBGrid_ZY->setFocus();
            return true;
        }
    }
    return RecipeEditorBase::eventFilter(watched, event);
}

void Tm_ZYFJRecipeDlg::itemsChanged()
{
    const QList<RecipeStore::Item> &list = items();
    double total = 0;
    for (const RecipeStore::Item &item : list)
        total += item.count * item.price;
    // The price of one dose; the number of doses multiplies it on the page.
    m_Edit_RecipePrice->setText(RecipeMoney(total, 3));
    // Every herb carries the same usage: it is fixed while there are any.
    m_Edit_Usuage->setEnabled(list.isEmpty());
    if (m_CheckBox_Preview->isChecked()) {
        if (list.isEmpty())
            m_Memo_Preview->clear();
        else
            ShowPlainText(m_Memo_Preview, HerbalPreviewText(list, 3));
    }
}
