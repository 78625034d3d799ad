/*
 * Shows an operator's work diary and inbox in one tabbed dialog and carries out each button
 * through WorkNoteStore on the current main database. After every change both grids are refilled
 * from the store. m_notes and m_messages hold the rows in grid order, so a grid row number is also
 * an index into its list. The reload functions block the grids' signals while rebuilding, then
 * call showNote or showMessage themselves, which keeps the read-only panes in step with the
 * selection. Ownership is checked here to choose the message the operator sees, and the store's
 * statements check it again.
 */
#include "aids/userworknote.h"

#include "case/launchers.h"
#include "core/casedatamodule.h"
#include "core/schema.h"
#include "ui/prompter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Caption of every prompt box this dialog opens.
const QString kPrompt = QStringLiteral("提示");
// Times are shown to the minute; seconds are dropped in grids, panes and prompts alike.
const QString kMinutes = QStringLiteral("yyyy-MM-dd hh:mm");

// Sets the object name from a Latin-1 literal and returns the same widget, so a new-expression can
// be named and assigned in one statement.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Builds a read-only grid with no rows yet and one column per header; the reload functions set the
// row count. Whole rows are selected, one at a time, so currentRow identifies one record.
QTableWidget *makeGrid(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *grid = named(new QTableWidget(0, int(headers.size()), parent), name);
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setTabKeyNavigation(false); // Tab moves on; the arrows move between rows
    return grid;
}

// The returned item is handed to setItem, and the table takes it over. Red marks the rows that
// need notice: shared notes and unread messages.
QTableWidgetItem *cell(const QString &text, bool red = false)
{
    auto *item = new QTableWidgetItem(text);
    if (red)
        item->setForeground(Qt::red);
    return item;
}

} // namespace

