// Page 5: the Western drug dictionary.
#include "maintenance/framemzcasesetup.h"

#include "core/numfmt.h"
#include "core/textutil.h"
#include "ui/librarymodel.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");

void say(const QString &text)
{
    Prompter::instance().message(text, kHint, Prompter::Icon::Error);
}

QString text(const LibraryStore::Record *r, const char *column)
{
    return r ? TrimRight(r->value(QString::fromLatin1(column)).toString()) : QString();
}

} // namespace

QWidget *Tm_Frame_MZCaseSetup::buildDrugPage()
{
    auto *page = new QWidget(this);
    using F = LibraryModel::Format;
    m_drugs = new LibraryModel(m_db, LibraryStore::kDrugs, "PinYin",
                               {{QStringLiteral("DrugName"), QStringLiteral("名称")},
                                {QStringLiteral("PinYin"), QStringLiteral("拼音")},
                                {QStringLiteral("Latin"), QStringLiteral("拉丁名")},
                                {QStringLiteral("GG"), QStringLiteral("规格")},
                                {QStringLiteral("DW"), QStringLiteral("单位")},
                                {QStringLiteral("UnitPrice"), QStringLiteral("单价"), F::Price},
                                {QStringLiteral("Usuage"), QStringLiteral("用法参考")}},
                               this);
    m_DBGrid_Drug = new QTableView(page);
    m_DBGrid_Drug->setObjectName(QStringLiteral("m_DBGrid_Drug"));
    m_DBGrid_Drug->setModel(m_drugs);
    SetUpRecordGrid(m_DBGrid_Drug);
    m_DBGrid_Drug->setContextMenuPolicy(Qt::CustomContextMenu);
    m_DBGrid_Drug->setColumnWidth(0, 160);
    m_DBGrid_Drug->setColumnWidth(1, 60);
    m_DBGrid_Drug->setColumnWidth(2, 150);

    m_PopupMenu_XY = new QMenu(page);
    m_PopupMenu_XY->setObjectName(QStringLiteral("m_PopupMenu_XY"));
    m_MenuItem_XYPrice = m_PopupMenu_XY->addAction(QStringLiteral("调整西药单价"), this, &Tm_Frame_MZCaseSetup::DrugPrice);
    m_MenuItem_XYUsage = m_PopupMenu_XY->addAction(QStringLiteral("调整西药参考说明"), this, &Tm_Frame_MZCaseSetup::DrugUsage);
    m_MenuItem_XYLatin = m_PopupMenu_XY->addAction(QStringLiteral("修改西药拉丁名称"), this, &Tm_Frame_MZCaseSetup::DrugLatin);
    m_PopupMenu_XY->addSeparator();
    m_MenuItem_XYDelete = m_PopupMenu_XY->addAction(QStringLiteral("删除当前西药"), this, &Tm_Frame_MZCaseSetup::DeleteDrug);
    connect(m_DBGrid_Drug, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_PopupMenu_XY->popup(m_DBGrid_Drug->viewport()->mapToGlobal(at)); });

    m_Label_DrugCount = new QLabel(page);
    m_Label_DrugCount->setObjectName(QStringLiteral("m_Label_DrugCount"));
    m_Edit_DrugPinYin = new QLineEdit(page);
    m_Edit_DrugPinYin->setObjectName(QStringLiteral("m_Edit_DrugPinYin"));
    m_Edit_DrugPinYin->setToolTip(QStringLiteral("输入拼音简写以快速定位想找的药物"));
    m_Edit_DrugPinYin->setMaxLength(LibraryStore::limit(LibraryStore::kDrugs, "PinYin"));

    // The new drug's fields, each limited to its column.
    auto *box = new QGroupBox(QStringLiteral("新增西药信息"), page);
    const auto edit = [box](const char *name, const char *column) {
        auto *e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        if (column)
            e->setMaxLength(LibraryStore::limit(LibraryStore::kDrugs, column));
        return e;
    };
    m_Edit_XYName = edit("m_Edit_XYName", "DrugName");
    m_Edit_XYPinYin = edit("m_Edit_XYPinYin", "PinYin");
    m_Edit_XYWuBi = edit("m_Edit_XYWuBi", "WuBi");
    m_Edit_XYLatin = edit("m_Edit_XYLatin", "Latin");
    m_Edit_XYGG = edit("m_Edit_XYGG", "GG");
    m_Edit_XYDJ = edit("m_Edit_XYDJ", nullptr);
    m_Edit_XYUsuage = edit("m_Edit_XYUsuage", nullptr);
    m_ComboBox_XYDW = new QComboBox(box);
    m_ComboBox_XYDW->setObjectName(QStringLiteral("m_ComboBox_XYDW"));
    m_ComboBox_XYDW->setEditable(true);
    m_ComboBox_XYDW->addItems({QStringLiteral("片"), QStringLiteral("支"), QStringLiteral("瓶"), QStringLiteral("张"),
                               QStringLiteral("粒"), QStringLiteral("板"), QStringLiteral("盒"), QStringLiteral("包"),
                               QStringLiteral("袋")});
    m_ComboBox_XYDW->lineEdit()->setMaxLength(LibraryStore::limit(LibraryStore::kDrugs, "DW"));
    m_ComboBox_XYDW->setCurrentIndex(0);
    m_Edit_XYPinYin->installEventFilter(this);
    m_BitBtn_AddXY = new QPushButton(QStringLiteral("新增西药(&A)"), box);
    m_BitBtn_AddXY->setObjectName(QStringLiteral("m_BitBtn_AddXY"));

    auto *fields = new QGridLayout(box);
    const auto row = [fields, box](int r, int c, const char *label, QWidget *w) {
        auto *l = new QLabel(QString::fromUtf8(label), box);
        l->setBuddy(w);
        fields->addWidget(l, r, c * 2);
        fields->addWidget(w, r, c * 2 + 1);
    };
    row(0, 0, "名称", m_Edit_XYName);
    row(0, 1, "拼音", m_Edit_XYPinYin);
    row(0, 2, "五笔", m_Edit_XYWuBi);
    row(1, 0, "拉丁名称", m_Edit_XYLatin);
    row(1, 1, "规格", m_Edit_XYGG);
    row(1, 2, "单位", m_ComboBox_XYDW);
    row(2, 0, "单价", m_Edit_XYDJ);
    auto *usage = new QLabel(QStringLiteral("用法参考"), box);
    usage->setBuddy(m_Edit_XYUsuage);
    fields->addWidget(usage, 2, 2);
    fields->addWidget(m_Edit_XYUsuage, 2, 3, 1, 3);
    fields->addWidget(m_BitBtn_AddXY, 3, 5, Qt::AlignRight);
    fields->setColumnStretch(1, 2);
    fields->setColumnStretch(3, 1);
    fields->setColumnStretch(5, 1);

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("拼音检索:"), page));
    search->addWidget(m_Edit_DrugPinYin);
    search->addStretch();
    search->addWidget(m_Label_DrugCount);
    auto *listLabel = new QLabel(QStringLiteral("药物列表(&L)(右键菜单设置当前药物):"), page);
    listLabel->setBuddy(m_DBGrid_Drug);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(listLabel);
    layout->addWidget(m_DBGrid_Drug, 1);
    layout->addLayout(search);
    layout->addWidget(box);

    connect(m_BitBtn_AddXY, &QPushButton::clicked, this, &Tm_Frame_MZCaseSetup::NewDrug);
    connect(m_Edit_DrugPinYin, &QLineEdit::textChanged, this, [this](const QString &typed) {
        const QString t = TrimRight(typed).toUpper();
        if (t.isEmpty() || m_drugs->rowCount() == 0)
            return;
        selectRow(m_DBGrid_Drug, m_drugs->locate(QStringLiteral("PinYin"), t));
    });
    selectRow(m_DBGrid_Drug, 0);
    showDrugCount();
    return page;
}

