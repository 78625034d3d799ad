/*
 * Shows and edits a case's examination sheets, each a scanned JPEG with its number, report time,
 * reporter, conclusion and memo, kept through ExamStore on the current main database. One tab
 * imports a scan into m_newPicture and saves it with the typed fields as a new sheet. The other
 * tab lists the case's sheets, and m_sheets and the model are rebuilt together so that row r is
 * sheet r. The current row's picture is decoded into m_listPicture, which feeds the external
 * viewer, the two comparison boards (by drag or key press) and the printout. ActivatePage loads
 * the list and sets m_open, DeactivatePage empties it, and while m_open is false no picture is
 * read.
 */
#include "pages/framecasefzjc.h"

#include "case/caseobject.h"
#include "core/casedatamodule.h"
#include "core/gbk.h"
#include "core/jpegcodec.h"
#include "core/rights.h"
#include "core/schema.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ui/accessnames.h"
#include "ui/pictureviewer.h"
#include "ui/printjob.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"
#include "ui/rectprint.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kPrompt = QStringLiteral("提示");
const QString kJpegFilter = QStringLiteral("JPEG格式图片 (*.JPG *.jpg *.jpeg *.JPEG)");
// Marks a drag started on this page; the boards accept it only when the drag's source is also
// m_Image_List.
const QString kMime = QStringLiteral("application/x-zybl-sheet");
// Shown in place of a picture whose pixmap cannot be made.
const QString kTooLarge = QStringLiteral("图片太大,无法显示!");

// Wraps a label in a centred scroll area named after it. setWidget reparents the label into the
// area's viewport, and board() walks that chain back up: label, viewport, scroll area.
QScrollArea *scrolled(QLabel *label, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(label->objectName() + QStringLiteral("_Scroll"));
    scroll->setWidget(label);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setBackgroundRole(QPalette::Dark);
    return scroll;
}

// Labels are made without a parent and get one only when scrolled() places them, so each must pass
// through scrolled() before board() can find it.
QLabel *pictureLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

Tm_FrameCaseFZJC::Tm_FrameCaseFZJC(QWidget *parent)
    : TCasePage(QStringLiteral("辅助检查"), Rights::ReadExamination, parent)
{
    // Readers without the read right see this hint instead of the content panel; AttachCase
    // decides which of the two is shown.
    m_Label_RightHint = makeRightHint(QStringLiteral("你没有访问门辅助检查的权限"));

    m_PageControl = makeTabbedContent(&m_Panel_Content);
    // The tab order matters: tab 0 is the import form and tab 1 the list, and saving a sheet
    // switches to index 1.
    m_PageControl->addTab(buildNewTab(), QStringLiteral("导入一张检查报告"));
    m_PageControl->addTab(buildListTab(), QStringLiteral("全部检查单据列表"));
    m_PageLayout->addWidget(m_Label_RightHint, 1);
    // Tab follows the layout: top to bottom, left to right.
    AccessNames::OrderTabsByLayout(this);
}

