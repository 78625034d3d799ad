// The administrator's backup, restore and check on both databases: a copy
// restored elsewhere equals its source table by table, keys kept and counters
// past them; a copy taken while another process writes is consistent; a
// database with cases is not overwritten unless asked; every kind of damage is
// found and the safe ones mended; and a writer killed at random moments
// leaves a database that checks clean with every case whole.
#include "case/caseobject.h"
#include "case/casestore.h"
#include "common/testdb.h"
#include "core/adminlog.h"
#include "core/backup.h"
#include "core/chargestore.h"
#include "core/corestore.h"
#include "core/database.h"
#include "core/feestore.h"
#include "core/integritycheck.h"
#include "core/schema.h"
#include "recipe/recipestore.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks the administrator operations in two ways: direct calls into Backup, IntegrityCheck and
// AdminLog on scratch databases, and the zyblctl tool run as a separate process against a
// connection file written beside it. Most tests first call fill(), which builds fixed rows around
// cases kCase to kCase + 2. They then compare tables through dump() and check results through
// findings(), so SQLite and PostgreSQL are held to the same text. The crash-writer process is
// given kCase and the fee item that fill() returned, so fill() must run before the writer starts.
// initTestCase fixes the log folder, and logKeepsEventsWithoutSecrets sets it back to that folder
// when it ends.
constexpr int kCase = 1001;

// Runs one statement with no bound values. On failure it logs the driver error with the statement
// and returns false, so callers can wrap it in QVERIFY.
bool sql(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    if (q.exec(statement))
        return true;
    qWarning() << q.lastError().text() << statement;
    return false;
}

// The reader handed to IntegrityCheck: a stored case object counts as readable only if a fresh
// TCaseObject parses its bytes. The parse error goes out through why.
const IntegrityCheck::CaseReader kReadCase = [](const QByteArray &bytes, QString *why) {
    TCaseObject c;
    return c.fromBytes(bytes, why);
};

// When the check cannot run at all, the error is added as one finding starting "check failed: ". A
// test comparing against an empty list then fails instead of passing on a check that never ran.
QStringList findings(const QSqlDatabase &db)
{
    QStringList found;
    QString error;
    if (!IntegrityCheck::run(db, kReadCase, &found, &error))
        found << QStringLiteral("check failed: ") + error;
    return found;
}

// A small clinic: two departments' worth of rows in the tables that matter,
// a picture, a sheet, charges, a payment, a prescription with items.
struct Clinic {
    // Key of the fee item fill() creates, or -1 if fill() stops before then. The crash writer is
    // given it on its command line.
    int item = -1;
};

