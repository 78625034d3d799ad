/*
 * A dialog for writing and managing medical certificates. The first tab gathers a certificate's
 * particulars, typed by hand, taken from a case picked with the pick button, or filled from the
 * case given to the constructor (which disables the pick button). It saves them as a new row
 * through MedicalNoteStore. The second tab lists stored rows through a LibraryModel behind a proxy
 * that shows the issue date as a day. It previews the current row as certificate text under the
 * print options ticked in a menu, and searches, deletes and prints rows. A hidden edit carries the
 * case number as text, "-1" meaning no case. Selection changes, model resets and option toggles
 * all go through updatePreview, which fetches the row again each time.
 */
#include "aids/medicalnote.h"

#include "aids/medicalnotestore.h"
#include "case/caseobject.h"
#include "case/casestore.h"
#include "case/launchers.h"
#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/schema.h"
#include "core/settings.h"
#include "ui/librarymodel.h"
#include "ui/printjob.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QActionGroup>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <iterator>

namespace {

// Window title of every prompt the dialog shows.
const QString kPrompt = QStringLiteral("提示");

// Sets the object name and returns the same widget, so a control can be created, named and
// assigned in one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A line edit whose maximum length is the schema's length for that column of the certificate
// table.
QLineEdit *columnEdit(QWidget *parent, const char *name, const char *column)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setMaxLength(Schema::maxLength(QStringLiteral("ZYBL_MedicalNote"), QString::fromLatin1(column)));
    return edit;
}

// The date of issue as a day, the other columns as the model has them.
class DateColumnProxy : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Column 2 is Date in the list's column order. Its text is built from the raw record of the
    // same row of the LibraryModel source, which the identity proxy keeps aligned. A missing
    // record or an invalid date shows as empty text, and every other column and role passes
    // through. The static cast requires the source model to be a LibraryModel.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() == 2 && role == Qt::DisplayRole) {
            const LibraryStore::Record *record = static_cast<LibraryModel *>(sourceModel())->record(index.row());
            const QDateTime when = record ? Db::dateTimeFromDb(record->value(QStringLiteral("Date"))) : QDateTime();
            return when.isValid() ? when.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

