#include "recipe/recipeeditor.h"

#include "case/caseobject.h"
#include "core/casedatamodule.h"
#include "core/librarystore.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "recipe/recipetext.h"
#include "ui/accessnames.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("提示");
const QChar kBel(7);
const QString kCrLf = QStringLiteral("\r\n");

// The group colour stays readable on the current row.
class GroupColourDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant colour = index.data(Qt::ForegroundRole);
        if (colour.isValid()) {
            option->palette.setBrush(QPalette::HighlightedText, colour.value<QColor>());
            option->palette.setBrush(QPalette::Highlight, QColor(0xCC, 0xE0, 0xFF));
        }
    }
};

// The previews line up by GBK width: a font whose Chinese characters are two Latin ones wide.
QFont PreviewFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({QStringLiteral("新宋体"), QStringLiteral("NSimSun"), QStringLiteral("Noto Sans Mono CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei Mono"), font.family()});
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

// --- The draft's grid ---------------------------------------------------------

RecipeDraftModel::RecipeDraftModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RecipeDraftModel::setItems(QList<RecipeStore::Item> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

void RecipeDraftModel::setTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int RecipeDraftModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int RecipeDraftModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecipeDraftModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size() || index.column() >= m_columns.size())
        return QVariant();
    const RecipeStore::Item &item = m_items.at(index.row());
    if (role == Qt::ForegroundRole) {
        if (!m_groupColours)
            return QVariant();
        switch (item.groupFlag) {
        case 1: return QColor(0xFF, 0x00, 0x00);
        case 2: return QColor(0x00, 0x00, 0xFF);
        case 3: return QColor(0x80, 0x00, 0x80);
        case 4: return QColor(0xFF, 0x00, 0xFF);
        case 5: return QColor(0x00, 0x80, 0x00);
        default: return QColor(Qt::black);
        }
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (m_columns.at(index.column()).field) {
    case Field::DrugName: return TrimRight(item.drugName);
    case Field::GG: return TrimRight(item.gg);
    case Field::Count: return item.count;
    case Field::DW: return TrimRight(item.dw);
    case Field::Price: return RecipeMoney(item.price, 3);
    case Field::Usage: return TrimRight(item.usage);
    }
    return QVariant();
}

QVariant RecipeDraftModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

QToolButton *MakeClickLabel(QWidget *parent, const QString &text, const QString &objectName)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCursor(Qt::PointingHandCursor);
    // Reached by Tab like any control (Space opens its menu), and names the field beside it.
    button->setFocusPolicy(Qt::TabFocus);
    AccessNames::ActsAsLabel(button);
    button->setStyleSheet(QStringLiteral("QToolButton { color: #00007f; text-decoration: underline; }"
                                         "QToolButton::menu-indicator { image: none; width: 0px; }"));
    return button;
}

void ShowPlainText(QPlainTextEdit *memo, const QString &text)
{
    // A lone CR would start a line of its own in the memo.
    memo->setPlainText(QString(text).replace(kCrLf, QStringLiteral("\n")));
}

QString StoredAdvice(const QString &plainText)
{
    QString text = plainText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), kCrLf);
    return text;
}

// --- The editors' common part ------------------------------------------------------

