// Page 4: herbs, formulas and the herbs of each formula.
#include "maintenance/framemzcasesetup.h"

#include "case/launchers.h"
#include "core/numfmt.h"
#include "core/pinyin.h"
#include "core/textutil.h"
#include "ui/librarymodel.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");

void say(const QString &text, Prompter::Icon icon = Prompter::Icon::Error)
{
    Prompter::instance().message(text, kHint, icon);
}

bool ask(const QString &text)
{
    return Prompter::instance().question(text, kHint);
}

// One prompt of a chain; false when cancelled.
bool prompt(const QString &text, QString &value)
{
    return InputText(text, value, 0) == 1;
}

QTableView *makeGrid(QWidget *parent, const QString &name, LibraryModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    SetUpRecordGrid(grid);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

QString text(const LibraryStore::Record *r, const char *column)
{
    return r ? TrimRight(r->value(QString::fromLatin1(column)).toString()) : QString();
}

} // namespace

QWidget *Tm_Frame_MZCaseSetup::buildHerbPage()
{
    auto *page = new QWidget(this);
    using F = LibraryModel::Format;
    m_herbs = new LibraryModel(m_db, LibraryStore::kHerbs, "PY",
                               {{QStringLiteral("MC"), QStringLiteral("中药名称")}, {QStringLiteral("PY"), QStringLiteral("拼音")},
                                {QStringLiteral("GG"), QStringLiteral("规格")}, {QStringLiteral("DW"), QStringLiteral("单位")},
                                {QStringLiteral("DJ"), QStringLiteral("单价"), F::Price},
                                {QStringLiteral("TypeName"), QStringLiteral("所属类别")},
                                {QStringLiteral("CKSM"), QStringLiteral("参考说明")}},
                               this);
    m_formulas = new LibraryModel(m_db, LibraryStore::kFormulas, "MC",
                                  {{QStringLiteral("MC"), QStringLiteral("方剂名称")}, {QStringLiteral("PY"), QStringLiteral("拼音")},
                                   {QStringLiteral("YF"), QStringLiteral("用法")}, {QStringLiteral("GY"), QStringLiteral("功用")},
                                   {QStringLiteral("XYSYZ"), QStringLiteral("西医适应症")}},
                                  this);
    m_components = new LibraryModel(m_db, LibraryStore::kComponents, "RecordSN",
                                    {{QStringLiteral("ZYName"), QStringLiteral("中药名称")},
                                     {QStringLiteral("ZYValue"), QStringLiteral("用量")},
                                     {QStringLiteral("ZYUnit"), QStringLiteral("单位")},
                                     {QStringLiteral("ZYSN"), QString()}},
                                    this);
    m_components->setEqual(QStringLiteral("FJSN"), -1);

    m_DBGrid_ZY = makeGrid(page, QStringLiteral("m_DBGrid_ZY"), m_herbs);
    int column = 0;
    for (const int width : {100, 70, 60, 45, 55, 90})
        m_DBGrid_ZY->setColumnWidth(column++, width);
    m_DBGrid_FJ = makeGrid(page, QStringLiteral("m_DBGrid_FJ"), m_formulas);
    column = 0;
    for (const int width : {100, 60, 90, 150})
        m_DBGrid_FJ->setColumnWidth(column++, width);
    m_DBGrid_FJZC = makeGrid(page, QStringLiteral("m_DBGrid_FJZC"), m_components);
    m_DBGrid_FJZC->setContextMenuPolicy(Qt::NoContextMenu);
    m_DBGrid_FJZC->setColumnHidden(3, true);
    m_DBGrid_FJZC->setColumnWidth(0, 110);
    m_DBGrid_FJZC->setColumnWidth(1, 50);

    m_Label_ZYCount = new QLabel(page);
    m_Label_ZYCount->setObjectName(QStringLiteral("m_Label_ZYCount"));
    m_Label_FJCount = new QLabel(page);
    m_Label_FJCount->setObjectName(QStringLiteral("m_Label_FJCount"));
    m_Edit_ZYPinYin = new QLineEdit(page);
    m_Edit_ZYPinYin->setObjectName(QStringLiteral("m_Edit_ZYPinYin"));
    m_Edit_ZYPinYin->setToolTip(QStringLiteral("输入拼音简写以快速定位想找的中药"));
    m_Edit_ZYPinYin->setMaxLength(LibraryStore::limit(LibraryStore::kHerbs, "PY"));
    m_Edit_FJPinYin = new QLineEdit(page);
    m_Edit_FJPinYin->setObjectName(QStringLiteral("m_Edit_FJPinYin"));
    m_Edit_FJPinYin->setToolTip(QStringLiteral("输入拼音简写以快速定位想找的方剂"));
    m_Edit_FJPinYin->setMaxLength(LibraryStore::limit(LibraryStore::kFormulas, "PY"));

    const auto button = [page](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), page);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_Button_NewZY = button("m_Button_NewZY", "新增中药");
    m_Button_NewFJ = button("m_Button_NewFJ", "新增方剂");
    m_BitBtn_AddZC = button("m_BitBtn_AddZC", "添加组分(&U)");
    m_BitBtn_DelZC = button("m_BitBtn_DelZC", "去除组分(&Z)");
    m_Button_ZYType = button("m_Button_ZYType", "设置中药分类表");

    m_PopupMenu_ZY = new QMenu(page);
    m_PopupMenu_ZY->setObjectName(QStringLiteral("m_PopupMenu_ZY"));
    m_MenuItem_ZYPrice = m_PopupMenu_ZY->addAction(QStringLiteral("调整当前中药单价"), this, &Tm_Frame_MZCaseSetup::HerbPrice);
    m_MenuItem_ZYType = m_PopupMenu_ZY->addAction(QStringLiteral("调整当前中药的类别"), this, &Tm_Frame_MZCaseSetup::HerbType);
    m_MenuItem_ZYNote = m_PopupMenu_ZY->addAction(QStringLiteral("修改当前中药的参考说明"), this, &Tm_Frame_MZCaseSetup::HerbNote);
    m_PopupMenu_ZY->addSeparator();
    m_MenuItem_ZYDelete = m_PopupMenu_ZY->addAction(QStringLiteral("删除当前中药"), this, &Tm_Frame_MZCaseSetup::DeleteHerb);
    m_PopupMenu_FJ = new QMenu(page);
    m_PopupMenu_FJ->setObjectName(QStringLiteral("m_PopupMenu_FJ"));
    m_MenuItem_FJDelete = m_PopupMenu_FJ->addAction(QStringLiteral("删除当前方剂"), this, &Tm_Frame_MZCaseSetup::DeleteFormula);
    m_PopupMenu_FJ->addSeparator();
    m_MenuItem_FJGY = m_PopupMenu_FJ->addAction(QStringLiteral("设置当前方剂功用"), this, &Tm_Frame_MZCaseSetup::FormulaFunction);
    m_MenuItem_FJXYSYZ =
        m_PopupMenu_FJ->addAction(QStringLiteral("设置当前方剂西医适应症"), this, &Tm_Frame_MZCaseSetup::FormulaIndication);
    connect(m_DBGrid_ZY, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_PopupMenu_ZY->popup(m_DBGrid_ZY->viewport()->mapToGlobal(at)); });
    connect(m_DBGrid_FJ, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_PopupMenu_FJ->popup(m_DBGrid_FJ->viewport()->mapToGlobal(at)); });

    // Layout: herbs on the left; formulas, their herbs and the buttons on the right.
    auto *herbSearch = new QHBoxLayout;
    herbSearch->addWidget(new QLabel(QStringLiteral("拼音检索:"), page));
    herbSearch->addWidget(m_Edit_ZYPinYin);
    herbSearch->addStretch();
    herbSearch->addWidget(m_Label_ZYCount);
    auto *left = new QVBoxLayout;
    auto *herbLabel = new QLabel(QStringLiteral("中药列表(&L)(右键菜单设置中药):"), page);
    herbLabel->setBuddy(m_DBGrid_ZY);
    left->addWidget(herbLabel);
    left->addWidget(m_DBGrid_ZY, 1);
    left->addLayout(herbSearch);
    auto *herbButtons = new QHBoxLayout;
    herbButtons->addWidget(m_Button_NewZY);
    herbButtons->addWidget(m_Button_ZYType);
    herbButtons->addStretch();
    left->addLayout(herbButtons);

    auto *formulaSearch = new QHBoxLayout;
    formulaSearch->addWidget(new QLabel(QStringLiteral("拼音检索:"), page));
    formulaSearch->addWidget(m_Edit_FJPinYin);
    formulaSearch->addStretch();
    formulaSearch->addWidget(m_Label_FJCount);
    auto *right = new QVBoxLayout;
    auto *formulaLabel = new QLabel(QStringLiteral("方剂列表(&J)(右键菜单设置方剂):"), page);
    formulaLabel->setBuddy(m_DBGrid_FJ);
    right->addWidget(formulaLabel);
    right->addWidget(m_DBGrid_FJ, 3);
    right->addLayout(formulaSearch);
    auto *componentLabel = new QLabel(QStringLiteral("当前方剂成份药(&G):"), page);
    componentLabel->setBuddy(m_DBGrid_FJZC);
    right->addWidget(componentLabel);
    right->addWidget(m_DBGrid_FJZC, 2);
    auto *formulaButtons = new QHBoxLayout;
    formulaButtons->addWidget(m_Button_NewFJ);
    formulaButtons->addWidget(m_BitBtn_AddZC);
    formulaButtons->addWidget(m_BitBtn_DelZC);
    formulaButtons->addStretch();
    right->addLayout(formulaButtons);

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);

    connect(m_Button_NewZY, &QPushButton::clicked, this, &Tm_Frame_MZCaseSetup::NewHerb);
    connect(m_Button_NewFJ, &QPushButton::clicked, this, &Tm_Frame_MZCaseSetup::NewFormula);
    connect(m_BitBtn_AddZC, &QPushButton::clicked, this, &Tm_Frame_MZCaseSetup::AddComponent);
    connect(m_BitBtn_DelZC, &QPushButton::clicked, this, &Tm_Frame_MZCaseSetup::RemoveComponent);
    connect(m_Button_ZYType, &QPushButton::clicked, this, &Tm_Frame_MZCaseSetup::SetHerbTypes);
    connect(m_Edit_ZYPinYin, &QLineEdit::textChanged, this, [this](const QString &typed) {
        if (m_herbs->rowCount() > 0)
            selectRow(m_DBGrid_ZY, m_herbs->locate(QStringLiteral("PY"), TrimRight(typed)));
    });
    connect(m_Edit_FJPinYin, &QLineEdit::textChanged, this, [this](const QString &typed) {
        if (m_formulas->rowCount() > 0)
            selectRow(m_DBGrid_FJ, m_formulas->locate(QStringLiteral("PY"), TrimRight(typed)));
    });
    connect(m_DBGrid_FJ->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tm_Frame_MZCaseSetup::showComponents);
    connect(m_formulas, &QAbstractItemModel::modelReset, this, &Tm_Frame_MZCaseSetup::showComponents);

    selectRow(m_DBGrid_ZY, 0);
    selectRow(m_DBGrid_FJ, 0);
    showComponents();
    showHerbCount(true);
    showFormulaCount();
    return page;
}

