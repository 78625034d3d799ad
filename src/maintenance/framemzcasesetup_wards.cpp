// Pages 6 and 7: the prescription advice templates; departments, wards and beds.
#include "maintenance/framemzcasesetup.h"

#include "core/textutil.h"
#include "ui/librarymodel.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");

void say(const QString &text, Prompter::Icon icon = Prompter::Icon::Error)
{
    Prompter::instance().message(text, kHint, icon);
}

void limitMemo(QPlainTextEdit *memo, int limit)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limit] {
        const QString text = memo->toPlainText();
        if (limit > 0 && text.size() > limit) {
            memo->setPlainText(text.left(limit));
            QTextCursor end = memo->textCursor();
            end.movePosition(QTextCursor::End);
            memo->setTextCursor(end);
        }
    });
}

} // namespace

QWidget *Tm_Frame_MZCaseSetup::buildTemplatePage()
{
    auto *page = new QWidget(this);
    auto *inner = new QTabWidget(page);
    auto *sheet = new QWidget(inner);
    inner->addTab(sheet, QStringLiteral("处方专用医嘱书写模板"));

    m_TreeView_CFYZ_Template = new QTreeWidget(sheet);
    m_TreeView_CFYZ_Template->setObjectName(QStringLiteral("m_TreeView_CFYZ_Template"));
    m_TreeView_CFYZ_Template->setToolTip(QStringLiteral("已经录入系统的全部处方医嘱模板系统"));
    m_TreeView_CFYZ_Template->setHeaderHidden(true);
    m_Edit_CFYZTemplate_Name = new QLineEdit(sheet);
    m_Edit_CFYZTemplate_Name->setObjectName(QStringLiteral("m_Edit_CFYZTemplate_Name"));
    m_Edit_CFYZTemplate_Name->setMaxLength(LibraryStore::limit(LibraryStore::kTemplates, "Name"));
    m_Memo_CFYZTemplate_Usuage = new QPlainTextEdit(sheet);
    // Tab moves on to the next control, as in every text box of the program.
    m_Memo_CFYZTemplate_Usuage->setTabChangesFocus(true);
    m_Memo_CFYZTemplate_Usuage->setObjectName(QStringLiteral("m_Memo_CFYZTemplate_Usuage"));
    limitMemo(m_Memo_CFYZTemplate_Usuage, LibraryStore::limit(LibraryStore::kTemplates, "Usuage"));
    m_Memo_CFYZTemplate_Inhibit = new QPlainTextEdit(sheet);
    m_Memo_CFYZTemplate_Inhibit->setTabChangesFocus(true);
    m_Memo_CFYZTemplate_Inhibit->setObjectName(QStringLiteral("m_Memo_CFYZTemplate_Inhibit"));
    limitMemo(m_Memo_CFYZTemplate_Inhibit, LibraryStore::limit(LibraryStore::kTemplates, "Inhibit"));
    m_Button_AddTemplate = new QPushButton(QStringLiteral("增加新模板"), sheet);
    m_Button_AddTemplate->setObjectName(QStringLiteral("m_Button_AddTemplate"));
    m_Button_AddTemplate->setToolTip(QStringLiteral("将当前模板作为新的模板录入系统"));
    m_Button_DeleteTemplate = new QPushButton(QStringLiteral("删除原模板"), sheet);
    m_Button_DeleteTemplate->setObjectName(QStringLiteral("m_Button_DeleteTemplate"));
    m_Button_DeleteTemplate->setToolTip(QStringLiteral("删除模板列表当前选中的模板"));

    auto *left = new QVBoxLayout;
    auto *treeLabel = new QLabel(QStringLiteral("处方医嘱书写模板(&L):"), sheet);
    treeLabel->setBuddy(m_TreeView_CFYZ_Template);
    left->addWidget(treeLabel);
    left->addWidget(m_TreeView_CFYZ_Template, 1);
    auto *right = new QVBoxLayout;
    auto *nameLabel = new QLabel(QStringLiteral("模板名称(&N):"), sheet);
    nameLabel->setBuddy(m_Edit_CFYZTemplate_Name);
    right->addWidget(nameLabel);
    right->addWidget(m_Edit_CFYZTemplate_Name);
    auto *usageLabel = new QLabel(QStringLiteral("药物具体用法(&R):"), sheet);
    usageLabel->setBuddy(m_Memo_CFYZTemplate_Usuage);
    right->addWidget(usageLabel);
    right->addWidget(m_Memo_CFYZTemplate_Usuage, 1);
    auto *inhibitLabel = new QLabel(QStringLiteral("用药期间注意事项(&J):"), sheet);
    inhibitLabel->setBuddy(m_Memo_CFYZTemplate_Inhibit);
    right->addWidget(inhibitLabel);
    right->addWidget(m_Memo_CFYZTemplate_Inhibit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_Button_AddTemplate);
    buttons->addWidget(m_Button_DeleteTemplate);
    right->addLayout(buttons);
    auto *sheetLayout = new QHBoxLayout(sheet);
    sheetLayout->addLayout(left, 2);
    sheetLayout->addLayout(right, 3);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(inner);

    connect(m_TreeView_CFYZ_Template, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { showTemplate(item); });
    connect(m_Button_AddTemplate, &QPushButton::clicked, this, &Tm_Frame_MZCaseSetup::AddTemplate);
    connect(m_Button_DeleteTemplate, &QPushButton::clicked, this, &Tm_Frame_MZCaseSetup::DeleteTemplate);
    return page;
}