RecipeEditorBase::RecipeEditorBase(QWidget *owner, TCaseObject &caseObject, const CUserSecurityData &user,
                                   const QString &objectName, const QList<RecipeDraftModel::Column> &columns)
    : QDialog(owner), m_db(Tm_CaseDataModule::currentMainDb()), m_case(caseObject), m_user(user)
{
    setObjectName(objectName);
    // No close box: saving and abandoning are the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_model = new RecipeDraftModel(columns, this);

    m_recipeSN = RecipeStore(m_db).nextRecipeSN();
    m_ready = m_recipeSN >= 0;
    if (!m_ready)
        Prompter::instance().message(QStringLiteral("无法取得新的处方号,请稍后再试!"), kCaption, Prompter::Icon::Error);

    m_Label_RecipeSN = new QLabel(QStringLiteral("处方号:") + (m_ready ? QString::number(m_recipeSN) : QString()), this);
    m_Label_RecipeSN->setObjectName(QStringLiteral("m_Label_RecipeSN"));
    m_Label_PatientName = new QLabel(QStringLiteral("姓名:") + caseObject.PatientName, this);
    m_Label_PatientName->setObjectName(QStringLiteral("m_Label_PatientName"));
    m_Label_PatientSex = new QLabel(QStringLiteral("性别:") + caseObject.PatientSex, this);
    m_Label_PatientSex->setObjectName(QStringLiteral("m_Label_PatientSex"));
    m_Label_PatientAge = new QLabel(QStringLiteral("年龄:") + caseObject.AgeDisplay, this);
    m_Label_PatientAge->setObjectName(QStringLiteral("m_Label_PatientAge"));
    m_Label_PatientAddress = new QLabel(QStringLiteral("地址:") + caseObject.ContactPersonAddress, this);
    m_Label_PatientAddress->setObjectName(QStringLiteral("m_Label_PatientAddress"));

    m_Edit_DoctorName = new QLineEdit(user.UserName, this);
    m_Edit_DoctorName->setObjectName(QStringLiteral("m_Edit_DoctorName"));
    m_Edit_DoctorName->setReadOnly(true);
    m_DateTimePicker_RecipeDate = new QDateTimeEdit(this);
    m_DateTimePicker_RecipeDate->setObjectName(QStringLiteral("m_DateTimePicker_RecipeDate"));
    m_DateTimePicker_RecipeDate->setDisplayFormat(QStringLiteral("yyyy 年 MM 月 dd 日 HH:mm"));
    m_DateTimePicker_RecipeDate->setEnabled(false);
    m_Label_RecipeTime = MakeClickLabel(this, QStringLiteral("处方时间:"), QStringLiteral("m_Label_RecipeTime"));
    connect(m_Label_RecipeTime, &QToolButton::clicked, this, &RecipeEditorBase::m_Label_RecipeTimeClick);
    m_Edit_RecipePrice = new QLineEdit(QStringLiteral("0.0"), this);
    m_Edit_RecipePrice->setObjectName(QStringLiteral("m_Edit_RecipePrice"));
    m_Edit_RecipePrice->setReadOnly(true);
    m_Edit_RecipePrice->setAlignment(Qt::AlignRight);

    m_DBGrid_RecipeItem = new QTableView(this);
    m_DBGrid_RecipeItem->setObjectName(QStringLiteral("m_DBGrid_RecipeItem"));
    m_DBGrid_RecipeItem->setModel(m_model);
    SetUpRecordGrid(m_DBGrid_RecipeItem);
    m_DBGrid_RecipeItem->setItemDelegate(new GroupColourDelegate(m_DBGrid_RecipeItem));

    m_CheckBox_Preview = new QCheckBox(QStringLiteral("实时显示当前处方普通格式:"), this);
    m_CheckBox_Preview->setObjectName(QStringLiteral("m_CheckBox_Preview"));
    m_CheckBox_Preview->setChecked(true);
    m_Memo_Preview = new QPlainTextEdit(this);
    m_Memo_Preview->setObjectName(QStringLiteral("m_Memo_Preview"));
    m_Memo_Preview->setReadOnly(true);
    m_Memo_Preview->setAccessibleName(QStringLiteral("当前处方普通格式"));
    m_Memo_Preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_Memo_Preview->setFont(PreviewFont());
    connect(m_CheckBox_Preview, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            itemsChanged();
    });

    m_Panel_RecipeYZ = new QWidget(this);
    m_Panel_RecipeYZ->setObjectName(QStringLiteral("m_Panel_RecipeYZ"));
    m_ComboBoxEx_RecipeTemplate = new QComboBox(m_Panel_RecipeYZ);
    m_ComboBoxEx_RecipeTemplate->setObjectName(QStringLiteral("m_ComboBoxEx_RecipeTemplate"));
    m_Memo_Recipe_YZ = new QPlainTextEdit(m_Panel_RecipeYZ);
    m_Memo_Recipe_YZ->setObjectName(QStringLiteral("m_Memo_Recipe_YZ"));
    m_Memo_Recipe_YZ->setTabChangesFocus(true);
    fillTemplates();
    connect(m_ComboBoxEx_RecipeTemplate, &QComboBox::activated, this,
            &RecipeEditorBase::m_ComboBoxEx_RecipeTemplateChange);
    connect(m_Memo_Recipe_YZ, &QPlainTextEdit::textChanged, this, &RecipeEditorBase::adviceEdited);
    connect(m_Memo_Recipe_YZ, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_settingAdvice)
            m_lastAdviceCursor = m_Memo_Recipe_YZ->textCursor().position();
    });
    m_Panel_RecipeYZ->setVisible(Settings::flag(Setting::RecipePrintYZ));

    m_BitBtn_Ok = new QPushButton(QStringLiteral("保存该处方并退出"), this);
    m_BitBtn_Ok->setObjectName(QStringLiteral("m_BitBtn_Ok"));
    m_BitBtn_Cancel = new QPushButton(QStringLiteral("放弃该处方并退出"), this);
    m_BitBtn_Cancel->setObjectName(QStringLiteral("m_BitBtn_Cancel"));
    connect(m_BitBtn_Ok, &QPushButton::clicked, this, &RecipeEditorBase::m_BitBtn_OkClick);
    connect(m_BitBtn_Cancel, &QPushButton::clicked, this, &RecipeEditorBase::reject);
}