QWidget *Tm_FrameCaseFZJC::buildNewTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("m_TabSheet_New"));
    m_SpeedButton_ImportJPEG = new QPushButton(QStringLiteral("导入扫描图片"), tab);
    m_SpeedButton_ImportJPEG->setObjectName(QStringLiteral("m_SpeedButton_ImportJPEG"));
    connect(m_SpeedButton_ImportJPEG, &QPushButton::clicked, this, &Tm_FrameCaseFZJC::m_SpeedButton_ImportJPEGClick);
    m_Image_New = pictureLabel("m_Image_New");
    m_Edit_JYNoteID = new QLineEdit(tab);
    m_Edit_JYNoteID->setObjectName(QStringLiteral("m_Edit_JYNoteID"));
    // The limit comes from the column's length in the schema, so the typed number fits the stored
    // field.
    m_Edit_JYNoteID->setMaxLength(Schema::maxLength(QStringLiteral("ZYBL_FZJCLibrary"), QStringLiteral("NoteID")));
    m_DateTimePicker_DateTime = new QDateTimeEdit(QDateTime::currentDateTime(), tab);
    m_DateTimePicker_DateTime->setObjectName(QStringLiteral("m_DateTimePicker_DateTime"));
    m_DateTimePicker_DateTime->setDisplayFormat(QStringLiteral("yyyy 年 MM 月 dd 日 HH:mm"));
    // The picker is read-only. The time is changed through the link-styled label below, whose
    // click and keys the event filter turns into m_Label_ReportTimeClick.
    m_DateTimePicker_DateTime->setEnabled(false);
    m_Label_ReportTime = new QLabel(QStringLiteral("报告时间(&R)"), tab);
    m_Label_ReportTime->setObjectName(QStringLiteral("m_Label_ReportTime"));
    m_Label_ReportTime->setCursor(Qt::PointingHandCursor);
    m_Label_ReportTime->setFocusPolicy(Qt::TabFocus); // Space or Enter does what a click does
    m_Label_ReportTime->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
    m_Label_ReportTime->setToolTip(QStringLiteral("单击修改报告时间"));
    m_Label_ReportTime->installEventFilter(this);
    m_Label_ReportTime->setBuddy(m_DateTimePicker_DateTime); // shows its mnemonic
    m_Edit_ReportWorker = new QLineEdit(tab);
    m_Edit_ReportWorker->setObjectName(QStringLiteral("m_Edit_ReportWorker"));
    m_Edit_ReportWorker->setMaxLength(Schema::maxLength(QStringLiteral("ZYBL_FZJCLibrary"), QStringLiteral("ReportWorker")));
    m_Memo_Result = new QPlainTextEdit(tab);
    // Tab moves on to the next control, as in every text box of the program.
    m_Memo_Result->setTabChangesFocus(true);
    m_Memo_Result->setObjectName(QStringLiteral("m_Memo_Result"));
    m_Memo_Memo = new QPlainTextEdit(tab);
    m_Memo_Memo->setTabChangesFocus(true);
    m_Memo_Memo->setObjectName(QStringLiteral("m_Memo_Memo"));
    m_SpeedButton_Append = new QPushButton(QStringLiteral("保存该检查单"), tab);
    m_SpeedButton_Append->setObjectName(QStringLiteral("m_SpeedButton_Append"));
    connect(m_SpeedButton_Append, &QPushButton::clicked, this, &Tm_FrameCaseFZJC::m_SpeedButton_AppendClick);

    auto *form = new QGridLayout;
    auto label = [tab](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, tab);
        l->setBuddy(buddy);
        return l;
    };
    form->addWidget(label(QStringLiteral("检查单编号(&N):"), m_Edit_JYNoteID), 0, 0);
    form->addWidget(m_Edit_JYNoteID, 0, 1);
    form->addWidget(m_Label_ReportTime, 1, 0);
    form->addWidget(m_DateTimePicker_DateTime, 1, 1);
    form->addWidget(label(QStringLiteral("报告员(&M):"), m_Edit_ReportWorker), 2, 0);
    form->addWidget(m_Edit_ReportWorker, 2, 1);
    form->addWidget(label(QStringLiteral("检查结论(&R):"), m_Memo_Result), 3, 0, Qt::AlignTop);
    form->addWidget(m_Memo_Result, 3, 1);
    form->addWidget(label(QStringLiteral("备注描述(&B):"), m_Memo_Memo), 4, 0, Qt::AlignTop);
    form->addWidget(m_Memo_Memo, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_SpeedButton_ImportJPEG);
    buttons->addStretch(1);
    buttons->addWidget(m_SpeedButton_Append);
    form->addLayout(buttons, 5, 0, 1, 2);
    // Only the two memo rows stretch, so extra height goes to the conclusion and memo boxes.
    form->setRowStretch(3, 1);
    form->setRowStretch(4, 1);
    auto *formWidget = new QWidget(tab);
    formWidget->setLayout(form);
    formWidget->setMaximumWidth(380);

    auto *pictureSide = new QVBoxLayout;
    pictureSide->addWidget(new QLabel(QStringLiteral("当前导入检验图片的内容:"), tab));
    pictureSide->addWidget(scrolled(m_Image_New, tab), 1);
    auto *layout = new QHBoxLayout(tab);
    layout->addWidget(formWidget);
    layout->addLayout(pictureSide, 1);
    return tab;
}