// Builds three tabs (write at index 0, read at 1, messages at 2) and the close row, wires each
// button and grid to its handler, then loads both lists from the database.
Tm_UserWorkNote::Tm_UserWorkNote(const CUserSecurityData &user, QWidget *parent) : QDialog(parent), m_user(user)
{
    setObjectName(QStringLiteral("Tm_UserWorkNote"));
    setWindowTitle(QStringLiteral("工作日志及短消息处理窗口"));
    auto *layout = new QVBoxLayout(this);
    m_PageControl = named(new QTabWidget(this), "m_PageControl");
    layout->addWidget(m_PageControl);

    // Writing a note
    auto *write = new QWidget;
    auto *w = new QGridLayout(write);
    w->addWidget(new QLabel(QStringLiteral("日志标题:")), 0, 0);
    m_Edit_Title = named(new QLineEdit(write), "m_Edit_Title");
    // The title limit comes from the schema for the notes table's Title column, the same limit
    // AddNote checks before inserting.
    m_Edit_Title->setMaxLength(Schema::maxLength(QStringLiteral("GLOBAL_UserWokeNote"), QStringLiteral("Title")));
    w->addWidget(m_Edit_Title, 0, 1);
    w->addWidget(new QLabel(QStringLiteral("日志内容:")), 1, 0, Qt::AlignTop);
    m_Memo_Content = named(new QPlainTextEdit(write), "m_Memo_Content");
    // Tab moves on to the next control, as in every text box of the program.
    m_Memo_Content->setTabChangesFocus(true);
    w->addWidget(m_Memo_Content, 1, 1);
    // The group box only arranges the pair; the two radio buttons are exclusive because they share
    // a parent. Private starts checked, so a new note is unshared unless the operator changes it.
    auto *share = named(new QGroupBox(QStringLiteral("日志查阅权限"), write), "m_RadioGroup_ShareFlag");
    auto *shareLayout = new QHBoxLayout(share);
    m_RadioButton_Private = named(new QRadioButton(QStringLiteral("此日志仅供我自己查阅"), share), "m_RadioButton_Private");
    m_RadioButton_Shared = named(new QRadioButton(QStringLiteral("此日志共享给他人查阅"), share), "m_RadioButton_Shared");
    m_RadioButton_Private->setChecked(true);
    shareLayout->addWidget(m_RadioButton_Private);
    shareLayout->addWidget(m_RadioButton_Shared);
    shareLayout->addStretch();
    w->addWidget(share, 2, 1);
    m_BitBtn_Save = named(new QPushButton(QStringLiteral("保存日志"), write), "m_BitBtn_Save");
    w->addWidget(m_BitBtn_Save, 3, 1, Qt::AlignRight);
    m_PageControl->addTab(write, QStringLiteral("书写新的工作日志(&1)"));

    // The notes
    auto *read = new QWidget;
    auto *r = new QVBoxLayout(read);
    r->addWidget(new QLabel(QStringLiteral("我的工作日志列表:")));
    m_DBGrid_RZ = makeGrid(read, "m_DBGrid_RZ", {QStringLiteral("书写时间"), QStringLiteral("日志标题"), QStringLiteral("书写者"),
                                                 QStringLiteral("共享标志")});
    r->addWidget(m_DBGrid_RZ, 3);
    auto *browseCaption = new QLabel(QStringLiteral("日志内容(&C):"));
    r->addWidget(browseCaption);
    m_Memo_Browse = named(new QPlainTextEdit(read), "m_Memo_Browse");
    browseCaption->setBuddy(m_Memo_Browse);
    m_Memo_Browse->setReadOnly(true);
    r->addWidget(m_Memo_Browse, 2);
    auto *explain = new QLabel(QStringLiteral("工作日志是用来记录平时工作上的一些事情，你可以将某条日志共享给其他操作员查看，"
                                              "但是他只能查阅不能修改或删除。"));
    explain->setWordWrap(true);
    auto *noteButtons = new QHBoxLayout;
    noteButtons->addWidget(explain, 1);
    m_BitBtn_Delete = named(new QPushButton(QStringLiteral("删除日志"), read), "m_BitBtn_Delete");
    m_BitBtn_ShareFlag = named(new QPushButton(QStringLiteral("共享标志"), read), "m_BitBtn_ShareFlag");
    noteButtons->addWidget(m_BitBtn_Delete);
    noteButtons->addWidget(m_BitBtn_ShareFlag);
    r->addLayout(noteButtons);
    m_PageControl->addTab(read, QStringLiteral("查阅我的工作日志(&2)"));

    // Messages
    auto *sms = new QWidget;
    auto *s = new QVBoxLayout(sms);
    s->addWidget(new QLabel(QStringLiteral("我收到的短消息:")));
    m_DBGrid_SMS = makeGrid(sms, "m_DBGrid_SMS", {QStringLiteral("发送时间"), QStringLiteral("短消息标题"), QStringLiteral("发送者"),
                                                  QStringLiteral("标志")});
    s->addWidget(m_DBGrid_SMS, 3);
    s->addWidget(new QLabel(QStringLiteral("当前短消息内容:")));
    m_DBMemo_SMSContent = named(new QPlainTextEdit(sms), "m_DBMemo_SMSContent");
    m_DBMemo_SMSContent->setReadOnly(true);
    s->addWidget(m_DBMemo_SMSContent, 1);
    auto *smsButtons = new QHBoxLayout;
    smsButtons->addStretch();
    m_BitBtn_DeleteSMS = named(new QPushButton(QStringLiteral("删除短消息"), sms), "m_BitBtn_DeleteSMS");
    m_BitBtn_SMS_ReadFlag = named(new QPushButton(QStringLiteral("标记已读"), sms), "m_BitBtn_SMS_ReadFlag");
    smsButtons->addWidget(m_BitBtn_DeleteSMS);
    smsButtons->addWidget(m_BitBtn_SMS_ReadFlag);
    s->addLayout(smsButtons);
    auto *panel = named(new QGroupBox(QStringLiteral("新短消息内容"), sms), "m_GroupBox_NewSMS");
    auto *p = new QGridLayout(panel);
    p->addWidget(new QLabel(QStringLiteral("短消息标题:")), 0, 0);
    m_Edit_SMS_Title = named(new QLineEdit(panel), "m_Edit_SMS_Title");
    m_Edit_SMS_Title->setMaxLength(80);
    p->addWidget(m_Edit_SMS_Title, 0, 1);
    // The caption is a link; clicking it opens the receiver picker through linkActivated, and the
    // link text itself is not used.
    m_Label_SMSReceiver = named(new QLabel(QStringLiteral("<a href=\"pick\">短消息接收者:</a>"), panel), "m_Label_SMSReceiver");
    m_Label_SMSReceiver->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    p->addWidget(m_Label_SMSReceiver, 0, 2);
    m_Edit_SMS_ReceiverName = named(new QLineEdit(panel), "m_Edit_SMS_ReceiverName");
    m_Edit_SMS_ReceiverName->setReadOnly(true);
    p->addWidget(m_Edit_SMS_ReceiverName, 0, 3);
    // Hidden field holding the chosen receiver's number; -1 means none was picked, and sending is
    // refused until a picker choice replaces it.
    m_Edit_SMS_ReceiverSN = named(new QLineEdit(QStringLiteral("-1"), panel), "m_Edit_SMS_ReceiverSN");
    m_Edit_SMS_ReceiverSN->hide();
    p->addWidget(new QLabel(QStringLiteral("短消息内容:")), 1, 0, Qt::AlignTop);
    m_Memo_SMS_Content = named(new QPlainTextEdit(panel), "m_Memo_SMS_Content");
    m_Memo_SMS_Content->setTabChangesFocus(true);
    m_Memo_SMS_Content->setMaximumHeight(90);
    p->addWidget(m_Memo_SMS_Content, 1, 1, 1, 3);
    auto *smsExplain = new QLabel(QStringLiteral("    短消息是用来向系统的其他某个指定操作员发送消息，这条消息只有他才能查阅，达到传递消息的目的。"));
    smsExplain->setWordWrap(true);
    p->addWidget(smsExplain, 2, 0, 1, 3);
    m_BitBtn_SendSMS = named(new QPushButton(QStringLiteral("发送该消息"), panel), "m_BitBtn_SendSMS");
    p->addWidget(m_BitBtn_SendSMS, 2, 3, Qt::AlignRight);
    p->setColumnStretch(1, 2);
    p->setColumnStretch(3, 1);
    s->addWidget(panel);
    m_PageControl->addTab(sms, QStringLiteral("我的短消息处理(&3)"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_BitBtnClose = named(new QPushButton(QStringLiteral("退出(&X)"), this), "m_BitBtnClose");
    bottom->addWidget(m_BitBtnClose);
    layout->addLayout(bottom);

    connect(m_BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_BitBtn_Save, &QPushButton::clicked, this, &Tm_UserWorkNote::m_BitBtn_SaveClick);
    connect(m_BitBtn_Delete, &QPushButton::clicked, this, &Tm_UserWorkNote::m_BitBtn_DeleteClick);
    connect(m_BitBtn_ShareFlag, &QPushButton::clicked, this, &Tm_UserWorkNote::m_BitBtn_ShareFlagClick);
    connect(m_Label_SMSReceiver, &QLabel::linkActivated, this, &Tm_UserWorkNote::m_Label_SMSReceiverClick);
    connect(m_BitBtn_SendSMS, &QPushButton::clicked, this, &Tm_UserWorkNote::m_BitBtn_SendSMSClick);
    connect(m_BitBtn_DeleteSMS, &QPushButton::clicked, this, &Tm_UserWorkNote::m_BitBtn_DeleteSMSClick);
    connect(m_BitBtn_SMS_ReadFlag, &QPushButton::clicked, this, &Tm_UserWorkNote::m_BitBtn_SMS_ReadFlagClick);
    // Moving the selection refreshes the content pane. During reloads these signals are blocked,
    // and the reload calls the show function itself.
    connect(m_DBGrid_RZ, &QTableWidget::currentCellChanged, this, &Tm_UserWorkNote::showNote);
    connect(m_DBGrid_SMS, &QTableWidget::currentCellChanged, this, &Tm_UserWorkNote::showMessage);

    // The lists load before the tab switch, so the messages tab opens with its first message
    // already shown.
    reloadNotes();
    reloadMessages();
    m_PageControl->setCurrentIndex(2);
    resize(760, 580);
    // Only the first two columns get fixed widths; the last column stretches to fill the rest.
    m_DBGrid_RZ->setColumnWidth(0, 130);
    m_DBGrid_RZ->setColumnWidth(1, 300);
    m_DBGrid_SMS->setColumnWidth(0, 130);
    m_DBGrid_SMS->setColumnWidth(1, 300);
}

// Maps the grid's current row to an index in m_notes. It gives -1 when there is no selection
// (currentRow is -1) or when the row lies past the list.
int Tm_UserWorkNote::currentNote() const
{
    const int row = m_DBGrid_RZ->currentRow();
    return row >= 0 && row < m_notes.size() ? row : -1;
}

// Same mapping for the inbox grid and m_messages.
int Tm_UserWorkNote::currentMessage() const
{
    const int row = m_DBGrid_SMS->currentRow();
    return row >= 0 && row < m_messages.size() ? row : -1;
}

// Refills the notes grid and reselects the note whose record number equals keepRecordSN. With no
// match, or the default -1, the first row is chosen, and an empty list leaves no selection.
// Example: with records 5, 9 and 12, keepRecordSN 9 reselects row 1, while keepRecordSN 7 selects
// row 0.
void Tm_UserWorkNote::reloadNotes(int keepRecordSN)
{
    m_notes = WorkNoteStore(Tm_CaseDataModule::currentMainDb()).Notes(m_user.UserSN);
    // Blocks currentCellChanged while the rows are replaced and the current cell moves, so
    // showNote runs once, below, against the finished list rather than for each passing cell.
    QSignalBlocker block(m_DBGrid_RZ);
    m_DBGrid_RZ->setRowCount(int(m_notes.size()));
    int keep = m_notes.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_notes.size(); ++i) {
        const WorkNoteStore::Note &n = m_notes.at(i);
        m_DBGrid_RZ->setItem(i, 0, cell(n.dateTime.toString(kMinutes)));
        m_DBGrid_RZ->setItem(i, 1, cell(n.title));
        m_DBGrid_RZ->setItem(i, 2, cell(n.ownerName));
        m_DBGrid_RZ->setItem(i, 3, cell(n.shared ? QStringLiteral("共享查阅") : QStringLiteral("私人查阅"), n.shared));
        if (n.recordSN == keepRecordSN)
            keep = i;
    }
    // With keep at -1 (empty list) this clears the current cell, and showNote then clears the
    // pane.
    m_DBGrid_RZ->setCurrentCell(keep, 0);
    showNote();
}

// Same as reloadNotes, for the inbox: it rebuilds the rows, reselects the message with
// keepRecordSN or else the first one, and shows it.
void Tm_UserWorkNote::reloadMessages(int keepRecordSN)
{
    m_messages = WorkNoteStore(Tm_CaseDataModule::currentMainDb()).Inbox(m_user.UserSN);
    QSignalBlocker block(m_DBGrid_SMS);
    m_DBGrid_SMS->setRowCount(int(m_messages.size()));
    int keep = m_messages.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_messages.size(); ++i) {
        const WorkNoteStore::Message &m = m_messages.at(i);
        m_DBGrid_SMS->setItem(i, 0, cell(m.dateTime.toString(kMinutes)));
        m_DBGrid_SMS->setItem(i, 1, cell(m.title));
        m_DBGrid_SMS->setItem(i, 2, cell(m.senderName));
        m_DBGrid_SMS->setItem(i, 3, cell(m.read ? QStringLiteral("已读") : QStringLiteral("未读"), !m.read));
        if (m.recordSN == keepRecordSN)
            keep = i;
    }
    m_DBGrid_SMS->setCurrentCell(keep, 0);
    showMessage();
}