void Tm_Frame_MZCaseSetup::showHerbCount(bool atStart)
{
    m_Label_ZYCount->setText((atStart ? QStringLiteral("共有") : QStringLiteral("共")) + QString::number(m_herbs->rowCount())
                             + QStringLiteral("味中药"));
}

void Tm_Frame_MZCaseSetup::showFormulaCount()
{
    m_Label_FJCount->setText(QStringLiteral("共") + QString::number(m_formulas->rowCount()) + QStringLiteral("张方剂"));
}

void Tm_Frame_MZCaseSetup::showComponents()
{
    const int row = currentRow(m_DBGrid_FJ);
    m_components->setEqual(QStringLiteral("FJSN"), row < 0 ? -1 : m_formulas->key(row));
    if (m_components->rowCount() > 0)
        m_DBGrid_FJZC->selectRow(0);
}

void Tm_Frame_MZCaseSetup::NewHerb()
{
    QString name;
    if (!prompt(QStringLiteral("输入药名: "), name))
        return;
    name = TrimRight(name);
    if (name.trimmed().isEmpty()) {
        say(QStringLiteral("药物名称输入无效!"));
        return;
    }
    QString pinyin = LibraryStore::fitted(LibraryStore::kHerbs, "PY", GetPinYinInitials(name.trimmed()));
    if (!prompt(QStringLiteral("请输入药物拼音编码:"), pinyin))
        return;
    QString wubi;
    if (!prompt(QStringLiteral("请输入药物五笔编码:"), wubi))
        return;
    pinyin = TrimRight(pinyin).toUpper();
    if (pinyin.trimmed().isEmpty()) {
        say(QStringLiteral("药物拼音简写输入无效!"));
        return;
    }
    int typeSN = -1;
    QString typeName;
    if (SelectHerbType(QStringLiteral("请选择 ") + name + QStringLiteral(" 所属类别"), typeSN, typeName) != 1)
        return;
    QString unit = QStringLiteral("克");
    QString specification = QStringLiteral("1克");
    QString price = QStringLiteral("0.00");
    QString note;
    if (!prompt(QStringLiteral("请输入药物使用单位(如:两,钱,克,毫克...):"), unit)
        || !prompt(QStringLiteral("请输入药物规格(1片,1丸,1克等):"), specification) || !prompt(QStringLiteral("请输入药物单价:"), price))
        return;
    double value = 0;
    if (!LibraryStore::parsePrice(price, &value)) {
        say(QStringLiteral("输入的单价无效,单价必须是大于0的数字!"));
        return;
    }
    if (!prompt(QStringLiteral("请输入药物参考说明:"), note))
        return;
    const LibraryStore::Record herb{{QStringLiteral("MC"), name},
                                    {QStringLiteral("CKSM"), TrimRight(note)},
                                    {QStringLiteral("DJ"), value},
                                    {QStringLiteral("DW"), TrimRight(unit)},
                                    {QStringLiteral("PY"), pinyin},
                                    {QStringLiteral("GG"), TrimRight(specification)},
                                    {QStringLiteral("TypeSN"), typeSN},
                                    {QStringLiteral("TypeName"), typeName},
                                    {QStringLiteral("WuBi"), wubi.trimmed().toUpper()}};
    if (m_store.addHerb(herb) < 0) {
        failedWrite(QStringLiteral("中药保存失败!"));
        return;
    }
    reloadKeeping(m_herbs, m_DBGrid_ZY);
    showHerbCount(false);
}

