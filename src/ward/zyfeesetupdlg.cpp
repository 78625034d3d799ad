#include "ward/zyfeesetupdlg.h"

#include "core/casedatamodule.h"
#include "core/feestore.h"
#include "core/numfmt.h"
#include "core/pinyin.h"
#include "core/schema.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");

void refuse(const QString &text)
{
    Prompter::instance().message(text, kHint, Prompter::Icon::Error);
}

QStandardItem *cell(const QString &text, const QVariant &key = QVariant())
{
    auto *item = new QStandardItem(text);
    if (key.isValid())
        item->setData(key, Qt::UserRole);
    return item;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

FeeStore store()
{
    return FeeStore(Tm_CaseDataModule::currentMainDb());
}

} // namespace

Tm_ZYFeeSetupDlg::Tm_ZYFeeSetupDlg(QWidget *parent)
    : QDialog(parent), m_categories(new QStandardItemModel(this)), m_items(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("Tm_ZYFeeSetupDlg"));
    setWindowTitle(QStringLiteral("住院费用类别设置窗口"));

    m_DBGrid_Fee1 = new QTableView(this);
    m_DBGrid_Fee1->setObjectName(QStringLiteral("m_DBGrid_Fee1"));
    m_DBGrid_Fee1->setModel(m_categories);
    SetUpRecordGrid(m_DBGrid_Fee1);
    auto *fee1Label = new QLabel(QStringLiteral("一级收费类别(&L):"), this);
    fee1Label->setBuddy(m_DBGrid_Fee1);
    m_BitBtn_Fee1Add = button(this, "m_BitBtn_Fee1Add", QStringLiteral("新增类别"), QStringLiteral("增加一项收费项目"));
    m_BitBtn_Fee1Delete = button(this, "m_BitBtn_Fee1Delete", QStringLiteral("删除类别"), QStringLiteral("删除一项收费项目"));

    m_DBGrid_Fee2 = new QTableView(this);
    m_DBGrid_Fee2->setObjectName(QStringLiteral("m_DBGrid_Fee2"));
    m_DBGrid_Fee2->setModel(m_items);
    SetUpRecordGrid(m_DBGrid_Fee2);
    auto *fee2Label = new QLabel(QStringLiteral("当前一级收费类别下属的二级收费项目(&L):"), this);
    fee2Label->setBuddy(m_DBGrid_Fee2);
    m_BitBtn_Fee2Delete = button(this, "m_BitBtn_Fee2Delete", QStringLiteral("删除项目"), QStringLiteral("删除一项收费项目"));

    auto *panel = new QGroupBox(QStringLiteral("新增二级收费项目"), this);
    m_Edit_Fee2Name = new QLineEdit(panel);
    m_Edit_Fee2Name->setObjectName(QStringLiteral("m_Edit_Fee2Name"));
    m_Edit_Fee2Name->setMaxLength(Schema::maxLength(QStringLiteral("ZYBL_Fee2LevelLibrary"), QStringLiteral("Name")));
    m_Edit_Fee2PinYin = new QLineEdit(panel);
    m_Edit_Fee2PinYin->setObjectName(QStringLiteral("m_Edit_Fee2PinYin"));
    m_Edit_Fee2PinYin->setMaxLength(Schema::maxLength(QStringLiteral("ZYBL_Fee2LevelLibrary"), QStringLiteral("PinYin")));
    m_Edit_Fee2PinYin->installEventFilter(this);
    m_Edit_Fee2Fee = new QLineEdit(panel);
    m_Edit_Fee2Fee->setObjectName(QStringLiteral("m_Edit_Fee2Fee"));
    m_ComboBox_Fee2Unit = new QComboBox(panel);
    m_ComboBox_Fee2Unit->setObjectName(QStringLiteral("m_ComboBox_Fee2Unit"));
    m_ComboBox_Fee2Unit->setEditable(true);
    m_ComboBox_Fee2Unit->addItems({QStringLiteral("张"), QStringLiteral("个"), QStringLiteral("台"), QStringLiteral("只"),
                                   QStringLiteral("次"), QStringLiteral("小时"), QStringLiteral("天")});
    m_ComboBox_Fee2Unit->setCurrentText(QStringLiteral("张"));
    m_ComboBox_Fee2Insure = new QComboBox(panel);
    m_ComboBox_Fee2Insure->setObjectName(QStringLiteral("m_ComboBox_Fee2Insure"));
    m_ComboBox_Fee2Insure->addItems({QStringLiteral("保险甲"), QStringLiteral("保险乙"), QStringLiteral("保险丙")});
    m_BitBtn_Fee2Add = button(panel, "m_BitBtn_Fee2Add", QStringLiteral("新增项目"), QStringLiteral("增加一项收费项目"));
    auto *form = new QFormLayout(panel);
    form->addRow(QStringLiteral("项目名称:"), m_Edit_Fee2Name);
    form->addRow(QStringLiteral("拼音:"), m_Edit_Fee2PinYin);
    form->addRow(QStringLiteral("收费金额:"), m_Edit_Fee2Fee);
    form->addRow(QStringLiteral("单位"), m_ComboBox_Fee2Unit);
    form->addRow(QStringLiteral("保险"), m_ComboBox_Fee2Insure);
    form->addRow(m_BitBtn_Fee2Add);

    auto *left = new QVBoxLayout;
    left->addWidget(fee1Label);
    left->addWidget(m_DBGrid_Fee1, 1);
    auto *leftButtons = new QHBoxLayout;
    leftButtons->addWidget(m_BitBtn_Fee1Add);
    leftButtons->addWidget(m_BitBtn_Fee1Delete);
    left->addLayout(leftButtons);
    auto *middle = new QVBoxLayout;
    middle->addWidget(fee2Label);
    middle->addWidget(m_DBGrid_Fee2, 1);
    middle->addWidget(m_BitBtn_Fee2Delete, 0, Qt::AlignRight);
    auto *right = new QVBoxLayout;
    right->addWidget(panel);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addLayout(middle, 4);
    layout->addLayout(right, 2);

    connect(m_BitBtn_Fee1Add, &QPushButton::clicked, this, &Tm_ZYFeeSetupDlg::addCategory);
    connect(m_BitBtn_Fee1Delete, &QPushButton::clicked, this, &Tm_ZYFeeSetupDlg::deleteCategory);
    connect(m_BitBtn_Fee2Delete, &QPushButton::clicked, this, &Tm_ZYFeeSetupDlg::deleteItem);
    connect(m_BitBtn_Fee2Add, &QPushButton::clicked, this, &Tm_ZYFeeSetupDlg::addItem);
    loadCategories(-1);
    connect(m_DBGrid_Fee1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tm_ZYFeeSetupDlg::loadItems);
    loadItems();
    resize(980, 520);
}