void Tm_Frame_MZCaseSetup::LoadTemplates()
{
    // Rebuilt from the table after every change; an empty table leaves no tree.
    m_TreeView_CFYZ_Template->clear();
    const QList<LibraryStore::Record> templates = m_store.templates();
    if (templates.isEmpty())
        return;
    auto *root = new QTreeWidgetItem(m_TreeView_CFYZ_Template, {QStringLiteral("处方医嘱模板")});
    root->setData(0, Qt::UserRole, -1);
    for (const LibraryStore::Record &t : templates) {
        auto *item = new QTreeWidgetItem(root, {TrimRight(t.value(QStringLiteral("Name")).toString())});
        item->setData(0, Qt::UserRole, t.value(QStringLiteral("RecordSN")).toInt());
    }
    root->setExpanded(true);
}

void Tm_Frame_MZCaseSetup::showTemplate(QTreeWidgetItem *item)
{
    const int key = item ? item->data(0, Qt::UserRole).toInt() : -1;
    LibraryStore::Record r;
    if (key < 0 || !m_store.fetch(LibraryStore::kTemplates, key, &r))
        return;
    m_Edit_CFYZTemplate_Name->setText(TrimRight(r.value(QStringLiteral("Name")).toString()));
    m_Memo_CFYZTemplate_Usuage->setPlainText(TrimRight(r.value(QStringLiteral("Usuage")).toString()));
    m_Memo_CFYZTemplate_Inhibit->setPlainText(TrimRight(r.value(QStringLiteral("Inhibit")).toString()));
}

void Tm_Frame_MZCaseSetup::AddTemplate()
{
    const QString name = TrimRight(m_Edit_CFYZTemplate_Name->text());
    if (name.trimmed().isEmpty()) {
        say(QStringLiteral("必须输入模板名称才能保存!"));
        return;
    }
    if (!Prompter::instance().question(QStringLiteral("确实要将 ") + name + QStringLiteral(" 做为新的处方医嘱模板保存吗?"), kHint))
        return;
    if (m_store.addTemplate(name, TrimRight(m_Memo_CFYZTemplate_Usuage->toPlainText()),
                            TrimRight(m_Memo_CFYZTemplate_Inhibit->toPlainText()))) {
        say(QStringLiteral("模板保存成功!"), Prompter::Icon::Information);
    } else {
        failedWrite(QStringLiteral("模板保存失败!"));
    }
    LoadTemplates();
}

void Tm_Frame_MZCaseSetup::DeleteTemplate()
{
    QTreeWidgetItem *item = m_TreeView_CFYZ_Template->currentItem();
    if (!item) {
        say(QStringLiteral("请先选择一个模板再将其删除!"));
        return;
    }
    if (item->childCount() > 0 || item->data(0, Qt::UserRole).toInt() < 0)
        return; // the root stays
    if (!Prompter::instance().question(QStringLiteral("确实要删除该模板吗:\n\n") + item->text(0), kHint))
        return;
    if (!m_store.deleteTemplate(item->data(0, Qt::UserRole).toInt()))
        failedWrite(QStringLiteral("模板删除失败!"));
    LoadTemplates();
}