// m_fromCase records whether a case was given, so the pick button's slot does nothing for such a
// dialog.
Tm_MedicalNote::Tm_MedicalNote(TCaseObject *caseObject, const CUserSecurityData &user, QWidget *parent)
    : QDialog(parent), m_user(user), m_fromCase(caseObject != nullptr)
{
    setObjectName(QStringLiteral("Tm_MedicalNote"));
    setWindowTitle(QStringLiteral("医学证明文书处理窗口"));
    auto *layout = new QVBoxLayout(this);
    m_PageControl = named(new QTabWidget(this), "m_PageControl");
    auto *newTab = new QWidget;
    auto *storedTab = new QWidget;
    m_PageControl->addTab(newTab, QStringLiteral("书写新医学证明文书(&1)"));
    m_PageControl->addTab(storedTab, QStringLiteral("已开医学证明文书处理(&2)"));
    layout->addWidget(m_PageControl);
    buildNewTab(newTab);
    buildStoredTab(storedTab);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_BitBtn_Close = named(new QPushButton(QStringLiteral("退出(&X)"), this), "m_BitBtn_Close");
    connect(m_BitBtn_Close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(m_BitBtn_Close);
    layout->addLayout(bottom);

    // Defaults for a new certificate: the unit name from settings, the logged-in user as doctor,
    // and no case.
    m_Edit_ClinicalName->setText(Settings::text(Setting::UnitName, Settings::kClinicUnitName));
    m_Edit_DoctorName->setText(m_user.UserName);
    m_Edit_CaseSN->setText(QStringLiteral("-1"));
    if (caseObject) {
        // Fills the particulars from the case and locks the patient panel.
        fillFromCase(*caseObject);
        m_SpeedButton_AutoGetPatientData->setEnabled(false);
    }
    // The dialog opens on the tab of stored certificates.
    m_PageControl->setCurrentIndex(1);
    resize(900, 620);
}

Tm_MedicalNote::~Tm_MedicalNote() = default;

void Tm_MedicalNote::buildNewTab(QWidget *tab)
{
    // Fields are stacked in a grid. row counts down as each line of fields is added.
    auto *grid = new QGridLayout(tab);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("标题:")), row, 0);
    m_ComboBox_Title = named(new QComboBox(tab), "m_ComboBox_Title");
    m_ComboBox_Title->setEditable(true);
    m_ComboBox_Title->addItems({QStringLiteral("疾病诊断医学证明书"), QStringLiteral("病假证明书")});
    // An editable combo box takes typed text, so its line edit gets the column's length limit too.
    m_ComboBox_Title->lineEdit()->setMaxLength(Schema::maxLength(QStringLiteral("ZYBL_MedicalNote"), QStringLiteral("Title")));
    grid->addWidget(m_ComboBox_Title, row, 1, 1, 2);
    m_SpeedButton_AutoGetPatientData =
        named(new QPushButton(QStringLiteral("自动提取在册病人资料"), tab), "m_SpeedButton_AutoGetPatientData");
    connect(m_SpeedButton_AutoGetPatientData, &QPushButton::clicked, this, &Tm_MedicalNote::m_SpeedButton_AutoGetPatientDataClick);
    grid->addWidget(m_SpeedButton_AutoGetPatientData, row, 3);
    ++row;

    m_Panel_PatientData = named(new QGroupBox(tab), "m_Panel_PatientData");
    auto *panel = new QGridLayout(m_Panel_PatientData);
    m_Edit_PatientName = columnEdit(m_Panel_PatientData, "m_Edit_PatientName", "PatientName");
    m_Edit_PatientAge = columnEdit(m_Panel_PatientData, "m_Edit_PatientAge", "Age");
    m_Edit_PatientSex = columnEdit(m_Panel_PatientData, "m_Edit_PatientSex", "Sex");
    m_Edit_PatientAddress = columnEdit(m_Panel_PatientData, "m_Edit_PatientAddress", "XZZ");
    m_Edit_PatientUnit = columnEdit(m_Panel_PatientData, "m_Edit_PatientUnit", "GZDW");
    panel->addWidget(new QLabel(QStringLiteral("病人姓名:")), 0, 0);
    panel->addWidget(m_Edit_PatientName, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("病人年龄:")), 0, 2);
    panel->addWidget(m_Edit_PatientAge, 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("性别:")), 0, 4);
    panel->addWidget(m_Edit_PatientSex, 0, 5);
    panel->addWidget(new QLabel(QStringLiteral("现 住 址:")), 1, 0);
    panel->addWidget(m_Edit_PatientAddress, 1, 1, 1, 5);
    panel->addWidget(new QLabel(QStringLiteral("工作单位:")), 2, 0);
    panel->addWidget(m_Edit_PatientUnit, 2, 1, 1, 5);
    // Hidden inside the patient panel. Only its text is used, read back when saving.
    m_Edit_CaseSN = named(new QLineEdit(m_Panel_PatientData), "m_Edit_CaseSN");
    m_Edit_CaseSN->hide();
    grid->addWidget(m_Panel_PatientData, row, 0, 1, 4);
    ++row;

    grid->addWidget(new QLabel(QStringLiteral("证件类别:")), row, 0);
    m_ComboBox_ZJLB = named(new QComboBox(tab), "m_ComboBox_ZJLB");
    m_ComboBox_ZJLB->setEditable(true);
    m_ComboBox_ZJLB->addItems({QStringLiteral("未出示"), QStringLiteral("身份证"), QStringLiteral("学生证"),
                               QStringLiteral("工作证"), QStringLiteral("军官证")});
    m_ComboBox_ZJLB->lineEdit()->setMaxLength(Schema::maxLength(QStringLiteral("ZYBL_MedicalNote"), QStringLiteral("ZJLB")));
    grid->addWidget(m_ComboBox_ZJLB, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("证件号码:")), row, 2);
    m_Edit_ZJHM = columnEdit(tab, "m_Edit_ZJHM", "ZJHM");
    grid->addWidget(m_Edit_ZJHM, row, 3);
    ++row;

    // The link labels open phrase menus whose items append to the memo.
    auto phraseMenu = [this](QPlainTextEdit *memo, const char *name) {
        auto *menu = named(new QMenu(this), name);
        // Each chosen phrase goes on a new line at the end of the memo, wherever the cursor was:
        // choosing "上感" with "肺炎" in the memo gives two lines. In an empty memo the phrase follows
        // an empty first line.
        connect(menu, &QMenu::triggered, this, [memo](QAction *action) {
            memo->moveCursor(QTextCursor::End);
            memo->insertPlainText(QStringLiteral("\n") + action->text());
        });
        return menu;
    };
    // The dummy link lets a click raise linkActivated; the href itself is not read.
    auto linkLabel = [tab](const QString &caption, const char *name) {
        auto *label = named(new QLabel(QStringLiteral("<a href=\"menu\">%1</a>").arg(caption), tab), name);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        return label;
    };
    // A fixed limit, used only for the prognosis box below, not taken from the schema.
    const int memoLimit = 250;
    m_Label_JBZD = linkLabel(QStringLiteral("疾病诊断:"), "m_Label_JBZD");
    m_Memo_JBZD = named(new QPlainTextEdit(tab), "m_Memo_JBZD");
    // Tab moves on to the next control, as in every text box of the program.
    m_Memo_JBZD->setTabChangesFocus(true);
    // Typing or pasting beyond the JBZD column's length is cut back, and so are phrases appended
    // from the menu.
    limitMemo(m_Memo_JBZD, Schema::maxLength(QStringLiteral("ZYBL_MedicalNote"), QStringLiteral("JBZD")));
    m_PopupMenu_JBZD = phraseMenu(m_Memo_JBZD, "m_PopupMenu_JBZD");
    // Each group becomes a submenu of phrases, its title converted from UTF-8.
    struct Group { const char *title; QStringList items; };
    const QList<Group> groups = {
        {"呼吸内科常见病", {QStringLiteral("肺炎"), QStringLiteral("上感"), QStringLiteral("哮喘"), QStringLiteral("扁桃体炎"),
                            QStringLiteral("慢性支气管炎")}},
        {"消化内科常见病", {QStringLiteral("胃炎"), QStringLiteral("菌痢"), QStringLiteral("消化不良"), QStringLiteral("慢性肠炎"),
                            QStringLiteral("消化性溃疡")}},
        {"外科常见病", {QStringLiteral("外伤"), QStringLiteral("骨折"), QStringLiteral("尿路结石")}},
    };
    for (const Group &g : groups) {
        QMenu *sub = m_PopupMenu_JBZD->addMenu(QString::fromUtf8(g.title));
        for (const QString &item : g.items)
            sub->addAction(item);
    }
    // These phrases follow the submenus at the top level of the menu.
    for (const char *item : {"泌尿系感染", "高血压病", "糖尿病"})
        m_PopupMenu_JBZD->addAction(QString::fromUtf8(item));
    // The menu opens at the mouse position, beside the clicked label.
    connect(m_Label_JBZD, &QLabel::linkActivated, this, [this] { m_PopupMenu_JBZD->popup(QCursor::pos()); });
    grid->addWidget(m_Label_JBZD, row, 0, Qt::AlignTop);
    grid->addWidget(m_Memo_JBZD, row, 1, 1, 3);
    ++row;

    grid->addWidget(new QLabel(QStringLiteral("疾病预后估计:")), row, 0);
    m_ComboBox_YHGJ = named(new QComboBox(tab), "m_ComboBox_YHGJ");
    m_ComboBox_YHGJ->setEditable(true);
    m_ComboBox_YHGJ->addItems({QStringLiteral("良好"), QStringLiteral("部分功能受限"), QStringLiteral("较差")});
    m_ComboBox_YHGJ->lineEdit()->setMaxLength(memoLimit);
    grid->addWidget(m_ComboBox_YHGJ, row, 1);
    ++row;

    m_Label_YSJY = linkLabel(QStringLiteral("医生建议:"), "m_Label_YSJY");
    m_Memo_YSJY = named(new QPlainTextEdit(tab), "m_Memo_YSJY");
    m_Memo_YSJY->setTabChangesFocus(true);
    limitMemo(m_Memo_YSJY, Schema::maxLength(QStringLiteral("ZYBL_MedicalNote"), QStringLiteral("YSJY")));
    m_PopupMenu_YSJY = phraseMenu(m_Memo_YSJY, "m_PopupMenu_YSJY");
    for (const char *item : {"建议休息", "抗炎对症治疗", "清创缝合", "门诊观察", "转院治疗", "对症治疗", "物理治疗", "门诊小手术治疗"})
        m_PopupMenu_YSJY->addAction(QString::fromUtf8(item));
    connect(m_Label_YSJY, &QLabel::linkActivated, this, [this] { m_PopupMenu_YSJY->popup(QCursor::pos()); });
    grid->addWidget(m_Label_YSJY, row, 0, Qt::AlignTop);
    grid->addWidget(m_Memo_YSJY, row, 1, 1, 3);
    ++row;

    grid->addWidget(new QLabel(QStringLiteral("医疗机构名称:")), row, 0);
    m_Edit_ClinicalName = columnEdit(tab, "m_Edit_ClinicalName", "JGMC");
    grid->addWidget(m_Edit_ClinicalName, row, 1, 1, 3);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("证明医师:")), row, 0);
    m_Edit_DoctorName = named(new QLineEdit(tab), "m_Edit_DoctorName");
    // Read-only, so a certificate always carries the logged-in user's name set in the constructor.
    m_Edit_DoctorName->setReadOnly(true);
    grid->addWidget(m_Edit_DoctorName, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("给证日期:")), row, 2);
    // The issue date starts at today and may be changed before saving.
    m_DateTimePicker_GZSJ = named(new QDateEdit(QDate::currentDate(), tab), "m_DateTimePicker_GZSJ");
    m_DateTimePicker_GZSJ->setCalendarPopup(true);
    m_DateTimePicker_GZSJ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    grid->addWidget(m_DateTimePicker_GZSJ, row, 3);
    ++row;
    m_SpeedButton_Save = named(new QPushButton(QStringLiteral("存档当前文书"), tab), "m_SpeedButton_Save");
    connect(m_SpeedButton_Save, &QPushButton::clicked, this, &Tm_MedicalNote::m_SpeedButton_SaveClick);
    grid->addWidget(m_SpeedButton_Save, row, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void Tm_MedicalNote::buildStoredTab(QWidget *tab)
{
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(new QLabel(QStringLiteral("已开证明文书:")));
    m_DBGrid = named(new QTableView(tab), "m_DBGrid");
    // Lists the certificate table keyed by RecordSN, with the columns in this order.
    // DateColumnProxy relies on Date staying third, at index 2.
    m_model = new LibraryModel(Tm_CaseDataModule::currentMainDb(), MedicalNoteStore::kTable, "RecordSN",
                               {{QStringLiteral("RecordSN"), QStringLiteral("文书编号")},
                                {QStringLiteral("Title"), QStringLiteral("文书标题")},
                                {QStringLiteral("Date"), QStringLiteral("给证日期")},
                                {QStringLiteral("DoctorName"), QStringLiteral("给证医师")},
                                {QStringLiteral("PatientName"), QStringLiteral("病人名")},
                                {QStringLiteral("Age"), QStringLiteral("年龄")},
                                {QStringLiteral("Sex"), QStringLiteral("性别")},
                                {QStringLiteral("GZDW"), QStringLiteral("工作单位")},
                                {QStringLiteral("XZZ"), QStringLiteral("现住地址")}},
                               this);
    auto *proxy = new DateColumnProxy(this);
    proxy->setSourceModel(m_model);
    // The grid views the proxy. An identity proxy keeps its rows one-to-one with the model's,
    // which currentRecordSN relies on.
    m_DBGrid->setModel(proxy);
    SetUpRecordGrid(m_DBGrid);
    layout->addWidget(m_DBGrid, 3);
    // The selection model exists only once a model is set, so this connect must follow setModel.
    connect(m_DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tm_MedicalNote::updatePreview);
    // After each reload from a save, delete or search, the first row becomes current and the
    // preview follows. With no rows the preview is cleared.
    connect(proxy, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0)
            m_DBGrid->setCurrentIndex(m_DBGrid->model()->index(0, 0));
        updatePreview();
    });

    layout->addWidget(new QLabel(QStringLiteral("当前选择文书内容预浏览:")));
    m_Memo_Browse = named(new QPlainTextEdit(tab), "m_Memo_Browse");
    m_Memo_Browse->setReadOnly(true);
    layout->addWidget(m_Memo_Browse, 2);

    auto *buttons = new QHBoxLayout;
    m_SpeedButton_Query = named(new QPushButton(QStringLiteral("证明文书查询"), tab), "m_SpeedButton_Query");
    m_SpeedButton_QuerySetup = named(new QPushButton(QStringLiteral("▼"), tab), "m_SpeedButton_QuerySetup");
    m_SpeedButton_QuerySetup->setToolTip(QStringLiteral("请设置查询条件"));
    m_SpeedButton_PrintSetup = named(new QPushButton(QStringLiteral("⚙"), tab), "m_SpeedButton_PrintSetup");
    m_SpeedButton_PrintSetup->setToolTip(QStringLiteral("请设置文书打印可选择的项"));
    m_SpeedButton_Delete = named(new QPushButton(QStringLiteral("删除当前文书"), tab), "m_SpeedButton_Delete");
    m_SpeedButton_Print = named(new QPushButton(QStringLiteral("打印当前文书"), tab), "m_SpeedButton_Print");
    for (QPushButton *b : {m_SpeedButton_Query, m_SpeedButton_QuerySetup})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {m_SpeedButton_PrintSetup, m_SpeedButton_Delete, m_SpeedButton_Print})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    m_PopupMenu_Query = named(new QMenu(this), "m_PopupMenu_Query");
    // A disabled heading item, not an option.
    m_PopupMenu_Query->addAction(QStringLiteral("请设置查询条件"))->setEnabled(false);
    // The exclusive action group keeps exactly one search column checked, name by default.
    auto *group = new QActionGroup(this);
    auto radio = [&](const char *caption, const char *name) {
        QAction *a = named(m_PopupMenu_Query->addAction(QString::fromUtf8(caption)), name);
        a->setCheckable(true);
        group->addAction(a);
        return a;
    };
    m_Pop_QueryName = radio("按病人姓名查询", "m_Pop_QueryName");
    m_Pop_QueryAddress = radio("按病人地址查询", "m_Pop_QueryAddress");
    m_Pop_QueryTitle = radio("按文书标题查询", "m_Pop_QueryTitle");
    m_Pop_QueryDoctor = radio("按给证医师查询", "m_Pop_QueryDoctor");
    m_Pop_QueryName->setChecked(true);

    m_PopupMenu_Print = named(new QMenu(this), "m_PopupMenu_Print");
    m_PopupMenu_Print->addAction(QStringLiteral("请设置文书打印可选择的项"))->setEnabled(false);
    // Every print option starts ticked. Toggling one redraws the preview, so it shows what
    // printing would.
    auto option = [&](const char *caption, const char *name) {
        QAction *a = named(m_PopupMenu_Print->addAction(QString::fromUtf8(caption)), name);
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, this, &Tm_MedicalNote::updatePreview);
        return a;
    };
    m_Pop_XZDZ = option("打印包含病人现住地址", "m_Pop_XZDZ");
    m_Pop_GZDW = option("打印包含病人工作单位", "m_Pop_GZDW");
    m_Pop_ZJHM = option("打印包含病人证件号码", "m_Pop_ZJHM");
    m_Pop_YHGJ = option("打印包含预后估计", "m_Pop_YHGJ");
    m_Pop_YSJY = option("打印包含医生建议", "m_Pop_YSJY");
    m_Pop_WSBH = option("打印包含文书编号", "m_Pop_WSBH");
    m_Pop_GZYX = option("打印包含盖章有效字样", "m_Pop_GZYX");
    m_Pop_CZJG = option("打印包含出证机构名称", "m_Pop_CZJG");

    connect(m_SpeedButton_QuerySetup, &QPushButton::clicked, this, [this] { m_PopupMenu_Query->popup(QCursor::pos()); });
    connect(m_SpeedButton_PrintSetup, &QPushButton::clicked, this, [this] { m_PopupMenu_Print->popup(QCursor::pos()); });
    connect(m_SpeedButton_Query, &QPushButton::clicked, this, &Tm_MedicalNote::m_SpeedButton_QueryClick);
    connect(m_SpeedButton_Delete, &QPushButton::clicked, this, &Tm_MedicalNote::m_SpeedButton_DeleteClick);
    connect(m_SpeedButton_Print, &QPushButton::clicked, this, &Tm_MedicalNote::m_SpeedButton_PrintClick);

    m_DBGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_DBGrid->horizontalHeader()->setStretchLastSection(true);
    // Widths for the first eight columns. The ninth, the address, stretches as the last section.
    const int widths[] = {70, 150, 90, 80, 80, 55, 45, 130};
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_DBGrid->setColumnWidth(c, widths[c]);
    for (QPushButton *b : {m_SpeedButton_QuerySetup, m_SpeedButton_PrintSetup})
        b->setFixedWidth(36);
    // No reset has happened yet at build time, so the first row is selected and previewed here.
    if (m_model->rowCount() > 0)
        m_DBGrid->setCurrentIndex(m_DBGrid->model()->index(0, 0));
    updatePreview();
}