int Tm_ZYFeeSetupDlg::currentCategorySN() const
{
    const QModelIndex i = m_DBGrid_Fee1->currentIndex();
    return i.isValid() ? m_categories->item(i.row(), 0)->data(Qt::UserRole).toInt() : -1;
}

int Tm_ZYFeeSetupDlg::currentItemSN() const
{
    const QModelIndex i = m_DBGrid_Fee2->currentIndex();
    return i.isValid() ? m_items->item(i.row(), 0)->data(Qt::UserRole).toInt() : -1;
}

bool Tm_ZYFeeSetupDlg::selectCategory(int categorySN)
{
    for (int r = 0; r < m_categories->rowCount(); ++r) {
        if (m_categories->item(r, 0)->data(Qt::UserRole).toInt() == categorySN) {
            m_DBGrid_Fee1->selectRow(r);
            return true;
        }
    }
    return false;
}

void Tm_ZYFeeSetupDlg::loadCategories(int keepSN)
{
    m_categories->clear();
    m_categories->setHorizontalHeaderLabels({QStringLiteral("一级收费类别名称"), QStringLiteral("拼音简写")});
    for (const FeeStore::Category &c : store().categories())
        m_categories->appendRow({cell(c.name.trimmed(), c.sn), cell(c.pinYin)});
    if (!selectCategory(keepSN) && m_categories->rowCount() > 0)
        m_DBGrid_Fee1->selectRow(0);
    m_DBGrid_Fee1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_DBGrid_Fee1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    loadItems();
}

