// The practice aids' stores on both databases: certificates and their text,
// the knowledge libraries (one-column edits, the disease with its patterns
// going at once, the starter knowledge linked to the formulary), work notes
// and messages with their owners checked in the statements, GB18030 text.
#include "aids/knowledgestore.h"
#include "aids/medicalnoteprint.h"
#include "aids/medicalnotestore.h"
#include "aids/worknotestore.h"
#include "common/testdb.h"
#include "core/database.h"
#include "core/gbk.h"
#include "core/knowledgefiles.h"
#include "core/libraryfiles.h"
#include "core/librarystore.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// Runs the statement and returns the first column of its first row, or an invalid QVariant when
// the statement fails or yields no rows; that invalid value reads as 0 or an empty string, so a
// failing count query shows up as a mismatch rather than a crash.
QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

// One fixed certificate shared by the tests: recordSN 12 appears as "文书编号:12" in the expected
// text, and jbzd and ysjy hold several lines joined by \r\n so the line-break layout can be
// checked.
MedicalNoteStore::Note sampleNote()
{
    MedicalNoteStore::Note n;
    n.recordSN = 12;
    n.date = QDate(2026, 12, 3);
    n.title = QStringLiteral("病假证明书");
    n.patientName = QStringLiteral("方振华");
    n.sex = QStringLiteral("男");
    n.age = QStringLiteral("36岁");
    n.gzdw = QStringLiteral("第二机械厂");
    n.xzz = QStringLiteral("文昌路18号");
    n.jbzd = QStringLiteral("上感\r\n扁桃体炎\r\n发热");
    n.yhgj = QStringLiteral("良好");
    n.ysjy = QStringLiteral("建议休息\r\n对症治疗");
    n.jgmc = QStringLiteral("澄岭市某诊所");
    n.doctorName = QStringLiteral("林景川");
    return n;
}

} // namespace

class TestAidsStores : public QObject
{
    Q_OBJECT

private slots:
    // Each row names, space-separated, the CertificateOptions switches to turn off; the rest stay
    // on, and the expected strings are built from the shared pieces below so rows differ only
    // where a switch changes the output.
    void certificateText_data()
    {
        QTest::addColumn<QString>("off"); // the switches turned off
        QTest::addColumn<bool>("withTitle");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("患者姓名:方振华   性别:男   年龄:36岁   出证日期:2026-12-03");
        // The first diagnosis line follows its label, and each later jbzd line is indented by nine
        // spaces; the advice block below does the same with ysjy.
        const QString diagnosis = QStringLiteral("\r\n\r\n疾病诊断:上感\r\n         扁桃体炎\r\n         发热\r\n");
        const QString advice = QStringLiteral("\r\n\r\n医生建议:建议休息\r\n         对症治疗\r\n");
        const QString sign = QStringLiteral("出证医师(签名有效):林景川");
        // With withTitle the text opens with six spaces, the title and a blank line; the printed
        // row below is the same text without that opening.
        QTest::newRow("all on, preview")
            << "" << true
            << QStringLiteral("      病假证明书\r\n\r\n") + head + QStringLiteral("\r\n\r\n文书编号:12\r\n\r\n所在单位:第二机械厂\r\n\r\n现住地址:文昌路18号")
                   + diagnosis + QStringLiteral("预后估计:良好") + advice + QStringLiteral("出证机构:澄岭市某诊所   ") + sign
                   + QStringLiteral("\t(盖章有效)");
        QTest::newRow("all on, printed") << "" << false
                                         << head + QStringLiteral("\r\n\r\n文书编号:12\r\n\r\n所在单位:第二机械厂\r\n\r\n现住地址:文昌路18号")
                                                + diagnosis + QStringLiteral("预后估计:良好") + advice
                                                + QStringLiteral("出证机构:澄岭市某诊所   ") + sign + QStringLiteral("\t(盖章有效)");
        // Without the advice the prognosis runs on into the institution.
        QTest::newRow("advice off") << "ysjy" << false
                                    << head + QStringLiteral("\r\n\r\n文书编号:12\r\n\r\n所在单位:第二机械厂\r\n\r\n现住地址:文昌路18号")
                                           + diagnosis + QStringLiteral("预后估计:良好出证机构:澄岭市某诊所   ") + sign
                                           + QStringLiteral("\t(盖章有效)");
        // With both prognosis and advice off, the institution line follows straight after the
        // diagnosis block's closing \r\n.
        QTest::newRow("prognosis and advice off")
            << "yhgj ysjy" << false
            << head + QStringLiteral("\r\n\r\n文书编号:12\r\n\r\n所在单位:第二机械厂\r\n\r\n现住地址:文昌路18号") + diagnosis
                   + QStringLiteral("出证机构:澄岭市某诊所   ") + sign + QStringLiteral("\t(盖章有效)");
        // All eight switches off leaves only the patient line, the diagnosis and the signature,
        // joined with no record number, workplace, address, institution or "(盖章有效)" tail.
        QTest::newRow("only the required")
            << "xzdz gzdw zjhm yhgj ysjy wsbh gzyx czjg" << false << head + diagnosis + sign;
        // The identity number switch changes nothing.
        QTest::newRow("identity off") << "zjhm" << false
                                      << head + QStringLiteral("\r\n\r\n文书编号:12\r\n\r\n所在单位:第二机械厂\r\n\r\n现住地址:文昌路18号")
                                             + diagnosis + QStringLiteral("预后估计:良好") + advice
                                             + QStringLiteral("出证机构:澄岭市某诊所   ") + sign + QStringLiteral("\t(盖章有效)");
    }
    // Turns the row's list of names into the eight switches; a name not listed leaves its switch
    // true, and names outside the eight are ignored.
    void certificateText()
    {
        QFETCH(QString, off);
        QFETCH(bool, withTitle);
        QFETCH(QString, expected);
        CertificateOptions o;
        // SkipEmptyParts makes an empty "off" give an empty list, so every switch stays on.
        const QStringList names = off.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        o.xzdz = !names.contains(QStringLiteral("xzdz"));
        o.gzdw = !names.contains(QStringLiteral("gzdw"));
        o.zjhm = !names.contains(QStringLiteral("zjhm"));
        o.yhgj = !names.contains(QStringLiteral("yhgj"));
        o.ysjy = !names.contains(QStringLiteral("ysjy"));
        o.wsbh = !names.contains(QStringLiteral("wsbh"));
        o.gzyx = !names.contains(QStringLiteral("gzyx"));
        o.czjg = !names.contains(QStringLiteral("czjg"));
        QCOMPARE(CertificateText(sampleNote(), o, withTitle), expected);
    }

