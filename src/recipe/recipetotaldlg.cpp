/*
 * Runs the prescription statistics dialog, which has two tabs. The first tab reads the
 * prescriptions of a date range, optionally limited to one doctor and one kind, from
 * RecipeStatsStore into RecipePeriodModel and shows their count and total. Whenever the grid's
 * current row changes, it loads that prescription's items from RecipeStore into a second grid and
 * colours combination groups. The second tab asks RecipeStatsStore for a drug ranking, fills a
 * standard item model with it and keeps the list in m_drugs for drugs(). Each radio choice is a
 * QGroupBox whose QButtonGroup child is found again by buttonsOf. updateDoctorChoices shows each
 * doctor combo only while the second choice of its group is checked.
 */
#include "recipe/recipetotaldlg.h"

#include "core/casedatamodule.h"
#include "core/fieldtext.h"
#include "core/textutil.h"
#include "recipe/recipestore.h"
#include "recipe/recipetext.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// The period's prescriptions; texts are made when the view asks, so that a
// year of prescriptions costs no more than the rows the grid shows.
class RecipePeriodModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replacing the period between begin and end reset makes views drop their rows and current
    // index. The modelReset signal is connected to currentPrescriptionChanged, so the item grid is
    // refilled after every new period.
    void setPeriod(RecipeStatsStore::Period period)
    {
        beginResetModel();
        m_period = std::move(period);
        endResetModel();
    }
    const RecipeStatsStore::Period &period() const { return m_period; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat table: valid parents have no children.
        return parent.isValid() ? 0 : int(m_period.prescriptions.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 5; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only display text is supplied. Alignment, colour and other roles fall back to the view's
        // defaults.
        if (!index.isValid() || role != Qt::DisplayRole)
            return QVariant();
        const RecipeStatsStore::Prescription &p = m_period.prescriptions.at(index.row());
        switch (index.column()) {
        case 0:
            return FieldText::RecipeExecuted(p.executed);
        case 1:
            return TrimRight(p.doctorName);
        case 2:
            // The record number is also the key that currentPrescriptionChanged uses to load the
            // items.
            return QString::number(p.recordSN);
        case 3:
            return TrimRight(p.patientName);
        case 4:
            return p.date.toString(QStringLiteral("yyyy-MM-dd"));
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The five titles match columnCount and the column order in data(). Any other orientation,
        // role or section goes to the base class.
        static const char *const titles[] = {"记帐标记", "医师名", "处方号", "患者名", "处方日期"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
            return QString::fromUtf8(titles[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    RecipeStatsStore::Period m_period;
};

namespace {

// Title of every message box in this dialog.
const QString kPrompt = QStringLiteral("提示");
// Restored whenever no prescription is current.
const QString kItemCaption = QStringLiteral("当前处方内容(&C):");

// Buttons get ids 0 to n−1 in list order, so checkedId() equals the list position. A checked value
// outside that range leaves no button checked. The button group is made a direct child of the box
// so that buttonsOf can find it.
QGroupBox *makeRadioGroup(QWidget *parent, const char *name, const QString &title, const QStringList &items,
                          int checked, bool vertical = true)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto *group = new QButtonGroup(box);
    group->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Buttons"));
    // Both branches are cast to QBoxLayout so the conditional expression has one type.
    QBoxLayout *layout = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(box))
                                  : static_cast<QBoxLayout *>(new QHBoxLayout(box));
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), box);
        button->setObjectName(QString::fromLatin1(name) + QStringLiteral("_%1").arg(i));
        group->addButton(button, i);
        layout->addWidget(button);
        button->setChecked(i == checked);
    }
    return box;
}

QButtonGroup *buttonsOf(QGroupBox *box)
{
    // makeRadioGroup creates exactly one direct QButtonGroup child. A null box gives null, which
    // itemIndex turns into −1.
    return box ? box->findChild<QButtonGroup *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QDateEdit *makeDateEdit(QWidget *parent, const char *name)
{
    // Both pickers start at today, so the initial period is a single day.
    auto *edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

void fillDoctors(QComboBox *box, const QList<RecipeStatsStore::Doctor> &doctors)
{
    // Each entry stores the doctor's sn as item data. An empty list leaves index −1, which
    // chosenDoctor reports as −1.
    for (const RecipeStatsStore::Doctor &d : doctors)
        box->addItem(RecipeStatsStore::doctorCaption(d), d.sn);
    box->setCurrentIndex(doctors.isEmpty() ? -1 : 0);
}

int chosenDoctor(QComboBox *box)
{
    // −1 means no doctor is chosen. Both query handlers prompt and stop on it when one doctor is
    // required.
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

} // namespace

// The models are created in the initialiser list because makeTotalTab and makeDrugTab attach them
// to their views.
Tm_RecipeTotalDlg::Tm_RecipeTotalDlg(QWidget *owner)
    : QDialog(owner), m_resultModel(new RecipePeriodModel(this)), m_itemModel(new QStandardItemModel(this)),
      m_drugModel(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("Tm_RecipeTotalDlg"));
    setWindowTitle(QStringLiteral("处方查询统计窗口"));

    m_PageControl = new QTabWidget(this);
    m_PageControl->setObjectName(QStringLiteral("m_PageControl"));
    m_PageControl->addTab(makeTotalTab(), QStringLiteral("开具处方单统计"));
    m_PageControl->addTab(makeDrugTab(), QStringLiteral("处方单用药统计"));

    m_BitBtn_Exit = new QPushButton(QStringLiteral("退出统计(&X)"), this);
    m_BitBtn_Exit->setObjectName(QStringLiteral("m_BitBtn_Exit"));
    // Keeps Enter from activating Exit, so it reaches Start, which is set as the default button.
    m_BitBtn_Exit->setAutoDefault(false);
    connect(m_BitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_BitBtn_Exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_PageControl, 1);
    layout->addLayout(bottom);

    // Both doctor choices list every operator; the table is read once.
    const QList<RecipeStatsStore::Doctor> doctors = RecipeStatsStore(Tm_CaseDataModule::currentMainDb()).doctors();
    // The combos exist only after both tabs are built, so they are filled here and not in the tab
    // builders.
    fillDoctors(m_ComboBoxEx_Doctor, doctors);
    fillDoctors(m_ComboBoxEx_DoctorDrug, doctors);
    // Both radio groups start on "all doctors", so this hides the two combos from the start.
    updateDoctorChoices();
    resize(1000, 680);
}

Tm_RecipeTotalDlg::~Tm_RecipeTotalDlg() = default;

QWidget *Tm_RecipeTotalDlg::makeTotalTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("m_TabSheet_Total"));

    // Period: the begin date never passes the end date.
    auto *period = new QGroupBox(QStringLiteral("统计时间范围"), tab);
    m_DateTimePicker_Begin = makeDateEdit(period, "m_DateTimePicker_Begin");
    m_DateTimePicker_End = makeDateEdit(period, "m_DateTimePicker_End");
    // QDateEdit pulls its date down to a lowered maximum. Moving the end date before the begin
    // date therefore moves the begin date with it.
    m_DateTimePicker_Begin->setMaximumDate(m_DateTimePicker_End->date());
    connect(m_DateTimePicker_End, &QDateEdit::dateChanged, this,
            [this](const QDate &date) { m_DateTimePicker_Begin->setMaximumDate(date); });
    auto *beginLabel = new QLabel(QStringLiteral("开始统计日期(&S)"), period);
    beginLabel->setBuddy(m_DateTimePicker_Begin);
    auto *endLabel = new QLabel(QStringLiteral("截止统计日期(&E)"), period);
    endLabel->setBuddy(m_DateTimePicker_End);
    auto *periodLayout = new QGridLayout(period);
    periodLayout->addWidget(beginLabel, 0, 0);
    periodLayout->addWidget(m_DateTimePicker_Begin, 1, 0);
    periodLayout->addWidget(endLabel, 2, 0);
    periodLayout->addWidget(m_DateTimePicker_End, 3, 0);
    periodLayout->setRowStretch(4, 1);

    auto *conditions = new QGroupBox(QStringLiteral("统计组合条件"), tab);
    // Index 0 counts all doctors and 1 one doctor. m_BitBtn_StartClick and updateDoctorChoices
    // rely on this order.
    m_RadioGroup_TotalType = makeRadioGroup(conditions, "m_RadioGroup_TotalType", QString(),
                                            {QStringLiteral("统计全部医师处方单"), QStringLiteral("统计指定医师处方单")}, 0);
    m_ComboBoxEx_Doctor = new QComboBox(conditions);
    m_ComboBoxEx_Doctor->setObjectName(QStringLiteral("m_ComboBoxEx_Doctor"));
    m_ComboBoxEx_Doctor->setMinimumContentsLength(10);
    m_RadioGroup_ResultSort = makeRadioGroup(conditions, "m_RadioGroup_ResultSort", QStringLiteral("统计结果排序"),
                                             {QStringLiteral("按处方号码"), QStringLiteral("按患者姓名")}, 0);
    // Index 0 is herbal, 1 western and 2 all. The default of 2 counts every kind.
    m_RadioGroup_RecipeType = makeRadioGroup(
        conditions, "m_RadioGroup_RecipeType", QStringLiteral("统计范围筛选"),
        {QStringLiteral("统计中药处方"), QStringLiteral("统计西药处方"), QStringLiteral("统计所有处方")}, 2);
    auto *who = new QVBoxLayout;
    who->addWidget(m_RadioGroup_TotalType);
    who->addWidget(m_ComboBoxEx_Doctor);
    who->addStretch();
    auto *conditionsLayout = new QHBoxLayout(conditions);
    conditionsLayout->addLayout(who);
    conditionsLayout->addWidget(m_RadioGroup_ResultSort);
    conditionsLayout->addWidget(m_RadioGroup_RecipeType);
    // idToggled fires for the button turned off as well as the one turned on, so the update runs
    // twice per change. It only sets visibility, so this is harmless.
    connect(buttonsOf(m_RadioGroup_TotalType), &QButtonGroup::idToggled, this, [this] { updateDoctorChoices(); });

    auto *results = new QGroupBox(QStringLiteral("统计结果"), tab);
    m_Label_TotalCount = new QLabel(QStringLiteral("统计处方0张"), results);
    m_Label_TotalCount->setObjectName(QStringLiteral("m_Label_TotalCount"));
    // Reset to the same "0.0" at the start of every run.
    m_Edit_Result = new QLineEdit(QStringLiteral("0.0"), results);
    m_Edit_Result->setObjectName(QStringLiteral("m_Edit_Result"));
    m_Edit_Result->setReadOnly(true);
    m_Edit_Result->setMinimumWidth(120);
    auto *resultLabel = new QLabel(QStringLiteral("总金额(元)"), results);
    resultLabel->setBuddy(m_Edit_Result);
    m_BitBtn_Start = new QPushButton(QStringLiteral("开始统计(&B)"), results);
    m_BitBtn_Start->setObjectName(QStringLiteral("m_BitBtn_Start"));
    m_BitBtn_Start->setDefault(true);
    connect(m_BitBtn_Start, &QPushButton::clicked, this, &Tm_RecipeTotalDlg::m_BitBtn_StartClick);
    auto *resultsLayout = new QGridLayout(results);
    resultsLayout->addWidget(m_Label_TotalCount, 0, 0, 1, 2);
    resultsLayout->addWidget(resultLabel, 1, 0);
    resultsLayout->addWidget(m_Edit_Result, 1, 1);
    resultsLayout->addWidget(m_BitBtn_Start, 2, 0, 1, 2);
    resultsLayout->setRowStretch(3, 1);

    m_DBGrid_Result = new QTableView(tab);
    m_DBGrid_Result->setObjectName(QStringLiteral("m_DBGrid_Result"));
    m_DBGrid_Result->setModel(m_resultModel);
    SetUpRecordGrid(m_DBGrid_Result);
    auto *resultGridLabel = new QLabel(QStringLiteral("参与本次统计的处方(&L)"), tab);
    resultGridLabel->setBuddy(m_DBGrid_Result);
    // The selection model exists only once the model has been set, so this connect must follow
    // setModel.
    connect(m_DBGrid_Result->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tm_RecipeTotalDlg::currentPrescriptionChanged);
    // After a reset, the grid has no current row and currentRowChanged does not fire, so the item
    // grid is cleared through this signal instead.
    connect(m_resultModel, &QAbstractItemModel::modelReset, this, &Tm_RecipeTotalDlg::currentPrescriptionChanged);

    // Five headers, matching the five cells built for each item in currentPrescriptionChanged.
    m_itemModel->setHorizontalHeaderLabels({QStringLiteral("药物名称"), QStringLiteral("药品规格"), QStringLiteral("用量"),
                                            QStringLiteral("单位"), QStringLiteral("药品用法")});
    m_DBGrid_RecipeItem = new QTableView(tab);
    m_DBGrid_RecipeItem->setObjectName(QStringLiteral("m_DBGrid_RecipeItem"));
    m_DBGrid_RecipeItem->setModel(m_itemModel);
    SetUpRecordGrid(m_DBGrid_RecipeItem);
    m_Label_RecipeItem = new QLabel(kItemCaption, tab);
    m_Label_RecipeItem->setObjectName(QStringLiteral("m_Label_RecipeItem"));
    m_Label_RecipeItem->setBuddy(m_DBGrid_RecipeItem);

    auto *top = new QHBoxLayout;
    top->addWidget(period);
    top->addWidget(conditions, 1);
    top->addWidget(results);
    auto *left = new QVBoxLayout;
    left->addWidget(resultGridLabel);
    left->addWidget(m_DBGrid_Result, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_Label_RecipeItem);
    right->addWidget(m_DBGrid_RecipeItem, 1);
    auto *grids = new QHBoxLayout;
    grids->addLayout(left, 1);
    grids->addLayout(right, 1);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    return tab;
}

