#include "pages/framecasebcjl.h"

#include "case/caseobject.h"
#include "core/casedatamodule.h"
#include "core/rights.h"
#include "core/schema.h"
#include "core/settings.h"
#include "ui/accessnames.h"
#include "ui/printjob.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"
#include "ui/rectprint.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kPrompt = QStringLiteral("提示");
const QString kCRLF = QStringLiteral("\r\n");

// Trailing blanks and line ends go; what the note says stays as typed.
QString trimTrailing(const QString &text)
{
    int end = int(text.size());
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QLabel *clickableLabel(const QString &text, const char *name, QWidget *parent, QObject *filter)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setCursor(Qt::PointingHandCursor);
    label->setFocusPolicy(Qt::TabFocus); // Space or Enter does what a click does
    label->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
    label->installEventFilter(filter);
    return label;
}

} // namespace

Tm_FrameCaseBCJL::Tm_FrameCaseBCJL(QWidget *parent)
    : TCasePage(QStringLiteral("病程记录"), Rights::ReadProgressNotes, parent)
{
    m_Label_RightHint = makeRightHint(QStringLiteral("你没有访问门诊记录的权限"));

    m_PageControl = makeTabbedContent(&m_Panel_Content);
    m_PageControl->addTab(buildNewNoteTab(), QStringLiteral("新写病程记录"));
    m_PageControl->addTab(buildListTab(), QStringLiteral("病程记录表"));
    m_PageLayout->addWidget(m_Label_RightHint, 1);
    buildPhraseMenu();
    // Tab follows the layout: top to bottom, left to right.
    AccessNames::OrderTabsByLayout(this);
}

QWidget *Tm_FrameCaseBCJL::buildNewNoteTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("m_TabSheet_New"));
    m_DateTimePicker = new QDateTimeEdit(QDateTime::currentDateTime(), tab);
    m_DateTimePicker->setObjectName(QStringLiteral("m_DateTimePicker"));
    m_DateTimePicker->setDisplayFormat(QStringLiteral("yyyy 年 MM 月 dd 日 HH:mm"));
    m_DateTimePicker->setEnabled(false); // changed only through its label
    m_DateTimePicker->setMinimumWidth(220);
    v = clickableLabel(QStringLiteral("书写时间(&R)"), "v", tab, this);
    v->setToolTip(QStringLiteral("单击修改书写时间"));
    v->setBuddy(m_DateTimePicker); // shows its mnemonic
    m_ComboBox_Title = new QComboBox(tab);
    m_ComboBox_Title->setObjectName(QStringLiteral("m_ComboBox_Title"));
    m_ComboBox_Title->setEditable(true);
    m_ComboBox_Title->setInsertPolicy(QComboBox::NoInsert);
    m_ComboBox_Title->addItems({QStringLiteral("首次病程记录"), QStringLiteral("    医师查房记录"), QStringLiteral("请    科会诊记录"),
                                QStringLiteral("    讨论记录")});
    m_ComboBox_Title->setMinimumWidth(260);
    m_Memo_Content = new QPlainTextEdit(tab);
    // Tab moves on to the next control, as in every text box of the program.
    m_Memo_Content->setTabChangesFocus(true);
    m_Memo_Content->setObjectName(QStringLiteral("m_Memo_Content"));
    m_Label_MZJC = clickableLabel(QStringLiteral("辅助检查"), "m_Label_MZJC", tab, this);
    m_Label_MZJC->setToolTip(QStringLiteral("单击插入常用检查用语"));
    m_SpeedButton_Append = new QPushButton(QStringLiteral("保存新病程记录"), tab);
    m_SpeedButton_Append->setObjectName(QStringLiteral("m_SpeedButton_Append"));
    connect(m_SpeedButton_Append, &QPushButton::clicked, this, &Tm_FrameCaseBCJL::m_SpeedButton_AppendClick);

    auto *top = new QHBoxLayout;
    top->addWidget(v);
    top->addWidget(m_DateTimePicker);
    top->addSpacing(16);
    auto *titleLabel = new QLabel(QStringLiteral("标题"), tab);
    top->addWidget(titleLabel);
    top->addWidget(m_ComboBox_Title, 1);
    auto *contentRow = new QHBoxLayout;
    auto *contentLabel = new QLabel(QStringLiteral("病程内容:(&C)"), tab);
    contentLabel->setBuddy(m_Memo_Content);
    contentRow->addWidget(contentLabel);
    contentRow->addStretch(1);
    contentRow->addWidget(m_Label_MZJC);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_SpeedButton_Append);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(top);
    layout->addLayout(contentRow);
    layout->addWidget(m_Memo_Content, 1);
    layout->addLayout(bottom);
    return tab;
}