QWidget *Tm_FrameCaseFZJC::buildListTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("m_TabSheet_List"));
    // Six columns, in the order reload appends them. Because the model's rows and m_sheets are
    // rebuilt together, a row number indexes m_sheets directly.
    m_model = new QStandardItemModel(0, 6, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("检查单编号"), QStringLiteral("报告时间"),
                                        QStringLiteral("检验结论"), QStringLiteral("报告员"), QStringLiteral("备注描述")});
    m_DBGrid = new QTableView(tab);
    m_DBGrid->setObjectName(QStringLiteral("m_DBGrid"));
    m_DBGrid->setModel(m_model);
    SetUpRecordGrid(m_DBGrid);
    m_DBGrid->setColumnWidth(0, 50);
    m_DBGrid->setColumnWidth(1, 90);
    m_DBGrid->setColumnWidth(2, 130);
    m_DBGrid->setColumnWidth(3, 180);
    m_DBGrid->setColumnWidth(4, 70);
    // Watching the grid's viewport lets a drag that starts on a row carry the current picture,
    // just like a drag started on the picture itself.
    m_DBGrid->viewport()->installEventFilter(this);
    // Each change of current row reads and decodes that sheet's picture from the database again;
    // nothing is cached per row.
    connect(m_DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tm_FrameCaseFZJC::showCurrent);

    m_Image_List = pictureLabel("m_Image_List");
    m_Image_List->setCursor(Qt::OpenHandCursor);
    m_Image_List->setToolTip(QStringLiteral("用鼠标拖拽到下面的黑板上对比"));
    m_Image_List->installEventFilter(this);
    m_SpeedButton_ExternalViewer = new QPushButton(QStringLiteral("外挂浏览器"), tab);
    m_SpeedButton_ExternalViewer->setObjectName(QStringLiteral("m_SpeedButton_ExternalViewer"));
    connect(m_SpeedButton_ExternalViewer, &QPushButton::clicked, this, &Tm_FrameCaseFZJC::m_SpeedButton_ExternalViewerClick);
    m_SpeedButton_DeleteNote = new QPushButton(QStringLiteral("删除检验单"), tab);
    m_SpeedButton_DeleteNote->setObjectName(QStringLiteral("m_SpeedButton_DeleteNote"));
    connect(m_SpeedButton_DeleteNote, &QPushButton::clicked, this, &Tm_FrameCaseFZJC::m_SpeedButton_DeleteNoteClick);
    m_Image_1 = pictureLabel("m_Image_1");
    m_Image_2 = pictureLabel("m_Image_2");
    for (QLabel *board : {m_Image_1, m_Image_2}) {
        // Boards take drops, but the event filter accepts only drags whose source is m_Image_List.
        board->setAcceptDrops(true);
        board->installEventFilter(this);
        board->setMinimumSize(200, 150);
        board->setStyleSheet(QStringLiteral("background: #203020;"));
    }

    auto *listLabel = new QLabel(QStringLiteral("所有导入的检查单据图片列表(&L):"), tab);
    listLabel->setBuddy(m_DBGrid);
    auto *left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(m_DBGrid, 1);
    auto *right = new QVBoxLayout;
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("当前检验单扫描图片内容:"), tab));
    head->addStretch(1);
    head->addWidget(m_SpeedButton_ExternalViewer);
    head->addWidget(m_SpeedButton_DeleteNote);
    right->addLayout(head);
    right->addWidget(scrolled(m_Image_List, tab), 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    auto *boards = new QHBoxLayout;
    boards->addWidget(scrolled(m_Image_1, tab), 1);
    boards->addWidget(scrolled(m_Image_2, tab), 1);
    // Without a mouse: Space or Enter on a board puts the list's picture there.
    board(0)->setAccessibleName(QStringLiteral("对比黑板一"));
    board(1)->setAccessibleName(QStringLiteral("对比黑板二"));
    // board() returns the scroll area, so these filters catch key presses on the area itself. They
    // work only because scrolled() has already wrapped both labels a few lines above.
    board(0)->installEventFilter(this);
    board(1)->installEventFilter(this);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(top, 1);
    layout->addWidget(new QLabel(QStringLiteral("将当前图片用鼠标拖拽到以下黑板上以同时对比多个图片"), tab));
    layout->addLayout(boards, 1);
    return tab;
}

