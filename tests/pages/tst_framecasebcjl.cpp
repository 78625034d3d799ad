// The progress notes page: rights, writing a note (time through its label,
// trimmed title, phrases at the end, content right-trimmed), the list and the
// preview of one or all notes without moving the selection, the delete with
// its checks and question (audited meanwhile on another workstation
// included), and the printed note page by page.
#include "case/caseobject.h"
#include "case/casestore.h"
#include "common/pdftext.h"
#include "common/recordingdevice.h"
#include "common/scriptedprompter.h"
#include "core/casedatamodule.h"
#include "core/rights.h"
#include "core/settings.h"
#include "pages/framecasebcjl.h"
#include "pages/progressnotestore.h"
#include "ui/printjob.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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

constexpr int kCase = 17;
constexpr quint32 kAll = Rights::ReadProgressNotes | Rights::AddProgressNotes | Rights::DeleteProgressNotes;

QAction *findAction(QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions()) {
        if (a->menu()) {
            if (QAction *inner = findAction(a->menu(), caption))
                return inner;
        } else if (a->text() == caption) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

class TestFrameCaseBCJL : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Tm_CaseDataModule> m_module;
    TCaseObject m_case;
    int m_writer = -1;

    CUserSecurityData doctor(quint32 rights = kAll)
    {
        CUserSecurityData user;
        user.UserName = QStringLiteral("王医生");
        user.UserSN = m_writer;
        user.Rights = rights;
        return user;
    }

    std::unique_ptr<Tm_FrameCaseBCJL> attached(quint32 rights = kAll)
    {
        auto page = std::make_unique<Tm_FrameCaseBCJL>();
        page->resize(900, 600);
        page->AttachCase(m_case, doctor(rights));
        page->ActivatePage();
        return page;
    }

    int addNote(const QString &title, const QString &content, const QDateTime &when, bool audited = false)
    {
        ProgressNoteStore::Note n;
        n.caseSN = kCase;
        n.title = title;
        n.content = content;
        n.dateTime = when;
        n.upperWriterSN = m_writer;
        int sn = -1;
        ProgressNoteStore store(m_module->mainDb());
        if (!store.AddNote(n, &sn) || (audited && !store.SetAudited(sn, true)))
            return -1;
        return sn;
    }

    int noteCount()
    {
        return int(ProgressNoteStore(m_module->mainDb()).ListNotes(kCase).size());
    }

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
        m_case.PatientName = QStringLiteral("赵六");
        NewCase n;
        n.caseSN = kCase;
        n.patientName = m_case.PatientName;
        QVERIFY(CaseStore(m_module->mainDb()).AddCase(n, m_case));
        QSqlQuery q(m_module->mainDb());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO \"GLOBAL_UserLib\" (\"UserName\", \"Property\") VALUES ('王医生', 0) RETURNING \"RecordSN\"")));
        QVERIFY(q.next());
        m_writer = q.value(0).toInt();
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
        QTest::newRow("add and delete without read") << quint32(Rights::AddProgressNotes | Rights::DeleteProgressNotes) << false
                                                     << false << false; // nothing to press on a hidden page
        QTest::newRow("read only") << quint32(Rights::ReadProgressNotes) << true << false << false;
        QTest::newRow("read and add") << quint32(Rights::ReadProgressNotes | Rights::AddProgressNotes) << true << true << false;
        QTest::newRow("read and delete") << quint32(Rights::ReadProgressNotes | Rights::DeleteProgressNotes) << true << false << true;
    }
    void rights()
    {
        QFETCH(quint32, rights);
        QFETCH(bool, shown);
        QFETCH(bool, append);
        QFETCH(bool, remove);
        addNote(QStringLiteral("首次病程记录"), QStringLiteral("内容"), QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
        auto page = attached(rights);
        page->show();
        QCOMPARE(page->m_Panel_Content->isVisible(), shown);
        QCOMPARE(page->m_Label_RightHint->isVisible(), !shown);
        QCOMPARE(page->m_Label_RightHint->text(), QStringLiteral("你没有访问门诊记录的权限"));
        QCOMPARE(page->m_SpeedButton_Append->isEnabled(), append);
        QCOMPARE(page->m_SpeedButton_Delete->isEnabled(), remove);
        QCOMPARE(page->notes().size(), shown ? 1 : 0); // nothing is read without the right
    }

    void writesANoteFromThePhraseMenu()
    {
        auto page = attached();
        QVERIFY(!page->m_DateTimePicker->isEnabled());
        {
            // The time changes only through its label.
            ScriptedPrompter prompter;
            prompter.answerText(QStringLiteral("2026-03-01 08:30:00"));
            QTest::mouseClick(page->v, Qt::LeftButton);
            QCOMPARE(prompter.asked.at(0).text, QStringLiteral("请输入病程记录时间:"));
            QCOMPARE(prompter.asked.at(0).mode, 3);
        }
        QCOMPARE(page->m_DateTimePicker->dateTime(), QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
        page->m_ComboBox_Title->setCurrentIndex(1); // "    医师查房记录"
        page->m_Memo_Content->setPlainText(QStringLiteral("患者诉头痛减轻。"));
        // Phrases go to the end whatever the cursor's place.
        QTextCursor cursor = page->m_Memo_Content->textCursor();
        cursor.movePosition(QTextCursor::Start);
        page->m_Memo_Content->setTextCursor(cursor);
        findAction(page->m_PopupMenu_MZJC, QStringLiteral("白细胞(WBC)"))->trigger();
        findAction(page->m_PopupMenu_MZJC, QStringLiteral("心电图"))->trigger();
        page->m_Memo_Content->appendPlainText(QStringLiteral("  \n\n  "));
        page->m_SpeedButton_AppendClick();

        const QList<ProgressNoteStore::Note> notes = ProgressNoteStore(m_module->mainDb()).ListNotes(kCase);
        QCOMPARE(notes.size(), 1);
        const ProgressNoteStore::Note &n = notes.first();
        QCOMPARE(n.title, QStringLiteral("医师查房记录"));
        QCOMPARE(n.content, QStringLiteral("患者诉头痛减轻。 白细胞(WBC):    ×10^9/升 心电图:"));
        QCOMPARE(n.dateTime, QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
        QCOMPARE(n.upperWriterSN, m_writer);
        QCOMPARE(n.lowerWriterSN, -1);
        QVERIFY(!n.audited);
        // The list tab shows it, previewed; the new-note tab keeps its text.
        QCOMPARE(page->m_PageControl->currentIndex(), 1);
        QCOMPARE(page->m_DBGrid->model()->rowCount(), 1);
        QCOMPARE(page->m_DBGrid->model()->index(0, 0).data().toString(), QStringLiteral("2026-03-01 08:30"));
        QCOMPARE(page->m_DBGrid->model()->index(0, 2).data().toString(), QStringLiteral("王医生"));
        QCOMPARE(page->m_DBGrid->model()->index(0, 3).data().toString(), QStringLiteral("未审核"));
        QCOMPARE(page->previewText(), QStringLiteral("2026-03-01 08:30\t医师查房记录\r\n患者诉头痛减轻。 白细胞(WBC):    ×10^9/升 心电图:"
                                                     "\r\n书写者:王医生"));
        QVERIFY(page->m_Memo_Content->toPlainText().startsWith(QStringLiteral("患者诉头痛减轻。")));
    }

    void everyPhrase_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("phrase");
        for (const Tm_FrameCaseBCJL::Phrase &p : Tm_FrameCaseBCJL::Phrases())
            QTest::newRow(qPrintable(p.group + QLatin1Char('/') + p.caption)) << p.caption << p.phrase;
    }
    void everyPhrase()
    {
        QFETCH(QString, caption);
        QFETCH(QString, phrase);
        QCOMPARE(Tm_FrameCaseBCJL::Phrases().size(), 38);
        auto page = attached();
        page->m_Memo_Content->setPlainText(QStringLiteral("前文"));
        QAction *action = findAction(page->m_PopupMenu_MZJC, caption);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(page->m_Memo_Content->toPlainText(), QStringLiteral("前文") + phrase);
        QVERIFY(phrase.startsWith(QLatin1Char(' ')));
    }

    void phraseGroups()
    {
        auto page = attached();
        QStringList groups;
        for (QAction *a : page->m_PopupMenu_MZJC->actions())
            if (a->menu())
                groups << a->text();
        QCOMPARE(groups, QStringList({"血常规", "小便常规", "大便常规", "血脂", "电解质", "肾功能"}));
        QCOMPARE(findAction(page->m_PopupMenu_MZJC, QStringLiteral("结肠镜检查示"))->parent(), page->m_PopupMenu_MZJC);
    }

    void blankNoteIsRefused()
    {
        auto page = attached();
        page->m_Memo_Content->setPlainText(QStringLiteral("  \r\n \n\t "));
        ScriptedPrompter prompter;
        prompter.acknowledge();
        page->m_SpeedButton_AppendClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("必须输入有效内容才能保存!"));
        QCOMPARE(prompter.asked.at(0).icon, Prompter::Icon::Information);
        QCOMPARE(noteCount(), 0);
    }

    void previewOfAllKeepsTheSelection()
    {
        const int a = addNote(QStringLiteral("首次病程记录"), QStringLiteral("第一条\r\n第二行"), QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
        addNote(QStringLiteral("    讨论记录"), QStringLiteral("第二条  "), QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
        addNote(QStringLiteral("查房"), QStringLiteral("第三条"), QDateTime(QDate(2026, 1, 3), QTime(8, 0)));
        auto page = attached();
        QCOMPARE(page->currentIndex(), 0);
        page->setPreviewRange(1);
        const QList<ProgressNoteStore::Note> &notes = page->notes();
        QCOMPARE(page->previewText(), Tm_FrameCaseBCJL::NoteText(notes.at(0)) + "\n\n" + Tm_FrameCaseBCJL::NoteText(notes.at(1))
                                          + "\n\n" + Tm_FrameCaseBCJL::NoteText(notes.at(2)) + "\n\n");
        QCOMPARE(page->currentIndex(), 0); // nobody chose the last one
        QCOMPARE(page->notes().at(page->currentIndex()).recordSN, a);
        QCOMPARE(Tm_FrameCaseBCJL::NoteText(notes.at(1)), QStringLiteral("2026-01-02 08:00\t讨论记录\r\n第二条\r\n书写者:王医生"));
        // Later row changes leave the whole view alone; item 0 shows the current one again.
        page->selectNote(2);
        QVERIFY(page->previewText().startsWith(QStringLiteral("2026-01-01")));
        page->setPreviewRange(0);
        QCOMPARE(page->previewText(), Tm_FrameCaseBCJL::NoteText(notes.at(2)));
    }

    void deleteRefusals_data()
    {
        QTest::addColumn<bool>("withNote");
        QTest::addColumn<bool>("audited");
        QTest::addColumn<QString>("message");
        QTest::newRow("no notes") << false << false << "当前无可删除的病程记录!";
        QTest::newRow("audited") << true << true << "当前病程记录已审核通过,不能删除!";
    }
    void deleteRefusals()
    {
        QFETCH(bool, withNote);
        QFETCH(bool, audited);
        QFETCH(QString, message);
        if (withNote)
            addNote(QStringLiteral("首次"), QStringLiteral("内容"), QDateTime(QDate(2026, 2, 1), QTime(10, 0)), audited);
        auto page = attached();
        ScriptedPrompter prompter;
        prompter.acknowledge();
        page->m_SpeedButton_DeleteClick();
        QCOMPARE(prompter.lastText(), message);
        QCOMPARE(prompter.asked.at(0).icon, Prompter::Icon::Error);
        QCOMPARE(noteCount(), withNote ? 1 : 0);
    }

    void deleteAsks_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("answer"); // -1 none asked, 0 no, 1 yes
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
        addNote(QStringLiteral("首次"), QStringLiteral("一"), QDateTime(QDate(2026, 2, 1), QTime(10, 0)));
        const int second = addNote(QStringLiteral("二次"), QStringLiteral("二"), QDateTime(QDate(2026, 2, 2), QTime(11, 5, 7)));
        auto page = attached();
        page->selectNote(1);
        ScriptedPrompter prompter;
        if (answer == 1)
            prompter.answerYes();
        else if (answer == 0)
            prompter.answerNo();
        page->m_SpeedButton_DeleteClick();
        if (answer >= 0)
            QCOMPARE(prompter.asked.at(0).text, QStringLiteral("确认要删除以下病程记录吗?\r\n\r\n书写时间:2026-02-02 11:05:07"));
        QCOMPARE(noteCount(), left);
        QCOMPARE(page->notes().size(), left);
        if (left == 1)
            QVERIFY(page->notes().first().recordSN != second);
    }

    void auditedMeanwhileIsNotDeleted()
    {
        const int sn = addNote(QStringLiteral("首次"), QStringLiteral("一"), QDateTime(QDate(2026, 2, 1), QTime(10, 0)));
        auto page = attached();
        // Another workstation audits it after this one listed it.
        QVERIFY(ProgressNoteStore(m_module->mainDb()).SetAudited(sn, true));
        ScriptedPrompter prompter;
        prompter.answerYes().acknowledge();
        page->m_SpeedButton_DeleteClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("当前病程记录已审核通过,不能删除!"));
        QCOMPARE(noteCount(), 1);
        QCOMPARE(page->m_DBGrid->model()->index(0, 3).data().toString(), QStringLiteral("已审核"));
    }

    void printWithoutNotesIsRefused()
    {
        auto page = attached();
        ScriptedPrompter prompter;
        prompter.acknowledge();
        QVERIFY(page->PrintPage()); // a refusal, not a printing failure
        QCOMPARE(prompter.lastText(), QStringLiteral("当前没有病程记录内容,不能打印"));
    }

    void longNotePrintsPageByPage()
    {
        Settings::setText(Setting::UnitName, QStringLiteral("澄岭市人民医院"));
        QString content;
        for (int i = 1; i <= 150; ++i)
            content += QStringLiteral("第%1行 病情平稳,继续当前治疗方案。\r\n").arg(i);
        ProgressNoteStore::Note n;
        n.dateTime = QDateTime(QDate(2026, 3, 4), QTime(7, 45));
        n.title = QStringLiteral("  医师查房记录 ");
        n.content = content;
        n.writerName = QStringLiteral("王医生");
        const QString text = Tm_FrameCaseBCJL::NoteText(n);

        RecordingDevice device;
        PrintJob job(&device, [&] { return device.newPage(); });
        QVERIFY(job.begin(QStringLiteral("青岚舟病历系统-病程记录打印")));
        QVERIFY(Tm_FrameCaseBCJL::RenderNote(job, text));
        job.end();
        QVERIFY(device.page() >= 3);
        const PrintJob::Margins m = job.margins();
        for (int page = 1; page <= device.page(); ++page)
            QVERIFY2(device.joinedText(page).contains(QStringLiteral("澄岭市人民医院病程记录")), qPrintable(QString::number(page)));
        const QString all = device.joinedText();
        QVERIFY(all.contains(QStringLiteral("2026-03-04 07:45")));
        QVERIFY(all.contains(QStringLiteral("第150行")));
        QVERIFY(all.contains(QStringLiteral("书写者:王医生")));
        for (const RecordingDevice::Text &t : device.texts) {
            QVERIFY(t.baseline.y() <= device.height() - m.bottom);
            QVERIFY(t.baseline.x() >= m.left - 1);
        }
    }

    void printerThatCannotAdvanceStops()
    {
        // A body font taller than the space under the title: nothing fits.
        Settings::setText(Setting::FixedFontSize, QStringLiteral("400"));
        Settings::setText(Setting::Bottom, QStringLiteral("250"));
        ProgressNoteStore::Note n;
        n.dateTime = QDateTime(QDate(2026, 3, 4), QTime(7, 45));
        n.content = QStringLiteral("内容");
        RecordingDevice device;
        PrintJob job(&device, [&] { return device.newPage(); });
        QVERIFY(job.begin(QStringLiteral("青岚舟病历系统-病程记录打印")));
        QVERIFY(!Tm_FrameCaseBCJL::RenderNote(job, Tm_FrameCaseBCJL::NoteText(n)));
        job.end();
        QVERIFY(device.page() <= 2);
    }

    // ZYBL_SCREENSHOTS=DIR keeps pictures of both tabs there to be looked at.
    void bothTabsRender()
    {
        addNote(QStringLiteral("首次病程记录"), QStringLiteral("患者因反复胸闷3天入院。\r\n查体:双肺呼吸音粗。"), QDateTime(QDate(2026, 3, 1), QTime(8, 30)), true);
        addNote(QStringLiteral("主治医师查房记录"), QStringLiteral("胸闷较前减轻。 白细胞(WBC): 6.8 ×10^9/升"), QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        auto page = attached();
        page->resize(1000, 640);
        page->show();
        page->m_Memo_Content->setPlainText(QStringLiteral("患者今日精神可。 血K+: 4.1 mmol/L"));
        const QString keep = qEnvironmentVariable("ZYBL_SCREENSHOTS");
        for (int tab = 0; tab < 2; ++tab) {
            page->m_PageControl->setCurrentIndex(tab);
            const QImage shot = page->grab().toImage();
            QVERIFY(!shot.isNull());
            if (!keep.isEmpty())
                shot.save(QDir(keep).filePath(QStringLiteral("progress-notes-%1.png").arg(tab)));
        }
    }

    void printsToPdf()
    {
        addNote(QStringLiteral("首次病程记录"), QStringLiteral("患者一般情况可。"), QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
        auto page = attached();
        const QString pdf = m_dir->filePath(QStringLiteral("note.pdf"));
        const QString text = Tm_FrameCaseBCJL::NoteText(page->notes().first());
        QString error;
        QVERIFY2(PrintToPdf(pdf, QStringLiteral("青岚舟病历系统-病程记录打印"), [&](PrintJob &job) { Tm_FrameCaseBCJL::RenderNote(job, text); },
                            &error),
                 qPrintable(error));
        if (const QString keep = qEnvironmentVariable("ZYBL_KEEP_PRINTS"); !keep.isEmpty())
            QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("progress-note.pdf")));
        const QString printed = PdfText(pdf);
        for (const char *t : {"澄岭市某医院病程记录", "2026-03-01 08:30", "首次病程记录", "患者一般情况可。", "书写者:王医生"})
            QVERIFY2(printed.contains(QString::fromUtf8(t)), t);
    }
};

QTEST_MAIN(TestFrameCaseBCJL)
#include "tst_framecasebcjl.moc"
