// The stores of the case pages on both databases: progress notes with their
// writer and the delete that spares audited notes, readings newest first with
// the period filter and the delete scoped to the case, examination sheets
// under serial numbers.
#include "common/testdb.h"
#include "core/database.h"
#include "core/jpegcodec.h"
#include "core/schema.h"
#include "pages/examstore.h"
#include "pages/monitoringstore.h"
#include "pages/progressnotestore.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

struct Db2 {
    explicit Db2(Dialect d) : scratch(d)
    {
        if (!scratch.ok())
            return;
        db = scratch.connection();
        ok = Schema::ensureMain(db, &error);
    }
    TestDb::Scratch scratch;
    QSqlDatabase db;
    bool ok = false;
    QString error;
};

int addUser(QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"GLOBAL_UserLib\" (\"UserName\", \"Property\") VALUES (:n, 0) RETURNING \"RecordSN\""));
    q.bindValue(QStringLiteral(":n"), name);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

int count(QSqlDatabase &db, const char *table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table))) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestPageStores : public QObject
{
    Q_OBJECT

private slots:
    void notes_data() { TestDb::addDialectRows(); }
    void notes()
    {
        ZYBL_FETCH_DIALECT(dialect);
        Db2 d(dialect);
        QVERIFY2(d.ok, qPrintable(d.error + d.scratch.error()));
        const int writer = addUser(d.db, QStringLiteral("王医生  "));
        QVERIFY(writer >= 0);
        ProgressNoteStore store(d.db);
        ProgressNoteStore::Note n;
        n.caseSN = 5;
        n.title = QStringLiteral("首次病程记录");
        n.content = QStringLiteral("患者入院第一天。");
        n.dateTime = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        n.upperWriterSN = writer;
        int late = -1, early = -1, other = -1;
        QVERIFY(store.AddNote(n, &late));
        n.dateTime = QDateTime(QDate(2026, 3, 1), QTime(8, 30));
        n.title = QStringLiteral("医师查房记录");
        QVERIFY(store.AddNote(n, &early));
        n.caseSN = 6;
        QVERIFY(store.AddNote(n, &other));

        bool ok = false;
        const QList<ProgressNoteStore::Note> notes = store.ListNotes(5, &ok);
        QVERIFY(ok);
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes.at(0).recordSN, early); // by time
        QCOMPARE(notes.at(0).dateTime, QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
        QCOMPARE(notes.at(0).writerName, QStringLiteral("王医生"));
        QCOMPARE(notes.at(0).lowerWriterSN, -1);
        QVERIFY(!notes.at(0).audited);

        // Audited notes and notes of another case are never deleted.
        QVERIFY(store.SetAudited(early, true));
        QCOMPARE(store.DeleteUnaudited(early, 5), ProgressNoteStore::Removal::NotDeleted);
        QCOMPARE(store.DeleteUnaudited(other, 5), ProgressNoteStore::Removal::NotDeleted);
        QCOMPARE(store.DeleteUnaudited(late, 5), ProgressNoteStore::Removal::Deleted);
        QCOMPARE(store.DeleteUnaudited(late, 5), ProgressNoteStore::Removal::NotDeleted);
        QCOMPARE(count(d.db, "ZYBL_BCJLLibrary"), 2);
        ProgressNoteStore::Note read;
        QVERIFY(store.NoteBySN(early, &read));
        QVERIFY(read.audited);
        QVERIFY(!store.NoteBySN(late, &read));
    }

    void readings_data() { TestDb::addDialectRows(); }
    void readings()
    {
        ZYBL_FETCH_DIALECT(dialect);
        Db2 d(dialect);
        QVERIFY2(d.ok, qPrintable(d.error + d.scratch.error()));
        MonitoringStore store(d.db);
        QList<MonitoringStore::Reading> batch;
        for (int day = 1; day <= 5; ++day) {
            MonitoringStore::Reading r;
            r.caseSN = 9;
            r.patientName = QStringLiteral("李四");
            r.itemType = 4;
            r.fValue[0] = double(float(36.0 + day / 10.0));
            r.testTime = QDateTime(QDate(2026, 4, day), QTime(8, 0));
            r.operatorName = QStringLiteral("护士甲");
            batch.append(r);
        }
        QVERIFY(store.AddReadings(batch));
        MonitoringStore::Reading bp;
        bp.caseSN = 9;
        bp.itemType = 3;
        bp.iValue[0] = 120;
        bp.iValue[1] = 80;
        bp.testTime = QDateTime(QDate(2026, 4, 3), QTime(9, 0));
        int bpSN = -1;
        QVERIFY(store.AddReading(bp, &bpSN));

        bool ok = false;
        const QList<MonitoringStore::Reading> temps = store.ListReadings(9, 4, &ok);
        QVERIFY(ok);
        QCOMPARE(temps.size(), 5);
        QCOMPARE(temps.first().testTime.date(), QDate(2026, 4, 5)); // newest first
        QCOMPARE(float(temps.first().fValue[0]), float(36.5));
        QCOMPARE(temps.first().iValue[0], -1);
        QCOMPARE(temps.first().fValue[1], -1.0);
        const QList<MonitoringStore::Reading> bps = store.ListReadings(9, 3);
        QCOMPARE(bps.size(), 1);
        QCOMPARE(bps.first().iValue[1], 80);
        // Both ends of a period count.
        const QList<MonitoringStore::Reading> period =
            store.ListReadings(9, 4, &ok, QDateTime(QDate(2026, 4, 2), QTime(8, 0)), QDateTime(QDate(2026, 4, 4), QTime(8, 0)));
        QCOMPARE(period.size(), 3);

        // Deleting is scoped to the case.
        QVERIFY(!store.DeleteReading(bpSN, 10));
        QCOMPARE(store.ListReadings(9, 3).size(), 1);
        QVERIFY(store.DeleteReading(bpSN, 9));
        QVERIFY(store.ListReadings(9, 3).isEmpty());
        QVERIFY(!store.DeleteReading(bpSN, 9));
    }

    void sheets_data() { TestDb::addDialectRows(); }
    void sheets()
    {
        ZYBL_FETCH_DIALECT(dialect);
        Db2 d(dialect);
        QVERIFY2(d.ok, qPrintable(d.error + d.scratch.error()));
        ExamStore store(d.db);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ExamStore::Sheet s;
        s.caseSN = 3;
        s.noteID = QStringLiteral("JY-001");
        s.dateTime = QDateTime(QDate(2026, 5, 1), QTime(10, 15));
        s.reportWorker = QStringLiteral("检验科");
        s.result = QStringLiteral("白细胞偏高");
        QVERIFY(JpegCodec::encode(picture, &s.content));
        int first = -1, second = -1;
        QCOMPARE(store.AddSheet(s, &first), ExamStore::Addition::Added);
        s.content = QByteArray("not a jpeg");
        QCOMPARE(store.AddSheet(s, &second), ExamStore::Addition::Added);
        QCOMPARE(second, first + 1); // serial numbers of kind 7
        const QList<ExamStore::Sheet> sheets = store.ListSheets(3);
        QCOMPARE(sheets.size(), 2);
        QVERIFY(sheets.first().content.isEmpty()); // listed without pictures
        QByteArray bytes;
        QVERIFY(store.SheetContent(first, &bytes));
        QImage back;
        QVERIFY(JpegCodec::decode(bytes, &back));
        QCOMPARE(back.size(), QSize(40, 30));
        QVERIFY(store.SheetContent(second, &bytes));
        QVERIFY(!JpegCodec::decode(bytes, &back));

        QVERIFY(!store.DeleteSheet(first, 4));
        QVERIFY(store.DeleteSheet(first, 3));
        QCOMPARE(store.ListSheets(3).size(), 1);

        // Without a serial number nothing is stored, never under -1.
        QSqlQuery q(d.db);
        QVERIFY(q.exec(QStringLiteral("DROP TABLE \"ZYBL_NextSNTable\"")));
        QCOMPARE(store.AddSheet(s), ExamStore::Addition::NoSerial);
        QCOMPARE(count(d.db, "ZYBL_FZJCLibrary"), 1);
    }
};

QTEST_GUILESS_MAIN(TestPageStores)
#include "tst_pagestores.moc"
