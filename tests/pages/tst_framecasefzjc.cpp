// The examination sheets page: rights, import of a real and a broken JPEG,
// saving under a new serial number (and refusing when none can be drawn),
// the list with the picture, comparing, the external viewer's private file,
// delete with its question, activate and deactivate, and the printed sheet.
#include "case/caseobject.h"
#include "case/casestore.h"
#include "common/pdftext.h"
#include "common/recordingdevice.h"
#include "common/scriptedprompter.h"
#include "core/casedatamodule.h"
#include "core/jpegcodec.h"
#include "core/rights.h"
#include "core/settings.h"
#include "pages/examstore.h"
#include "pages/framecasefzjc.h"
#include "ui/pictureviewer.h"
#include "ui/printjob.h"

#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kCase = 31;
constexpr quint32 kAll = Rights::ReadExamination | Rights::AddExamination | Rights::DeleteExamination;

QImage testImage(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestFrameCaseFZJC : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Tm_CaseDataModule> m_module;
    TCaseObject m_case;

    std::unique_ptr<Tm_FrameCaseFZJC> attached(quint32 rights = kAll)
    {
        CUserSecurityData user;
        user.UserName = QStringLiteral("李医生");
        user.UserSN = 3;
        user.Rights = rights;
        auto page = std::make_unique<Tm_FrameCaseFZJC>();
        page->resize(1000, 700);
        page->AttachCase(m_case, user);
        page->ActivatePage();
        return page;
    }

    int addSheet(const QByteArray &content, const QString &noteID = QStringLiteral("JY-1"))
    {
        ExamStore::Sheet s;
        s.caseSN = kCase;
        s.noteID = noteID;
        s.dateTime = QDateTime(QDate(2026, 7, 1), QTime(9, 30));
        s.result = QStringLiteral("未见异常");
        s.content = content;
        int sn = -1;
        return ExamStore(m_module->mainDb()).AddSheet(s, &sn) == ExamStore::Addition::Added ? sn : -1;
    }

    QByteArray jpeg(const QImage &image)
    {
        QByteArray bytes;
        JpegCodec::encode(image, &bytes);
        return bytes;
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir->filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(bytes);
        return f.fileName();
    }

    int sheetCount() { return int(ExamStore(m_module->mainDb()).ListSheets(kCase).size()); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern")).clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QString error;
        m_module = Tm_CaseDataModule::create(m_dir->path(), &error);
        QVERIFY2(m_module, qPrintable(error));
        m_case = TCaseObject();
        m_case.CaseNumber = kCase;
        m_case.PatientName = QStringLiteral("孙八");
        m_case.PatientSex = QStringLiteral("男");
        m_case.AgeDisplay = QStringLiteral("56岁");
        NewCase n;
        n.caseSN = kCase;
        n.patientName = m_case.PatientName;
        QVERIFY(CaseStore(m_module->mainDb()).AddCase(n, m_case));
    }

    void cleanup()
    {
        m_module.reset();
        m_dir.reset();
    }

    void rights_data()
    {
        QTest::addColumn<quint32>("rights");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("append");
        QTest::addColumn<bool>("remove");
        QTest::newRow("none") << quint32(0) << false << false << false;
        QTest::newRow("read only") << quint32(Rights::ReadExamination) << true << false << false;
        QTest::newRow("read and add") << quint32(Rights::ReadExamination | Rights::AddExamination) << true << true << false;
        QTest::newRow("read and delete") << quint32(Rights::ReadExamination | Rights::DeleteExamination) << true << false << true;
    }
    void rights()
    {
        QFETCH(quint32, rights);
        QFETCH(bool, shown);
        QFETCH(bool, append);
        QFETCH(bool, remove);
        addSheet(jpeg(testImage(20, 20, Qt::red)));
        auto page = attached(rights);
        page->show();
        QCOMPARE(page->m_Panel_Content->isVisible(), shown);
        QCOMPARE(page->m_Label_RightHint->isVisible(), !shown);
        QCOMPARE(page->m_Label_RightHint->text(), QStringLiteral("你没有访问门辅助检查的权限"));
        QCOMPARE(page->m_SpeedButton_Append->isEnabled(), append);
        QCOMPARE(page->m_SpeedButton_DeleteNote->isEnabled(), remove);
        QCOMPARE(page->sheets().size(), shown ? 1 : 0);
    }

    void importSaveListCompare()
    {
        auto page = attached();
        const QString broken = writeFile(QStringLiteral("broken.jpg"), QByteArray("\xff\xd8\xff\xe0 not really", 16));
        const QString real = writeFile(QStringLiteral("scan.jpg"), jpeg(testImage(300, 200, Qt::blue)));
        {
            ScriptedPrompter prompter;
            prompter.acknowledge();
            page->m_SpeedButton_AppendClick(); // nothing imported yet
            QCOMPARE(prompter.lastText(), QStringLiteral("要保存该检验单必须导入其对应的扫描JPEG图片!"));
            QCOMPARE(prompter.asked.at(0).icon, Prompter::Icon::Information);
        }
        {
            ScriptedPrompter prompter;
            prompter.answerFile(broken).acknowledge();
            page->m_SpeedButton_ImportJPEGClick();
            QCOMPARE(prompter.asked.at(0).text, QStringLiteral("选择病人孙八的检验单扫描图片"));
            QCOMPARE(prompter.lastText(), QStringLiteral("你选择的图片格式不能识别,只支持JPG文件格式!"));
            QVERIFY(page->newPicture().isNull());
        }
        {
            ScriptedPrompter prompter;
            prompter.answerFile(real);
            page->m_SpeedButton_ImportJPEGClick();
        }
        QCOMPARE(page->newPicture().size(), QSize(300, 200));
        {
            ScriptedPrompter prompter;
            prompter.answerText(QStringLiteral("2026-07-02 15:20:00"));
            page->m_Label_ReportTimeClick();
            QCOMPARE(prompter.asked.at(0).text, QStringLiteral("请选择检查报告时间:"));
        }
        // A conclusion longer than its column is refused, not cut.
        page->m_Memo_Result->setPlainText(QString(251, QChar(u'长')));
        {
            ScriptedPrompter prompter;
            prompter.acknowledge();
            page->m_SpeedButton_AppendClick();
            QCOMPARE(prompter.lastText(), QStringLiteral("检查结论和备注描述各不能超过250个字!"));
            QCOMPARE(sheetCount(), 0);
        }
        page->m_Edit_JYNoteID->setText(QStringLiteral("  XCG-0815 "));
        page->m_Edit_ReportWorker->setText(QStringLiteral("周技师"));
        page->m_Memo_Result->setPlainText(QStringLiteral("白细胞计数正常 \n"));
        page->m_SpeedButton_AppendClick();
        const QList<ExamStore::Sheet> sheets = ExamStore(m_module->mainDb()).ListSheets(kCase);
        QCOMPARE(sheets.size(), 1);
        QVERIFY(sheets.first().recordSN >= 0);
        QCOMPARE(sheets.first().noteID, QStringLiteral("XCG-0815"));
        QCOMPARE(sheets.first().result, QStringLiteral("白细胞计数正常"));
        QCOMPARE(sheets.first().dateTime, QDateTime(QDate(2026, 7, 2), QTime(15, 20)));
        QCOMPARE(page->m_PageControl->currentIndex(), 1);
        QCOMPARE(page->listPicture().size(), QSize(300, 200));
        QCOMPARE(page->m_DBGrid->model()->index(0, 1).data().toString(), QStringLiteral("XCG-0815"));

        // A second, then both side by side.
        addSheet(jpeg(testImage(100, 400, Qt::green)), QStringLiteral("JY-2"));
        page->ActivatePage();
        page->selectSheet(0);
        page->dropOnComparison(0);
        page->selectSheet(1);
        page->dropOnComparison(1);
        QCOMPARE(page->comparisonPicture(0).size(), QSize(300, 200));
        QCOMPARE(page->comparisonPicture(1).size(), QSize(100, 400));
        QVERIFY(page->m_Image_2->pixmap().width() > 0);
        // By keyboard: Space on a board puts the list's picture there.
        page->selectSheet(0);
        QTest::keyClick(page->board(1), Qt::Key_Space);
        QCOMPARE(page->comparisonPicture(1).size(), QSize(300, 200));
    }

    void brokenStoredPictureShowsNothingAndDoesNotPrint()
    {
        addSheet(QByteArray("garbage"));
        auto page = attached();
        QCOMPARE(page->sheets().size(), 1);
        QVERIFY(page->listPicture().isNull());
        ScriptedPrompter prompter;
        prompter.acknowledge();
        QVERIFY(page->PrintPage()); // a refusal, not a printing failure
        QCOMPARE(prompter.lastText(), QStringLiteral("当前无可打印的报告单!"));
        QCOMPARE(prompter.asked.at(0).icon, Prompter::Icon::Information);
    }

    // A header that claims a picture of 65000 x 65000 pixels: refused with a
    // message on import, an empty picture in the list, never a crash.
    void hugePictureIsRefused()
    {
        QByteArray bytes = jpeg(testImage(16, 16, Qt::red));
        const int sof = int(bytes.indexOf(QByteArray("\xff\xc0", 2)));
        QVERIFY(sof > 0);
        for (int i : {5, 6, 7, 8})
            bytes[sof + i] = char(i % 2 ? 0xFD : 0xE8);
        const QString file = writeFile(QStringLiteral("huge.jpg"), bytes);
        auto page = attached();
        {
            ScriptedPrompter prompter;
            prompter.answerFile(file).acknowledge();
            page->m_SpeedButton_ImportJPEGClick();
            QCOMPARE(prompter.lastText(), QStringLiteral("图片太大,无法导入!请把扫描分辨率调低后再试."));
            QCOMPARE(prompter.asked.last().icon, Prompter::Icon::Error);
        }
        QVERIFY(page->newPicture().isNull());
        addSheet(bytes);
        page->ActivatePage();
        QCOMPARE(page->sheets().size(), 1);
        QVERIFY(page->listPicture().isNull());
    }

    void noSerialNumberStoresNothing()
    {
        auto page = attached();
        const QString real = writeFile(QStringLiteral("scan.jpg"), jpeg(testImage(30, 30, Qt::blue)));
        {
            ScriptedPrompter prompter;
            prompter.answerFile(real);
            page->m_SpeedButton_ImportJPEGClick();
        }
        QSqlQuery q(m_module->mainDb());
        QVERIFY(q.exec(QStringLiteral("DROP TABLE \"ZYBL_NextSNTable\"")));
        ScriptedPrompter prompter;
        prompter.acknowledge();
        page->m_SpeedButton_AppendClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("取不到新的检查单序号,检查单未保存!请稍后再试."));
        QSqlQuery c(m_module->mainDb());
        QVERIFY(c.exec(QStringLiteral("SELECT COUNT(*) FROM \"ZYBL_FZJCLibrary\"")) && c.next());
        QCOMPARE(c.value(0).toInt(), 0);
    }

    void deleteAsks_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("asked, no") << "1" << 0 << 2;
        QTest::newRow("asked, yes") << "1" << 1 << 1;
        QTest::newRow("not asked") << "0" << -1 << 1;
    }
    void deleteAsks()
    {
        QFETCH(QString, hint);
        QFETCH(int, answer);
        QFETCH(int, left);
        Settings::setText(Setting::HintDeleteData, hint);
        addSheet(jpeg(testImage(20, 20, Qt::red)));
        const int second = addSheet(jpeg(testImage(20, 20, Qt::red)));
        auto page = attached();
        page->selectSheet(1);
        ScriptedPrompter prompter;
        if (answer == 1)
            prompter.answerYes();
        if (answer == 0)
            prompter.answerNo();
        page->m_SpeedButton_DeleteNoteClick();
        if (answer >= 0)
            QCOMPARE(prompter.asked.at(0).text, QStringLiteral("将要删除的检验单序号是: %1\r\n\r\n确认要删除吗?").arg(second));
        QCOMPARE(sheetCount(), left);
        QCOMPARE(page->sheets().size(), left);
    }

    void activateAndDeactivate()
    {
        addSheet(jpeg(testImage(20, 20, Qt::red)));
        auto page = attached();
        QCOMPARE(page->sheets().size(), 1);
        page->DeactivatePage();
        QCOMPARE(page->sheets().size(), 0);
        QVERIFY(page->listPicture().isNull());
        page->m_DateTimePicker_DateTime->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        page->ActivatePage();
        QCOMPARE(page->sheets().size(), 1);
        QVERIFY(qAbs(page->m_DateTimePicker_DateTime->dateTime().secsTo(QDateTime::currentDateTime())) < 120);
    }

    void externalViewerUsesThePrivateFile()
    {
        const QString log = m_dir->filePath(QStringLiteral("viewed.txt"));
        QFile script(m_dir->filePath(QStringLiteral("viewer.sh")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1.part' && mv '%1.part' '%1'\n").arg(log).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        {
            auto page = attached();
            ScriptedPrompter prompter;
            prompter.acknowledge();
            page->m_SpeedButton_ExternalViewerClick();
            QCOMPARE(prompter.lastText(), QStringLiteral("系统未设置外部图片浏览软件,请进入系统数据维护窗口设置!"));
        }
        Settings::setText(Setting::ExternPictureViewer, script.fileName());
        {
            auto page = attached();
            ScriptedPrompter prompter;
            prompter.acknowledge();
            page->m_SpeedButton_ExternalViewerClick();
            QCOMPARE(prompter.lastText(), QStringLiteral("当前无图片可浏览!"));
        }
        addSheet(jpeg(testImage(64, 48, Qt::yellow)));
        auto page = attached();
        page->m_SpeedButton_ExternalViewerClick();
        QTRY_VERIFY(QFile::exists(log));
        QFile seen(log);
        QVERIFY(seen.open(QIODevice::ReadOnly));
        const QString file = QString::fromUtf8(seen.readAll()).trimmed();
        QCOMPARE(file, PictureViewer::TempFile());
        QVERIFY(!file.startsWith(QStringLiteral("/tmp/HVN")));
        QImage picture;
        QVERIFY(JpegCodec::decodeFile(file, &picture));
        QCOMPARE(picture.size(), QSize(64, 48));
    }

    void printedSheetKeepsThePictureOnThePage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("portrait") << QSize(1000, 1500);
        QTest::newRow("landscape") << QSize(2400, 1000);
        QTest::newRow("very wide") << QSize(4000, 600);
    }
    void printedSheetKeepsThePictureOnThePage()
    {
        QFETCH(QSize, size);
        Settings::setText(Setting::UnitName, QStringLiteral("澄岭市人民医院"));
        Tm_FrameCaseFZJC::SheetPrint sheet{QStringLiteral("孙八"), QStringLiteral("男"), QStringLiteral("56岁"), QStringLiteral("XCG-0815   "),
                                           QDateTime(QDate(2026, 7, 2), QTime(15, 20)), QString()};
        for (int i = 0; i < 12; ++i)
            sheet.result += QStringLiteral("第%1行结论\r\n").arg(i + 1);
        RecordingDevice device;
        PrintJob job(&device, [&] { return device.newPage(); });
        QVERIFY(job.begin(QStringLiteral("青岚舟病历系统-检验单打印")));
        const QRect target = Tm_FrameCaseFZJC::RenderSheet(job, sheet, testImage(size.width(), size.height(), Qt::gray));
        job.end();
        const PrintJob::Margins m = job.margins();
        QCOMPARE(device.pictures.size(), 1);
        const QRectF drawn = device.pictures.first().target;
        QCOMPARE(drawn.toRect(), target);
        QVERIFY(drawn.left() >= m.left);
        QVERIFY(drawn.right() <= device.width() - m.right + 1);
        QVERIFY(drawn.bottom() <= device.height() - m.bottom + 1);
        // Proportions kept, and as large as the room allows one way or the other.
        QVERIFY(qAbs((drawn.width() / drawn.height()) / (double(size.width()) / size.height()) - 1) < 0.01);
        QVERIFY(qAbs(drawn.right() - (device.width() - m.right)) < 3 || qAbs(drawn.bottom() - (device.height() - m.bottom)) < 3);
        const QString text = device.joinedText();
        QVERIFY(text.contains(QStringLiteral("澄岭市人民医院辅检报告单")));
        QVERIFY(text.contains(QStringLiteral("姓名:孙八  性别:男  年龄:56岁  检验单号:XCG-0815  报告时间:2026-07-02 15:20:00")));
        QVERIFY(text.contains(QStringLiteral("报告提示:")));
        QVERIFY(text.contains(QStringLiteral("第4行结论")));
        QVERIFY(!text.contains(QStringLiteral("第5行结论"))); // four lines only
        QCOMPARE(device.page(), 1);
    }

    // ZYBL_SCREENSHOTS=DIR keeps pictures of both tabs there to be looked at.
    void bothTabsRender()
    {
        QImage sheet(600, 800, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        {
            QPainter p(&sheet);
            p.setPen(Qt::black);
            for (int y = 100; y < 700; y += 60)
                p.drawLine(50, y, 550, y);
            p.drawText(QRect(0, 20, 600, 60), Qt::AlignCenter, QStringLiteral("检验报告单"));
        }
        addSheet(jpeg(sheet), QStringLiteral("XCG-1"));
        addSheet(jpeg(testImage(900, 300, Qt::darkRed)), QStringLiteral("ECG-2"));
        auto page = attached();
        page->resize(1100, 760);
        page->show();
        page->selectSheet(0);
        page->dropOnComparison(0);
        page->selectSheet(1);
        page->dropOnComparison(1);
        {
            const QString file = writeFile(QStringLiteral("new.jpg"), jpeg(sheet));
            ScriptedPrompter prompter;
            prompter.answerFile(file);
            page->m_SpeedButton_ImportJPEGClick();
        }
        const QString keep = qEnvironmentVariable("ZYBL_SCREENSHOTS");
        for (int tab = 0; tab < 2; ++tab) {
            page->m_PageControl->setCurrentIndex(tab);
            const QImage shot = page->grab().toImage();
            QVERIFY(!shot.isNull());
            if (!keep.isEmpty())
                shot.save(QDir(keep).filePath(QStringLiteral("examinations-%1.png").arg(tab)));
        }
    }

    void printsToPdf()
    {
        addSheet(jpeg(testImage(800, 500, Qt::darkCyan)), QStringLiteral("ECG-7"));
        auto page = attached();
        const ExamStore::Sheet &s = page->sheets().first();
        const Tm_FrameCaseFZJC::SheetPrint sheet{m_case.PatientName, m_case.PatientSex, m_case.AgeDisplay, s.noteID, s.dateTime, s.result};
        const QString pdf = m_dir->filePath(QStringLiteral("sheet.pdf"));
        const QImage picture = page->listPicture();
        QString error;
        QVERIFY2(PrintToPdf(pdf, QStringLiteral("青岚舟病历系统-检验单打印"), [&](PrintJob &job) { Tm_FrameCaseFZJC::RenderSheet(job, sheet, picture); },
                            &error),
                 qPrintable(error));
        if (const QString keep = qEnvironmentVariable("ZYBL_KEEP_PRINTS"); !keep.isEmpty())
            QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("exam-sheet.pdf")));
        const QString text = PdfText(pdf);
        for (const char *t : {"澄岭市某诊所辅检报告单", "姓名:孙八", "检验单号:ECG-7", "报告提示:", "未见异常"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
    }
};

QTEST_MAIN(TestFrameCaseFZJC)
#include "tst_framecasefzjc.moc"
