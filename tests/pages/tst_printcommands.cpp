// zyblctl print note, chart and exam: the PDFs hold what the case window
// prints, on both databases; wrong arguments and missing rows exit 1.
#include "case/caseobject.h"
#include "case/casestore.h"
#include "common/pdftext.h"
#include "core/database.h"
#include "common/testdb.h"
#include "core/jpegcodec.h"
#include "core/schema.h"
#include "pages/examstore.h"
#include "pages/monitoringstore.h"
#include "pages/progressnotestore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

struct Run {
    int status = -1;
    QString err;
};

Run zyblctl(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZYBLCTL_PATH), args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestPrintCommands : public QObject
{
    Q_OBJECT

private slots:
    void printCommands_data() { TestDb::addDialectRows(); }
    void printCommands()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        const QString dir = scratch.dir();
        if (dialect == Dialect::PostgreSQL) {
            QVERIFY(TestDb::writeDataLink(dir, scratch.config()));
        }
        const Run init = zyblctl(dir, {QStringLiteral("init")});
        QVERIFY2(init.status == 0, qPrintable(init.err));
        int note = -1, sheet = -1;
        {
            DbConfig config = scratch.config();
            if (dialect == Dialect::SQLite)
                config.file = QDir(dir).filePath(QStringLiteral("zybl.db"));
            QString error;
            QVERIFY2(Db::open(config, QStringLiteral("print"), Db::OpenMode::ReadWrite, &error), qPrintable(error));
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("print"), false);
            TCaseObject patient;
            patient.CaseNumber = 8;
            patient.PatientName = QStringLiteral("吴九");
            patient.PatientSex = QStringLiteral("女");
            NewCase n;
            n.caseSN = 8;
            n.patientName = patient.PatientName;
            QVERIFY(CaseStore(db).AddCase(n, patient));
            ProgressNoteStore::Note pn;
            pn.caseSN = 8;
            pn.dateTime = QDateTime(QDate(2026, 8, 1), QTime(9, 15));
            pn.title = QStringLiteral("首次病程记录");
            pn.content = QStringLiteral("患者神志清楚。");
            QVERIFY(ProgressNoteStore(db).AddNote(pn, &note));
            QList<MonitoringStore::Reading> readings;
            for (int day = 1; day <= 5; ++day) {
                MonitoringStore::Reading r;
                r.caseSN = 8;
                r.itemType = 3;
                r.iValue[0] = 120 + day;
                r.iValue[1] = 80;
                r.testTime = QDateTime(QDate(2026, 8, day), QTime(8, 0));
                readings.append(r);
            }
            QVERIFY(MonitoringStore(db).AddReadings(readings));
            ExamStore::Sheet s;
            s.caseSN = 8;
            s.noteID = QStringLiteral("CT-AB");
            s.dateTime = QDateTime(QDate(2026, 8, 2), QTime(11, 0));
            s.result = QStringLiteral("未见占位");
            QImage picture(300, 200, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            QVERIFY(JpegCodec::encode(picture, &s.content));
            QVERIFY(ExamStore(db).AddSheet(s, &sheet) == ExamStore::Addition::Added);
        }
        Db::close(QStringLiteral("print"));

        const QString notePdf = QDir(dir).filePath(QStringLiteral("note.pdf"));
        Run run = zyblctl(dir, {"print", "note", QString::number(note), "--pdf", notePdf});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QString text = PdfText(notePdf);
        for (const char *t : {"澄岭市某医院病程记录", "2026-08-01 09:15", "首次病程记录", "患者神志清楚。"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);

        const QString chartPdf = QDir(dir).filePath(QStringLiteral("chart.pdf"));
        run = zyblctl(dir, {"print", "chart", "8", "xy", "--from", "2026-08-02", "--to", "2026-08-04", "--pdf", chartPdf});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        text = PdfText(chartPdf);
        QVERIFY2(text.contains(QStringLiteral("2026-08-04 08:00 至 2026-08-02 08:00血压监测分析图")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("平均动脉压")));

        const QString examPdf = QDir(dir).filePath(QStringLiteral("exam.pdf"));
        run = zyblctl(dir, {"print", "exam", QString::number(sheet), "--pdf", examPdf});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        text = PdfText(examPdf);
        for (const char *t : {"辅检报告单", "姓名:吴九", "检验单号:CT-AB", "报告提示:", "未见占位"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);

        // Refusals: an unknown kind, half a period, a missing row, no file.
        QCOMPARE(zyblctl(dir, {"print", "chart", "8", "BMI", "--pdf", chartPdf}).status, 1);
        QCOMPARE(zyblctl(dir, {"print", "chart", "8", "XY", "--from", "2026-08-02", "--pdf", chartPdf}).status, 1);
        QCOMPARE(zyblctl(dir, {"print", "note", "99999", "--pdf", notePdf}).status, 1);
        QCOMPARE(zyblctl(dir, {"print", "exam", QString::number(sheet)}).status, 1);
    }
};

QTEST_GUILESS_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