    // One row per database dialect, so each store test below runs once against each database.
    void certificateStore_data() { TestDb::addDialectRows(); }
    void certificateStore()
    {
        ZYBL_FETCH_DIALECT(dialect);
        // A scratch database per row; schemaConnection gives a connection to it with the tables
        // the stores use.
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        MedicalNoteStore store(db);
        MedicalNoteStore::Note n = sampleNote();
        // The padded title and the diagnosis starting with a line break must come back trimmed, as
        // the comparisons below check.
        n.title = QStringLiteral("  病假证明书 ");
        n.jbzd = QStringLiteral("\r\n肺炎");
        const int key = store.Add(n);
        QVERIFY2(key > 0, qPrintable(store.lastError()));
        MedicalNoteStore::Note back;
        QVERIFY(store.Fetch(key, &back));
        // caseSN is never set on the sample and reads back as -1.
        QCOMPARE(back.caseSN, -1);
        QCOMPARE(back.title, QStringLiteral("病假证明书"));
        QCOMPARE(back.jbzd, QStringLiteral("肺炎"));
        QCOMPARE(back.date, QDate(2026, 12, 3));

        // A diagnosis or advice longer than its column is refused and nothing is written.
        for (QString MedicalNoteStore::Note::*member : {&MedicalNoteStore::Note::jbzd, &MedicalNoteStore::Note::ysjy}) {
            MedicalNoteStore::Note tooLong = sampleNote();
            // 251 copies of one character, one past the 250 that the error message must name.
            tooLong.*member = QString(251, QChar(0x75C5));
            QCOMPARE(store.Add(tooLong), -1);
            QVERIFY(store.lastError().contains(QStringLiteral("250")));
        }
        // Only the first Add's row exists, so neither refused Add left a partial row behind.
        QCOMPARE(store.Count(), 1);
        QVERIFY(store.Remove(key));
        // Removing a key that is already gone returns false.
        QVERIFY(!store.Remove(key));
        QCOMPARE(store.Count(), 0);
    }