void Tm_UserWorkNote::showNote()
{
    const int row = currentNote();
    if (row < 0) {
        m_Memo_Browse->clear();
        return;
    }
    const WorkNoteStore::Note &n = m_notes.at(row);
    // The pane shows the title between rule marks, then the content, the writer and the time, with
    // CR-LF line breaks.
    m_Memo_Browse->setPlainText(QStringLiteral("───") + n.title + QStringLiteral("───\r\n") + n.content
                                + QStringLiteral("\r\n\r\n书写者:") + n.ownerName + QStringLiteral("\r\n书写时间:")
                                + n.dateTime.toString(kMinutes));
}

void Tm_UserWorkNote::showMessage()
{
    const int row = currentMessage();
    // The pane is left empty when no message is selected.
    m_DBMemo_SMSContent->setPlainText(row < 0 ? QString() : m_messages.at(row).content);
}

// Checks the title and content after trimming. It then stores a new note under the logged-in
// operator, with the current time and the chosen share flag.
void Tm_UserWorkNote::m_BitBtn_SaveClick()
{
    const QString title = m_Edit_Title->text().trimmed();
    const QString content = m_Memo_Content->toPlainText().trimmed();
    if (title.isEmpty()) {
        Prompter::instance().message(QStringLiteral("你必须输入日志的标题!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    if (content.isEmpty()) {
        Prompter::instance().message(QStringLiteral("你必须输入日志的内容!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    WorkNoteStore::Note note;
    note.ownerSN = m_user.UserSN;
    note.ownerName = m_user.UserName;
    note.title = title;
    note.content = content;
    note.shared = m_RadioButton_Shared->isChecked();
    note.dateTime = QDateTime::currentDateTime();
    WorkNoteStore store(Tm_CaseDataModule::currentMainDb());
    // AddNote returns the new record number. It returns -1 with lastError set, for example when
    // the title is longer than the schema allows.
    const int key = store.AddNote(note);
    if (key < 0) {
        Prompter::instance().message(QStringLiteral("日志保存失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
        return;
    }
    Prompter::instance().message(QStringLiteral("当前日志已成功保存!"), kPrompt, Prompter::Icon::Information);
    // Reloading with the new key selects the saved note, and the switch to the reading tab shows
    // it at once.
    reloadNotes(key);
    m_PageControl->setCurrentIndex(1);
}

void Tm_UserWorkNote::m_BitBtn_DeleteClick()
{
    // Does nothing when no note is selected.
    const int row = currentNote();
    if (row < 0)
        return;
    const WorkNoteStore::Note n = m_notes.at(row);
    const QString refusal = QStringLiteral("你要删除的日志是他人共享给你查阅的,你无权删除!");
    // Other operators' shared notes also appear in this list, so they are refused here before any
    // prompt. DeleteNote repeats the check in its statement and returns NotOwner if the row exists
    // under another owner.
    if (n.ownerSN != m_user.UserSN) {
        Prompter::instance().message(refusal, kPrompt, Prompter::Icon::Error);
        return;
    }
    if (!Prompter::instance().question(QStringLiteral("的确要删除该日志吗?\r\n\r\n日志标题:") + n.title + QStringLiteral("\r\n书写时间:")
                                           + n.dateTime.toString(kMinutes),
                                       kPrompt))
        return;
    WorkNoteStore store(Tm_CaseDataModule::currentMainDb());
    switch (store.DeleteNote(n.recordSN, m_user.UserSN)) {
    case WorkNoteStore::Result::Done:
        break;
    case WorkNoteStore::Result::NotOwner:
        Prompter::instance().message(refusal, kPrompt, Prompter::Icon::Error);
        break;
    default:
        Prompter::instance().message(QStringLiteral("日志删除失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
        break;
    }
    // Reloads whatever the outcome, so the grid matches the database; without a key, the first row
    // is selected.
    reloadNotes();
}

void Tm_UserWorkNote::m_BitBtn_ShareFlagClick()
{
    const int row = currentNote();
    if (row < 0)
        return;
    const WorkNoteStore::Note n = m_notes.at(row);
    const QString refusal = QStringLiteral("你要共享的日志是他人共享给你查阅的,你无权更改!");
    if (n.ownerSN != m_user.UserSN) {
        Prompter::instance().message(refusal, kPrompt, Prompter::Icon::Error);
        return;
    }
    // Yes makes the note private, No shares it.
    const bool makePrivate = Prompter::instance().question(
        QStringLiteral("将要设置共享的日志是:\r\n日志标题:") + n.title + QStringLiteral("\r\n书写时间:") + n.dateTime.toString(kMinutes)
            + QStringLiteral("\r\n\r\n1.要将该日志设为私人查阅请选择<是>.\r\n2.要将该日志设为他人查阅请选择<否>."),
        kPrompt);
    WorkNoteStore store(Tm_CaseDataModule::currentMainDb());
    switch (store.SetShared(n.recordSN, m_user.UserSN, !makePrivate)) {
    case WorkNoteStore::Result::Done:
        break;
    case WorkNoteStore::Result::NotOwner:
        Prompter::instance().message(refusal, kPrompt, Prompter::Icon::Error);
        break;
    default:
        Prompter::instance().message(QStringLiteral("日志修改失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
        break;
    }
    // Reloads keeping the same note selected, so its changed flag shows on its row.
    reloadNotes(n.recordSN);
}

void Tm_UserWorkNote::m_Label_SMSReceiverClick()
{
    QString name;
    int sn = -1;
    // A receiver is kept only when the picker returns OK with a non-negative number. Any other
    // outcome clears both fields and resets the number to -1, so a cancelled pick leaves no old
    // receiver behind.
    if (SelectSectionOrUser(QStringLiteral("请选择接收短消息的人员"), 0, name, sn) == Launchers::kOk && sn >= 0) {
        m_Edit_SMS_ReceiverName->setText(name.trimmed());
        m_Edit_SMS_ReceiverSN->setText(QString::number(sn));
    } else {
        m_Edit_SMS_ReceiverName->clear();
        m_Edit_SMS_ReceiverSN->setText(QStringLiteral("-1"));
    }
}

void Tm_UserWorkNote::m_BitBtn_SendSMSClick()
{
    const QString title = m_Edit_SMS_Title->text().trimmed();
    const QString content = m_Memo_SMS_Content->toPlainText().trimmed();
    // Both title and content must be non-empty after trimming.
    if (title.isEmpty() || content.isEmpty()) {
        Prompter::instance().message(QStringLiteral("你必须输入该消息的标题或内容才能发送!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    // The number is read from the hidden field. toInt gives 0 for empty text, so emptiness is
    // tested separately: an empty field would otherwise pass as receiver 0, while "-1" fails the
    // sign test.
    const int receiver = m_Edit_SMS_ReceiverSN->text().toInt();
    if (receiver < 0 || m_Edit_SMS_ReceiverSN->text().trimmed().isEmpty()) {
        Prompter::instance().message(QStringLiteral("请选择接收者，再发送该短消息!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    WorkNoteStore::Message m;
    m.senderSN = m_user.UserSN;
    m.senderName = m_user.UserName;
    m.receiverSN = receiver;
    m.receiverName = m_Edit_SMS_ReceiverName->text();
    m.title = title;
    m.content = content;
    m.dateTime = QDateTime::currentDateTime();
    WorkNoteStore store(Tm_CaseDataModule::currentMainDb());
    if (store.Send(m) < 0) {
        Prompter::instance().message(QStringLiteral("短消息发送失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
        return;
    }
    // Reloads the operator's own inbox, keeping the current selection. The new message appears
    // here only when the operator is its receiver.
    const int row = currentMessage();
    reloadMessages(row < 0 ? -1 : m_messages.at(row).recordSN);
}

void Tm_UserWorkNote::m_BitBtn_DeleteSMSClick()
{
    const int row = currentMessage();
    if (row < 0)
        return;
    const WorkNoteStore::Message m = m_messages.at(row);
    if (!Prompter::instance().question(QStringLiteral("的确要删除本条短消息吗?\r\n\r\n短消息标题:") + m.title
                                           + QStringLiteral("\r\n书写时间:") + m.dateTime.toString(kMinutes),
                                       kPrompt))
        return;
    WorkNoteStore store(Tm_CaseDataModule::currentMainDb());
    // The statement itself limits deletion to the receiver; any result other than Done is reported
    // with the store's error text.
    if (store.DeleteMessage(m.recordSN, m_user.UserSN) != WorkNoteStore::Result::Done)
        Prompter::instance().message(QStringLiteral("短消息删除失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
    // Reloading without a key selects the first remaining message.
    reloadMessages();
}

void Tm_UserWorkNote::m_BitBtn_SMS_ReadFlagClick()
{
    const int row = currentMessage();
    if (row < 0)
        return;
    const WorkNoteStore::Message m = m_messages.at(row);
    const QString already = QStringLiteral("本条消息已处于已读状态!");
    // A message the loaded list already shows as read is refused here without touching the
    // database.
    if (m.read) {
        Prompter::instance().message(already, kPrompt, Prompter::Icon::Error);
        return;
    }
    WorkNoteStore store(Tm_CaseDataModule::currentMainDb());
    switch (store.MarkRead(m.recordSN, m_user.UserSN)) {
    case WorkNoteStore::Result::Done:
        break;
    case WorkNoteStore::Result::AlreadyRead: // marked on another workstation meanwhile
        Prompter::instance().message(already, kPrompt, Prompter::Icon::Error);
        break;
    default:
        Prompter::instance().message(QStringLiteral("标记失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
        break;
    }
    // Keeps the same message selected, so its flag is seen turning to read and losing its red.
    reloadMessages(m.recordSN);
}