void Tm_Frame_MZCaseSetup::NewFormula()
{
    QString name = QStringLiteral("新方剂的名称");
    if (!prompt(QStringLiteral("请输入方剂的名称:"), name))
        return;
    name = TrimRight(name);
    if (name.trimmed().isEmpty()) {
        say(QStringLiteral("必须输入方剂名称!"));
        return;
    }
    QString pinyin = LibraryStore::fitted(LibraryStore::kFormulas, "PY", GetPinYinInitials(name.trimmed()));
    QString wubi;
    QString usage = QStringLiteral("水煎服");
    QString function = QStringLiteral("方剂") + name + QStringLiteral("的功用");
    QString indication;
    if (!prompt(QStringLiteral("请输入方剂的拼音编码:"), pinyin) || !prompt(QStringLiteral("请输入方剂的五笔编码:"), wubi)
        || !prompt(QStringLiteral("请输入方剂的用法:"), usage)
        || !prompt(QStringLiteral("请输入方剂的功用(如清热解毒):"), function)
        || !prompt(QStringLiteral("请输入方剂的西医适应症(如慢支炎):"), indication))
        return;
    const LibraryStore::Record formula{{QStringLiteral("MC"), name},
                                       {QStringLiteral("YF"), TrimRight(usage)},
                                       {QStringLiteral("GY"), TrimRight(function)},
                                       {QStringLiteral("PY"), TrimRight(pinyin)},
                                       {QStringLiteral("XYSYZ"), TrimRight(indication)},
                                       {QStringLiteral("WuBi"), wubi.trimmed().toUpper()}};
    if (m_store.addFormula(formula) < 0) {
        failedWrite(QStringLiteral("方剂保存失败!"));
        return;
    }
    reloadKeeping(m_formulas, m_DBGrid_FJ);
    showFormulaCount();
}