// With a limit of zero or less the memo is not capped.
void Tm_MedicalNote::limitMemo(QPlainTextEdit *memo, int limit)
{
    if (limit <= 0)
        return;
    // A memo has no length limit of its own: cut what goes past the column's.
    connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limit] {
        const QString text = memo->toPlainText();
        if (text.size() <= limit)
            return;
        // The blocker keeps the shortening setPlainText from re-entering this slot or reaching
        // other textChanged listeners. With a limit of 200, pasting up to 230 characters keeps the
        // first 200, and the cursor goes to the end.
        QSignalBlocker block(memo);
        memo->setPlainText(text.left(limit));
        memo->moveCursor(QTextCursor::End);
    });
}

// Read from the menu at each call, so the preview and printing always use the current ticks.
CertificateOptions Tm_MedicalNote::printOptions() const
{
    CertificateOptions o;
    o.xzdz = m_Pop_XZDZ->isChecked();
    o.gzdw = m_Pop_GZDW->isChecked();
    o.zjhm = m_Pop_ZJHM->isChecked();
    o.yhgj = m_Pop_YHGJ->isChecked();
    o.ysjy = m_Pop_YSJY->isChecked();
    o.wsbh = m_Pop_WSBH->isChecked();
    o.gzyx = m_Pop_GZYX->isChecked();
    o.czjg = m_Pop_CZJG->isChecked();
    return o;
}