void Tm_Frame_MZCaseSetup::showDrugCount()
{
    m_Label_DrugCount->setText(QStringLiteral("共有") + QString::number(m_drugs->rowCount()) + QStringLiteral("种西药"));
}

void Tm_Frame_MZCaseSetup::NewDrug()
{
    const QString name = m_Edit_XYName->text().trimmed();
    if (name.isEmpty()) {
        say(QStringLiteral("药物名称输入无效!"));
        m_Edit_XYName->setFocus();
        return;
    }
    const QString pinyin = m_Edit_XYPinYin->text().trimmed();
    if (pinyin.isEmpty()) {
        say(QStringLiteral("药物拼音简写输入无效!"));
        m_Edit_XYPinYin->setFocus();
        return;
    }
    double price = 0;
    if (!LibraryStore::parsePrice(m_Edit_XYDJ->text(), &price)) {
        say(QStringLiteral("输入的单价无效,单价必须是大于0的数字!"));
        m_Edit_XYDJ->setFocus();
        return;
    }
    const LibraryStore::Record drug{{QStringLiteral("DrugName"), name},
                                    {QStringLiteral("PinYin"), pinyin.toUpper()},
                                    {QStringLiteral("UnitPrice"), price},
                                    {QStringLiteral("Latin"), m_Edit_XYLatin->text().trimmed()},
                                    {QStringLiteral("DW"), m_ComboBox_XYDW->currentText().trimmed()},
                                    {QStringLiteral("GG"), m_Edit_XYGG->text().trimmed()},
                                    {QStringLiteral("Usuage"), m_Edit_XYUsuage->text().trimmed()},
                                    {QStringLiteral("WuBi"), m_Edit_XYWuBi->text().trimmed().toUpper()}};
    if (m_store.addDrug(drug) < 0) {
        failedWrite(QStringLiteral("西药保存失败!"));
        return;
    }
    reloadKeeping(m_drugs, m_DBGrid_Drug);
    showDrugCount();
}