void Tm_Frame_MZCaseSetup::AddComponent()
{
    const int herbRow = currentRow(m_DBGrid_ZY);
    const int formulaRow = currentRow(m_DBGrid_FJ);
    if (herbRow < 0) {
        say(QStringLiteral("当前无可用的中药!"));
        return;
    }
    if (formulaRow < 0) {
        say(QStringLiteral("当前无可用的方剂!"));
        return;
    }
    const LibraryStore::Record herb = *m_herbs->record(herbRow);
    const int formulaSN = m_formulas->key(formulaRow);
    const QString herbName = text(&herb, "MC");
    const QString formulaName = text(m_formulas->record(formulaRow), "MC");
    if (m_store.hasComponent(formulaSN, m_herbs->key(herbRow))) {
        say(formulaName + QStringLiteral(" 已包含中药 ") + herbName, Prompter::Icon::Information);
        return;
    }
    QString dose;
    if (!prompt(QStringLiteral("输入") + herbName + QStringLiteral("在方剂<") + formulaName + QStringLiteral(">中的用量"), dose))
        return;
    if (!LibraryStore::parseDose(dose, nullptr)) {
        say(QStringLiteral("用量必须是1到65535之间的整数!"));
        return;
    }
    if (m_store.addComponent(formulaSN, herb, dose) < 0) {
        failedWrite(QStringLiteral("组分保存失败!"));
        return;
    }
    m_components->reload();
    selectRow(m_DBGrid_FJZC, m_components->rowCount() - 1);
}