void Tm_FrameCaseFZJC::AttachCase(TCaseObject &caseObject, const CUserSecurityData &user)
{
    TCasePage::AttachCase(caseObject, user);
    // Reading shows the panel. Adding and deleting are gated separately on their two buttons, and
    // the click handlers check isEnabled again.
    const bool mayRead = Rights::has(user.Rights, Rights::ReadExamination);
    m_Panel_Content->setVisible(mayRead);
    m_Panel_Content->setEnabled(mayRead);
    m_Label_RightHint->setVisible(!mayRead);
    m_SpeedButton_Append->setEnabled(Rights::has(user.Rights, Rights::AddExamination));
    m_SpeedButton_DeleteNote->setEnabled(Rights::has(user.Rights, Rights::DeleteExamination));
}

void Tm_FrameCaseFZJC::ActivatePage()
{
    // Without a case or the read right nothing is loaded, so m_open stays false and showCurrent
    // reads no picture.
    if (!caseObject() || !Rights::has(user().Rights, Rights::ReadExamination))
        return;
    m_open = true;
    reload();
    // The viewer setting is read again on each activation, so a change takes effect the next time
    // the page is shown.
    m_viewer = Settings::text(Setting::ExternPictureViewer);
    m_DateTimePicker_DateTime->setDateTime(QDateTime::currentDateTime());
}

void Tm_FrameCaseFZJC::DeactivatePage()
{
    // Clearing m_open first makes showCurrent drop the list picture and empty its label instead of
    // reading from the database.
    m_open = false;
    m_sheets.clear();
    m_model->removeRows(0, m_model->rowCount());
    showCurrent();
}

void Tm_FrameCaseFZJC::reload(int selectRecordSN)
{
    bool ok = false;
    m_sheets = ExamStore(Tm_CaseDataModule::currentMainDb()).ListSheets(caseObject()->CaseNumber, &ok);
    // A failed read is reported, but the page still goes on to show whatever list came back.
    if (!ok)
        Prompter::instance().message(QStringLiteral("读取检查单失败!"), kPrompt, Prompter::Icon::Error);
    m_model->removeRows(0, m_model->rowCount());
    // Row 0 is chosen unless a sheet's recordSN matches selectRecordSN. With sheets 5, 7 and 9 and
    // selectRecordSN 7, index 1 is selected; an empty list gives -1, which clears the current
    // index.
    int select = m_sheets.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_sheets.size(); ++r) {
        const ExamStore::Sheet &s = m_sheets.at(r);
        m_model->appendRow({new QStandardItem(QString::number(s.recordSN)), new QStandardItem(TrimRight(s.noteID)),
                            new QStandardItem(s.dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                            new QStandardItem(s.result), new QStandardItem(s.reportWorker), new QStandardItem(s.memo)});
        if (s.recordSN == selectRecordSN)
            select = r;
    }
    selectSheet(select);
    // Called directly so the picture matches the new list even if no currentRowChanged signal
    // arrives.
    showCurrent();
}

int Tm_FrameCaseFZJC::currentIndex() const
{
    const QModelIndex current = m_DBGrid->currentIndex();
    // A model row past the end of m_sheets counts as no selection, so callers can index m_sheets
    // with any non-negative result.
    return current.isValid() && current.row() < m_sheets.size() ? current.row() : -1;
}