    // The search binds the typed text: % and _ match only themselves.
    void certificateSearchLiteral_data() { TestDb::addDialectRows(); }
    void certificateSearchLiteral()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        MedicalNoteStore store(db);
        // Names pair a text containing % or _ with one that those characters would match as LIKE
        // wildcards; the quote checks the text is bound, not pasted into the SQL.
        for (const char *name : {"张50%", "张500", "李A_B", "李AXB", "王'明"}) {
            MedicalNoteStore::Note n = sampleNote();
            n.patientName = QString::fromUtf8(name);
            QVERIFY(store.Add(n) > 0);
        }
        LibraryStore library(db);
        // Counts certificate rows whose searched column matches the text, through the same
        // LibraryStore list query the library screens use.
        auto count = [&](const QString &text) {
            LibraryStore::List list;
            list.table = MedicalNoteStore::kTable;
            list.columns = QStringList{QStringLiteral("PatientName")};
            list.orderColumn = "RecordSN";
            list.searchColumn = MedicalNoteStore::SearchColumn(0);
            list.text = text;
            return library.count(list);
        };
        // Matched as a wildcard, "50%" would also find 张500 and give 2; bound literally, it finds
        // only 张50%.
        QCOMPARE(count(QStringLiteral("50%")), 1);
        QCOMPARE(count(QStringLiteral("A_B")), 1);
        // A lone % as a wildcard would match all five rows; literally, only 张50% contains it.
        QCOMPARE(count(QStringLiteral("%")), 1);
        QCOMPARE(count(QStringLiteral("'")), 1);
        // A plain prefix still finds both 张 names.
        QCOMPARE(count(QStringLiteral("张")), 2);
    }

    void knowledgeEdits_data() { TestDb::addDialectRows(); }
    void knowledgeEdits()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        KnowledgeStore store(db);
        // The reason holds 𠮷, a character outside the Basic Multilingual Plane, to prove it
        // round-trips.
        const QString reason = QStringLiteral("外感风寒𠮷");
        const int cold = store.AddZYDisease(QStringLiteral("感冒"), QStringLiteral("GM"), reason, QString());
        const int cough = store.AddZYDisease(QStringLiteral("咳嗽"), QStringLiteral("KS"), QString(), QString());
        QVERIFY(cold > 0 && cough > 0);
        QCOMPARE(store.Reason(cold), reason);
        for (int i = 0; i < 3; ++i)
            QVERIFY(store.AddPattern(cold, QStringLiteral("证%1").arg(i), QString(), QString(), QString()) > 0);
        const int kept = store.AddPattern(cough, QStringLiteral("风寒袭肺证"), QString(), QString(), QString());
        QVERIFY(kept > 0);
        // A new pattern starts unlinked: FJ is "未设置", FJSN is -1 and JJYY is "未用".
        QCOMPARE(scalar(db, QStringLiteral("SELECT \"FJ\" FROM \"ZYBL_ZD_ZYBZSZ\" WHERE \"RecordSN\" = %1").arg(kept)).toString(),
                 QStringLiteral("未设置"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT \"FJSN\" FROM \"ZYBL_ZD_ZYBZSZ\" WHERE \"RecordSN\" = %1").arg(kept)).toInt(), -1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT \"JJYY\" FROM \"ZYBL_ZD_ZYBZSZ\" WHERE \"RecordSN\" = %1").arg(kept)).toString(),
                 QStringLiteral("未用"));
        // Linking writes the formula's number into FJSN.
        QVERIFY(store.LinkFormula(kept, 7, QStringLiteral("止嗽散")));
        QCOMPARE(scalar(db, QStringLiteral("SELECT \"FJSN\" FROM \"ZYBL_ZD_ZYBZSZ\" WHERE \"RecordSN\" = %1").arg(kept)).toInt(), 7);
        // No pattern under a disease that is gone.
        QCOMPARE(store.AddPattern(9999, QStringLiteral("孤证"), QString(), QString(), QString()), -1);

        // The disease goes with every pattern of it, and only those.
        QVERIFY(store.DeleteZYDisease(cold));
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_ZYBZSZ\"")).toInt(), 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_ZYDesease\"")).toInt(), 1);

        // An edit writes its column alone: another workstation's change to the next one stays.
        const int xy = store.AddXYDisease(QStringLiteral("高血压病"), QStringLiteral("GXYB"));
        QVERIFY(xy > 0);
        // A direct UPDATE of LCBX plays the other workstation's change before this store writes
        // BYBJ on the same row.
        QVERIFY(Db::exec(db, QStringLiteral("UPDATE \"ZYBL_ZD_XYDesease\" SET \"LCBX\" = 'other' WHERE \"RecordSN\" = %1").arg(xy),
                         nullptr));
        QVERIFY(store.SetValue(KnowledgeStore::kXYDiseases, xy, "BYBJ", QStringLiteral("mine")));
        // LCBX still reads "other", so SetValue wrote BYBJ alone instead of rewriting the whole
        // row.
        QCOMPARE(scalar(db, QStringLiteral("SELECT \"LCBX\" FROM \"ZYBL_ZD_XYDesease\"")).toString(), QStringLiteral("other"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT \"BYBJ\" FROM \"ZYBL_ZD_XYDesease\"")).toString(), QStringLiteral("mine"));
        // A 51-character MC is refused and SetValue returns false.
        QVERIFY(!store.SetValue(KnowledgeStore::kXYDiseases, xy, "MC", QString(51, QLatin1Char('x'))));
        QVERIFY(store.DeleteXYDisease(xy));
    }

    void starterKnowledge_data() { TestDb::addDialectRows(); }
    void starterKnowledge()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        QString error;
        QStringList skipped;
        // loadStarter reports failure through error and the entries it did not load through
        // skipped; both must stay clean.
        QVERIFY2(LibraryFiles::loadStarter(db, &error, &skipped), qPrintable(error));
        QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join(QLatin1Char('\n'))));
        // Lower bounds, so the starter files can grow without breaking the test.
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_XYDesease\"")).toInt() >= 25);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_ZYDesease\"")).toInt() >= 15);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_ZYBZSZ\"")).toInt() >= 45);
        // Every pattern names a formula of the formulary by its number and name.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_ZYBZSZ\" b LEFT JOIN \"RECIPE_YP_FJLibrary\" f "
                                           "ON f.\"RecordSN\" = b.\"FJSN\" WHERE f.\"MC\" IS NULL OR f.\"MC\" <> b.\"FJ\""))
                     .toInt(),
                 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT \"PY\" FROM \"ZYBL_ZD_XYDesease\" WHERE \"MC\" = '高血压病'")).toString(),
                 QStringLiteral("GXYB"));
        // Finds 感冒's RecordSN by name and checks its reason text begins with "外感六淫".
        QCOMPARE(KnowledgeStore(db).Reason(scalar(db, QStringLiteral("SELECT \"RecordSN\" FROM \"ZYBL_ZD_ZYDesease\" "
                                                                      "WHERE \"Name\" = '感冒'")).toInt())
                     .left(4),
                 QStringLiteral("外感六淫"));
        // A second load adds nothing.
        const int patterns = scalar(db, QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_ZYBZSZ\"")).toInt();
        // loaded starts true so the test can see loadStarter set it false on a second call;
        // skipped may be passed as nullptr.
        bool loaded = true;
        QVERIFY(LibraryFiles::loadStarter(db, &error, nullptr, &loaded));
        QVERIFY(!loaded);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_ZYBZSZ\"")).toInt(), patterns);
    }

    void notes_data() { TestDb::addDialectRows(); }
    void notes()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        WorkNoteStore store(db);
        // Each note gets a time of 08:00 plus minutes, which sets the list order checked below,
        // and content padded with spaces that must come back trimmed.
        auto add = [&](int owner, const QString &title, bool shared, int minutes) {
            WorkNoteStore::Note n;
            n.ownerSN = owner;
            n.ownerName = QStringLiteral("用户%1").arg(owner);
            n.title = title;
            n.content = QStringLiteral(" 内容 ");
            n.shared = shared;
            n.dateTime = QDateTime(QDate(2026, 12, 1), QTime(8, minutes));
            return store.AddNote(n);
        };
        const int aPrivate = add(1, QStringLiteral("甲私"), false, 3);
        const int aShared = add(1, QStringLiteral("甲共"), true, 2);
        const int bPrivate = add(2, QStringLiteral("乙私"), false, 1);
        QVERIFY(aPrivate > 0 && aShared > 0 && bPrivate > 0);
        auto titles = [&](int user) {
            QStringList list;
            for (const WorkNoteStore::Note &n : store.Notes(user))
                list << n.title;
            return list;
        };
        // User 1 sees only his two notes, 08:02 before 08:03; user 2 sees his own private note and
        // user 1's shared one, but not user 1's private note.
        QCOMPARE(titles(1), (QStringList{QStringLiteral("甲共"), QStringLiteral("甲私")}));
        QCOMPARE(titles(2), (QStringList{QStringLiteral("乙私"), QStringLiteral("甲共")}));
        QCOMPARE(store.Notes(1).first().content, QStringLiteral("内容"));

        // Another's note is neither deleted nor re-flagged, whatever the screen allowed.
        QCOMPARE(store.DeleteNote(aShared, 2), WorkNoteStore::Result::NotOwner);
        QCOMPARE(store.SetShared(aShared, 2, false), WorkNoteStore::Result::NotOwner);
        QCOMPARE(titles(2).size(), 2);
        // Sharing user 1's private note makes it visible to user 2, who now sees three.
        QCOMPARE(store.SetShared(aPrivate, 1, true), WorkNoteStore::Result::Done);
        QCOMPARE(titles(2).size(), 3);
        QCOMPARE(store.DeleteNote(aPrivate, 1), WorkNoteStore::Result::Done);
        // Deleting the same note again gives Failed, not NotOwner, since no row is left.
        QCOMPARE(store.DeleteNote(aPrivate, 1), WorkNoteStore::Result::Failed);
        QCOMPARE(titles(2).size(), 2);
    }

    // A character outside GBK survives, and GBK characters keep their GBK bytes.
    void noteGb18030_data() { TestDb::addDialectRows(); }
    void noteGb18030()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        WorkNoteStore store(db);
        const QString text = QStringLiteral("吉祥𠮷€ok");
        // Plain GBK encoding yields exactly one '?', for 𠮷; 吉祥, € and "ok" all encode.
        QCOMPARE(Gbk::fromUnicode(text).count('?'), 1); // GBK alone would lose 𠮷
        WorkNoteStore::Note n;
        n.ownerSN = 1;
        n.title = QStringLiteral("字");
        n.content = text;
        const int key = store.AddNote(n);
        QVERIFY(key > 0);
        // Reading back gives the full text, 𠮷 included.
        QCOMPARE(store.Notes(1).first().content, text);
        // Reads the raw Content bytes to check how they are stored: they start with the GBK bytes
        // of 吉祥 and equal the GB18030 encoding of the whole text.
        const QByteArray stored = scalar(db, QStringLiteral("SELECT \"Content\" FROM \"GLOBAL_UserWokeNote\"")).toByteArray();
        QVERIFY(stored.startsWith(Gbk::fromUnicode(QStringLiteral("吉祥"))));
        QCOMPARE(stored, Gbk::toGb18030(text));
    }

    void messages_data() { TestDb::addDialectRows(); }
    void messages()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        WorkNoteStore store(db);
        // Sends one message from user "from" to user "to", with the given title, and returns
        // Send's result: the new key, or -1 when refused.
        auto send = [&](int from, int to, const QString &title) {
            WorkNoteStore::Message m;
            m.senderSN = from;
            m.senderName = QStringLiteral("用户%1").arg(from);
            m.receiverSN = to;
            m.receiverName = QStringLiteral("用户%1").arg(to);
            m.title = title;
            m.content = QStringLiteral("正文");
            return store.Send(m);
        };
        const int toB = send(1, 2, QStringLiteral("给乙"));
        QVERIFY(toB > 0);
        // Stored unread as 0, not left empty.
        QCOMPARE(scalar(db, QStringLiteral("SELECT \"HasRead\" FROM \"GLOBAL_UserSMS\"")), QVariant(0));
        // The sender's inbox is empty: a message lands only with its receiver.
        QVERIFY(store.Inbox(1).isEmpty());
        QCOMPARE(store.Inbox(2).size(), 1);
        QVERIFY(!store.Inbox(2).first().read);
        // User 1 sent the message but does not receive it, so he can neither mark nor delete it.
        QCOMPARE(store.MarkRead(toB, 1), WorkNoteStore::Result::NotOwner);
        QCOMPARE(store.DeleteMessage(toB, 1), WorkNoteStore::Result::NotOwner);
        QCOMPARE(store.MarkRead(toB, 2), WorkNoteStore::Result::Done);
        // Marking an already-read message gives AlreadyRead rather than Done.
        QCOMPARE(store.MarkRead(toB, 2), WorkNoteStore::Result::AlreadyRead);
        QVERIFY(store.Inbox(2).first().read);
        // To oneself: in one's own inbox at once.
        QVERIFY(send(1, 1, QStringLiteral("备忘")) > 0);
        QCOMPARE(store.Inbox(1).size(), 1);
        QCOMPARE(store.DeleteMessage(toB, 2), WorkNoteStore::Result::Done);
        QVERIFY(store.Inbox(2).isEmpty());
        // A 251-character title is refused with -1.
        QCOMPARE(send(1, 2, QString(251, QLatin1Char('t'))), -1);
    }
};

// Builds a QCoreApplication, with no GUI, and runs every private slot, each test once per data
// row.
QTEST_GUILESS_MAIN(TestAidsStores)
#include "tst_aidsstores.moc"