void Tm_Frame_MZCaseSetup::RemoveComponent()
{
    const int formulaRow = currentRow(m_DBGrid_FJ);
    if (formulaRow < 0) {
        say(QStringLiteral("当前无可使用的方剂,请先录入一个方剂!"));
        return;
    }
    const QString formulaName = text(m_formulas->record(formulaRow), "MC");
    const int row = currentRow(m_DBGrid_FJZC);
    if (row < 0) {
        say(QStringLiteral("所选择的方剂< ") + formulaName + QStringLiteral(" >并无组成药物!"));
        return;
    }
    const QString herbName = text(m_components->record(row), "ZYName");
    if (!ask(QStringLiteral("确认要将 ") + herbName + QStringLiteral(" 从方剂<") + formulaName + QStringLiteral(">中删除吗?")))
        return;
    if (!m_store.deleteComponent(m_components->key(row)))
        failedWrite(QStringLiteral("组分删除失败!"));
    reloadKeeping(m_components, m_DBGrid_FJZC);
}

void Tm_Frame_MZCaseSetup::SetHerbTypes()
{
    int typeSN = -1;
    QString typeName;
    SelectHerbType(QString(), typeSN, typeName);
    reloadKeeping(m_herbs, m_DBGrid_ZY);
    showHerbCount(false);
}

void Tm_Frame_MZCaseSetup::HerbPrice()
{
    const int row = currentRow(m_DBGrid_ZY);
    if (row < 0) {
        say(QStringLiteral("当前无可调整价格的中药!"));
        return;
    }
    const LibraryStore::Record *r = m_herbs->record(row);
    QString price = NumFmt::Shortest(r->value(QStringLiteral("DJ")).toDouble(), 3);
    if (!prompt(QStringLiteral("输入中药<") + text(r, "MC") + QStringLiteral(">新的单价:"), price))
        return;
    if (!LibraryStore::parsePrice(price, nullptr)) {
        say(QStringLiteral("输入的新价格无效,旧价格将保持不便!"));
        return;
    }
    if (!m_store.setPrice(LibraryStore::kHerbs, m_herbs->key(row), price))
        failedWrite(QStringLiteral("药物单价调整失败!"));
    reloadKeeping(m_herbs, m_DBGrid_ZY);
}