// -1 when no row is current or the list is empty. Otherwise it is the key of the grid's row in the
// model.
int Tm_MedicalNote::currentRecordSN() const
{
    const QModelIndex index = m_DBGrid->currentIndex();
    if (!index.isValid() || m_model->rowCount() == 0)
        return -1;
    return m_model->key(index.row());
}

// The case supplies the identity number, so the document type is set to the identity card. Only
// the patient panel is locked; the document type and number lie outside it and stay editable.
void Tm_MedicalNote::fillFromCase(const TCaseObject &c)
{
    m_Edit_CaseSN->setText(QString::number(c.CaseNumber));
    m_Edit_PatientName->setText(c.PatientName);
    m_Edit_PatientSex->setText(c.PatientSex);
    m_Edit_PatientAge->setText(c.AgeDisplay);
    m_Edit_PatientAddress->setText(c.Address);
    m_Edit_PatientUnit->setText(c.WorkUnit);
    m_Edit_ZJHM->setText(c.Identity);
    m_ComboBox_ZJLB->setEditText(QStringLiteral("身份证"));
    m_Panel_PatientData->setEnabled(false);
}

// Empties the particulars and returns the document type to the first entry, "未出示".
void Tm_MedicalNote::clearParticulars()
{
    for (QLineEdit *e : {m_Edit_PatientName, m_Edit_PatientAge, m_Edit_PatientSex, m_Edit_PatientAddress, m_Edit_PatientUnit,
                         m_Edit_ZJHM})
        e->clear();
    m_ComboBox_ZJLB->setCurrentIndex(0);
    m_ComboBox_ZJLB->setEditText(m_ComboBox_ZJLB->itemText(0));
}