void Tm_ZYFeeSetupDlg::loadItems()
{
    m_items->clear();
    m_items->setHorizontalHeaderLabels({QStringLiteral("二级收费项目名称"), QStringLiteral("拼音"), QStringLiteral("金额(元)"),
                                        QStringLiteral("单位"), QStringLiteral("保险类别")});
    const int category = currentCategorySN();
    if (category < 0)
        return;
    for (const FeeStore::Item &i : store().items(category))
        m_items->appendRow({cell(i.name, i.sn), cell(i.pinYin), cell(NumFmt::Shortest(i.fee, 2)), cell(i.unit),
                            cell(FeeStore::insureName(i.insureLevel))});
    QHeaderView *header = m_DBGrid_Fee2->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

bool Tm_ZYFeeSetupDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the code field proposes the name's initials.
    if (watched == m_Edit_Fee2PinYin && event->type() == QEvent::FocusIn && !m_Edit_Fee2Name->text().trimmed().isEmpty())
        m_Edit_Fee2PinYin->setText(FeeStore::pinYinCode(GetPinYinInitials(m_Edit_Fee2Name->text().trimmed())));
    return QDialog::eventFilter(watched, event);
}

void Tm_ZYFeeSetupDlg::addCategory()
{
    QString name;
    if (InputText(QStringLiteral("请输入一级收费类别"), name, 0) != 1)
        return;
    if (name.trimmed().isEmpty()) {
        refuse(QStringLiteral("输入的一级收费类别无效!"));
        return;
    }
    QString pinYin = GetPinYinInitials(name.trimmed());
    if (InputText(QStringLiteral("请输入该一级收费拼音简写"), pinYin, 0) != 1)
        return;
    QString error;
    const int sn = store().addCategory(name, pinYin, &error);
    if (sn < 0) {
        refuse(error);
        return;
    }
    loadCategories(sn);
}

void Tm_ZYFeeSetupDlg::deleteCategory()
{
    const int category = currentCategorySN();
    if (category < 0)
        return;
    if (FeeStore::isReserved(category)) {
        refuse(QStringLiteral("系统设置中药费，西药费用来住院费用记帐专用，你不能删除!"));
        return;
    }
    const QString name = m_categories->item(m_DBGrid_Fee1->currentIndex().row(), 0)->text().trimmed();
    if (!Prompter::instance().question(QStringLiteral("的确要删除以下收费类别吗?\r\n\r\n收费类别名称: ") + name
                                           + QStringLiteral("\r\n\r\n删除该类别后，原来属于该类别的全部2级收费项目将被删除!"),
                                       kHint))
        return;
    QString error;
    if (store().deleteCategory(category, &error) != FeeStore::Result::Done) {
        refuse(error);
        return;
    }
    loadCategories(-1);
}

void Tm_ZYFeeSetupDlg::deleteItem()
{
    // Only the current item goes, after its own question.
    const int item = currentItemSN();
    if (item < 0)
        return;
    const QString name = m_items->item(m_DBGrid_Fee2->currentIndex().row(), 0)->text().trimmed();
    if (!Prompter::instance().question(QStringLiteral("的确要删除以下收费项目吗?\r\n\r\n收费项目名称: ") + name, kHint))
        return;
    QString error;
    if (store().deleteItem(item, &error) != FeeStore::Result::Done) {
        refuse(error);
        return;
    }
    loadItems();
}

void Tm_ZYFeeSetupDlg::addItem()
{
    FeeStore::Item item;
    item.categorySN = currentCategorySN();
    if (item.categorySN < 0)
        return;
    item.name = m_Edit_Fee2Name->text();
    item.pinYin = m_Edit_Fee2PinYin->text();
    item.unit = m_ComboBox_Fee2Unit->currentText();
    bool isNumber = false;
    item.fee = m_Edit_Fee2Fee->text().trimmed().toDouble(&isNumber);
    if (!isNumber)
        item.fee = 0;
    item.insureLevel = m_ComboBox_Fee2Insure->currentIndex() + 1;
    QString error;
    if (store().addItem(item, &error) < 0) {
        refuse(error);
        return;
    }
    loadItems();
}