void Tm_FrameCaseFZJC::selectSheet(int index)
{
    // Any index outside m_sheets, including -1, clears the current index.
    if (index < 0 || index >= m_sheets.size()) {
        m_DBGrid->setCurrentIndex(QModelIndex());
        return;
    }
    m_DBGrid->setCurrentIndex(m_model->index(index, 0));
    m_DBGrid->selectRow(index);
}

void Tm_FrameCaseFZJC::showImage(QLabel *label, const QImage &image)
{
    // A null image empties the label, and adjustSize then shrinks it so the scroll area keeps no
    // stale extent.
    if (image.isNull()) {
        label->clear();
        label->adjustSize();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.isNull()) { // no memory for it on screen
        label->setText(kTooLarge);
    } else {
        label->setPixmap(pixmap);
    }
    // The label takes the picture's full size, so the surrounding scroll area scrolls over
    // unscaled pixels.
    label->adjustSize();
}

void Tm_FrameCaseFZJC::showCurrent()
{
    // Reset first, so any failure below leaves no picture and shows no message: a closed page, no
    // row, a failed read, empty content or undecodable bytes.
    m_listPicture = QImage();
    const int index = currentIndex();
    if (m_open && index >= 0) {
        QByteArray bytes;
        QImage image;
        if (ExamStore(Tm_CaseDataModule::currentMainDb()).SheetContent(m_sheets.at(index).recordSN, &bytes) && !bytes.isEmpty()
            && JpegCodec::decode(bytes, &image))
            m_listPicture = image;
    }
    showImage(m_Image_List, m_listPicture);
}

bool Tm_FrameCaseFZJC::ReadScan(const QString &file, QImage *image, QString *message)
{
    // Its size first, so a huge scan is turned away before any pixel memory is taken.
    QImageReader reader(file, "jpeg");
    const QSize size = reader.size();
    // qint64 keeps the product from overflowing int: 50000 by 50000 is 2.5 billion pixels, past
    // the 32-bit range. An invalid size, from a header the reader cannot parse, skips this check,
    // and the decode below then reports the format.
    if (size.isValid() && qint64(size.width()) * size.height() > JpegCodec::MaxPixels) {
        *message = QStringLiteral("图片太大,无法导入!请把扫描分辨率调低后再试.");
        return false;
    }
    if (!JpegCodec::decodeFile(file, image) || image->isNull()) {
        *message = QStringLiteral("你选择的图片格式不能识别,只支持JPG文件格式!");
        return false;
    }
    return true;
}

void Tm_FrameCaseFZJC::m_SpeedButton_ImportJPEGClick()
{
    // The patient's name goes into the dialog title; without a case it is left empty.
    const QString name = caseObject() ? caseObject()->PatientName : QString();
    const QString file = Prompter::instance().openFileName(QStringLiteral("选择病人") + name + QStringLiteral("的检验单扫描图片"),
                                                           QString(), kJpegFilter);
    if (file.isEmpty())
        return;
    QImage image;
    QString message;
    if (!ReadScan(file, &image, &message)) {
        Prompter::instance().message(message, kPrompt, Prompter::Icon::Error);
        return;
    }
    // The scan is only held and shown here; nothing reaches the database until
    // m_SpeedButton_AppendClick.
    m_newPicture = image;
    showImage(m_Image_New, m_newPicture);
}