// Cancelling or choosing no case turns the certificate into a walk-in one: the case number becomes
// -1 and the panel is unlocked, keeping what is already in it.
void Tm_MedicalNote::m_SpeedButton_AutoGetPatientDataClick()
{
    if (m_fromCase)
        return;
    int caseNumber = -1;
    if (SelectCase(m_user, QStringLiteral("选择待开具证明的病人(不选择则机动开证)"), 0, m_user.SectionSN, caseNumber)
            != Launchers::kOk
        || caseNumber < 0) {
        m_Edit_CaseSN->setText(QStringLiteral("-1"));
        m_Panel_PatientData->setEnabled(true);
        return;
    }
    TCaseObject caseObject;
    // When the case cannot be loaded, the message suggests it may be sealed by another user.
    if (!CaseStore(Tm_CaseDataModule::currentMainDb()).LoadCase(QString::number(caseNumber), caseObject)) {
        Prompter::instance().message(QStringLiteral("病人档案提取失败,该当前可能正被他人封存!"), kPrompt, Prompter::Icon::Error);
        // Another patient's particulars must not stay behind, locked, under no case.
        m_Edit_CaseSN->setText(QStringLiteral("-1"));
        clearParticulars();
        m_Panel_PatientData->setEnabled(true);
        return;
    }
    fillFromCase(caseObject);
    m_Edit_ZJHM->setFocus();
}

