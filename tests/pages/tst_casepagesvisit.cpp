// The three pages inside the case window: switching to a page activates it,
// switching away deactivates the examinations; a doctor writes a note from
// the phrase menu, a nurse records temperatures (one refused as "abc") and
// charts a period, a scan is imported and compared.
#include "app/casedataform.h"
#include "case/caseobject.h"
#include "case/casestore.h"
#include "common/scriptedprompter.h"
#include "core/casedatamodule.h"
#include "core/jpegcodec.h"
#include "core/rights.h"
#include "core/settings.h"
#include "pages/examstore.h"
#include "pages/framecasebcjl.h"
#include "pages/framecasefzjc.h"
#include "pages/framecasejkjc.h"
#include "pages/monitoringstore.h"
#include "pages/progressnotestore.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

class TestCasePagesVisit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void visit()
    {
        QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern")).clear();
        Settings::writeText(Settings::kGeneralSection, QStringLiteral("SaveHintCloseCase"), QStringLiteral("0"));
        QTemporaryDir dir;
        QString error;
        auto module = Tm_CaseDataModule::create(dir.path(), &error);
        QVERIFY2(module, qPrintable(error));
        TCaseObject patient;
        patient.CaseNumber = 55;
        patient.PatientName = QStringLiteral("郑十");
        NewCase n;
        n.caseSN = 55;
        n.patientName = patient.PatientName;
        QVERIFY(CaseStore(module->mainDb()).AddCase(n, patient));
        QByteArray scan;
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(JpegCodec::encode(picture, &scan));
        ExamStore::Sheet sheet;
        sheet.caseSN = 55;
        sheet.content = scan;
        QCOMPARE(ExamStore(module->mainDb()).AddSheet(sheet), ExamStore::Addition::Added);

        CUserSecurityData user;
        user.UserName = QStringLiteral("演示医生");
        user.UserSN = 2;
        user.Rights = Rights::allRights();
        TCaseDataForm form(nullptr, QStringLiteral("55"), user, 30);
        form.show();
        QVERIFY(!form.loadFailed());
        auto *notes = qobject_cast<Tm_FrameCaseBCJL *>(form.page(TCaseDataForm::BCJL));
        auto *monitoring = qobject_cast<Tm_FrameCaseJKJC *>(form.page(TCaseDataForm::JCJL));
        auto *exams = qobject_cast<Tm_FrameCaseFZJC *>(form.page(TCaseDataForm::FZJC));
        QVERIFY(notes && monitoring && exams);
        QVERIFY(exams->sheets().isEmpty()); // not active yet

        form.ShowPage(TCaseDataForm::BCJL);
        notes->m_Memo_Content->setPlainText(QStringLiteral("今日复查:"));
        for (QAction *a : notes->m_PopupMenu_MZJC->actions())
            if (a->text() == QStringLiteral("心电图"))
                a->trigger();
        notes->m_SpeedButton_AppendClick();
        QCOMPARE(notes->notes().size(), 1);
        QCOMPARE(notes->notes().first().content, QStringLiteral("今日复查: 心电图:"));

        form.ShowPage(TCaseDataForm::JCJL);
        {
            ScriptedPrompter prompter;
            prompter.answerText(QStringLiteral("2026-09-01 08:00:00")).answerText(QStringLiteral("36.8")).answerText(QString());
            prompter.answerText(QStringLiteral("2026-09-01 14:00:00")).answerText(QStringLiteral("abc")).answerText(QString()).acknowledge();
            prompter.answerText(QStringLiteral("2026-09-01 20:00:00")).answerText(QStringLiteral("37.4")).answerText(QString());
            for (int i = 0; i < 3; ++i)
                monitoring->appendReading(Tm_FrameCaseJKJC::TW);
            QCOMPARE(prompter.asked.at(6).text, QStringLiteral("输入的数据无效!"));
            prompter.answerText(QStringLiteral("2026-09-01 00:00:00")).answerText(QStringLiteral("2026-09-01 23:59:00"));
            monitoring->batchSelect(Tm_FrameCaseJKJC::TW);
        }
        QCOMPARE(monitoring->tab(Tm_FrameCaseJKJC::TW).chosen->topLevelItemCount(), 2);
        QCOMPARE(MonitoringStore(module->mainDb()).ListReadings(55, 4).size(), 2);

        form.ShowPage(TCaseDataForm::FZJC);
        QCOMPARE(exams->sheets().size(), 1);
        QCOMPARE(exams->listPicture().size(), QSize(120, 80));
        exams->dropOnComparison(1);
        QCOMPARE(exams->comparisonPicture(1).size(), QSize(120, 80));
        form.ShowPage(TCaseDataForm::BLSY);
        QVERIFY(exams->sheets().isEmpty()); // deactivated
        form.close();
    }
};

QTEST_MAIN(TestCasePagesVisit)
#include "tst_casepagesvisit.moc"