QWidget *Tm_FrameCaseBCJL::buildListTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("m_TabSheet_List"));
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("书写时间"), QStringLiteral("标题"), QStringLiteral("书写者"), QStringLiteral("审核标志")});
    m_DBGrid = new QTableView(tab);
    m_DBGrid->setObjectName(QStringLiteral("m_DBGrid"));
    m_DBGrid->setModel(m_model);
    SetUpRecordGrid(m_DBGrid);
    m_DBGrid->setColumnWidth(0, 140);
    m_DBGrid->setColumnWidth(1, 180);
    m_DBGrid->setColumnWidth(2, 90);
    connect(m_DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (previewRange() == 0)
            showPreview();
    });
    m_SpeedButton_Delete = new QPushButton(QStringLiteral("删除病程记录"), tab);
    m_SpeedButton_Delete->setObjectName(QStringLiteral("m_SpeedButton_Delete"));
    connect(m_SpeedButton_Delete, &QPushButton::clicked, this, &Tm_FrameCaseBCJL::m_SpeedButton_DeleteClick);
    m_RichEdit_BCJLContent = new QPlainTextEdit(tab);
    m_RichEdit_BCJLContent->setObjectName(QStringLiteral("m_RichEdit_BCJLContent"));
    m_RichEdit_BCJLContent->setReadOnly(true);
    m_RichEdit_BCJLContent->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_RichEdit_BCJLContent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_RichEdit_BCJLContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_RadioGroup_Range = new QGroupBox(tab);
    m_RadioGroup_Range->setObjectName(QStringLiteral("m_RadioGroup_Range"));
    m_RadioGroup_Range->setToolTip(QStringLiteral("决定显示选定病程记录还是全部病程记录"));
    m_rangeButtons = new QButtonGroup(this);
    auto *rangeLayout = new QHBoxLayout(m_RadioGroup_Range);
    const QString items[] = {QStringLiteral("预览选定记录"), QStringLiteral("预览所有记录")};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QRadioButton(items[i], m_RadioGroup_Range);
        button->setObjectName(QStringLiteral("m_RadioGroup_Range_%1").arg(i));
        m_rangeButtons->addButton(button, i);
        rangeLayout->addWidget(button);
    }
    m_rangeButtons->button(0)->setChecked(true);
    connect(m_rangeButtons, &QButtonGroup::idClicked, this, [this](int) { showPreview(); });

    auto *listLabel = new QLabel(QStringLiteral("病程记录列表(&L):"), tab);
    listLabel->setBuddy(m_DBGrid);
    auto *contentLabel = new QLabel(QStringLiteral("病程记录内容(&C):"), tab);
    contentLabel->setBuddy(m_RichEdit_BCJLContent);
    auto *head = new QHBoxLayout;
    head->addWidget(listLabel);
    head->addStretch(1);
    head->addWidget(m_SpeedButton_Delete);
    auto *previewHead = new QHBoxLayout;
    previewHead->addWidget(contentLabel);
    previewHead->addStretch(1);
    previewHead->addWidget(m_RadioGroup_Range);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(head);
    layout->addWidget(m_DBGrid, 2);
    layout->addLayout(previewHead);
    layout->addWidget(m_RichEdit_BCJLContent, 3);
    return tab;
}