QWidget *Tm_RecipeTotalDlg::makeDrugTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("m_TabSheet_Drug"));
    auto *explanation =
        new QLabel(QStringLiteral("    系统将根据筛选条件分析所有处方所开药品汇总情况,结果按要求进行排序,供医师用药参考."), tab);
    explanation->setWordWrap(true);

    m_RadioGroup_DrugTotal = makeRadioGroup(tab, "m_RadioGroup_DrugTotal", QStringLiteral("药品统计方式"),
                                            {QStringLiteral("按总用量大小排序"), QStringLiteral("按销售额多少排序")}, 0);
    // This group defaults to index 1, so the ranking starts limited to western drugs.
    m_RadioGroup_DrugType = makeRadioGroup(
        tab, "m_RadioGroup_DrugType", QStringLiteral("统计筛选"),
        {QStringLiteral("仅所开中药"), QStringLiteral("仅所开西药"), QStringLiteral("所所开有药")}, 1);
    m_RadioGroup_Doctor = makeRadioGroup(tab, "m_RadioGroup_Doctor", QString(),
                                         {QStringLiteral("统计全部医师开药"), QStringLiteral("统计指定医师开药")}, 0);
    m_ComboBoxEx_DoctorDrug = new QComboBox(tab);
    m_ComboBoxEx_DoctorDrug->setObjectName(QStringLiteral("m_ComboBoxEx_DoctorDrug"));
    m_ComboBoxEx_DoctorDrug->setMinimumContentsLength(10);
    connect(buttonsOf(m_RadioGroup_Doctor), &QButtonGroup::idToggled, this, [this] { updateDoctorChoices(); });
    m_BitBtn_QueryDrug = new QPushButton(QStringLiteral("开始分析(&S)"), tab);
    m_BitBtn_QueryDrug->setObjectName(QStringLiteral("m_BitBtn_QueryDrug"));
    connect(m_BitBtn_QueryDrug, &QPushButton::clicked, this, &Tm_RecipeTotalDlg::m_BitBtn_QueryDrugClick);

    // Seven headers in the order DrugTexts returns its strings.
    m_drugModel->setHorizontalHeaderLabels({QStringLiteral("类别"), QStringLiteral("药品名称"), QStringLiteral("规格"),
                                            QStringLiteral("平均单价"), QStringLiteral("总用量"), QStringLiteral("单位"),
                                            QStringLiteral("总售价")});
    m_DBGrid_Drug = new QTableView(tab);
    m_DBGrid_Drug->setObjectName(QStringLiteral("m_DBGrid_Drug"));
    m_DBGrid_Drug->setModel(m_drugModel);
    SetUpRecordGrid(m_DBGrid_Drug);
    auto *gridLabel = new QLabel(QStringLiteral("本次统计结果:"), tab);
    gridLabel->setBuddy(m_DBGrid_Drug);

    auto *who = new QVBoxLayout;
    who->addWidget(m_RadioGroup_Doctor);
    who->addWidget(m_ComboBoxEx_DoctorDrug);
    who->addStretch();
    auto *action = new QVBoxLayout;
    action->addStretch();
    action->addWidget(m_BitBtn_QueryDrug);
    auto *choices = new QHBoxLayout;
    choices->addWidget(m_RadioGroup_DrugTotal);
    choices->addWidget(m_RadioGroup_DrugType);
    choices->addLayout(who);
    choices->addStretch();
    choices->addLayout(action);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(explanation);
    layout->addLayout(choices);
    layout->addWidget(gridLabel);
    layout->addWidget(m_DBGrid_Drug, 1);
    return tab;
}