RecipeEditorBase::~RecipeEditorBase() = default;

QGroupBox *RecipeEditorBase::makePatientBox()
{
    auto *box = new QGroupBox(QStringLiteral("病人基本资料"), this);
    box->setObjectName(QStringLiteral("m_GroupBox_Patient"));
    auto *grid = new QGridLayout(box);
    grid->addWidget(m_Label_RecipeSN, 0, 0);
    grid->addWidget(m_Label_PatientName, 0, 1);
    grid->addWidget(m_Label_PatientSex, 0, 2);
    grid->addWidget(m_Label_PatientAge, 0, 3);
    grid->addWidget(m_Label_PatientAddress, 1, 0, 1, 4);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    return box;
}

QWidget *RecipeEditorBase::makePreviewAndAdvice()
{
    auto *side = new QWidget(this);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_CheckBox_Preview);
    column->addWidget(m_Memo_Preview, 3);

    auto *panel = new QVBoxLayout(m_Panel_RecipeYZ);
    panel->setContentsMargins(0, 0, 0, 0);
    auto *templateLabel = new QLabel(QStringLiteral("选用处方医嘱模板(&T):"), m_Panel_RecipeYZ);
    templateLabel->setBuddy(m_ComboBoxEx_RecipeTemplate);
    auto *adviceLabel = new QLabel(QStringLiteral("处方医嘱(&Y):"), m_Panel_RecipeYZ);
    adviceLabel->setBuddy(m_Memo_Recipe_YZ);
    panel->addWidget(templateLabel);
    panel->addWidget(m_ComboBoxEx_RecipeTemplate);
    panel->addWidget(adviceLabel);
    panel->addWidget(m_Memo_Recipe_YZ, 1);
    column->addWidget(m_Panel_RecipeYZ, 2);
    return side;
}

QLayout *RecipeEditorBase::makeButtons()
{
    // Enter moves between the entry fields; it never saves or abandons.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_BitBtn_Ok);
    row->addWidget(m_BitBtn_Cancel);
    return row;
}

void RecipeEditorBase::error(const QString &text)
{
    Prompter::instance().message(text, kCaption, Prompter::Icon::Error);
}

void RecipeEditorBase::information(const QString &text)
{
    Prompter::instance().message(text, kCaption, Prompter::Icon::Information);
}

void RecipeEditorBase::setItems(QList<RecipeStore::Item> items)
{
    m_model->setItems(std::move(items));
    // As after reopening the item query: the first item is current.
    if (m_model->rowCount() > 0)
        m_DBGrid_RecipeItem->selectRow(0);
    itemsChanged();
}

int RecipeEditorBase::currentItemRow() const
{
    if (m_model->rowCount() == 0)
        return -1;
    const int row = m_DBGrid_RecipeItem->currentIndex().row();
    return row >= 0 && row < m_model->rowCount() ? row : 0;
}

void RecipeEditorBase::removeCurrentItem()
{
    const int row = currentItemRow();
    if (row < 0)
        return;
    QList<RecipeStore::Item> list = items();
    if (!Prompter::instance().question(QStringLiteral("的确要删除处方中的该药吗?") + kCrLf + kCrLf
                                           + list.at(row).drugName.trimmed(),
                                       kCaption))
        return;
    list.removeAt(row);
    setItems(list);
}

void RecipeEditorBase::changeCurrentItemCount()
{
    const int row = currentItemRow();
    if (row < 0)
        return;
    QList<RecipeStore::Item> list = items();
    QString value = QString::number(list.at(row).count);
    if (InputTextWithOwner(this, QStringLiteral("输入") + list.at(row).drugName.trimmed() + QStringLiteral("新的用量"),
                           value, 0) != 1)
        return;
    int count = 0;
    if (!RecipeStore::parseCount(value, &count)) {
        error(QStringLiteral("输入的用量不合理!"));
        return;
    }
    list[row].count = count;
    setItems(list);
}