void Tm_MedicalNote::m_SpeedButton_SaveClick()
{
    // Required fields are checked in this order. The first one that is empty after trimming is
    // named to the user and nothing is saved. A value of spaces only counts as empty, but saved
    // values are not trimmed.
    struct Check { QString value; const char *message; };
    const QList<Check> checks = {
        {m_ComboBox_Title->currentText(), "必须输入标题!"},       {m_Memo_JBZD->toPlainText(), "必须输入疾病诊断!"},
        {m_Edit_PatientName->text(), "必须输入病人姓名!"},       {m_Edit_PatientSex->text(), "必须输入病人性别!"},
        {m_Edit_PatientAge->text(), "必须输入病人年龄!"},        {m_Edit_ClinicalName->text(), "必须输入诊所机构名称!"},
    };
    for (const Check &c : checks) {
        if (c.value.trimmed().isEmpty()) {
            Prompter::instance().message(QString::fromUtf8(c.message), kPrompt, Prompter::Icon::Information);
            return;
        }
    }
    MedicalNoteStore::Note note;
    bool ok = false;
    // Case-number text that is not a number is stored as -1, like a walk-in.
    note.caseSN = m_Edit_CaseSN->text().toInt(&ok);
    if (!ok)
        note.caseSN = -1;
    note.date = m_DateTimePicker_GZSJ->date();
    note.title = m_ComboBox_Title->currentText();
    note.patientName = m_Edit_PatientName->text();
    note.sex = m_Edit_PatientSex->text();
    note.age = m_Edit_PatientAge->text();
    note.gzdw = m_Edit_PatientUnit->text();
    note.xzz = m_Edit_PatientAddress->text();
    note.zjlb = m_ComboBox_ZJLB->currentText();
    note.zjhm = m_Edit_ZJHM->text();
    note.jbzd = m_Memo_JBZD->toPlainText();
    note.yhgj = m_ComboBox_YHGJ->currentText();
    note.ysjy = m_Memo_YSJY->toPlainText();
    note.jgmc = m_Edit_ClinicalName->text();
    note.doctorName = m_Edit_DoctorName->text();
    MedicalNoteStore store(Tm_CaseDataModule::currentMainDb());
    // On failure the dialog stays on the writing tab with everything typed kept.
    if (store.Add(note) < 0) {
        Prompter::instance().message(store.lastError(), kPrompt, Prompter::Icon::Error);
        return;
    }
    Prompter::instance().message(QStringLiteral("当前医学证明文书已保存!"), kPrompt, Prompter::Icon::Information);
    // The inputs are not cleared, so another certificate can be written from them. The view
    // switches to the stored list, where the reload selects the first row.
    reloadList();
    m_PageControl->setCurrentIndex(1);
}

