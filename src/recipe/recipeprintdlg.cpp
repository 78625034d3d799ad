#include "recipe/recipeprintdlg.h"

#include "case/caseobject.h"
#include "core/casedatamodule.h"
#include "core/textutil.h"
#include "recipe/recipestatsstore.h"
#include "ui/printjob.h"
#include "ui/prompter.h"
#include "ui/rectprint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString Tm_RecipePrintDlg::kJobTitle = QStringLiteral("青岚舟病历系统-处方打印");

namespace {

const QString kPrompt = QStringLiteral("提示");
const QString kCrLf = QStringLiteral("\r\n");

enum Column { ColNumber, ColDate, ColTaken, ColDoctor, ColKind, ColCount, ColAdvice, ColumnCount };

QString listKindText(int typeFlag)
{
    switch (typeFlag) {
    case RecipeStore::Single:
        return QStringLiteral("单项处方");
    case RecipeStore::Combination:
        return QStringLiteral("组合处方");
    case RecipeStore::Herbal:
        return QStringLiteral("中药处方");
    default:
        return QStringLiteral("未知处方");
    }
}

QLabel *valueLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

Tm_RecipePrintDlg::Tm_RecipePrintDlg(QWidget *owner, TCaseObject &caseObject, const CUserSecurityData &user)
    : QDialog(owner), m_case(caseObject), m_user(user)
{
    setObjectName(QStringLiteral("Tm_RecipePrintDlg"));
    setWindowTitle(QStringLiteral("处方打印窗口"));

    // The patient.
    auto *patient = new QGroupBox(QStringLiteral("病人基本资料"), this);
    m_Label_PatientName = valueLabel(patient, "m_Label_PatientName", m_case.PatientName);
    m_Label_PatientSex = valueLabel(patient, "m_Label_PatientSex", m_case.PatientSex);
    m_Label_PatientAge = valueLabel(patient, "m_Label_PatientAge", m_case.AgeDisplay);
    m_Label_PatientAddress = valueLabel(patient, "m_Label_PatientAddress", m_case.ContactPersonAddress);
    m_Label_Diagnose = valueLabel(patient, "m_Label_Diagnose", m_case.OutpatientDiagnoses[0][0]);
    m_Label_PatientAddress->setWordWrap(true);
    m_Label_Diagnose->setWordWrap(true);
    auto *patientLayout = new QGridLayout(patient);
    const QList<QPair<QString, QLabel *>> rows = {{QStringLiteral("姓名:"), m_Label_PatientName},
                                                  {QStringLiteral("性别:"), m_Label_PatientSex},
                                                  {QStringLiteral("年龄:"), m_Label_PatientAge},
                                                  {QStringLiteral("地址:"), m_Label_PatientAddress},
                                                  {QStringLiteral("诊断:"), m_Label_Diagnose}};
    for (int r = 0; r < rows.size(); ++r) {
        patientLayout->addWidget(new QLabel(rows.at(r).first, patient), r, 0, Qt::AlignTop);
        patientLayout->addWidget(rows.at(r).second, r, 1, Qt::AlignTop);
    }
    patientLayout->setColumnStretch(1, 1);
    patientLayout->setRowStretch(rows.size(), 1);

    // The prescriptions to tick.
    m_ListView_Recipe = new QTreeWidget(this);
    m_ListView_Recipe->setObjectName(QStringLiteral("m_ListView_Recipe"));
    m_ListView_Recipe->setRootIsDecorated(false);
    m_ListView_Recipe->setAllColumnsShowFocus(true);
    m_ListView_Recipe->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ListView_Recipe->setUniformRowHeights(true);
    m_ListView_Recipe->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                                                    "border-bottom: 1px solid #d0d0d0; }"));
    m_ListView_Recipe->setHeaderLabels({QStringLiteral("处方号"), QStringLiteral("处方日期"), QStringLiteral("取药标志"),
                                        QStringLiteral("处方医师"), QStringLiteral("处方类别"), QStringLiteral("数量"),
                                        QStringLiteral("医嘱")});
    m_ListView_Recipe->setColumnHidden(ColCount, true);
    m_ListView_Recipe->setColumnHidden(ColAdvice, true);
    auto *listLabel = new QLabel(QStringLiteral("请勾选待打印的处方:"), this);
    listLabel->setBuddy(m_ListView_Recipe);

    bool read = false;
    m_recipes = RecipeStore(Tm_CaseDataModule::currentMainDb()).recipesOfCase(m_case.CaseNumber, &read);
    for (const RecipeStore::Recipe &r : std::as_const(m_recipes)) {
        auto *item = new QTreeWidgetItem(m_ListView_Recipe);
        item->setText(ColNumber, QString::number(r.recordSN));
        item->setText(ColDate, r.date.date().toString(QStringLiteral("yyyy-MM-dd")));
        item->setText(ColTaken, r.executed ? QStringLiteral("已取药") : QStringLiteral("未取药"));
        item->setText(ColDoctor, r.doctorName.trimmed());
        item->setText(ColKind, listKindText(r.typeFlag));
        item->setText(ColCount, QString::number(r.count));
        item->setText(ColAdvice, r.inhibit);
        item->setData(ColNumber, Qt::UserRole, r.typeFlag);
        // The list ticks on a click anywhere on the row (below), not only on the box.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setCheckState(ColNumber, Qt::Unchecked);
    }
    for (int c = 0; c < ColCount; ++c)
        m_ListView_Recipe->resizeColumnToContents(c);
    m_ListView_Recipe->setColumnWidth(ColNumber, m_ListView_Recipe->columnWidth(ColNumber) + 24);
    connect(m_ListView_Recipe, &QTreeWidget::itemChanged, this, [this] { updateCombinePanel(); });
    connect(m_ListView_Recipe, &QTreeWidget::itemClicked, this, &Tm_RecipePrintDlg::toggle);
    // And the space bar on the current row, for the keyboard.
    m_ListView_Recipe->installEventFilter(this);

    // The merge panel.
    m_Panel_Combine = new QFrame(this);
    m_Panel_Combine->setObjectName(QStringLiteral("m_Panel_Combine"));
    static_cast<QFrame *>(m_Panel_Combine)->setFrameShape(QFrame::StyledPanel);
    auto *note = new QLabel(
        QStringLiteral("  注意:如果是将几张处方合并成一张处方打印请设置新合并成处方的处方医师及处方日期"), m_Panel_Combine);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_ComboBoxEx_Doctor = new QComboBox(m_Panel_Combine);
    m_ComboBoxEx_Doctor->setObjectName(QStringLiteral("m_ComboBoxEx_Doctor"));
    m_ComboBoxEx_Doctor->setMinimumContentsLength(8);
    for (const RecipeStatsStore::Doctor &d : RecipeStatsStore(Tm_CaseDataModule::currentMainDb()).doctors())
        m_ComboBoxEx_Doctor->addItem(d.name, d.sn);
    m_ComboBoxEx_Doctor->setCurrentIndex(m_ComboBoxEx_Doctor->count() > 0 ? 0 : -1);
    m_DateTimePicker_RecipeDate = new QDateEdit(QDate::currentDate(), m_Panel_Combine);
    m_DateTimePicker_RecipeDate->setObjectName(QStringLiteral("m_DateTimePicker_RecipeDate"));
    m_DateTimePicker_RecipeDate->setCalendarPopup(true);
    m_DateTimePicker_RecipeDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto *doctorLabel = new QLabel(QStringLiteral("合并后打印的处方医师:"), m_Panel_Combine);
    doctorLabel->setBuddy(m_ComboBoxEx_Doctor);
    auto *dateLabel = new QLabel(QStringLiteral("合并后打印的处方日期:"), m_Panel_Combine);
    dateLabel->setBuddy(m_DateTimePicker_RecipeDate);
    auto *combineLayout = new QGridLayout(m_Panel_Combine);
    combineLayout->addWidget(note, 0, 0, 1, 4);
    combineLayout->addWidget(doctorLabel, 1, 0);
    combineLayout->addWidget(m_ComboBoxEx_Doctor, 1, 1);
    combineLayout->addWidget(dateLabel, 1, 2);
    combineLayout->addWidget(m_DateTimePicker_RecipeDate, 1, 3);
    combineLayout->setColumnStretch(1, 1);
    combineLayout->setColumnStretch(3, 1);
    m_Panel_Combine->setVisible(false);

    auto *hint = new QLabel(
        QStringLiteral("    提示:选择多张处方则将选中的处方内容合并成到一起，并打印到一张处方笺上。"), this);
    hint->setWordWrap(true);
    m_BitBtn_Print = new QPushButton(QStringLiteral("打印处方(&P)"), this);
    m_BitBtn_Print->setObjectName(QStringLiteral("m_BitBtn_Print"));
    m_BitBtn_Print->setDefault(true);
    m_BitBtn_Exit = new QPushButton(QStringLiteral("退出窗口(&X)"), this);
    m_BitBtn_Exit->setObjectName(QStringLiteral("m_BitBtn_Exit"));
    m_BitBtn_Exit->setAutoDefault(false);
    connect(m_BitBtn_Print, &QPushButton::clicked, this, &Tm_RecipePrintDlg::m_BitBtn_PrintClick);
    connect(m_BitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(hint, 1);
    buttons->addWidget(m_BitBtn_Print);
    buttons->addWidget(m_BitBtn_Exit);
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(listLabel);
    listColumn->addWidget(m_ListView_Recipe, 1);
    listColumn->addWidget(m_Panel_Combine);
    auto *main = new QHBoxLayout;
    main->addLayout(listColumn, 3);
    main->addWidget(patient, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addLayout(buttons);
    resize(860, 520);

    if (!read)
        Prompter::instance().message(QStringLiteral("读取处方资料失败!"), kPrompt, Prompter::Icon::Error);
}

Tm_RecipePrintDlg::~Tm_RecipePrintDlg() = default;

QList<RecipeStore::Recipe> Tm_RecipePrintDlg::tickedRecipes() const
{
    QList<RecipeStore::Recipe> list;
    for (int i = 0; i < m_ListView_Recipe->topLevelItemCount() && i < m_recipes.size(); ++i) {
        if (m_ListView_Recipe->topLevelItem(i)->checkState(ColNumber) == Qt::Checked)
            list.append(m_recipes.at(i));
    }
    return list;
}

void Tm_RecipePrintDlg::setTicked(int row, bool ticked)
{
    if (QTreeWidgetItem *item = m_ListView_Recipe->topLevelItem(row))
        item->setCheckState(ColNumber, ticked ? Qt::Checked : Qt::Unchecked);
}

void Tm_RecipePrintDlg::toggle(QTreeWidgetItem *item)
{
    if (item)
        item->setCheckState(ColNumber, item->checkState(ColNumber) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool Tm_RecipePrintDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ListView_Recipe && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        toggle(m_ListView_Recipe->currentItem());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tm_RecipePrintDlg::updateCombinePanel()
{
    m_Panel_Combine->setVisible(tickedRecipes().size() > 1);
}

QString Tm_RecipePrintDlg::BuildPrintText() const
{
    Printout printout;
    printout.recipes = tickedRecipes();
    if (printout.recipes.isEmpty())
        return QString();
    RecipeStore store(Tm_CaseDataModule::currentMainDb());
    for (const RecipeStore::Recipe &r : std::as_const(printout.recipes))
        printout.items.insert(r.recordSN, store.itemsInTableOrder(r.recordSN));
    printout.patient = RecipePatient::fromCase(m_case);
    printout.options = RecipeTextOptions::fromSettings();
    printout.mergeDoctor = m_ComboBoxEx_Doctor->currentText();
    printout.mergeDate = m_DateTimePicker_RecipeDate->date();
    return PrintText(printout);
}

QString Tm_RecipePrintDlg::PrintText(const Printout &printout)
{
    if (printout.recipes.isEmpty())
        return QString();
    const QString patientLine = RecipePatientLine(printout.patient, printout.options);
    QString text = patientLine + kCrLf;
    double total = 0;
    for (const RecipeStore::Recipe &r : printout.recipes) {
        const QList<RecipeStore::Item> items = printout.items.value(r.recordSN);
        double itemTotal = 0;
        switch (r.typeFlag) {
        case RecipeStore::Single:
            text += SingleItemText(items, &itemTotal);
            total += itemTotal;
            break;
        case RecipeStore::Combination:
            text += CombinationItemText(items, &itemTotal);
            total += itemTotal * r.count;
            break;
        case RecipeStore::Herbal:
            text += HerbalItemText(items, &itemTotal) + kCrLf + QStringLiteral("共 ") + QString::number(r.count)
                    + QStringLiteral(" 副");
            total += itemTotal * r.count;
            break;
        default:
            break;
        }
        text += kCrLf;
    }
    const bool single = printout.recipes.size() == 1;
    const RecipeStore::Recipe &first = printout.recipes.first();
    text += kCrLf + QStringLiteral("医师(签名有效):");
    if (single)
        text += first.doctorName.trimmed() + QStringLiteral(" 日期:") + first.date.date().toString(QStringLiteral("yyyy-MM-dd"));
    else
        text += TrimRight(printout.mergeDoctor) + QStringLiteral(" 日期:")
                + printout.mergeDate.toString(QStringLiteral("yyyy-MM-dd"));
    if (printout.options.fee)
        text += QStringLiteral(" 药费:") + RecipeMoney(total);
    // The patient's copy of the advice belongs to one prescription, and only to one that has advice.
    if (single && printout.options.advice && !first.inhibit.trimmed().isEmpty())
        text += kCrLf + kCrLf + QString(47, QLatin1Char('-')) + kCrLf
                + QStringLiteral("------------药物使用医嘱 患者保存联------------") + kCrLf + patientLine
                + QStringLiteral(" 诊断:") + printout.patient.mainDiagnose + kCrLf + first.inhibit;
    return text;
}

bool Tm_RecipePrintDlg::RenderPrintout(PrintJob &job, const QString &heading, const QString &text)
{
    QPainter &p = job.painter();
    const PrintJob::Margins margins = job.margins();
    const QSize page = job.pageSize();
    const int left = margins.left;
    const int right = page.width() - margins.right;
    const int bottom = page.height() - margins.bottom;

    QFont titleFont = PrintJob::titleFont();
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    int titleBottom = margins.top;
    auto title = [&] {
        p.setFont(titleFont);
        p.setPen(PrintJob::titleColor());
        const QFontMetrics fm = p.fontMetrics();
        const int height = fm.height() + fm.leading();
        p.drawText(QRect(left, margins.top, right - left, height), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   heading);
        titleBottom = margins.top + height;
        p.setFont(PrintJob::bodyFont());
        p.setPen(PrintJob::bodyColor());
    };
    title();
    const QRect body(QPoint(left, titleBottom), QPoint(right, bottom));
    return PrintTextPages(job, body, text, [&] {
        job.newPage();
        title();
    });
}

QString Tm_RecipePrintDlg::StoppedMessage()
{
    return QStringLiteral("打印区域容纳不下处方的文字,打印已停止!请检查打印设置中的页边距和字体大小.");
}

void Tm_RecipePrintDlg::m_BitBtn_PrintClick()
{
    Prompter &prompter = Prompter::instance();
    if (m_recipes.isEmpty()) {
        prompter.message(QStringLiteral("当前没有选定处方,不能打印"), kPrompt, Prompter::Icon::Error);
        return;
    }
    if (tickedRecipes().isEmpty()) {
        prompter.message(QStringLiteral("请先在处方列表选择一张或多张处方用于打印!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    const QString text = BuildPrintText();
    const QString heading = RecipeHeading(RecipeTextOptions::fromSettings());
    bool fits = true;
    ShowPrintPreview(kJobTitle, [&](PrintJob &job) { fits = RenderPrintout(job, heading, text) && fits; }, this);
    if (!fits)
        prompter.message(StoppedMessage(), kPrompt, Prompter::Icon::Error);
}