void Tm_FrameCaseFZJC::m_Label_ReportTimeClick()
{
    QString value;
    // Only a return value of 1 from InputText is taken as a chosen value; anything else leaves the
    // time untouched.
    if (InputText(QStringLiteral("请选择检查报告时间:"), value, 3) != 1)
        return;
    // The text must match yyyy-MM-dd hh:mm:ss exactly, or the invalid-time message is shown.
    const QDateTime chosen = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!chosen.isValid()) {
        Prompter::instance().message(QStringLiteral("输入的时间无效!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    m_DateTimePicker_DateTime->setDateTime(chosen);
}

void Tm_FrameCaseFZJC::m_SpeedButton_AppendClick()
{
    // Checking the button's enabled state keeps the add right in force on every call path, not
    // just a button click.
    if (!caseObject() || !m_SpeedButton_Append->isEnabled())
        return;
    Prompter &prompter = Prompter::instance();
    if (m_newPicture.isNull()) {
        prompter.message(QStringLiteral("要保存该检验单必须导入其对应的扫描JPEG图片!"), kPrompt, Prompter::Icon::Information);
        return;
    }
    ExamStore::Sheet sheet;
    sheet.caseSN = caseObject()->CaseNumber;
    // The number and the reporter are already bounded by setMaxLength; only the two memos are
    // checked below.
    sheet.noteID = m_Edit_JYNoteID->text().trimmed();
    sheet.dateTime = m_DateTimePicker_DateTime->dateTime();
    sheet.reportWorker = m_Edit_ReportWorker->text().trimmed();
    sheet.result = m_Memo_Result->toPlainText().trimmed();
    sheet.memo = m_Memo_Memo->toPlainText().trimmed();
    // The two memos have no length limit of their own; the columns have.
    const int resultLimit = Schema::maxLength(QStringLiteral("ZYBL_FZJCLibrary"), QStringLiteral("Result"));
    const int memoLimit = Schema::maxLength(QStringLiteral("ZYBL_FZJCLibrary"), QStringLiteral("Memo"));
    if (sheet.result.size() > resultLimit || sheet.memo.size() > memoLimit) {
        // The message names the smaller of the two limits.
        prompter.message(QStringLiteral("检查结论和备注描述各不能超过%1个字!").arg(qMin(resultLimit, memoLimit)), kPrompt,
                         Prompter::Icon::Error);
        return;
    }
    // The held image is encoded again into JPEG bytes for the content column.
    if (!JpegCodec::encode(m_newPicture, &sheet.content)) {
        prompter.message(QStringLiteral("检查单图片无法保存!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    // AddSheet fills recordSN on success, and reload uses it to select the new row.
    int recordSN = -1;
    switch (ExamStore(Tm_CaseDataModule::currentMainDb()).AddSheet(sheet, &recordSN)) {
    case ExamStore::Addition::Added:
        break;
    case ExamStore::Addition::NoSerial:
        prompter.message(QStringLiteral("取不到新的检查单序号,检查单未保存!请稍后再试."), kPrompt, Prompter::Icon::Error);
        return;
    case ExamStore::Addition::Failed:
        prompter.message(QStringLiteral("检查单保存失败!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    // Setting m_open lets showCurrent decode the new sheet's picture even if the page had not been
    // activated.
    m_open = true;
    reload(recordSN);
    // Switches to the list tab, where the saved sheet is now current.
    m_PageControl->setCurrentIndex(1);
}

void Tm_FrameCaseFZJC::m_SpeedButton_DeleteNoteClick()
{
    const int index = currentIndex();
    // The same enabled-state check as for adding, so the delete right applies however this is
    // called.
    if (!caseObject() || !m_SpeedButton_DeleteNote->isEnabled() || m_sheets.isEmpty() || index < 0)
        return;
    const ExamStore::Sheet sheet = m_sheets.at(index);
    // The confirmation is asked only when the HintDeleteData setting is on; otherwise the sheet is
    // deleted at once.
    if (Settings::flag(Setting::HintDeleteData)
        && !Prompter::instance().question(QStringLiteral("将要删除的检验单序号是: ") + QString::number(sheet.recordSN)
                                              + QStringLiteral("\r\n\r\n确认要删除吗?"),
                                          kPrompt))
        return;
    // The delete names both recordSN and caseSN. On failure the list is reloaded so that it shows
    // what is really stored.
    if (!ExamStore(Tm_CaseDataModule::currentMainDb()).DeleteSheet(sheet.recordSN, sheet.caseSN)) {
        Prompter::instance().message(QStringLiteral("检验单删除失败!该检验单可能已被他人删除."), kPrompt, Prompter::Icon::Error);
        reload();
        return;
    }
    // m_sheets still holds the old list here, since the argument is worked out before reload runs.
    // The next sheet is selected, else the previous one, else none: with sheets 3, 5 and 8,
    // deleting 5 selects 8, deleting 8 selects 5, and deleting the only sheet passes -1.
    reload(index + 1 < m_sheets.size() ? m_sheets.at(index + 1).recordSN : (index > 0 ? m_sheets.at(index - 1).recordSN : -1));
}

void Tm_FrameCaseFZJC::m_SpeedButton_ExternalViewerClick()
{
    // Hands the current list picture to the viewer named by the setting read in ActivatePage; a
    // null picture gets the nothing-to-view text.
    PictureViewer::View(m_viewer, m_listPicture, QStringLiteral("当前无图片可浏览!"));
}

QWidget *Tm_FrameCaseFZJC::board(int which) const
{
    // The scroll area around the picture: the label sits in its viewport.
    QLabel *picture = which == 1 ? m_Image_2 : m_Image_1;
    // Null until the label has been wrapped by scrolled(). Any value of which other than 1 means
    // the first board.
    return picture && picture->parentWidget() ? picture->parentWidget()->parentWidget() : nullptr;
}

void Tm_FrameCaseFZJC::dropOnComparison(int which)
{
    // The board keeps its own copy in m_compare, so its picture stays after the list moves to
    // another row.
    const int i = which == 1 ? 1 : 0;
    m_compare[i] = m_listPicture;
    showImage(i == 0 ? m_Image_1 : m_Image_2, m_compare[i]);
}

bool Tm_FrameCaseFZJC::eventFilter(QObject *watched, QEvent *event)
{
    // The list's picture (or a row of the list) is dragged onto a comparison board.
    if (!m_Image_List || !m_Image_1 || !m_Image_2) // still being built
        return TCasePage::eventFilter(watched, event);
    if (watched == m_Image_List || watched == m_DBGrid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_dragStart = static_cast<QMouseEvent *>(event)->position().toPoint();
        // A drag starts only with the left button held, a picture present and the pointer moved at
        // least the platform's drag distance in Manhattan length. With a distance of 4, pressing
        // at (10,10) and moving to (13,12) gives 3+2=5, which starts it.
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)
            && !m_listPicture.isNull()
            && (static_cast<QMouseEvent *>(event)->position().toPoint() - m_dragStart).manhattanLength()
                   >= QApplication::startDragDistance()) {
            // The drag's source is always m_Image_List, even when it began on a grid row, because
            // the boards accept only that source.
            auto *drag = new QDrag(m_Image_List);
            auto *data = new QMimeData;
            data->setData(kMime, QByteArray("sheet"));
            drag->setMimeData(data);
            drag->setPixmap(QPixmap::fromImage(m_listPicture.scaled(96, 96, Qt::KeepAspectRatio)));
            // exec runs until the drop or a cancel, and the move event is then consumed.
            drag->exec(Qt::CopyAction);
            return true;
        }
    }
    if (watched == m_Image_1 || watched == m_Image_2) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            // Any other drag is ignored but still consumed, so the label never handles a foreign
            // drag.
            if (drag->mimeData()->hasFormat(kMime) && drag->source() == m_Image_List)
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            // A drop from any other source is consumed without changing the board.
            if (drop->source() == m_Image_List) {
                dropOnComparison(watched == m_Image_1 ? 0 : 1);
                drop->acceptProposedAction();
            }
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == board(0) || watched == board(1))) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With no list picture the key is still consumed, but the board is left as it is.
            if (!m_listPicture.isNull())
                dropOnComparison(watched == board(1) ? 1 : 0);
            return true;
        }
    }
    if (watched == m_Label_ReportTime && event->type() == QEvent::KeyPress && m_Label_ReportTime->isEnabled()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_Label_ReportTimeClick();
            return true;
        }
    }
    // Release of any mouse button counts as a click, and only while the label is enabled.
    if (watched == m_Label_ReportTime && event->type() == QEvent::MouseButtonRelease && m_Label_ReportTime->isEnabled()) {
        m_Label_ReportTimeClick();
        return true;
    }
    return TCasePage::eventFilter(watched, event);
}

// Draws one sheet: a title band, the particulars line, a caption, the conclusion box, then the
// picture in the space left. Returns where the picture went, or an empty QRect when there is no
// picture or no room.
QRect Tm_FrameCaseFZJC::RenderSheet(PrintJob &job, const SheetPrint &sheet, const QImage &picture)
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
    p.setFont(titleFont);
    p.setPen(PrintJob::titleColor());
    const QFontMetrics tm = p.fontMetrics();
    // The title band is one line of the title font: its height plus leading.
    const int bandBottom = margins.top + tm.height() + tm.leading();
    p.drawText(QRect(left, margins.top, right - left, bandBottom - margins.top), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               Settings::text(Setting::UnitName, Settings::kClinicUnitName) + QStringLiteral("辅检报告单"));

    p.setFont(PrintJob::bodyFont());
    p.setPen(PrintJob::bodyColor());
    const QFontMetrics fm = p.fontMetrics();
    const int L = fm.height() + fm.leading();
    int y = bandBottom;
    const QString particulars = QStringLiteral("姓名:") + sheet.patientName + QStringLiteral("  性别:") + sheet.patientSex
                                + QStringLiteral("  年龄:") + sheet.age + QStringLiteral("  检验单号:") + TrimRight(sheet.noteID)
                                + QStringLiteral("  报告时间:") + sheet.dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    p.drawText(QRect(left, y, right - left, L), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(particulars, Qt::ElideRight, right - left));
    y += L;
    p.drawText(QRect(left, y, right - left, L), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("报告提示:"));
    y += L;
    // The conclusion in a box four lines high; what does not fit is left out.
    const QRect box(left, y, right - left, 4 * L);
    // Shrinking by one pixel keeps the frame's right and bottom edges inside the box.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    const QByteArray result = Gbk::fromUnicode(TrimRight(sheet.result));
    // The conclusion goes to PrintTextInRect as GBK bytes, all of them from 0 to size, inset by
    // half an average character width on each side.
    PrintTextInRect(p, box.adjusted(fm.averageCharWidth() / 2, 0, -fm.averageCharWidth() / 2, 0), result, 0, int(result.size()));

    // The picture below, as large as the space left allows, in its proportions.
    const QRect room(QPoint(left, box.bottom() + 1 + L), QPoint(right, bottom));
    if (picture.isNull() || room.width() <= 0 || room.height() <= 0)
        return QRect();
    // The picture keeps its proportions: a 2000 by 1000 picture in a 600 by 800 room becomes 600
    // by 300, drawn at the room's top left.
    const QSize size = picture.size().scaled(room.size(), Qt::KeepAspectRatio);
    const QRect target(room.topLeft(), size);
    p.drawImage(target, picture);
    return target;
}

bool Tm_FrameCaseFZJC::PrintPage()
{
    const int index = currentIndex();
    // Printing needs both a decoded picture and a valid current row, because the text fields come
    // from m_sheets.
    if (m_listPicture.isNull() || m_sheets.isEmpty() || index < 0 || !caseObject()) {
        Prompter::instance().message(QStringLiteral("当前无可打印的报告单!"), kPrompt, Prompter::Icon::Information);
        return true; // told already; nothing failed
    }
    const ExamStore::Sheet &s = m_sheets.at(index);
    // The printout uses the case's name, sex and age display with the sheet's own number, time and
    // conclusion. The picture is the one already decoded for the list, not read from the database
    // again.
    const SheetPrint sheet{caseObject()->PatientName, caseObject()->PatientSex, caseObject()->AgeDisplay, s.noteID, s.dateTime, s.result};
    const QImage picture = m_listPicture;
    ShowPrintPreview(QStringLiteral("青岚舟病历系统-检验单打印"), [&](PrintJob &job) { RenderSheet(job, sheet, picture); }, this);
    return true;
}