// Builds the shared fixture and returns false at the first failing step, leaving any rows already
// written. The order matters: the fee item must exist before charges use it, and the cases before
// the picture, sheet, note, charges, payment and prescription that point at them.
bool fill(QSqlDatabase &db, Clinic *clinic)
{
    QString error;
    // Creates the main tables if they are missing, so fill() works on a brand-new scratch
    // database.
    if (!Schema::ensureMain(db, &error)) {
        qWarning() << error;
        return false;
    }
    FeeStore fees(db);
    const int category = fees.addCategory(QStringLiteral("床位费"), QStringLiteral("CWF"), &error);
    FeeStore::Item i;
    i.categorySN = category;
    i.name = QStringLiteral("普通病床");
    i.pinYin = QStringLiteral("PTBC");
    i.fee = 12.3;
    i.unit = QStringLiteral("天");
    clinic->item = fees.addItem(i, &error);
    // A non-positive item key counts as failure. The single user row added here is the only
    // operator; the seal damage case later names operator 99.
    if (clinic->item <= 0 || !sql(db, QStringLiteral("INSERT INTO \"GLOBAL_UserLib\" (\"UserName\", \"Property\") VALUES ('医生甲', 0)")))
        return false;
    CaseStore cases(db);
    // Three cases, 1001 to 1003. The birthdays carry milliseconds, so dump() would show any
    // precision lost in a copy.
    for (int n = 0; n < 3; ++n) {
        NewCase c;
        c.caseSN = kCase + n;
        c.patientName = QStringLiteral("病人%1").arg(n);
        c.pinYinName = QStringLiteral("BR%1").arg(n);
        c.patientSex = QStringLiteral("女");
        c.address = QStringLiteral("地址 0");
        c.birthday = QDateTime(QDate(1950 + n, 3, 4), QTime(5, 6, 7, 890));
        c.inHospitalDate = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
        c.sectionSN = 1;
        TCaseObject o;
        o.CaseNumber = c.caseSN;
        o.PatientName = c.patientName;
        o.Address = c.address;
        // Each case is stored as columns and as a case object. Only CaseNumber, PatientName and
        // Address are set on the object.
        if (!cases.AddCase(c, o))
            return false;
    }
    // The case counter is set one past the largest case, to 1004. restoreGivesEqualTables expects
    // nextSN(0) to return this after a restore, and the counter damage case lowers it to 1002.
    if (!sql(db, QStringLiteral("UPDATE \"ZYBL_NextSNTable\" SET \"CaseSN\" = %1").arg(kCase + 3)))
        return false;
    QSqlQuery picture(db);
    picture.prepare(QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"PatientImage\" = :p WHERE \"CaseSN\" = :c"));
    // The explicit length of 14 keeps the bytes after the embedded zero bytes. The case-object
    // damage case later copies this picture into CaseData, where it must fail to read.
    picture.bindValue(QStringLiteral(":p"), QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x02\x00", 14));
    picture.bindValue(QStringLiteral(":c"), kCase);
    if (!picture.exec())
        return false;
    QSqlQuery sheet(db);
    sheet.prepare(QStringLiteral("INSERT INTO \"ZYBL_FZJCLibrary\" (\"RecordSN\", \"CaseSN\", \"NoteID\", \"DateTime\", \"Content\") "
                                 "VALUES (:k, :c, '血常规', :t, :b)"));
    // The sheet's key is taken from a store counter and not from the table.
    sheet.bindValue(QStringLiteral(":k"), CoreStore(db).nextSN(7));
    sheet.bindValue(QStringLiteral(":c"), kCase);
    // The time goes through Db::toDb so each dialect stores it in its own form. dump() reads it
    // back through dateTimeFromDb, keeping milliseconds.
    sheet.bindValue(QStringLiteral(":t"), Db::toDb(QDateTime(QDate(2026, 12, 2), QTime(10, 11, 12, 345))));
    // A 3000-byte blob, so backup and restore are tested on binary content larger than a few
    // bytes.
    sheet.bindValue(QStringLiteral(":b"), QByteArray(3000, '\x01'));
    if (!sheet.exec())
        return false;
    // No RecordSN is given, so the table assigns the note's key. restoreGivesEqualTables later
    // relies on this key being MAX + 1.
    if (!sql(db, QStringLiteral("INSERT INTO \"ZYBL_BCJLLibrary\" (\"CaseSN\", \"Title\", \"Content\") VALUES (%1, '首次病程', '主诉: 发热三天')").arg(kCase)))
        return false;
    ChargeStore charges(db);
    // n % 2 sends the batches to cases 1001, 1002 and 1001 with quantities 1.5, 2.5 and 3.5 of the
    // 12.3 item. Case 1002 thus has one charge of 2.5 × 12.3 = 30.75, the sum the charged-total
    // damage case reports.
    for (int n = 0; n < 3; ++n) {
        ChargeStore::BatchHeader h;
        h.batchSN = CoreStore(db).nextSN(8);
        h.caseSN = kCase + n % 2;
        h.at = QDateTime(QDate(2026, 12, 3), QTime(8, 0));
        h.userSN = 1;
        if (charges.charge(h, {{clinic->item, 1.5 + n}}) != ChargeStore::Result::Done)
            return false;
    }
    // One payment of 500.25 on case 1001, the sum the paid-total damage case reports.
    if (charges.pay(kCase, 500.25, QStringLiteral("预交"), 1, QDateTime(QDate(2026, 12, 3), QTime(9, 0))) != ChargeStore::Result::Done)
        return false;
    RecipeStore recipes(db);
    RecipeStore::Recipe r;
    // A herbal prescription for case 1001 with three items. The killed-writer test requires every
    // prescription in the table to have exactly three items.
    r.recordSN = recipes.nextRecipeSN();
    r.patientID = kCase;
    r.patientName = QStringLiteral("病人0");
    r.doctorSN = 1;
    r.date = QDateTime(QDate(2026, 12, 4), QTime(11, 0));
    r.typeFlag = RecipeStore::Herbal;
    r.count = 7;
    QList<RecipeStore::Item> items;
    for (int n = 1; n <= 3; ++n) {
        RecipeStore::Item it;
        it.drugSN = n;
        it.drugName = QStringLiteral("草药%1").arg(n);
        it.count = 10 * n;
        it.price = 0.1 * n;
        items << it;
    }
    return recipes.addRecipe(r, items);
}

