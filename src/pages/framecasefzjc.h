#pragma once

#include "case/casepage.h"
#include "pages/examstore.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRect>

class PrintJob;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

// The examination sheets page of the case window: a scanned report imported
// as JPEG with its particulars, the case's sheets with the picture of the
// chosen one, two pictures side by side for comparing, the external viewer,
// delete and the printed sheet.
class Tm_FrameCaseFZJC : public TCasePage
{
    Q_OBJECT

public:
    explicit Tm_FrameCaseFZJC(QWidget *parent = nullptr);

    void AttachCase(TCaseObject &caseObject, const CUserSecurityData &user) override;
    void ActivatePage() override;
    void DeactivatePage() override;
    bool PrintPage() override;

    // What a printed sheet shows besides its picture.
    struct SheetPrint {
        QString patientName, patientSex, age;
        QString noteID;
        QDateTime dateTime;
        QString result;
    };
    // Draws the sheet on a begun job; gives the rectangle the picture took
    // (empty without a picture).
    static QRect RenderSheet(PrintJob &job, const SheetPrint &sheet, const QImage &picture);

    // Reads a picture file for import: false with the message to show.
    static bool ReadScan(const QString &file, QImage *image, QString *message);

    const QList<ExamStore::Sheet> &sheets() const { return m_sheets; }
    int currentIndex() const;
    void selectSheet(int index);
    QImage newPicture() const { return m_newPicture; }
    QImage listPicture() const { return m_listPicture; }
    QImage comparisonPicture(int which) const { return m_compare[which == 1 ? 1 : 0]; }

    QWidget *m_Panel_Content = nullptr;
    QLabel *m_Label_RightHint = nullptr;
    QTabWidget *m_PageControl = nullptr;

    QPushButton *m_SpeedButton_ImportJPEG = nullptr;
    QLabel *m_Image_New = nullptr;
    QLineEdit *m_Edit_JYNoteID = nullptr;
    QDateTimeEdit *m_DateTimePicker_DateTime = nullptr;
    QLabel *m_Label_ReportTime = nullptr;
    QLineEdit *m_Edit_ReportWorker = nullptr;
    QPlainTextEdit *m_Memo_Result = nullptr;
    QPlainTextEdit *m_Memo_Memo = nullptr;
    QPushButton *m_SpeedButton_Append = nullptr;

    QTableView *m_DBGrid = nullptr;
    QLabel *m_Image_List = nullptr;
    QPushButton *m_SpeedButton_ExternalViewer = nullptr;
    QPushButton *m_SpeedButton_DeleteNote = nullptr;
    QLabel *m_Image_1 = nullptr;
    QLabel *m_Image_2 = nullptr;

    void m_SpeedButton_ImportJPEGClick();
    void m_SpeedButton_AppendClick();
    void m_SpeedButton_DeleteNoteClick();
    void m_SpeedButton_ExternalViewerClick();
    void m_Label_ReportTimeClick();
    // The comparison board `which` (0, 1): the scroll area that takes the focus.
    QWidget *board(int which) const;
    // The list's picture dropped on comparison picture 0 or 1 (or Space on its board).
    void dropOnComparison(int which);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildNewTab();
    QWidget *buildListTab();
    void reload(int selectRecordSN = -1);
    void showCurrent();
    static void showImage(QLabel *label, const QImage &image);

    QStandardItemModel *m_model;
    QList<ExamStore::Sheet> m_sheets;
    QImage m_newPicture;
    QImage m_listPicture;
    QImage m_compare[2];
    QString m_viewer;
    bool m_open = false;
    QPoint m_dragStart;
};