void Tm_Frame_MZCaseSetup::HerbType()
{
    const int row = currentRow(m_DBGrid_ZY);
    if (row < 0) {
        say(QStringLiteral("当前无可调整分类的中药!"));
        return;
    }
    const int herbSN = m_herbs->key(row);
    int typeSN = -1;
    QString typeName;
    if (SelectHerbType(QStringLiteral("选择 ") + text(m_herbs->record(row), "MC") + QStringLiteral(" 所属类别"), typeSN,
                       typeName) != 1)
        return;
    if (!m_store.setHerbType(herbSN, typeSN, typeName))
        failedWrite(QStringLiteral("药物分类调整失败!"));
    reloadKeeping(m_herbs, m_DBGrid_ZY);
}

void Tm_Frame_MZCaseSetup::HerbNote()
{
    const int row = currentRow(m_DBGrid_ZY);
    if (row < 0) {
        say(QStringLiteral("当前无可调整的中药!"));
        return;
    }
    const LibraryStore::Record *r = m_herbs->record(row);
    QString note = text(r, "CKSM");
    if (!prompt(QStringLiteral("输入中药<") + text(r, "MC") + QStringLiteral(">的参考说明"), note))
        return;
    if (!m_store.setValue(LibraryStore::kHerbs, m_herbs->key(row), "CKSM", TrimRight(note)))
        failedWrite(QStringLiteral("药物参考说明修改失败!"));
    reloadKeeping(m_herbs, m_DBGrid_ZY);
}

void Tm_Frame_MZCaseSetup::DeleteHerb()
{
    const int row = currentRow(m_DBGrid_ZY);
    if (row < 0) {
        say(QStringLiteral("当前无可删除的中药!"));
        return;
    }
    const int herbSN = m_herbs->key(row); // read before the row goes
    if (!ask(QStringLiteral("慎重提示:将被删除的中药是 ") + text(m_herbs->record(row), "MC")
             + QStringLiteral("\n\n删除该味中药的同时将从所有包含该味中药的方剂里剔除该味中药!!!\n\n\n确认删除吗?")))
        return;
    if (!m_store.deleteHerb(herbSN))
        failedWrite(QStringLiteral("中药删除失败!"));
    reloadKeeping(m_herbs, m_DBGrid_ZY);
    showHerbCount(false);
    m_components->reload();
}

void Tm_Frame_MZCaseSetup::DeleteFormula()
{
    const int row = currentRow(m_DBGrid_FJ);
    if (row < 0) {
        say(QStringLiteral("当前无可删除的方剂!"));
        return;
    }
    const int formulaSN = m_formulas->key(row);
    if (!ask(QStringLiteral("确认要删除本味方剂吗?\n\n") + text(m_formulas->record(row), "MC")))
        return;
    if (!m_store.deleteFormula(formulaSN))
        failedWrite(QStringLiteral("方剂删除失败!"));
    reloadKeeping(m_formulas, m_DBGrid_FJ);
    showFormulaCount();
}

void Tm_Frame_MZCaseSetup::FormulaFunction()
{
    const int row = currentRow(m_DBGrid_FJ);
    if (row < 0) {
        say(QStringLiteral("当前无可调整的方剂!"));
        return;
    }
    const LibraryStore::Record *r = m_formulas->record(row);
    QString value = text(r, "GY");
    if (!prompt(QStringLiteral("输入方剂<") + text(r, "MC") + QStringLiteral(">的功用"), value))
        return;
    if (!m_store.setValue(LibraryStore::kFormulas, m_formulas->key(row), "GY", TrimRight(value)))
        failedWrite(QStringLiteral("方剂功用修改失败!"));
    reloadKeeping(m_formulas, m_DBGrid_FJ);
}

void Tm_Frame_MZCaseSetup::FormulaIndication()
{
    const int row = currentRow(m_DBGrid_FJ);
    if (row < 0) {
        say(QStringLiteral("当前无可调整的方剂!"));
        return;
    }
    const LibraryStore::Record *r = m_formulas->record(row);
    QString value = text(r, "XYSYZ");
    if (!prompt(QStringLiteral("输入方剂<") + text(r, "MC") + QStringLiteral(">的西医适应症"), value))
        return;
    if (!m_store.setValue(LibraryStore::kFormulas, m_formulas->key(row), "XYSYZ", TrimRight(value)))
        failedWrite(QStringLiteral("方剂西医适应症修改失败!"));
    reloadKeeping(m_formulas, m_DBGrid_FJ);
}