// Every row of a table, each value in one form whatever the database.
QStringList dump(const QSqlDatabase &db, const Schema::Table &table)
{
    // Columns are named from the schema and not taken from SELECT *, so both dialects return them
    // in the same order whatever their physical layout.
    QStringList columns;
    for (const Schema::Column &c : table.columns)
        columns << Db::quoted(QString::fromLatin1(c.name));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Rows are ordered by the key when the table has one, and otherwise by every column. Equal
    // tables then give equal lists whatever their storage order.
    const QString order = table.key ? Db::quoted(QString::fromLatin1(table.key)) : columns.join(QLatin1Char(','));
    // A query that fails returns one "unreadable: " line. Two unreadable tables are therefore not
    // mistaken for two empty ones unless both fail with the same error text.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                    .arg(columns.join(QLatin1Char(',')), Db::quoted(QString::fromLatin1(table.name)), order)))
        return {QStringLiteral("unreadable: ") + q.lastError().text()};
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < int(table.columns.size()); ++i) {
            const QVariant v = q.value(i);
            // NULL is spelled out so it differs from an empty string.
            if (v.isNull()) {
                values << QStringLiteral("NULL");
                continue;
            }
            switch (table.columns[size_t(i)].type) {
            case Schema::Type::DateTime:
                // A dialect storing text and one storing a native timestamp both print through the
                // same millisecond format.
                values << Db::dateTimeFromDb(v).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
                break;
            case Schema::Type::Blob:
                // Blobs print as hex, so a single changed or lost byte shows.
                values << QString::fromLatin1(v.toByteArray().toHex());
                break;
            case Schema::Type::Double:
                // Seventeen significant digits are enough to tell any two doubles apart, so a
                // value rounded on the way through a copy would print differently.
                values << QString::number(v.toDouble(), 'g', 17);
                break;
            case Schema::Type::Int32:
            case Schema::Type::Int16:
            case Schema::Type::Word:
            case Schema::Type::YesNo:
            case Schema::Type::AutoKey:
                // toLongLong gives the same digits whether the driver returns int, qlonglong or
                // bool; a true YesNo prints as 1.
                values << QString::number(v.toLongLong());
                break;
            default:
                values << v.toString();
            }
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Returns the first column of the first row as an int, or -1 when the query fails or returns no
// row. An SQL NULL, such as MAX over an empty table, gives 0.
int count(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    return q.exec(statement) && q.next() ? q.value(0).toInt() : -1;
}

// Writes a connection file in dir and returns the options that point zyblctl at it; an empty list
// means the file could not be opened. PostgreSQL gets host, port, database and user, and SQLite
// gets only the file path.
QStringList udlArguments(const TestDb::Scratch &scratch, const QTemporaryDir &dir)
{
    const DbConfig &c = scratch.config();
    const QString path = dir.filePath(QStringLiteral("ZYDataLink.udl"));
    QFile udl(path);
    if (!udl.open(QIODevice::WriteOnly))
        return {};
    QString link = c.dialect == Dialect::SQLite
                       ? QStringLiteral("Provider=SQLite;Data Source=%1").arg(c.file)
                       : QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                             .arg(c.host).arg(c.port).arg(c.database, c.user);
    // The file has a header line, a comment line and one init string, each ending in CRLF.
    udl.write(QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n%1\r\n").arg(link).toUtf8());
    return {QStringLiteral("--udl"), path};
}

// status stays -1 when the process does not finish in time, and no test accepts -1 as success.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Starts the tool from the path fixed at build time in the given working folder and waits up to
// two minutes. On a timeout the returned Run keeps status -1 and empty output.
Run zyblctl(const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(ZYBLCTL_PATH), args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Rows of (source, target) dialects: both SQLite, and each direction between SQLite and
// PostgreSQL.
void addPairRows()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<Dialect>("target");
    QTest::newRow("sqlite to sqlite") << Dialect::SQLite << Dialect::SQLite;
    QTest::newRow("sqlite to postgresql") << Dialect::SQLite << Dialect::PostgreSQL;
    QTest::newRow("postgresql to sqlite") << Dialect::PostgreSQL << Dialect::SQLite;
}

} // namespace

class TestOps : public QObject
{
    Q_OBJECT

private slots:
    // Points the admin log at a fixed temporary folder before any test writes to it.
    void initTestCase()
    {
        qputenv("ZYBL_LOG_DIR", QDir::temp().filePath(QStringLiteral("zybl-ops-log")).toUtf8());
    }

    void restoreGivesEqualTables_data() { addPairRows(); }
    void restoreGivesEqualTables()
    {
        ZYBL_FETCH_DIALECT(dialect);
        QFETCH(Dialect, target);
        // A PostgreSQL target is skipped when the test server is not configured.
        if (target == Dialect::PostgreSQL && !TestDb::postgresAvailable())
            QSKIP("ZYBL_TEST_PG is not set");
        TestDb::Scratch from(dialect), to(target);
        QVERIFY2(from.ok() && to.ok(), qPrintable(from.error() + to.error()));
        QSqlDatabase source = from.connection(QStringLiteral("source"));
        Clinic clinic;
        QVERIFY(fill(source, &clinic));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("copy.db"));
        QString error;
        Backup::Stats stats;
        QVERIFY2(Backup::backupTo(source, file, &error, &stats), qPrintable(error));
        // The statistics must count every main table, including tables that are empty.
        QCOMPARE(stats.tables, int(Schema::mainTables().size()));

        QSqlDatabase restored = to.connection(QStringLiteral("target"));
        QVERIFY2(Schema::ensureMain(restored, &error), qPrintable(error));
        // The target receives the schema first, so the restore goes into tables that already exist
        // and hold no rows. Done is the only result accepted.
        QCOMPARE(Backup::restoreFrom(file, restored, false, &error), Backup::Restore::Done);
        // Every table must match row for row in dump()'s common form, which covers keys,
        // millisecond times and blob bytes.
        for (const Schema::Table &table : Schema::mainTables())
            QCOMPARE(dump(restored, table), dump(source, table));
        QCOMPARE(findings(restored), QStringList());

        // New rows take keys past the restored ones.
        QCOMPARE(CoreStore(restored).nextSN(0), kCase + 3);
        // A key drawn from counter 4 after the restore must exceed the largest prescription key
        // copied from the source.
        QVERIFY(CoreStore(restored).nextSN(4) > count(source, QStringLiteral("SELECT MAX(\"RecordSN\") FROM \"ZYBL_RecipeLibrary\"")));
        // fill() wrote one note, so a note inserted without a key must get that maximum + 1. The
        // restored table's own key generation must therefore continue past the copied rows.
        const int notes = count(source, QStringLiteral("SELECT MAX(\"RecordSN\") FROM \"ZYBL_BCJLLibrary\""));
        QVERIFY(sql(restored, QStringLiteral("INSERT INTO \"ZYBL_BCJLLibrary\" (\"CaseSN\", \"Title\") VALUES (%1, 'x')").arg(kCase)));
        QCOMPARE(count(restored, QStringLiteral("SELECT MAX(\"RecordSN\") FROM \"ZYBL_BCJLLibrary\"")), notes + 1);
        // An item inserted with no key must succeed, so the item table's automatic keys must not
        // collide with the three restored items.
        QVERIFY(sql(restored, QStringLiteral("INSERT INTO \"ZYBL_RecipeItem\" (\"RecipeSN\", \"DrugSN\") "
                                             "SELECT MAX(\"RecordSN\"), 9 FROM \"ZYBL_RecipeLibrary\"")));
    }

    void restoreRefusesDatabaseWithCases_data() { TestDb::addDialectRows(); }
    // The source is always SQLite, and only the target dialect varies.
    void restoreRefusesDatabaseWithCases()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch from(Dialect::SQLite), to(dialect);
        QVERIFY2(from.ok() && to.ok(), qPrintable(from.error() + to.error()));
        QSqlDatabase source = from.connection(QStringLiteral("source"));
        Clinic clinic;
        QVERIFY(fill(source, &clinic));
        // Renaming case 1001 in the source marks it, so the test can later tell whether the
        // backup's rows reached the target.
        QVERIFY(sql(source, QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"PatientName\" = '备份' WHERE \"CaseSN\" = %1").arg(kCase)));
        QSqlDatabase target = to.connection(QStringLiteral("target"));
        Clinic other;
        // The target gets the same fixture, so it already holds cases when the restore runs.
        QVERIFY(fill(target, &other));
        QTemporaryDir dir;
        const QStringList udl = udlArguments(to, dir);
        const QString file = dir.filePath(QStringLiteral("copy.db"));
        QTemporaryDir sourceDir;
        // The backup is made through the tool, with its own connection file in the source's own
        // folder.
        const Run made = zyblctl(udlArguments(from, sourceDir) + QStringList{QStringLiteral("backup"), file}, sourceDir.path());
        QVERIFY2(made.status == 0, qPrintable(made.err));

        // A snapshot of the target's cases, taken to prove that a refused restore changes nothing.
        const QStringList before = dump(target, *Schema::findTable(QStringLiteral("ZYBL_CaseLibrary")));
        const Run refused = zyblctl(udl + QStringList{QStringLiteral("restore"), file}, dir.path());
        // Without --replace the tool must exit with 1 and name that option on stderr.
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("--replace")), qPrintable(refused.err));
        QCOMPARE(dump(target, *Schema::findTable(QStringLiteral("ZYBL_CaseLibrary"))), before);

        const Run replaced = zyblctl(udl + QStringList{QStringLiteral("restore"), file, QStringLiteral("--replace")}, dir.path());
        QVERIFY2(replaced.status == 0, qPrintable(replaced.err));
        // With --replace the marked name from the backup must appear exactly once.
        QCOMPARE(count(target, QStringLiteral("SELECT COUNT(*) FROM \"ZYBL_CaseLibrary\" WHERE \"PatientName\" = '备份'")), 1);
        const Run check = zyblctl(udl + QStringList{QStringLiteral("check")}, dir.path());
        // After the replace, a check through the tool must exit with 0 and print nothing.
        QVERIFY2(check.status == 0 && check.out.isEmpty(), qPrintable(check.out + check.err));
    }

    void backupWhileWriting_data() { TestDb::addDialectRows(); }
    // The writer is started against the filled database, and its first output is taken as the sign
    // that it is running.
    void backupWhileWriting()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = scratch.connection();
        Clinic clinic;
        QVERIFY(fill(db, &clinic));
        QProcess writer;
        writer.start(QStringLiteral(CRASHWRITER_PATH), TestDb::processArguments(scratch.config())
                                                         + QStringList{QString::number(kCase), QString::number(clinic.item)});
        QVERIFY(writer.waitForReadyRead(30000));
        QTemporaryDir dir;
        int charges = -1;
        // Three backups 100 ms apart. Each copy is opened read-only under its own name and must
        // check clean, and its ZYBL_FeeMemo count must rise strictly from round to round.
        for (int round = 0; round < 3; ++round) {
            QTest::qWait(100);
            const QString file = dir.filePath(QStringLiteral("copy%1.db").arg(round));
            QString error;
            QVERIFY2(Backup::backupTo(db, file, &error), qPrintable(error));
            DbConfig config;
            config.file = file;
            QString name = QStringLiteral("copy%1").arg(round);
            QVERIFY2(Db::open(config, name, Db::OpenMode::ReadOnly, &error), qPrintable(error));
            {
                // The handle lives in this block so no QSqlDatabase copy of the connection
                // outlives Db::close(name).
                QSqlDatabase copy = QSqlDatabase::database(name);
                QCOMPARE(findings(copy), QStringList());
                const int now = count(copy, QStringLiteral("SELECT COUNT(*) FROM \"ZYBL_FeeMemo\""));
                QVERIFY(now > charges);
                charges = now;
            }
            Db::close(name);
        }
        // The writer must still be running after three backups, so the copies did not stop it.
        QCOMPARE(writer.state(), QProcess::Running);
        writer.kill();
        writer.waitForFinished();
    }

    void checkFindsAndMends_data()
    {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("finding");
        QTest::addColumn<bool>("mended");
        // Each kind gives one damage statement, the text the single finding must start with, and
        // whether repair mends it. The numbers come from fill(): 30.75 is case 1002's charges,
        // 500.25 is case 1001's payment, and 1003 is the largest case.
        const struct { const char *name; const char *damage; const char *finding; bool mended; } kinds[] = {
            {"case object", "UPDATE \"ZYBL_CaseLibrary\" SET \"CaseData\" = \"PatientImage\" WHERE \"CaseSN\" = 1001",
             "ZYBL_CaseLibrary 1001: the stored case object does not read", false},
            {"charged total", "UPDATE \"ZYBL_CaseLibrary\" SET \"UsedFeeTotal\" = 1 WHERE \"CaseSN\" = 1002",
             "ZYBL_CaseLibrary 1002: charged total 1.00 differs from its rows' sum 30.75", true},
            {"paid total", "UPDATE \"ZYBL_CaseLibrary\" SET \"PayFeeTotal\" = 0 WHERE \"CaseSN\" = 1001",
             "ZYBL_CaseLibrary 1001: paid total 0.00 differs from its rows' sum 500.25", true},
            {"item", "UPDATE \"ZYBL_RecipeItem\" SET \"RecipeSN\" = 55 WHERE \"RecordSN\" = 1",
             "ZYBL_RecipeItem 1: its prescription 55 does not exist", false},
            {"note", "UPDATE \"ZYBL_BCJLLibrary\" SET \"CaseSN\" = 77", "ZYBL_BCJLLibrary 1: its case 77 does not exist", false},
            {"sheet", "UPDATE \"ZYBL_FZJCLibrary\" SET \"CaseSN\" = 78", "ZYBL_FZJCLibrary 0: its case 78 does not exist", false},
            {"seal", "UPDATE \"ZYBL_CaseLibrary\" SET \"IsLocked\" = 1, \"LockOwnerSN\" = 99 WHERE \"CaseSN\" = 1003",
             "ZYBL_CaseLibrary 1003: sealed by operator 99, who does not exist", true},
            {"counter", "UPDATE \"ZYBL_NextSNTable\" SET \"CaseSN\" = 1002",
             "ZYBL_NextSNTable CaseSN: counter 1002 is not past the largest key 1003", true},
        };
        // Every kind is added once for each dialect, with row names such as "postgresql seal".
        for (Dialect d : {Dialect::SQLite, Dialect::PostgreSQL}) {
            for (const auto &k : kinds)
                QTest::addRow("%s %s", d == Dialect::SQLite ? "sqlite" : "postgresql", k.name)
                    << d << QString::fromUtf8(k.damage) << QString::fromUtf8(k.finding) << k.mended;
        }
    }
    void checkFindsAndMends()
    {
        ZYBL_FETCH_DIALECT(dialect);
        QFETCH(QString, damage);
        QFETCH(QString, finding);
        QFETCH(bool, mended);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = scratch.connection();
        Clinic clinic;
        QVERIFY(fill(db, &clinic));
        // The fixture must check clean before any damage, so each finding comes from the damage
        // alone.
        QCOMPARE(findings(db), QStringList());
        // A damage string may hold several statements separated by "; ".
        for (const QString &statement : damage.split(QStringLiteral("; ")))
            QVERIFY(sql(db, statement));
        const QStringList found = findings(db);
        QCOMPARE(found.size(), 1);
        // Exactly one finding is allowed, and it only has to start with the expected text, so
        // detail after it may vary.
        QVERIFY2(found.first().startsWith(finding), qPrintable(found.first()));

        QStringList repaired;
        QString error;
        // Repair must succeed either way. A mended kind gives one repair line and checks clean
        // afterwards, while the other kinds leave the same finding unchanged.
        QVERIFY2(IntegrityCheck::repair(db, &repaired, &error), qPrintable(error));
        QCOMPARE(repaired.size(), mended ? 1 : 0);
        QCOMPARE(findings(db), mended ? QStringList() : found);
    }

    // Runs the tool on SQLite while this test still holds its own connection open, with one damage
    // that can be mended and one that cannot.
    void checkCommandReportsAndRepairs()
    {
        QTemporaryDir dir;
        TestDb::Scratch scratch(Dialect::SQLite);
        QSqlDatabase db = scratch.connection();
        Clinic clinic;
        QVERIFY(fill(db, &clinic));
        QVERIFY(sql(db, QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"UsedFeeTotal\" = 1 WHERE \"CaseSN\" = 1002")));
        QVERIFY(sql(db, QStringLiteral("UPDATE \"ZYBL_BCJLLibrary\" SET \"CaseSN\" = 77")));
        const QStringList udl = udlArguments(scratch, dir);
        const Run check = zyblctl(udl + QStringList{QStringLiteral("check")}, dir.path());
        QCOMPARE(check.status, 1);
        // One output line for each of the two findings.
        QCOMPARE(check.out.count(QLatin1Char('\n')), 2);
        const Run repair = zyblctl(udl + QStringList{QStringLiteral("check"), QStringLiteral("--repair")}, dir.path());
        QCOMPARE(repair.status, 1); // the orphaned note stays for a person to judge
        // With --repair the tool prints the fixes first, prefixed "repaired: ", and then the
        // findings that remain.
        QVERIFY2(repair.out.startsWith(QStringLiteral("repaired: ZYBL_CaseLibrary 1002: charged total set from 1.00 to 30.75\n"
                                                      "ZYBL_BCJLLibrary 1: its case 77 does not exist")),
                 qPrintable(repair.out));
        // Once the orphaned notes are gone, a plain check must exit with 0 and print nothing.
        QVERIFY(sql(db, QStringLiteral("DELETE FROM \"ZYBL_BCJLLibrary\"")));
        const Run clean = zyblctl(udl + QStringList{QStringLiteral("check")}, dir.path());
        QCOMPARE(clean.status, 0);
        QCOMPARE(clean.out, QString());
    }

    void killedWriterLeavesWholeCases_data() { TestDb::addDialectRows(); }
    void killedWriterLeavesWholeCases()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        Clinic clinic;
        {
            // The fixture is written through its own handle, which is dropped before any writer
            // starts.
            QSqlDatabase db = scratch.connection(QStringLiteral("fill"));
            QVERIFY(fill(db, &clinic));
        }
        const QStringList args = TestDb::processArguments(scratch.config())
                                 + QStringList{QString::number(kCase), QString::number(clinic.item)};
        // ZYBL_KILL_ROUNDS=N runs a longer loop by hand; the suite's twelve rounds keep CI short.
        const int kRounds = qEnvironmentVariableIntValue("ZYBL_KILL_ROUNDS") > 0
                                ? qEnvironmentVariableIntValue("ZYBL_KILL_ROUNDS") : 12;
        // The generation seen after the previous kill; the fixture's Address "地址 0" starts it at
        // 0.
        int lastGeneration = 0;
        for (int round = 0; round < kRounds; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(CRASHWRITER_PATH), args);
            QVERIFY(writer.waitForReadyRead(30000));
            // The wait is chosen from 5 to 119 ms, so kills land at different points in the
            // writer's work.
            QTest::qWait(int(QRandomGenerator::global()->bounded(5, 120)));
            // A writer that has already stopped fails the round and shows its stderr.
            QVERIFY2(writer.state() == QProcess::Running, writer.readAllStandardError().constData());
            writer.kill(); // SIGKILL
            QVERIFY(writer.waitForFinished(10000));

            // A new connection, as a workstation starting afterwards opens it.
            const QString name = QStringLiteral("after%1").arg(round);
            QString error;
            // Opened read-write, so opening the database after a kill must succeed as well.
            QVERIFY2(Db::open(scratch.config(), name, Db::OpenMode::ReadWrite, &error), qPrintable(error));
            {
                QSqlDatabase db = QSqlDatabase::database(name);
                QCOMPARE(findings(db), QStringList());
                TCaseObject c;
                QVERIFY(CaseStore(db).ReadCase(QString::number(kCase), c));
                // The generation is the second space-separated field of Address; "地址 0" gives "0".
                const QString generation = c.Address.section(QLatin1Char(' '), 1);
                // WorkUnit, MainDiagnose and OlderSickness in the object must carry the same
                // generation as Address, so the object was written as a whole.
                QCOMPARE(c.WorkUnit, QStringLiteral("单位 ") + generation);
                QCOMPARE(c.MainDiagnose, QStringLiteral("诊断 ") + generation);
                QVERIFY(c.OlderSickness.endsWith(generation));
                QSqlQuery column(db);
                // The stored columns must equal the object's fields, so the columns and the object
                // were committed together.
                QVERIFY(column.exec(QStringLiteral("SELECT \"Address\", \"MainDiagnose\" FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = %1").arg(kCase)));
                QVERIFY(column.next());
                QCOMPARE(column.value(0).toString(), c.Address);
                QCOMPARE(column.value(1).toString(), c.MainDiagnose);
                // Generations never go back from one kill to the next.
                QVERIFY(generation.toInt() >= lastGeneration);
                lastGeneration = generation.toInt();
                // No item may be left without its prescription.
                QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM \"ZYBL_RecipeItem\" i WHERE NOT EXISTS "
                                                  "(SELECT 1 FROM \"ZYBL_RecipeLibrary\" r WHERE r.\"RecordSN\" = i.\"RecipeSN\")")), 0);
                // Every prescription must have exactly three items, as fill() wrote.
                QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM \"ZYBL_RecipeLibrary\" r WHERE 3 <> "
                                                  "(SELECT COUNT(*) FROM \"ZYBL_RecipeItem\" i WHERE i.\"RecipeSN\" = r.\"RecordSN\")")), 0);
            }
            Db::close(name);
        }
        qInfo("%d kills, the case at generation %d", kRounds, lastGeneration);
        // At least one committed write must have landed across all rounds; otherwise the kills
        // tested nothing.
        QVERIFY(lastGeneration > 0);
    }

    // Moves the log into a fresh folder, so the file holds only this test's lines.
    void logKeepsEventsWithoutSecrets()
    {
        QTemporaryDir dir;
        qputenv("ZYBL_LOG_DIR", dir.path().toUtf8());
        AdminLog::setOperator(7, QStringLiteral("管理员"));
        AdminLog::write(AdminLog::Kind::Deletion, QStringLiteral("case 1001 deleted with all its rows"));
        TestDb::Scratch scratch(Dialect::SQLite);
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        // A failed statement must return false and add a database-error line to the log by itself.
        QVERIFY(!Db::exec(db, QStringLiteral("INSERT INTO \"ZYBL_NoSuchTable\" VALUES (1)"), nullptr));
        QFile log(AdminLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // Fields are separated by tabs: the operator name with its number in parentheses, then the
        // kind, then the text.
        QVERIFY2(lines.at(0).contains(QStringLiteral("\t管理员 (7)\tdeletion\tcase 1001 deleted")), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).contains(QStringLiteral("\tdatabase-error\t")) && lines.at(1).contains(QStringLiteral("ZYBL_NoSuchTable")),
                 qPrintable(lines.at(1)));
        log.close();
        // It rotates at a megabyte, keeping five files.
        for (int i = 0; i < 6 * 1100; ++i)
            AdminLog::write(AdminLog::Kind::LoginRefused, QString(1000, QLatin1Char('x')));
        // About 6.6 MB of lines, 6600 × 1000 characters, force several rotations. The current file
        // must stay under 1 MiB plus a line's slack, and with five files kept ".4" exists but ".5"
        // does not.
        QVERIFY(QFileInfo(AdminLog::filePath()).size() < 1024 * 1024 + 2000);
        QVERIFY(QFile::exists(AdminLog::filePath() + QStringLiteral(".4")));
        QVERIFY(!QFile::exists(AdminLog::filePath() + QStringLiteral(".5")));
        // Points the log back at the folder that initTestCase chose.
        qputenv("ZYBL_LOG_DIR", QDir::temp().filePath(QStringLiteral("zybl-ops-log")).toUtf8());
    }
};

// The tests run under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestOps)
#include "tst_ops.moc"
