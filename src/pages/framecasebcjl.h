#pragma once

#include "case/casepage.h"
#include "pages/progressnotestore.h"

#include <QList>

class PrintJob;
class QButtonGroup;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QGroupBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;

// The progress notes page of the case window: a tab to write a dated note
// (with a menu of laboratory and examination phrases), and the list of the
// case's notes with a preview of one or all of them, delete and print.
class Tm_FrameCaseBCJL : public TCasePage
{
    Q_OBJECT

public:
    explicit Tm_FrameCaseBCJL(QWidget *parent = nullptr);

    void AttachCase(TCaseObject &caseObject, const CUserSecurityData &user) override;
    void ActivatePage() override;
    bool PrintPage() override;

    // The text of a note as previewed and printed: time, TAB, title; the
    // content; "书写者:" and the writer, lines ending in CR LF.
    static QString NoteText(const ProgressNoteStore::Note &note);
    // Draws a note on a begun job, as many pages as it takes, the title on
    // each; false when the text cannot be set on the page at all.
    static bool RenderNote(PrintJob &job, const QString &noteText);

    // One item of the phrase menu: its group ("" at the top level), caption
    // and the phrase it appends.
    struct Phrase { QString group, caption, phrase; };
    static const QList<Phrase> &Phrases();

    // The notes as listed, and the one selected (-1 none).
    const QList<ProgressNoteStore::Note> &notes() const { return m_notes; }
    int currentIndex() const;
    void selectNote(int index);
    // What the preview shows, with its CR LF line ends.
    QString previewText() const { return m_preview; }

    QWidget *m_Panel_Content;
    QLabel *m_Label_RightHint;
    QTabWidget *m_PageControl;

    QDateTimeEdit *m_DateTimePicker;
    QLabel *v;
    QComboBox *m_ComboBox_Title;
    QPlainTextEdit *m_Memo_Content;
    QLabel *m_Label_MZJC;
    QMenu *m_PopupMenu_MZJC;
    QPushButton *m_SpeedButton_Append;

    QTableView *m_DBGrid;
    QPushButton *m_SpeedButton_Delete;
    QPlainTextEdit *m_RichEdit_BCJLContent;
    QGroupBox *m_RadioGroup_Range;

    // The slots of the controls, for the case window's shortcuts and tests.
    void vClick();
    void m_SpeedButton_AppendClick();
    void m_SpeedButton_DeleteClick();
    void setPreviewRange(int item);
    int previewRange() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildNewNoteTab();
    QWidget *buildListTab();
    void buildPhraseMenu();
    void reload(int selectRecordSN = -1);
    void showPreview();
    void setPreview(const QString &text);

    QButtonGroup *m_rangeButtons;
    QStandardItemModel *m_model;
    QList<ProgressNoteStore::Note> m_notes;
    QString m_preview;
};