int Tm_RecipeTotalDlg::itemIndex(QGroupBox *radioGroup)
{
    QButtonGroup *group = buttonsOf(radioGroup);
    // Returns −1 when no button is checked or the box has no button group.
    return group ? group->checkedId() : -1;
}

void Tm_RecipeTotalDlg::setItemIndex(QGroupBox *radioGroup, int index)
{
    // An index with no button is ignored, and the current choice stays.
    if (QButtonGroup *group = buttonsOf(radioGroup); group && group->button(index))
        group->button(index)->setChecked(true);
}

QString Tm_RecipeTotalDlg::Money(double value)
{
    // Rounds to 0.001, one decimal more than the prescription text uses.
    return RecipeMoney(value, 3);
}

QString Tm_RecipeTotalDlg::TotalText(const RecipeStatsStore::Period &period)
{
    // An empty period shows "0.00" whatever period.total holds.
    return period.prescriptions.isEmpty() ? QStringLiteral("0.00") : Money(period.total);
}

QStringList Tm_RecipeTotalDlg::DrugTexts(const RecipeStatsStore::Drug &drug)
{
    // The position of each string is a column. The right alignment of columns 3, 4 and 6 in
    // m_BitBtn_QueryDrugClick depends on this order.
    return {RecipeStatsStore::drugKindText(drug.kind), drug.name.trimmed(), drug.gg.trimmed(), Money(drug.averagePrice),
            QString::number(drug.quantity), drug.dw.trimmed(), Money(drug.value)};
}