QWidget *Tm_Frame_MZCaseSetup::buildBedPage()
{
    auto *page = new QWidget(this);
    m_ListView_SectionList = new QTreeWidget(page);
    m_ListView_SectionList->setObjectName(QStringLiteral("m_ListView_SectionList"));
    m_ListView_SectionList->setRootIsDecorated(false);
    m_ListView_SectionList->setHeaderLabels({QStringLiteral("科室序号"), QStringLiteral("科室名称")});
    m_ListView_SectionList->setColumnWidth(0, 80);
    for (const LibraryStore::Section &s : m_store.sections()) {
        auto *item = new QTreeWidgetItem(m_ListView_SectionList, {QString::number(s.sectionSN), s.name});
        item->setData(0, Qt::UserRole, s.sectionSN);
    }

    m_beds = new LibraryModel(m_db, LibraryStore::kBeds, "RecordSN",
                              {{QStringLiteral("BedName"), QStringLiteral("病床名称")},
                               {QStringLiteral("WardName"), QStringLiteral("所在病房")},
                               {QStringLiteral("Memo"), QStringLiteral("床位描述")}},
                              this);
    m_beds->setEqual(QStringLiteral("SectionSN"), -1);
    m_DBGrid_WardBed = new QTableView(page);
    m_DBGrid_WardBed->setObjectName(QStringLiteral("m_DBGrid_WardBed"));
    m_DBGrid_WardBed->setModel(m_beds);
    SetUpRecordGrid(m_DBGrid_WardBed);

    static const char *const numbers[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二", "十三", "十四"};
    QStringList beds, wards;
    for (const char *n : numbers) {
        beds << QString::fromUtf8(n) + QStringLiteral("号床");
        wards << QString::fromUtf8(n) + QStringLiteral("病房");
    }
    auto *box = new QGroupBox(QStringLiteral("新增床位信息"), page);
    const auto combo = [box](const char *name, const QStringList &items, const char *column) {
        auto *c = new QComboBox(box);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->addItems(items);
        c->setCurrentIndex(0);
        c->lineEdit()->setMaxLength(LibraryStore::limit(LibraryStore::kBeds, column));
        return c;
    };
    m_ComboBox_BedName = combo("m_ComboBox_BedName", beds, "BedName");
    m_ComboBox_WardName = combo("m_ComboBox_WardName", wards, "WardName");
    m_ComboBox_BedMemo = combo("m_ComboBox_BedMemo",
                               {QStringLiteral("这是优质病房，配备空调，电视，卫生间，沙发，衣柜等"),
                                QStringLiteral("这是普通病房，为二人间，配备空调"), QStringLiteral("这是普通病房，为三人间"),
                                QStringLiteral("这是普通病房，为四人间"), QStringLiteral("这是监护病房，配备各种抢救设备和药品")},
                               "Memo");
    m_BitBtn_AddBed = new QPushButton(QStringLiteral("添加床位(&U)"), box);
    m_BitBtn_AddBed->setObjectName(QStringLiteral("m_BitBtn_AddBed"));
    m_BitBtn_DelBed = new QPushButton(QStringLiteral("去除床位(&Z)"), box);
    m_BitBtn_DelBed->setObjectName(QStringLiteral("m_BitBtn_DelBed"));
    auto *fields = new QGridLayout(box);
    fields->addWidget(new QLabel(QStringLiteral("床位号:"), box), 0, 0);
    fields->addWidget(m_ComboBox_BedName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("病房名:"), box), 0, 2);
    fields->addWidget(m_ComboBox_WardName, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("床位描述:"), box), 1, 0);
    fields->addWidget(m_ComboBox_BedMemo, 1, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_BitBtn_AddBed);
    buttons->addWidget(m_BitBtn_DelBed);
    fields->addLayout(buttons, 2, 0, 1, 4);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("医院科室列表:"), page));
    left->addWidget(m_ListView_SectionList, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("当前科室的床位设置表:"), page));
    right->addWidget(m_DBGrid_WardBed, 1);
    right->addWidget(box);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 2);

    connect(m_ListView_SectionList, &QTreeWidget::currentItemChanged, this, [this] {
        m_beds->setEqual(QStringLiteral("SectionSN"), selectedSection());
        selectRow(m_DBGrid_WardBed, 0);
    });
    connect(m_BitBtn_AddBed, &QPushButton::clicked, this, &Tm_Frame_MZCaseSetup::AddBed);
    connect(m_BitBtn_DelBed, &QPushButton::clicked, this, &Tm_Frame_MZCaseSetup::DeleteBed);
    return page;
}

int Tm_Frame_MZCaseSetup::selectedSection() const
{
    const QTreeWidgetItem *item = m_ListView_SectionList->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void Tm_Frame_MZCaseSetup::AddBed()
{
    const int sectionSN = selectedSection();
    if (sectionSN < 0)
        return;
    if (m_ComboBox_BedName->currentText().trimmed().isEmpty()) {
        say(QStringLiteral("你必须输入病床名称才能添加!"));
        m_ComboBox_BedName->setFocus();
        return;
    }
    if (m_store.addBed(sectionSN, m_ComboBox_BedName->currentText(), m_ComboBox_WardName->currentText(),
                       m_ComboBox_BedMemo->currentText()) < 0) {
        failedWrite(QStringLiteral("床位保存失败!"));
        return;
    }
    m_beds->reload();
    selectRow(m_DBGrid_WardBed, m_beds->rowCount() - 1);
}

void Tm_Frame_MZCaseSetup::DeleteBed()
{
    const int row = currentRow(m_DBGrid_WardBed);
    if (row < 0)
        return;
    const LibraryStore::Record *r = m_beds->record(row);
    const int bedSN = m_beds->key(row);
    const QString section = m_store.sections().isEmpty() ? QString() : [this] {
        for (const LibraryStore::Section &s : m_store.sections()) {
            if (s.sectionSN == selectedSection())
                return s.name;
        }
        return QString();
    }();
    if (!Prompter::instance().question(QStringLiteral("的确要删除该床位吗?\n\n床位名称:")
                                           + TrimRight(r->value(QStringLiteral("BedName")).toString())
                                           + QStringLiteral("\n所属科室:") + section,
                                       kHint))
        return;
    if (!m_store.deleteBed(bedSN))
        failedWrite(QStringLiteral("床位删除失败!"));
    reloadKeeping(m_beds, m_DBGrid_WardBed);
}