const QList<Tm_FrameCaseBCJL::Phrase> &Tm_FrameCaseBCJL::Phrases()
{
    static const QList<Phrase> phrases = [] {
        struct Raw { const char *group, *caption, *phrase; };
        static const Raw raw[] = {
            {"血常规", "白细胞(WBC)", " 白细胞(WBC):    ×10^9/升"},
            {"血常规", "中性细胞比例", " 中性粒细胞:  %"},
            {"血常规", "淋巴细胞比例", " 淋巴细胞:  %"},
            {"血常规", "红细胞(RBC)", " 红细胞(RBC):    ×10^12/升"},
            {"血常规", "血红蛋白(Hb)", " 血红蛋白(Hb):    克/升"},
            {"血常规", "血小板(PLT)", " 血小板(PLT):    ×10^9/升"},
            {"血常规", "嗜酸性粒细胞", " 嗜酸性粒细胞:  %"},
            {"血常规", "嗜碱性粒细胞", " 嗜碱性粒细胞:  %"},
            {"血常规", "单核细胞(M)", " 单核细胞:  %"},
            {"小便常规", "尿糖", " 尿糖:( +)"},
            {"小便常规", "尿蛋白", " 尿蛋白:( +)"},
            {"小便常规", "尿红细胞", " 尿红细胞:( +)"},
            {"小便常规", "尿PH值", " 尿pH值:"},
            {"小便常规", "尿脓细胞", " 尿脓细胞:( +)"},
            {"小便常规", "尿酮", " 尿酮:( +)"},
            {"小便常规", "尿亚硝酸盐", " 尿亚硝酸盐:( +)"},
            {"大便常规", "颜色", " 大便颜色:  色"},
            {"大便常规", "性状", " 大便性状:  "},
            {"大便常规", "隐血", " 大便隐血:( +)"},
            {"大便常规", "脓细胞", " 大便脓细胞:  个/HP"},
            {"血脂", "总胆固醇", " 总胆固醇:"},
            {"血脂", "甘油三脂", " 甘油三脂:"},
            {"血脂", "低密度脂蛋白", " 低密度脂蛋白:"},
            {"血脂", "高密度脂蛋白", " 高密度脂蛋白:"},
            {"电解质", "血K+", " 血K+:   mmol/L"},
            {"电解质", "血Na+", " 血Na+:   mmol/L"},
            {"电解质", "血Cl-", " 血Cl-:   mmol/L"},
            {"肾功能", "血肌酐", " 血肌酐:"},
            {"肾功能", "尿素氮", " 尿素氮:"},
            {"", "胸片(X片)", " 胸X片示:"},
            {"", "B超", " B超示:"},
            {"", "肝功ALT", " 肝功ALT:"},
            {"", "心电图", " 心电图:"},
            {"", "血尿酸", " 血尿酸:"},
            {"", "胃镜检查示", " 胃镜检查示:"},
            {"", "结肠镜检查示", " 结肠镜检示:"},
            {"", "CT检查示", " CT检查示:"},
            {"", "脑电图示", " 脑电图示:"},
        };
        QList<Phrase> list;
        for (const Raw &r : raw)
            list.append({QString::fromUtf8(r.group), QString::fromUtf8(r.caption), QString::fromUtf8(r.phrase)});
        return list;
    }();
    return phrases;
}

void Tm_FrameCaseBCJL::buildPhraseMenu()
{
    m_PopupMenu_MZJC = new QMenu(this);
    m_PopupMenu_MZJC->setObjectName(QStringLiteral("m_PopupMenu_MZJC"));
    QMenu *group = nullptr;
    for (const Phrase &p : Phrases()) {
        QMenu *into = m_PopupMenu_MZJC;
        if (!p.group.isEmpty()) {
            if (!group || group->title() != p.group)
                group = m_PopupMenu_MZJC->addMenu(p.group);
            into = group;
        }
        QAction *action = into->addAction(p.caption);
        const QString phrase = p.phrase;
        connect(action, &QAction::triggered, this, [this, phrase] {
            // At the end of the note, whatever the cursor's place.
            QTextCursor cursor = m_Memo_Content->textCursor();
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(phrase);
            m_Memo_Content->setTextCursor(cursor);
        });
    }
}

bool Tm_FrameCaseBCJL::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == v && v->isEnabled()) {
                vClick();
                return true;
            }
            if (watched == m_Label_MZJC && m_Label_MZJC->isEnabled()) {
                m_PopupMenu_MZJC->popup(m_Label_MZJC->mapToGlobal(m_Label_MZJC->rect().bottomLeft()));
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == v && v->isEnabled()) {
            vClick();
            return true;
        }
        if (watched == m_Label_MZJC && m_Label_MZJC->isEnabled()) {
            m_PopupMenu_MZJC->popup(QCursor::pos());
            return true;
        }
    }
    return TCasePage::eventFilter(watched, event);
}

void Tm_FrameCaseBCJL::AttachCase(TCaseObject &caseObject, const CUserSecurityData &user)
{
    TCasePage::AttachCase(caseObject, user);
    const bool mayRead = Rights::has(user.Rights, Rights::ReadProgressNotes);
    m_Panel_Content->setVisible(mayRead);
    m_Panel_Content->setEnabled(mayRead);
    m_Label_RightHint->setVisible(!mayRead);
    m_SpeedButton_Append->setEnabled(Rights::has(user.Rights, Rights::AddProgressNotes));
    m_SpeedButton_Delete->setEnabled(Rights::has(user.Rights, Rights::DeleteProgressNotes));
    m_ComboBox_Title->lineEdit()->setMaxLength(Schema::maxLength(QStringLiteral("ZYBL_BCJLLibrary"), QStringLiteral("Title")));
}