QColor Tm_RecipeTotalDlg::GroupColor(int groupFlag)
{
    // Uses the same group numbers 1 to 5 that CombinationItemText prints.
    switch (groupFlag) {
    case 1:
        return QColor(Qt::red);
    case 2:
        return QColor(Qt::blue);
    case 3:
        return QColor(0x80, 0x00, 0x80); // purple
    case 4:
        return QColor(Qt::magenta);      // fuchsia
    case 5:
        return QColor(0x00, 0x80, 0x00); // green
    default:
        return QColor(Qt::black);
    }
}

const RecipeStatsStore::Period &Tm_RecipeTotalDlg::result() const
{
    // The last period loaded. It is empty before any run and after a failed read.
    return m_resultModel->period();
}

void Tm_RecipeTotalDlg::updateDoctorChoices()
{
    // Each combo is hidden and disabled together, so a hidden combo cannot keep focus or take
    // input.
    const bool one = itemIndex(m_RadioGroup_TotalType) == 1;
    m_ComboBoxEx_Doctor->setVisible(one);
    m_ComboBoxEx_Doctor->setEnabled(one);
    const bool oneDrug = itemIndex(m_RadioGroup_Doctor) == 1;
    m_ComboBoxEx_DoctorDrug->setVisible(oneDrug);
    m_ComboBoxEx_DoctorDrug->setEnabled(oneDrug);
}

