// zyblctl print certificate: the PDF holds the certificate as the screen
// prints it, on both databases; a missing certificate or wrong arguments exit 1.
#include "aids/medicalnotestore.h"
#include "common/pdftext.h"
#include "common/testdb.h"
#include "core/database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// Outcome of one tool run: its exit code and its standard error as text, so a failing check can
// show what the tool said.
struct Run {
    int status = -1;
    QString err;
};

// Runs the tool built at ZYBLCTL_PATH inside `dir`, where the test keeps its database or data
// link. It uses the offscreen platform so it needs no display to render a PDF, and it waits at
// most two minutes.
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

class TestCertificateCommand : public QObject
{
    Q_OBJECT

private slots:
    // One row per database dialect that TestDb provides, so the whole scenario runs once on each.
    void printCertificate_data() { TestDb::addDialectRows(); }
    void printCertificate()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        const QString dir = scratch.dir();
        // For PostgreSQL, the tool finds its server through a data link file written into the
        // directory. For SQLite it uses zybl.db in that directory, the same file this test opens
        // below.
        if (dialect == Dialect::PostgreSQL) {
            QVERIFY(TestDb::writeDataLink(dir, scratch.config()));
        }
        // `init` creates the tables; the note is written only after this, straight into the
        // database.
        const Run init = zyblctl(dir, {QStringLiteral("init")});
        QVERIFY2(init.status == 0, qPrintable(init.err));
        int key = -1;
        {
            // A connection of the test's own, named "certificate", is used to store one note. The
            // block ends before Db::close, so no QSqlDatabase copy made here outlives the
            // connection.
            DbConfig config = scratch.config();
            if (dialect == Dialect::SQLite)
                config.file = QDir(dir).filePath(QStringLiteral("zybl.db"));
            QString error;
            QVERIFY2(Db::open(config, QStringLiteral("certificate"), Db::OpenMode::ReadWrite, &error), qPrintable(error));
            MedicalNoteStore::Note n;
            n.date = QDate(2026, 12, 3);
            n.title = QStringLiteral("病假证明书");
            n.patientName = QStringLiteral("方振华");
            n.sex = QStringLiteral("男");
            n.age = QStringLiteral("36岁");
            n.jbzd = QStringLiteral("上感\r\n扁桃体炎");
            n.yhgj = QStringLiteral("良好");
            n.ysjy = QStringLiteral("建议休息三天");
            n.jgmc = QStringLiteral("澄岭市某诊所");
            n.doctorName = QStringLiteral("林景川");
            // Add returns the new note's key, and the test needs it to be positive; a failed
            // insert leaves `key` at -1.
            key = MedicalNoteStore(QSqlDatabase::database(QStringLiteral("certificate"), false)).Add(n);
        }
        Db::close(QStringLiteral("certificate"));
        QVERIFY(key > 0);
        const QString pdf = QDir(dir).filePath(QStringLiteral("certificate.pdf"));
        // The key is given as text and the PDF path after --pdf; the tool must exit 0.
        const Run run = zyblctl(dir, {"print", "certificate", QString::number(key), "--pdf", pdf});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QString text = PdfText(pdf);
        // The diagnosis holds a CRLF line break, so only its first line follows the caption and
        // the second line is looked for on its own.
        for (const char *part : {"病假证明书", "患者姓名:方振华", "文书编号:", "疾病诊断:上感", "扁桃体炎", "预后估计:良好",
                                 "医生建议:建议休息三天", "出证机构:澄岭市某诊所", "出证医师(签名有效):林景川", "(盖章有效)"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // Only the SQLite run copies the PDF, so the two dialects do not both write the same file.
        const QString docs = QDir::tempPath() + QStringLiteral("/zybl-certificate.pdf");
        if (dialect == Dialect::SQLite)
            QFile::copy(pdf, docs); // for looking at

        // These three calls each expect exit code 1: a key of 99999 that the scratch database is
        // not expected to hold, a key that is not a number, and a call with no --pdf argument.
        QCOMPARE(zyblctl(dir, {"print", "certificate", "99999", "--pdf", pdf}).status, 1);
        QCOMPARE(zyblctl(dir, {"print", "certificate", "abc", "--pdf", pdf}).status, 1);
        QCOMPARE(zyblctl(dir, {"print", "certificate", QString::number(key)}).status, 1);
    }
};

QTEST_GUILESS_MAIN(TestCertificateCommand)
#include "tst_certificatecommand.moc"