void Tm_MedicalNote::reloadList()
{
    m_model->reload();
}

void Tm_MedicalNote::m_SpeedButton_QueryClick()
{
    QString text;
    // Cancelling the input box leaves the current search unchanged.
    if (InputText(QStringLiteral("请输入查询条件包含内容"), text, 0) != Launchers::kOk)
        return;
    text = text.trimmed();
    int item = 0;
    const QList<QAction *> items = {m_Pop_QueryName, m_Pop_QueryAddress, m_Pop_QueryTitle, m_Pop_QueryDoctor};
    // The index of the checked search item in this list, 0 to 3, is passed to SearchColumn: with
    // the address item checked, item is 1.
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i)->isChecked())
            item = i;
    }
    // The typed text is a bound value matched literally, % and _ included.
    if (text.isEmpty())
        m_model->setSearch(QString(), QString(), false);
    else
        m_model->setSearch(MedicalNoteStore::SearchColumn(item), text, false);
}

void Tm_MedicalNote::updatePreview()
{
    // The row is fetched again on every call. If it is gone, the preview is cleared.
    const int key = currentRecordSN();
    MedicalNoteStore::Note note;
    if (key < 0 || !MedicalNoteStore(Tm_CaseDataModule::currentMainDb()).Fetch(key, &note)) {
        m_Memo_Browse->clear();
        return;
    }
    m_Memo_Browse->setPlainText(CertificateText(note, printOptions(), true));
}