void Tm_RecipeTotalDlg::m_BitBtn_StartClick()
{
    // The total and the count label go back to zero before validation. The grid keeps its rows
    // until a query is actually run.
    m_Edit_Result->setText(QStringLiteral("0.0"));
    m_Label_TotalCount->setText(QStringLiteral("共有0条处方被统计"));

    RecipeStatsStore::Filter filter;
    filter.from = m_DateTimePicker_Begin->date();
    filter.to = m_DateTimePicker_End->date();
    const int kind = itemIndex(m_RadioGroup_RecipeType);
    // Any index other than 0 or 1, including −1, counts every kind.
    filter.kinds = kind == 0   ? RecipeStatsStore::Kinds::Herbal
                   : kind == 1 ? RecipeStatsStore::Kinds::Western
                               : RecipeStatsStore::Kinds::All;
    // −1 asks the store for every doctor's prescriptions.
    filter.doctorSN = itemIndex(m_RadioGroup_TotalType) == 1 ? chosenDoctor(m_ComboBoxEx_Doctor) : -1;
    filter.order = itemIndex(m_RadioGroup_ResultSort) == 1 ? RecipeStatsStore::Order::PatientName
                                                            : RecipeStatsStore::Order::Number;
    // In one-doctor mode an empty combo gives −1, so the run stops here before querying.
    if (itemIndex(m_RadioGroup_TotalType) == 1 && filter.doctorSN < 0) {
        Prompter::instance().message(QStringLiteral("请先选择要统计的医师!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    bool ok = false;
    RecipeStatsStore::Period period = RecipeStatsStore(Tm_CaseDataModule::currentMainDb()).period(filter, &ok);
    if (!ok) {
        // Clearing the model on failure makes result() and the grid show an empty period rather
        // than the previous one.
        m_resultModel->setPeriod(RecipeStatsStore::Period());
        Prompter::instance().message(QStringLiteral("读取处方资料失败,无法统计!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    // The total and the count are read before the period is moved into the model.
    const QString total = TotalText(period);
    const qsizetype count = period.prescriptions.size();
    m_resultModel->setPeriod(std::move(period));
    m_Label_TotalCount->setText(QStringLiteral("统计处方%1张").arg(count));
    m_Edit_Result->setText(total);
    if (count > 0)
        m_DBGrid_Result->selectRow(0);
    QHeaderView *header = m_DBGrid_Result->horizontalHeader();
    // Sized on the first rows only: a year of prescriptions would be measured row by row.
    header->setResizeContentsPrecision(200);
    // The last column is left out of the content sizing.
    for (int c = 0; c < m_resultModel->columnCount() - 1; ++c)
        m_DBGrid_Result->resizeColumnToContents(c);
}

void Tm_RecipeTotalDlg::currentPrescriptionChanged()
{
    m_itemModel->removeRows(0, m_itemModel->rowCount());
    const QModelIndex current = m_DBGrid_Result->currentIndex();
    const QList<RecipeStatsStore::Prescription> &rows = m_resultModel->period().prescriptions;
    // The row check also covers an index left from before a model reset.
    if (!current.isValid() || current.row() >= rows.size()) {
        m_Label_RecipeItem->setText(kItemCaption);
        return;
    }
    const RecipeStatsStore::Prescription &p = rows.at(current.row());
    // Only herbal prescriptions show their number of doses in the caption.
    m_Label_RecipeItem->setText(p.typeFlag == RecipeStore::Herbal
                                    ? QStringLiteral("当前处方内容(&C):(共取%1副中药)").arg(p.count)
                                    : QStringLiteral("当前处方内容(&C)"));
    // Each change of the current row reads that prescription's items from the database again, in
    // table order.
    for (const RecipeStore::Item &item : RecipeStore(Tm_CaseDataModule::currentMainDb()).itemsInTableOrder(p.recordSN)) {
        QList<QStandardItem *> cells{new QStandardItem(item.drugName.trimmed()), new QStandardItem(item.gg.trimmed()),
                                     new QStandardItem(QString::number(item.count)), new QStandardItem(item.dw.trimmed()),
                                     new QStandardItem(item.usage.trimmed())};
        // Only combination items are coloured by group. Other kinds keep the default text colour.
        if (p.typeFlag == RecipeStore::Combination) {
            const QColor colour = GroupColor(item.groupFlag);
            for (QStandardItem *cell : cells)
                cell->setForeground(colour);
        }
        m_itemModel->appendRow(cells);
    }
    for (int c = 0; c < m_itemModel->columnCount() - 1; ++c)
        m_DBGrid_RecipeItem->resizeColumnToContents(c);
}

void Tm_RecipeTotalDlg::m_BitBtn_QueryDrugClick()
{
    const RecipeStatsStore::RankBy by =
        itemIndex(m_RadioGroup_DrugTotal) == 1 ? RecipeStatsStore::RankBy::Value : RecipeStatsStore::RankBy::Quantity;
    // Index 0 is herbal and 1 western. Index 2, or no choice at all, ranks every kind.
    const int kind = itemIndex(m_RadioGroup_DrugType);
    const RecipeStatsStore::Kinds kinds = kind == 0   ? RecipeStatsStore::Kinds::Herbal
                                          : kind == 1 ? RecipeStatsStore::Kinds::Western
                                                      : RecipeStatsStore::Kinds::All;
    const bool oneDoctor = itemIndex(m_RadioGroup_Doctor) == 1;
    const int doctorSN = oneDoctor ? chosenDoctor(m_ComboBoxEx_DoctorDrug) : -1;
    // The grid and m_drugs are emptied before validation, so a refused or failed run leaves
    // drugs() empty.
    m_drugModel->removeRows(0, m_drugModel->rowCount());
    m_drugs.clear();
    if (oneDoctor && doctorSN < 0) {
        Prompter::instance().message(QStringLiteral("请先选择要统计的医师!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    bool ok = false;
    // No date range is passed here: the ranking covers every stored prescription of the chosen
    // kinds and doctor.
    m_drugs = RecipeStatsStore(Tm_CaseDataModule::currentMainDb()).ranking(kinds, doctorSN, by, &ok);
    if (!ok) {
        Prompter::instance().message(QStringLiteral("读取处方资料失败,无法统计!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    for (const RecipeStatsStore::Drug &drug : std::as_const(m_drugs)) {
        QList<QStandardItem *> cells;
        const QStringList texts = DrugTexts(drug);
        for (int c = 0; c < texts.size(); ++c) {
            auto *cell = new QStandardItem(texts.at(c));
            // Average price, total quantity and total value are right-aligned as numbers.
            if (c == 3 || c == 4 || c == 6)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cells << cell;
        }
        m_drugModel->appendRow(cells);
    }
    // Column sizing measures only the first 200 rows, as on the first tab; the last column is not
    // resized.
    m_DBGrid_Drug->horizontalHeader()->setResizeContentsPrecision(200);
    for (int c = 0; c < m_drugModel->columnCount() - 1; ++c)
        m_DBGrid_Drug->resizeColumnToContents(c);
}
