/*
 * Declares the diary-and-mailbox dialog. Its public widgets and click handlers are built and wired
 * in the constructor, and its private lists mirror the two grids row for row and are refilled by
 * the reload functions after every change.
 */
#pragma once

#include "aids/worknotestore.h"
#include "core/usersecurity.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

// An operator's work diary and mailbox: private and shared notes, short
// messages to another operator.
class Tm_UserWorkNote : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_UserWorkNote(const CUserSecurityData &user, QWidget *parent = nullptr);

    QTabWidget *m_PageControl;
    QLineEdit *m_Edit_Title;
    QPlainTextEdit *m_Memo_Content;
    QRadioButton *m_RadioButton_Private, *m_RadioButton_Shared; // m_RadioGroup_ShareFlag
    QPushButton *m_BitBtn_Save;
    QTableWidget *m_DBGrid_RZ;
    QPlainTextEdit *m_Memo_Browse;
    QPushButton *m_BitBtn_Delete, *m_BitBtn_ShareFlag;
    QTableWidget *m_DBGrid_SMS;
    QPlainTextEdit *m_DBMemo_SMSContent;
    QPushButton *m_BitBtn_DeleteSMS, *m_BitBtn_SMS_ReadFlag;
    QLineEdit *m_Edit_SMS_Title;
    QPlainTextEdit *m_Memo_SMS_Content;
    QLabel *m_Label_SMSReceiver;
    QLineEdit *m_Edit_SMS_ReceiverName, *m_Edit_SMS_ReceiverSN;
    QPushButton *m_BitBtn_SendSMS;
    QPushButton *m_BitBtnClose;

    void m_BitBtn_SaveClick();
    void m_BitBtn_DeleteClick();
    void m_BitBtn_ShareFlagClick();
    void m_Label_SMSReceiverClick();
    void m_BitBtn_SendSMSClick();
    void m_BitBtn_DeleteSMSClick();
    void m_BitBtn_SMS_ReadFlagClick();

    // Read-only access to the loaded lists in grid order; each reload replaces their contents.
    const QList<WorkNoteStore::Note> &notes() const { return m_notes; }
    const QList<WorkNoteStore::Message> &messages() const { return m_messages; }

private:
    // keepRecordSN names the record to reselect after reloading; -1 selects the first row.
    void reloadNotes(int keepRecordSN = -1);
    void reloadMessages(int keepRecordSN = -1);
    void showNote();
    void showMessage();
    int currentNote() const;
    int currentMessage() const;

    // The logged-in operator, whose number serves as note owner, message sender and inbox key.
    CUserSecurityData m_user;
    QList<WorkNoteStore::Note> m_notes;
    QList<WorkNoteStore::Message> m_messages;
};