void Tm_MedicalNote::m_SpeedButton_DeleteClick()
{
    const int key = currentRecordSN();
    MedicalNoteStore store(Tm_CaseDataModule::currentMainDb());
    MedicalNoteStore::Note note;
    if (key < 0 || !store.Fetch(key, &note))
        return;
    // The question names the patient, title, doctor and date, separated by blank lines.
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    const QString question = QStringLiteral("该文书是出具给< ") + note.patientName + QStringLiteral(" >的 < ") + note.title
                             + QStringLiteral(" >") + crlf2 + QStringLiteral("出证医师: ") + note.doctorName + crlf2
                             + QStringLiteral("出证日期: ") + note.date.toString(QStringLiteral("yyyy-MM-dd")) + crlf2
                             + QStringLiteral("的要删除该医学文书吗?");
    if (!Prompter::instance().question(question, kPrompt))
        return;
    // A failed delete is reported, but the list is reloaded either way.
    if (!store.Remove(key))
        Prompter::instance().message(QStringLiteral("删除失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
    reloadList();
}

void Tm_MedicalNote::m_SpeedButton_PrintClick()
{
    const int key = currentRecordSN();
    MedicalNoteStore::Note note;
    if (key < 0 || !MedicalNoteStore(Tm_CaseDataModule::currentMainDb()).Fetch(key, &note))
        return;
    const CertificateOptions options = printOptions();
    bool fits = true;
    // Each render of the job is ANDed into fits, with the render evaluated first, so a single
    // render that does not fit is enough to show the message once the preview closes.
    ShowPrintPreview(kCertificateJobTitle, [&](PrintJob &job) { fits = RenderCertificate(job, note, options) && fits; }, this);
    if (!fits)
        Prompter::instance().message(QStringLiteral("打印区域容纳不下证明文书的文字,打印已停止!请检查打印设置中的页边距和字体大小."),
                                     kPrompt, Prompter::Icon::Error);
}