void Tm_FrameCaseBCJL::ActivatePage()
{
    if (!caseObject() || !Rights::has(user().Rights, Rights::ReadProgressNotes))
        return;
    reload();
    m_DateTimePicker->setDateTime(QDateTime::currentDateTime());
}

void Tm_FrameCaseBCJL::reload(int selectRecordSN)
{
    bool ok = false;
    m_notes = ProgressNoteStore(Tm_CaseDataModule::currentMainDb()).ListNotes(caseObject()->CaseNumber, &ok);
    if (!ok)
        Prompter::instance().message(QStringLiteral("读取病程记录失败!"), kPrompt, Prompter::Icon::Error);
    m_DBGrid->setUpdatesEnabled(false);
    m_model->removeRows(0, m_model->rowCount());
    m_model->setRowCount(int(m_notes.size()));
    int select = m_notes.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_notes.size(); ++r) {
        const ProgressNoteStore::Note &n = m_notes.at(r);
        m_model->setItem(r, 0, new QStandardItem(n.dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        m_model->setItem(r, 1, new QStandardItem(n.title));
        m_model->setItem(r, 2, new QStandardItem(n.writerName));
        m_model->setItem(r, 3, new QStandardItem(n.audited ? QStringLiteral("已审核") : QStringLiteral("未审核")));
        if (n.recordSN == selectRecordSN)
            select = r;
    }
    m_DBGrid->setUpdatesEnabled(true);
    selectNote(select);
    showPreview();
}

int Tm_FrameCaseBCJL::currentIndex() const
{
    const QModelIndex current = m_DBGrid->currentIndex();
    return current.isValid() && current.row() < m_notes.size() ? current.row() : -1;
}

void Tm_FrameCaseBCJL::selectNote(int index)
{
    if (index < 0 || index >= m_notes.size()) {
        m_DBGrid->setCurrentIndex(QModelIndex());
        return;
    }
    m_DBGrid->setCurrentIndex(m_model->index(index, 0));
    m_DBGrid->selectRow(index);
}

QString Tm_FrameCaseBCJL::NoteText(const ProgressNoteStore::Note &note)
{
    return note.dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")) + QLatin1Char('\t') + note.title.trimmed() + kCRLF
           + trimTrailing(note.content) + kCRLF + QStringLiteral("书写者:") + note.writerName;
}

int Tm_FrameCaseBCJL::previewRange() const
{
    return m_rangeButtons->checkedId() == 1 ? 1 : 0;
}

void Tm_FrameCaseBCJL::setPreviewRange(int item)
{
    m_rangeButtons->button(item == 1 ? 1 : 0)->setChecked(true);
    showPreview();
}

void Tm_FrameCaseBCJL::showPreview()
{
    if (previewRange() == 1) {
        // Built from the list; the selection stays where the operator put it.
        QString all;
        for (const ProgressNoteStore::Note &n : m_notes)
            all += NoteText(n) + QStringLiteral("\n\n");
        setPreview(all);
        return;
    }
    const int index = currentIndex();
    setPreview(index < 0 ? QString() : NoteText(m_notes.at(index)));
}

void Tm_FrameCaseBCJL::setPreview(const QString &text)
{
    m_preview = text;
    QString shown = text;
    shown.replace(kCRLF, QStringLiteral("\n"));
    m_RichEdit_BCJLContent->setPlainText(shown);
}

void Tm_FrameCaseBCJL::vClick()
{
    QString value;
    if (InputText(QStringLiteral("请输入病程记录时间:"), value, 3) != 1)
        return;
    const QDateTime chosen = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!chosen.isValid()) {
        Prompter::instance().message(QStringLiteral("输入的时间无效!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    m_DateTimePicker->setDateTime(chosen);
}

void Tm_FrameCaseBCJL::m_SpeedButton_AppendClick()
{
    if (!caseObject() || !m_SpeedButton_Append->isEnabled())
        return;
    ProgressNoteStore::Note note;
    note.caseSN = caseObject()->CaseNumber;
    note.dateTime = m_DateTimePicker->dateTime();
    note.title = m_ComboBox_Title->currentText().trimmed();
    note.content = trimTrailing(m_Memo_Content->toPlainText());
    note.upperWriterSN = user().UserSN;
    note.lowerWriterSN = -1;
    note.audited = false;
    if (note.content.isEmpty()) {
        Prompter::instance().message(QStringLiteral("必须输入有效内容才能保存!"), kPrompt, Prompter::Icon::Information);
        return;
    }
    int recordSN = -1;
    if (!ProgressNoteStore(Tm_CaseDataModule::currentMainDb()).AddNote(note, &recordSN)) {
        Prompter::instance().message(QStringLiteral("病程记录保存失败!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    m_rangeButtons->button(0)->setChecked(true);
    reload(recordSN);
    m_PageControl->setCurrentIndex(1);
}

void Tm_FrameCaseBCJL::m_SpeedButton_DeleteClick()
{
    if (!caseObject() || !m_SpeedButton_Delete->isEnabled())
        return;
    Prompter &prompter = Prompter::instance();
    const int index = currentIndex();
    if (m_notes.isEmpty() || index < 0) {
        prompter.message(QStringLiteral("当前无可删除的病程记录!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    const ProgressNoteStore::Note note = m_notes.at(index);
    const QString audited = QStringLiteral("当前病程记录已审核通过,不能删除!");
    if (note.audited) {
        prompter.message(audited, kPrompt, Prompter::Icon::Error);
        return;
    }
    if (Settings::flag(Setting::HintDeleteData)
        && !prompter.question(QStringLiteral("确认要删除以下病程记录吗?\r\n\r\n书写时间:")
                                  + note.dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                              kPrompt))
        return;
    switch (ProgressNoteStore(Tm_CaseDataModule::currentMainDb()).DeleteUnaudited(note.recordSN, note.caseSN)) {
    case ProgressNoteStore::Removal::Deleted:
        break;
    case ProgressNoteStore::Removal::NotDeleted:
        // Audited on another workstation meanwhile (or gone): show how it stands now.
        prompter.message(audited, kPrompt, Prompter::Icon::Error);
        break;
    case ProgressNoteStore::Removal::Failed:
        prompter.message(QStringLiteral("病程记录删除失败!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    reload(index + 1 < m_notes.size() ? m_notes.at(index + 1).recordSN : (index > 0 ? m_notes.at(index - 1).recordSN : -1));
}

bool Tm_FrameCaseBCJL::RenderNote(PrintJob &job, const QString &noteText)
{
    QPainter &p = job.painter();
    const PrintJob::Margins margins = job.margins();
    const QSize page = job.pageSize();
    const int left = margins.left;
    const int right = page.width() - margins.right;
    const int bottom = page.height() - margins.bottom;
    const QString title = Settings::text(Setting::UnitName, Settings::kHospitalUnitName) + QStringLiteral("病程记录");

    QFont titleFont = PrintJob::titleFont();
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    int bandBottom = margins.top;
    auto heading = [&] {
        p.setFont(titleFont);
        p.setPen(PrintJob::titleColor());
        const QFontMetrics fm = p.fontMetrics();
        const int height = fm.height() + fm.leading();
        p.drawText(QRect(left, margins.top, right - left, height), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, title);
        bandBottom = margins.top + height;
        p.setFont(PrintJob::bodyFont());
        p.setPen(PrintJob::bodyColor());
    };
    heading();
    const QRect body(QPoint(left, bandBottom), QPoint(right, bottom));
    return PrintTextPages(job, body, noteText, [&] {
        job.newPage();
        heading();
    });
}

bool Tm_FrameCaseBCJL::PrintPage()
{
    const int index = currentIndex();
    if (m_notes.isEmpty() || index < 0) {
        Prompter::instance().message(QStringLiteral("当前没有病程记录内容,不能打印"), kPrompt, Prompter::Icon::Error);
        return true; // told already; nothing failed
    }
    const QString text = NoteText(m_notes.at(index));
    bool fits = true;
    ShowPrintPreview(QStringLiteral("青岚舟病历系统-病程记录打印"), [&](PrintJob &job) { fits = RenderNote(job, text) && fits; },
                     this);
    // Told here with its cause; the case window's general printing message
    // (the printer's configuration) would point the wrong way.
    if (!fits)
        Prompter::instance().message(QStringLiteral("打印区域容纳不下病程记录的文字,打印已停止!请检查打印设置中的页边距和字体大小."),
                                     kPrompt, Prompter::Icon::Error);
    return true;
}