void RecipeEditorBase::fillTemplates()
{
    m_ComboBoxEx_RecipeTemplate->clear();
    m_ComboBoxEx_RecipeTemplate->addItem(QStringLiteral("空白模板 "), QStringLiteral("空白模板 ") + kBel + QStringLiteral("-1"));
    QList<LibraryStore::Record> templates = LibraryStore(m_db).templates();
    std::stable_sort(templates.begin(), templates.end(), [](const auto &a, const auto &b) {
        return TrimRight(a.value(QStringLiteral("Name")).toString()) < TrimRight(b.value(QStringLiteral("Name")).toString());
    });
    for (const LibraryStore::Record &t : std::as_const(templates)) {
        const QString name = TrimRight(t.value(QStringLiteral("Name")).toString()) + QLatin1Char(' ');
        m_ComboBoxEx_RecipeTemplate->addItem(name, name + kBel + t.value(QStringLiteral("RecordSN")).toString());
    }
    m_ComboBoxEx_RecipeTemplate->setCurrentIndex(0);
}

void RecipeEditorBase::m_ComboBoxEx_RecipeTemplateChange(int index)
{
    QStringList parts(2);
    TCaseObject::SplitPackedText(m_ComboBoxEx_RecipeTemplate->itemData(index).toString(), parts);
    bool isNumber = false;
    const int templateSN = parts.at(1).trimmed().toInt(&isNumber);
    QString advice;
    LibraryStore::Record record;
    if (isNumber && templateSN != -1
        && LibraryStore(m_db).fetch(LibraryStore::kTemplates, templateSN, &record))
        advice = QStringLiteral("请遵照以下医嘱服用:") + kCrLf + TrimRight(record.value(QStringLiteral("Usuage")).toString())
                 + kCrLf + TrimRight(record.value(QStringLiteral("Inhibit")).toString());
    if (setAdvice(advice)) {
        m_lastTemplate = index;
    } else {
        // The advice stays as it was, and so does the choice shown.
        m_ComboBoxEx_RecipeTemplate->setCurrentIndex(m_lastTemplate);
    }
}

bool RecipeEditorBase::setAdvice(const QString &text)
{
    if (StoredAdvice(text).size() > RecipeStore::advisoryLimit()) {
        information(QStringLiteral("处方医嘱不能超过%1个字!").arg(RecipeStore::advisoryLimit()));
        return false;
    }
    m_settingAdvice = true;
    m_Memo_Recipe_YZ->setPlainText(QString(text).replace(kCrLf, QStringLiteral("\n")));
    m_settingAdvice = false;
    m_lastAdvice = m_Memo_Recipe_YZ->toPlainText();
    m_lastAdviceCursor = 0;
    return true;
}

void RecipeEditorBase::adviceEdited()
{
    if (m_settingAdvice)
        return;
    const QString text = m_Memo_Recipe_YZ->toPlainText();
    if (StoredAdvice(text).size() <= RecipeStore::advisoryLimit()) {
        m_lastAdvice = text;
        m_lastAdviceCursor = m_Memo_Recipe_YZ->textCursor().position();
        return;
    }
    // Typed or pasted past what the prescription holds: the entry is refused.
    m_settingAdvice = true;
    m_Memo_Recipe_YZ->setPlainText(m_lastAdvice);
    QTextCursor cursor = m_Memo_Recipe_YZ->textCursor();
    cursor.setPosition(qBound(0, m_lastAdviceCursor, int(m_lastAdvice.size())));
    m_Memo_Recipe_YZ->setTextCursor(cursor);
    m_settingAdvice = false;
    information(QStringLiteral("处方医嘱不能超过%1个字!").arg(RecipeStore::advisoryLimit()));
}

void RecipeEditorBase::m_Label_RecipeTimeClick()
{
    QString value;
    if (InputTextWithOwner(this, QStringLiteral("请选择处方时间:"), value, 3) != 1)
        return;
    const QDateTime when = QDateTime::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (when.isValid())
        m_DateTimePicker_RecipeDate->setDateTime(when);
}

void RecipeEditorBase::m_BitBtn_OkClick()
{
    if (items().isEmpty()) {
        information(QStringLiteral("当前处方无任何内容,没有必要保存!"));
        return;
    }
    RecipeStore::Recipe header;
    header.recordSN = m_recipeSN;
    header.patientID = m_case.CaseNumber;
    header.patientName = m_case.PatientName;
    header.doctorName = m_user.UserName;
    header.doctorSN = m_user.UserSN;
    header.date = m_DateTimePicker_RecipeDate->dateTime();
    header.inhibit = StoredAdvice(m_Memo_Recipe_YZ->toPlainText());
    header.executed = false;
    header.typeFlag = typeFlag();
    header.count = headerCount();
    RecipeStore store(m_db);
    if (!store.addRecipe(header, items())) {
        error(store.lastError());
        return;
    }
    QDialog::accept();
}

void RecipeEditorBase::reject()
{
    // The draft lives in memory only: abandoning writes nothing.
    QDialog::reject();
}

void RecipeEditorBase::closeEvent(QCloseEvent *event)
{
    reject();
    event->accept();
}