void Tm_Frame_MZCaseSetup::DrugPrice()
{
    const int row = currentRow(m_DBGrid_Drug);
    if (row < 0)
        return;
    const LibraryStore::Record *r = m_drugs->record(row);
    QString price = NumFmt::Shortest(r->value(QStringLiteral("UnitPrice")).toDouble(), 3);
    if (InputText(QStringLiteral("输入药物<") + text(r, "DrugName") + QStringLiteral(">新的单价:"), price, 0) != 1)
        return;
    if (!LibraryStore::parsePrice(price, nullptr)) {
        say(QStringLiteral("输入的新价格无效,旧价格将保持不便!"));
        return;
    }
    if (!m_store.setPrice(LibraryStore::kDrugs, m_drugs->key(row), price))
        failedWrite(QStringLiteral("药物调价失败!"));
    reloadKeeping(m_drugs, m_DBGrid_Drug);
}

void Tm_Frame_MZCaseSetup::DrugUsage()
{
    const int row = currentRow(m_DBGrid_Drug);
    if (row < 0)
        return;
    const LibraryStore::Record *r = m_drugs->record(row);
    QString value = text(r, "Usuage");
    if (InputText(QStringLiteral("输入药物<") + text(r, "DrugName") + QStringLiteral(">新的参考说明:"), value, 0) != 1)
        return;
    if (!m_store.setValue(LibraryStore::kDrugs, m_drugs->key(row), "Usuage", value.trimmed()))
        failedWrite(QStringLiteral("药物参考说明修改失败!"));
    reloadKeeping(m_drugs, m_DBGrid_Drug);
}

void Tm_Frame_MZCaseSetup::DrugLatin()
{
    const int row = currentRow(m_DBGrid_Drug);
    if (row < 0)
        return;
    const LibraryStore::Record *r = m_drugs->record(row);
    QString value = text(r, "Latin");
    if (InputText(QStringLiteral("输入药物<") + text(r, "DrugName") + QStringLiteral(">新的拉丁名称:"), value, 0) != 1)
        return;
    if (!m_store.setValue(LibraryStore::kDrugs, m_drugs->key(row), "Latin", value.trimmed()))
        failedWrite(QStringLiteral("药物拉丁名称修改失败!"));
    reloadKeeping(m_drugs, m_DBGrid_Drug);
}

void Tm_Frame_MZCaseSetup::DeleteDrug()
{
    const int row = currentRow(m_DBGrid_Drug);
    if (row < 0) {
        say(QStringLiteral("当前无删除的药物!"));
        return;
    }
    const int drugSN = m_drugs->key(row);
    if (!Prompter::instance().question(QStringLiteral("确认删除以下药物吗?\n") + text(m_drugs->record(row), "DrugName"), kHint))
        return;
    if (!m_store.deleteDrug(drugSN))
        failedWrite(QStringLiteral("药物删除失败!"));
    reloadKeeping(m_drugs, m_DBGrid_Drug);
    showDrugCount();
}
