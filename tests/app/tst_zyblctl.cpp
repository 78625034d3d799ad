// zyblctl as an administrator uses it: init in an empty folder, again, on a
// data-link file; pinyin for bulk library files; a hospital's own ICD-10 catalogue.
#include "common/pdftext.h"
#include "common/testdb.h"
#include "core/database.h"
#include "core/feestore.h"
#include "core/gbk.h"
#include "core/icd10store.h"
#include "core/loginstore.h"
#include "core/rights.h"
#include "core/staffstore.h"
#include "core/schema.h"
#include "recipe/recipestore.h"
#include "recipe/recipetext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <memory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives the zyblctl command-line program as a child process and checks its exit status, standard
// output and standard error against what the databases hold afterwards. Run carries one call's
// result, zyblctl() starts the program in a chosen working folder with optional standard input,
// and the helpers contentDigest, libraryCodes and nameOf open a database read-only under their own
// connection name and close it before returning. Each slot starts from a fresh QTemporaryDir or
// TestDb::Scratch and usually runs init before anything else. The slots with a _data companion run
// once per dialect row, and on PostgreSQL they first write a data-link file into the scratch
// folder for the program to find. Where a slot seeds rows itself, it opens its own connection, and
// most close it again before the program runs.
struct Run {
    // Exit code of the process; -1 is only the initial value, since zyblctl() fills all three
    // fields.
    int status = -1;
    QString out;
    QString err;
};

// Runs the program given by the build-time ZYBLCTL_PATH in `dir` and waits for it to end. Standard
// output and standard error are decoded as UTF-8, so the Chinese text the commands print compares
// directly with QStringLiteral values.
Run zyblctl(const QString &dir, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(ZYBLCTL_PATH), args);
    // Once the process has started, `input` is written and the write channel is closed. The
    // program then reaches end-of-file after the last supplied line. With an empty `input`, it
    // sees end-of-file at once, which the empty reset-password case relies on.
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    // Allows up to 60 seconds per command, which covers init filling the diagnosis library.
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Every table's rows, to see that a second run changes nothing.
QByteArray contentDigest(const QString &file)
{
    // The SHA-256 covers each sqlite_master entry's SQL text and, for tables, every row's values
    // in text form. A schema change and a data change therefore both alter the result.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    DbConfig config;
    config.file = file;
    QString error;
    // When the file cannot be opened, the digest is an empty array.
    if (!Db::open(config, QStringLiteral("digest"), Db::OpenMode::ReadOnly, &error))
        return QByteArray();
    {
        // The inner scope destroys the database handle and both queries before Db::close, so the
        // connection is no longer in use when it is removed.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("digest"));
        QSqlQuery tables(db);
        // sqlite_master also lists indexes and other objects; their SQL is hashed, but only
        // entries whose SQL starts with CREATE TABLE have their rows read.
        tables.exec(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"));
        while (tables.next()) {
            hash.addData(tables.value(1).toString().toUtf8());
            QSqlQuery rows(db);
            if (tables.value(1).toString().startsWith(QStringLiteral("CREATE TABLE"))) {
                // The table name goes through Db::quoted before it is placed in the statement.
                rows.exec(QStringLiteral("SELECT * FROM ") + Db::quoted(tables.value(0).toString()));
                // The column loop has no column count. It stops at the first index where value()
                // is no longer valid, which is one past the last column.
                while (rows.next())
                    for (int i = 0; rows.value(i).isValid(); ++i)
                        hash.addData(rows.value(i).toString().toUtf8());
            }
        }
    }
    // Closing here frees the "digest" name, so the next call can open under it again.
    Db::close(QStringLiteral("digest"));
    return hash.result();
}

// Rows of the diagnosis library in `dir`, -1 when it cannot be read.
int libraryCodes(const QString &dir)
{
    // Looks for ZYBLBMKLib.db inside `dir`, which is where init and import-icd10 leave the library
    // when run from that folder.
    DbConfig config;
    config.file = QDir(dir).filePath(QStringLiteral("ZYBLBMKLib.db"));
    QString error;
    // Returns -1 when Db::open fails, so a missing or unreadable library is told apart from an
    // empty one, which gives 0.
    if (!Db::open(config, QStringLiteral("codes"), Db::OpenMode::ReadOnly, &error))
        return -1;
    // Passing false to QSqlDatabase::database takes the already-open connection as it is;
    // Icd10Store does the counting.
    const int n = Icd10Store(QSqlDatabase::database(QStringLiteral("codes"), false)).count();
    // The count is kept in `n` so the connection can be closed before returning.
    Db::close(QStringLiteral("codes"));
    return n;
}

// Returns the name (MC) stored for one code (BM) in the library's BMK_Icd10 table, or an empty
// string when the file will not open or the code has no row.
QString nameOf(const QString &dir, const QString &code)
{
    DbConfig config;
    config.file = QDir(dir).filePath(QStringLiteral("ZYBLBMKLib.db"));
    QString error;
    QString name;
    if (Db::open(config, QStringLiteral("name"), Db::OpenMode::ReadOnly, &error)) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("name"), false));
        // The code is bound as a parameter rather than spliced into the SQL, so codes containing
        // dots, such as J18.9, pass through as plain values.
        q.prepare(QStringLiteral("SELECT \"MC\" FROM \"BMK_Icd10\" WHERE \"BM\" = :SQLBM"));
        q.bindValue(QStringLiteral(":SQLBM"), code);
        if (q.exec() && q.next())
            name = q.value(0).toString();
    }
    // Db::close runs even when the open failed, so the "name" connection is cleared either way.
    Db::close(QStringLiteral("name"));
    return name;
}

// QVERIFY inside this helper returns only from the helper; the failure is still recorded against
// the running test. The QFile is closed when it leaves scope, so the bytes are on disk before the
// next zyblctl call reads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Each slot builds its own folder or scratch database, so slots do not depend on one another or on
// their order.
class TestZyblctl : public QObject
{
    Q_OBJECT

private slots:
    // A first init in an empty folder must create both files, every main table and a filled
    // library. A second init must report that nothing changed, and both files must hash the same
    // as before it.
    void initInEmptyFolder()
    {
        QTemporaryDir dir;
        const Run first = zyblctl(dir.path(), {QStringLiteral("init")});
        QVERIFY2(first.status == 0, qPrintable(first.err));
        QVERIFY(first.out.contains(QStringLiteral("created")));
        const QString main = dir.filePath(QStringLiteral("zybl.db"));
        const QString library = dir.filePath(QStringLiteral("ZYBLBMKLib.db"));
        QVERIFY(QFile::exists(main));
        QVERIFY(QFile::exists(library));

        QString error;
        DbConfig config;
        config.file = main;
        QVERIFY(Db::open(config, QStringLiteral("check"), Db::OpenMode::ReadOnly, &error));
        for (const Schema::Table &t : Schema::mainTables())
            QVERIFY2(Schema::tableExists(QSqlDatabase::database(QStringLiteral("check")), QString::fromLatin1(t.name)), t.name);
        Db::close(QStringLiteral("check"));
        config.file = library;
        QVERIFY(Db::open(config, QStringLiteral("check"), Db::OpenMode::ReadOnly, &error));
        QVERIFY(Schema::tableExists(QSqlDatabase::database(QStringLiteral("check")), QStringLiteral("BMK_Icd10")));
        Db::close(QStringLiteral("check"));

        // The count read back from the file must match the figure the program printed. At least
        // 500 codes shows the library was filled and not merely created.
        const int codes = libraryCodes(dir.path());
        QVERIFY2(codes >= 500, qPrintable(QString::number(codes)));
        QVERIFY2(first.out.contains(QStringLiteral("ZYBLBMKLib.db: created or filled, %1 codes").arg(codes)), qPrintable(first.out));

        // Digests are taken before the second run, so the comparisons below show that the second
        // init wrote no row and changed no schema text.
        const QByteArray before = contentDigest(main);
        const QByteArray libraryBefore = contentDigest(library);
        const Run second = zyblctl(dir.path(), {QStringLiteral("init")});
        QVERIFY2(second.status == 0, qPrintable(second.err));
        QVERIFY(second.out.contains(QStringLiteral("up to date")));
        // The second run's output must not contain "created" anywhere, for either file.
        QVERIFY(!second.out.contains(QStringLiteral("created")));
        QCOMPARE(contentDigest(main), before);
        QCOMPARE(contentDigest(library), libraryBefore);
    }

    // A library file that already holds an empty BMK_Icd10 table counts as not yet filled. Init
    // must then load the codes into it and report the count in the same wording as for a new file.
    void initFillsEmptyLibrary()
    {
        QTemporaryDir dir;
        DbConfig config;
        config.file = dir.filePath(QStringLiteral("ZYBLBMKLib.db"));
        QString error;
        QVERIFY(Db::open(config, QStringLiteral("empty"), Db::OpenMode::CreateReadWrite, &error));
        {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("empty"));
            QVERIFY(Schema::ensureIcd10(db, &error));
        }
        Db::close(QStringLiteral("empty"));
        // Confirms the starting point: the table exists, so the count is 0 rather than -1.
        QCOMPARE(libraryCodes(dir.path()), 0);
        const Run run = zyblctl(dir.path(), {QStringLiteral("init")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(libraryCodes(dir.path()) >= 500);
        QVERIFY2(run.out.contains(QStringLiteral("ZYBLBMKLib.db: created or filled, %1 codes").arg(libraryCodes(dir.path()))),
                 qPrintable(run.out));
    }

    // The hospital's CSV is GBK-encoded with CR LF line ends and a header row. One row uses the
    // letter O where a digit belongs, and one name is quoted because it contains a comma.
    void importIcd10()
    {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("hospital.csv"));
        writeFile(csv, Gbk::fromUnicode(QStringLiteral("编码,名称\r\nI10,原发性高血压\r\nI1O,笔误\r\n"
                                                       "J18.9,\"肺炎, 未特指\"\r\n")));
        // No library yet: the file is created holding the hospital's codes only.
        const Run run = zyblctl(dir.path(), {QStringLiteral("import-icd10"), QStringLiteral("hospital.csv")});
        // A skipped line does not fail the run; the status stays 0 while at least one code is
        // imported.
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QStringLiteral("line 3: not an ICD-10 code: I1O\n"));
        QCOMPARE(run.out, QStringLiteral("imported 2 codes, skipped 1 lines\n"));
        // Exactly 2 codes remain because the library did not exist before this import.
        QCOMPARE(libraryCodes(dir.path()), 2);
        // The quoted field keeps its comma and loses its quotes.
        QCOMPARE(nameOf(dir.path(), QStringLiteral("J18.9")), QStringLiteral("肺炎, 未特指"));

        // Nothing usable, or nothing to read: the library keeps its codes.
        writeFile(csv, QByteArray("code,name\nI10,\n"));
        const Run bad = zyblctl(dir.path(), {QStringLiteral("import-icd10"), QStringLiteral("hospital.csv")});
        QCOMPARE(bad.status, 1);
        QVERIFY(bad.err.startsWith(QStringLiteral("line 2: missing name\n")));
        // A missing input file is also status 1, and the message names the file.
        const Run missing = zyblctl(dir.path(), {QStringLiteral("import-icd10"), QStringLiteral("none.csv")});
        QCOMPARE(missing.status, 1);
        QVERIFY(missing.err.contains(QStringLiteral("none.csv")));
        // Neither failed run touched the library: the 2 codes and their names from the first
        // import are still there.
        QCOMPARE(libraryCodes(dir.path()), 2);
        QCOMPARE(nameOf(dir.path(), QStringLiteral("I10")), QStringLiteral("原发性高血压"));
    }

    // The starter formulary is there after init; export then import changes
    // nothing; skipped lines are named; a file without a usable line changes nothing.
    void libraries()
    {
        // Init must succeed first, since the export commands read the starter data it loads.
        QTemporaryDir dir;
        QCOMPARE(zyblctl(dir.path(), {QStringLiteral("init")}).status, 0);
        const Run formulas = zyblctl(dir.path(), {QStringLiteral("export-library"), QStringLiteral("formulas")});
        QCOMPARE(formulas.status, 0);
        // The formulas export starts with this CSV header, ending in CR LF.
        QVERIFY(formulas.out.startsWith(QStringLiteral("RecordSN,MC,PY,WuBi,GY,GX,XYSYZ,YF,ZYSX,CKSM,Components\r\n")));
        bool found = false;
        // Lines are split on CR LF, the ending the export writes.
        for (const QString &line : formulas.out.split(QStringLiteral("\r\n"))) {
            if (line.contains(QStringLiteral(",麻黄汤,"))) {
                found = true;
                // Components holds name:amount:unit entries joined by semicolons in a single
                // field, which is what the import must parse back.
                QVERIFY2(line.endsWith(QStringLiteral(",麻黄:9:克;桂枝:6:克;杏仁:6:克;炙甘草:3:克")), qPrintable(line));
            }
        }
        QVERIFY(found);
        const Run fees = zyblctl(dir.path(), {QStringLiteral("export-library"), QStringLiteral("fees")});
        QVERIFY(fees.out.startsWith(QStringLiteral("Category,CategoryPinYin,Name,PinYin,Fee,Unit,InsureLevel\r\n")));
        // An exported fee row carries the category, the pinyin of both category and item, the fee,
        // the unit and the insurance level.
        QVERIFY(fees.out.contains(QStringLiteral("\r\n护理费,HLF,一级护理,YJHL,26,天,1\r\n")));

        // Exporting each kind, importing that export and exporting again must give identical text.
        // The import must also report no row added or updated and write nothing to standard error.
        for (const char *kind : {"drugs", "herbs", "herb-types", "formulas", "templates", "beds", "fees"}) {
            const Run out = zyblctl(dir.path(), {QStringLiteral("export-library"), QString::fromLatin1(kind)});
            QCOMPARE(out.status, 0);
            if (qstrcmp(kind, "beds") == 0)
                continue; // no department has beds yet: the header alone, nothing to load
            writeFile(dir.filePath(QStringLiteral("lib.csv")), out.out.toUtf8());
            const Run in = zyblctl(dir.path(), {QStringLiteral("import-library"), QString::fromLatin1(kind), QStringLiteral("lib.csv")});
            QCOMPARE(in.status, 0);
            QCOMPARE(in.err, QString());
            // Only the start of the summary is checked, because the unchanged count differs per
            // kind.
            QVERIFY2(in.out.contains(QStringLiteral("added 0, updated 0, unchanged ")), qPrintable(in.out));
            QCOMPARE(zyblctl(dir.path(), {QStringLiteral("export-library"), QString::fromLatin1(kind)}).out, out.out);
        }

        // GBK, a long name whose pinyin is cut, a price that is no number.
        writeFile(dir.filePath(QStringLiteral("drugs.csv")),
                  Gbk::fromUnicode(QStringLiteral("DrugSN,DrugName,PinYin,WuBi,Latin,GG,DW,UnitPrice,Usuage,Inhibit,Memo\r\n"
                                                  ",复方氨基比林注射液,,,,2ml,支,1.2,,,\r\n"
                                                  ",无效药,,,,,,inf,,,\r\n")));
        const Run drugs = zyblctl(dir.path(), {QStringLiteral("import-library"), QStringLiteral("drugs"), QStringLiteral("drugs.csv")});
        QCOMPARE(drugs.status, 0);
        // inf is refused as not finite, and the line number counts the header.
        QCOMPARE(drugs.err, QStringLiteral("line 3: UnitPrice is not a positive finite number: inf\n"));
        // The run still succeeds with status 0 because one line was usable; the summary counts the
        // skipped line.
        QCOMPARE(drugs.out, QStringLiteral("drugs: added 1, updated 0, unchanged 0, skipped 1 lines\n"));
        // The derived pinyin for this nine-character name is cut to five letters, FFAJB.
        QVERIFY(zyblctl(dir.path(), {QStringLiteral("export-library"), QStringLiteral("drugs")})
                    .out.contains(QStringLiteral(",复方氨基比林注射液,FFAJB,")));

        // A formula naming a herb that is not in the library makes the only data line unusable.
        writeFile(dir.filePath(QStringLiteral("bad.csv")),
                  QByteArray("RecordSN,MC,PY,WuBi,GY,GX,XYSYZ,YF,ZYSX,CKSM,Components\n,甲方,,,,,,,,,无此药:9:克\n"));
        // The digest is taken before the import, so the comparison after it shows the failed
        // import changed no row anywhere in zybl.db.
        const QByteArray before = contentDigest(dir.filePath(QStringLiteral("zybl.db")));
        const Run bad = zyblctl(dir.path(), {QStringLiteral("import-library"), QStringLiteral("formulas"), QStringLiteral("bad.csv")});
        QCOMPARE(bad.status, 1);
        QVERIFY(bad.err.startsWith(QStringLiteral("line 2: unknown herb in a formula: 无此药\n")));
        QCOMPARE(contentDigest(dir.filePath(QStringLiteral("zybl.db"))), before);
        // An unknown library kind is refused with status 1.
        QCOMPARE(zyblctl(dir.path(), {QStringLiteral("import-library"), QStringLiteral("pills"), QStringLiteral("bad.csv")}).status, 1);
        // A missing input file for import-library is expected to give status 2, not the 1 that
        // import-icd10 gives.
        QCOMPARE(zyblctl(dir.path(), {QStringLiteral("import-library"), QStringLiteral("drugs"), QStringLiteral("none.csv")}).status, 2);
    }

    // With --udl, the program takes its database from a data-link file. A SQLite provider with a
    // relative Data Source creates that file in the working folder instead of the default zybl.db.
    void initOnDataLinkFile()
    {
        QTemporaryDir dir;
        QFile udl(dir.filePath(QStringLiteral("ward.udl")));
        QVERIFY(udl.open(QIODevice::WriteOnly));
        udl.write("[oledb]\n; Everything after this line is an OLE DB initstring\nProvider=SQLite;Data Source=shared.db\n");
        udl.close();
        const Run run = zyblctl(dir.path(), {QStringLiteral("--udl"), QStringLiteral("ward.udl"), QStringLiteral("init")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("shared.db"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("zybl.db"))));

        // The same data-link file is rewritten with a Jet provider. That provider is refused with
        // status 1 and a one-line error that names the file.
        QVERIFY(udl.open(QIODevice::WriteOnly | QIODevice::Truncate));
        udl.write("[oledb]\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=ZYBL.mdb\n");
        udl.close();
        const Run jet = zyblctl(dir.path(), {QStringLiteral("--udl"), QStringLiteral("ward.udl"), QStringLiteral("init")});
        QCOMPARE(jet.status, 1);
        // Exactly one newline means a single message line, not a trace or a list.
        QCOMPARE(jet.err.count(QLatin1Char('\n')), 1);
        QVERIFY(jet.err.contains(QStringLiteral("ward.udl")));
    }

    // Runs only when TestDb reports a PostgreSQL server. Init must create the schema once and then
    // report it as up to date.
    void initOnPostgres()
    {
        if (!TestDb::postgresAvailable())
            QSKIP("ZYBL_TEST_PG is not set");
        TestDb::Scratch scratch(Dialect::PostgreSQL);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        // No --udl is passed below, so the program has to reach the scratch database through the
        // file TestDb::writeDataLink leaves in its working folder.
        QVERIFY(TestDb::writeDataLink(scratch.dir(), scratch.config()));
        const Run first = zyblctl(scratch.dir(), {QStringLiteral("init")});
        QVERIFY2(first.status == 0, qPrintable(first.err));
        QVERIFY(first.out.contains(QStringLiteral("created")));
        const Run second = zyblctl(scratch.dir(), {QStringLiteral("init")});
        QVERIFY2(second.status == 0, qPrintable(second.err));
        QVERIFY(second.out.contains(QStringLiteral("up to date")));
        // The check goes through the test's own connection, confirming the tables exist on the
        // server rather than in a local file.
        QVERIFY(Schema::tableExists(scratch.connection(), QStringLiteral("ZYBL_RecipeItem")));
    }

    // The staff lists, the login log and a forgotten password, on both databases.
    void staffCommands_data() { TestDb::addDialectRows(); }
    // Covers the operators, sections, loginlog and reset-password commands for each dialect row.
    void staffCommands()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        const QString dir = scratch.dir();
        if (dialect == Dialect::PostgreSQL) {
            QVERIFY(TestDb::writeDataLink(dir, scratch.config()));
        }
        // On SQLite, no zybl.db exists before init, so the command fails. On PostgreSQL, the
        // scratch database already exists, and the command is expected to succeed.
        QCOMPARE(zyblctl(dir, {QStringLiteral("operators")}).status, dialect == Dialect::SQLite ? 1 : 0); // no zybl.db yet
        const Run init = zyblctl(dir, {QStringLiteral("init")});
        QVERIFY2(init.status == 0, qPrintable(init.err));
        int doctor = -1;
        {
            // For SQLite, the scratch config is pointed at the zybl.db that init created in the
            // folder, the same file the program uses.
            DbConfig config = scratch.config();
            if (dialect == Dialect::SQLite)
                config.file = QDir(dir).filePath(QStringLiteral("zybl.db"));
            QString error;
            QVERIFY2(Db::open(config, QStringLiteral("staff"), Db::OpenMode::ReadWrite, &error), qPrintable(error));
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("staff"), false);
            StaffStore staff(db);
            // The section name contains a comma, so the CSV output must quote it, as the expected
            // lines below show.
            const int section = staff.addSection(QStringLiteral("内科, 一病区"), &error);
            StaffStore::NewOperator op;
            op.name = QStringLiteral("林景川");
            op.sectionSN = section;
            // These two rights together are printed as 768 in the operators list.
            op.rights = Rights::ReadRecipe | Rights::WriteRecipe;
            doctor = staff.addOperator(op, &error);
            QVERIFY(doctor > 0);
            CUserSecurityData user;
            user.UserName = op.name;
            user.UserSN = doctor;
            LoginStore log(db);
            // Three log entries: a login at 08:05 and a logout at 17:40 on 2 March, and a login on
            // 4 March that falls outside the range queried below.
            QVERIFY(log.writeLoginout(user, 1, QDateTime(QDate(2026, 3, 2), QTime(8, 5))));
            QVERIFY(log.writeLoginout(user, 0, QDateTime(QDate(2026, 3, 2), QTime(17, 40))));
            QVERIFY(log.writeLoginout(user, 1, QDateTime(QDate(2026, 3, 4), QTime(8, 0))));
            CUserSecurityData found;
            for (int i = 0; i < 5; ++i)
                log.checkLogin(doctor, QStringLiteral("guess"), &found); // wrong before any is set: NoPassword, no count
        }
        Db::close(QStringLiteral("staff"));

        const Run operators = zyblctl(dir, {QStringLiteral("operators")});
        QVERIFY2(operators.status == 0, qPrintable(operators.err));
        // 否 in the last column means no password has been set yet, because the wrong guesses above
        // set none.
        QCOMPARE(operators.out, QStringLiteral("序号,操作人员名称,所属科室,操作员职别,操作员可操作模块,权限,已设密码\n"
                                               "%1,林景川,\"内科, 一病区\",临床医生,住院病历系统,768,否\n").arg(doctor));
        // The list must not expose a stored password hash.
        QVERIFY(!operators.out.contains(QStringLiteral("$argon2")));
        const Run sections = zyblctl(dir, {QStringLiteral("sections")});
        // The first section added gets number 1.
        QCOMPARE(sections.out, QStringLiteral("序号,科室部门名称\n1,\"内科, 一病区\"\n"));
        // The range 2026-03-02 to 2026-03-03 keeps the two entries of 2 March, listed newest
        // first, and leaves out the login on 4 March.
        const Run log = zyblctl(dir, {QStringLiteral("loginlog"), QStringLiteral("--from"), QStringLiteral("2026-03-02"),
                                      QStringLiteral("--to"), QStringLiteral("2026-03-03")});
        QVERIFY2(log.status == 0, qPrintable(log.err));
        QCOMPARE(log.out, QStringLiteral("操作类别,操作者,使用系统模块,动作日期时间,工作站名称,工作站IP\n"
                                         "退出系统,林景川,住院病历系统,2026-03-02 17:40,单机,0.0.0.0\n"
                                         "登陆系统,林景川,住院病历系统,2026-03-02 08:05,单机,0.0.0.0\n"));
        // A month of 13 is not a valid date and is refused.
        QCOMPARE(zyblctl(dir, {QStringLiteral("loginlog"), QStringLiteral("--from"), QStringLiteral("2026-13-01"),
                               QStringLiteral("--to"), QStringLiteral("2026-03-03")}).status, 1);

        // A forgotten password: typed twice, checked by the login rules, stored as a hash.
        const QStringList reset = {QStringLiteral("reset-password"), QStringLiteral("林景川")};
        // The two typed entries differ, so the reset is refused.
        QCOMPARE(zyblctl(dir, reset, "abc123\nabc124\n").status, 1);
        // An entry ending in a space fails the login rules even when both copies match.
        QCOMPARE(zyblctl(dir, reset, "abc \nabc \n").status, 1);
        // No input at all is refused rather than setting an empty password.
        QCOMPARE(zyblctl(dir, reset, "").status, 1);
        // An operator name that does not exist is refused.
        QCOMPARE(zyblctl(dir, {QStringLiteral("reset-password"), QStringLiteral("无此人")}, "abc123\nabc123\n").status, 1);
        // After the four refusals, the operator still has no password.
        QVERIFY(zyblctl(dir, {QStringLiteral("operators")}).out.contains(QStringLiteral(",768,否")));
        const Run done = zyblctl(dir, reset, "abc123\nabc123\n");
        QVERIFY2(done.status == 0, qPrintable(done.err));
        // 是 shows the password has now been set.
        QVERIFY(zyblctl(dir, {QStringLiteral("operators")}).out.contains(QStringLiteral(",768,是")));
        {
            DbConfig config = scratch.config();
            if (dialect == Dialect::SQLite)
                config.file = QDir(dir).filePath(QStringLiteral("zybl.db"));
            QString error;
            QVERIFY2(Db::open(config, QStringLiteral("staff"), Db::OpenMode::ReadWrite, &error), qPrintable(error));
            LoginStore login(QSqlDatabase::database(QStringLiteral("staff"), false));
            CUserSecurityData user;
            // Now that a password exists, wrong guesses count. After five of them, even the
            // correct password is refused with LockedOut.
            for (int i = 0; i < 5; ++i)
                login.checkLogin(doctor, QStringLiteral("guess"), &user);
            QCOMPARE(login.checkLogin(doctor, QStringLiteral("abc123"), &user), LoginStore::Check::LockedOut);
        }
        Db::close(QStringLiteral("staff"));
        QCOMPARE(zyblctl(dir, reset, "abc999\nabc999\n").status, 0); // lifts the lock-out too
        {
            DbConfig config = scratch.config();
            if (dialect == Dialect::SQLite)
                config.file = QDir(dir).filePath(QStringLiteral("zybl.db"));
            QString error;
            QVERIFY2(Db::open(config, QStringLiteral("staff"), Db::OpenMode::ReadWrite, &error), qPrintable(error));
            CUserSecurityData user;
            // The new password works right after the reset, so the lock-out from the guesses no
            // longer applies.
            QCOMPARE(LoginStore(QSqlDatabase::database(QStringLiteral("staff"), false)).checkLogin(doctor, QStringLiteral("abc999"), &user),
                     LoginStore::Check::Ok);
        }
        Db::close(QStringLiteral("staff"));
    }

    // charge and statement, through the fee store: a batch booked by code or
    // number, the refusals that write nothing, eight shells at once leaving
    // the total exact, the statement as CSV and as a bill.
    void feeCommands_data() { TestDb::addDialectRows(); }
    // Books charges with the charge command, checks the refusals and eight concurrent runs, and
    // then reads the statement as CSV and as a PDF.
    void feeCommands()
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
        DbConfig config = scratch.config();
        if (dialect == Dialect::SQLite)
            config.file = QDir(dir).filePath(QStringLiteral("zybl.db"));
        QString error;
        QVERIFY2(Db::open(config, QStringLiteral("fees"), Db::OpenMode::ReadWrite, &error), qPrintable(error));
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("fees"), false);
        int cashier = -1;
        int shared = -1;
        {
            StaffStore staff(db);
            const int section = staff.addSection(QStringLiteral("内科"), &error);
            StaffStore::NewOperator op;
            op.name = QStringLiteral("收费员");
            op.sectionSN = section;
            cashier = staff.addOperator(op, &error);
            QVERIFY(cashier > 0);
            FeeStore fees(db);
            const int category = fees.addCategory(QStringLiteral("测试费"), QStringLiteral("CSF"), &error);
            FeeStore::Item i;
            i.categorySN = category;
            i.name = QStringLiteral("测试床位");
            // The code is stored in capitals, but the charge below passes qqcw in lower case and
            // still succeeds.
            i.pinYin = QStringLiteral("QQCW");
            i.fee = 12.3;
            i.unit = QStringLiteral("天");
            QVERIFY(fees.addItem(i, &error) > 0);
            i.name = QStringLiteral("测试护理甲");
            i.pinYin = QStringLiteral("QQHL");
            i.fee = 20;
            // The first nursing item's number is kept. The second item reuses the code QQHL, so
            // that code is ambiguous, while the number still names one item.
            shared = fees.addItem(i, &error);
            i.name = QStringLiteral("测试护理乙");
            QVERIFY(fees.addItem(i, &error) > 0); // the same code twice
            // Case 801 is in hospital; case 802 has HasOuted set, so charges to it must be
            // refused.
            for (const auto &[sn, out] : {std::pair{801, 0}, std::pair{802, 1}}) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"PatientID\", \"PatientName\", "
                                         "\"PatientSex\", \"HasOuted\", \"IsLocked\", \"LockOwnerSN\", \"SectionSN\", "
                                         "\"OwnDoctorSN\", \"PayFeeTotal\", \"UsedFeeTotal\", \"InHospitalDate\") "
                                         "VALUES (:sn, :id, '命令行病人', '男', :out, 0, -1, :section, -1, 0, 0, :in)"));
                q.bindValue(QStringLiteral(":sn"), sn);
                q.bindValue(QStringLiteral(":id"), QString::number(sn));
                q.bindValue(QStringLiteral(":out"), out);
                q.bindValue(QStringLiteral(":section"), section);
                q.bindValue(QStringLiteral(":in"), Db::toDb(QDateTime(QDate(2026, 12, 1), QTime(9, 0))));
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
        }
        // Returns the ZYBL_FeeMemo row count, or -1 when the query fails.
        auto chargesCount = [&db] {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("SELECT count(*) FROM \"ZYBL_FeeMemo\"")) && q.next() ? q.value(0).toInt() : -1;
        };
        const QString user = QString::number(cashier);
        // One batch of two lines: 2 days of QQCW at 12.3 gives 24.6, and item number `shared` at
        // 0.5 × 20 gives 10. That makes 2 fee rows, and only a whole number printed on standard
        // output is checked.
        const Run booked = zyblctl(dir, {"charge", "801", "--user", user, "--at", "2026-12-05 07:30", "qqcw", "2",
                                         QString::number(shared), "0.5"});
        QVERIFY2(booked.status == 0, qPrintable(booked.err));
        bool isNumber = false;
        booked.out.trimmed().toInt(&isNumber);
        QVERIFY(isNumber);
        QCOMPARE(chargesCount(), 2);

        // Each refusal must exit with status 1 and say why on standard error. The NOPE entry shows
        // that one bad line stops the whole batch, including its valid QQCW line.
        const QList<QStringList> refused = {
            {"charge", "809", "--user", user, "QQCW", "1"},            // unknown case
            {"charge", "802", "--user", user, "QQCW", "1"},            // discharged
            {"charge", "801", "--user", user, "QQCW", "1", "NOPE", "1"}, // unknown code: nothing of the batch
            {"charge", "801", "--user", user, "QQHL", "1"},            // ambiguous
            {"charge", "801", "--user", user, "QQCW", "0"},
            {"charge", "801", "--user", user, "QQCW", "-2"},
            {"charge", "801", "--user", user, "QQCW", "x"},
            {"charge", "801", "--user", "9999", "QQCW", "1"},          // unknown user
            {"charge", "801", "QQCW", "1"},                            // no user
        };
        for (const QStringList &args : refused) {
            const Run r = zyblctl(dir, args);
            QVERIFY2(r.status == 1, qPrintable(args.join(' ')));
            QVERIFY(!r.err.isEmpty());
        }
        // The count is still 2, so none of the refused runs wrote a row.
        QCOMPARE(chargesCount(), 2);

        // Eight shells at once.
        std::vector<std::unique_ptr<QProcess>> shells;
        // Eight processes start before any is awaited, so they run at the same time against the
        // same case.
        for (int i = 0; i < 8; ++i) {
            shells.push_back(std::make_unique<QProcess>());
            shells.back()->setWorkingDirectory(dir);
            shells.back()->start(QStringLiteral(ZYBLCTL_PATH),
                                 {"charge", "801", "--user", user, "QQCW", "1", "QQCW", "1", "QQCW", "1"});
        }
        for (auto &shell : shells) {
            QVERIFY(shell->waitForFinished(60000));
            QVERIFY2(shell->exitCode() == 0, shell->readAllStandardError().constData());
        }
        // 2 earlier rows plus 8 runs × 3 lines = 26 rows.
        QCOMPARE(chargesCount(), 26);
        {
            QSqlQuery q(db);
            // The case's UsedFeeTotal must equal the sum of its fee rows, so none of the
            // concurrent updates was lost.
            QVERIFY(q.exec(QStringLiteral("SELECT c.\"UsedFeeTotal\", (SELECT SUM(\"HJ\") FROM \"ZYBL_FeeMemo\" m "
                                          "WHERE m.\"CaseSN\" = 801) FROM \"ZYBL_CaseLibrary\" c WHERE c.\"CaseSN\" = 801")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toDouble(), q.value(1).toDouble());
            // QQCW quantities are 2 + 24 = 26, and 26 × 12.3 = 319.8; adding the 10 of nursing
            // gives 329.8.
            QVERIFY(std::fabs(q.value(0).toDouble() - (26 * 12.3 + 10)) < 1e-6);
        }
        // The test's own connection closes here, before the statement runs are checked.
        Db::close(QStringLiteral("fees"));

        const Run csv = zyblctl(dir, {"statement", "801"});
        QVERIFY2(csv.status == 0, qPrintable(csv.err));
        // Four lines: the header, one line per item with its quantities added up (26 bed days on a
        // single line), and the total.
        const QStringList lines = csv.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QStringLiteral("category,item,price,quantity,unit,amount"));
        QVERIFY(lines.contains(QStringLiteral("测试费,测试床位,12.3,26,天,319.8")));
        QVERIFY(lines.contains(QStringLiteral("测试费,测试护理甲,20,0.5,天,10")));
        QCOMPARE(lines.last(), QStringLiteral("total,,,,,329.8"));
        // A case that does not exist is refused.
        QCOMPARE(zyblctl(dir, {"statement", "809"}).status, 1);

        const QString pdf = QDir(dir).filePath(QStringLiteral("bill.pdf"));
        const Run bill = zyblctl(dir, {"statement", "801", "--pdf", pdf});
        QVERIFY2(bill.status == 0, qPrintable(bill.err));
        // PdfText extracts the PDF's text, so the bill can be checked for its title, patient name,
        // item and total.
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("病人住院费用帐单")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("姓名:命令行病人")));
        QVERIFY(text.contains(QStringLiteral("测试床位")));
        // The bill prints the total with two decimals, 329.80, while the CSV writes 329.8.
        QVERIFY(text.contains(QStringLiteral("总费用:329.80")));
    }

    // The case administration and the registers from the command line: the
    // screens' refusals, a deletion that takes every row, the analyses and the
    // roster as CSV in case number order, and the roster printed.
    void adminCommands_data() { TestDb::addDialectRows(); }
    // Seeds three cases directly, then checks seal, unseal, delete, the two analyses, the roster
    // and its printout from the command line.
    void adminCommands()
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
        DbConfig config = scratch.config();
        if (dialect == Dialect::SQLite)
            config.file = QDir(dir).filePath(QStringLiteral("zybl.db"));
        QString error;
        QVERIFY2(Db::open(config, QStringLiteral("admin"), Db::OpenMode::ReadWrite, &error), qPrintable(error));
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("admin"), false);
        // A fixed "now" gives the birthdays below; the analyses are given the same instant with
        // --now.
        const QDateTime now(QDate(2026, 12, 12), QTime(8, 0, 0));
        const int section = StaffStore(db).addSection(QStringLiteral("内科"), &error);
        struct Row { int sn; const char *name; const char *sex; int years; const char *address; int locked; int owner; };
        // Cases are inserted out of number order (902, 901, 903), so sorted output proves ordering
        // by case number. Case 901 is already sealed, with owner 7, and its address contains a
        // literal %.
        for (const Row &r : {Row{902, "甲", "男", 25, "北街1号", 0, -1}, Row{901, "乙", "女", 30, "北街%2号", 1, 7},
                             Row{903, "丙", "女", 40, "南街", 0, -1}}) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"PatientID\", \"PatientName\", "
                                     "\"PatientSex\", \"Birthday\", \"Address\", \"MainDiagnose\", \"HasOuted\", \"IsLocked\", "
                                     "\"LockOwnerSN\", \"SectionSN\", \"InHospitalDate\") VALUES (?,?,?,?,?,?,?,0,?,?,?,?)"));
            // Values are bound by position, matching the eleven placeholders in the column order
            // above.
            const QVariantList values = {r.sn, QString::number(r.sn), QString::fromUtf8(r.name), QString::fromUtf8(r.sex),
                                         Db::toDb(now.addDays(-365 * r.years)), QString::fromUtf8(r.address),
                                         QStringLiteral("诊断"), r.locked, r.owner, section,
                                         Db::toDb(QDateTime(QDate(2026, 12, 1), QTime(9, 0)))};
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // Case 903 gets one row in each dependent table; recipe 77 belongs to it through PatientID
        // and has an item of its own, so deletion must follow that chain.
        for (const char *sql : {"INSERT INTO \"ZYBL_BCJLLibrary\" (\"CaseSN\") VALUES (903)",
                                "INSERT INTO \"ZYBL_RecipeLibrary\" (\"RecordSN\", \"PatientID\") VALUES (77, 903)",
                                "INSERT INTO \"ZYBL_RecipeItem\" (\"RecipeSN\") VALUES (77)",
                                "INSERT INTO \"ZYBL_FeeMemo\" (\"CaseSN\", \"HJ\") VALUES (903, 2)"})
            QVERIFY(Db::exec(db, QString::fromUtf8(sql), &error));
        // Returns the first column of the first row as an int, or -1 when the query fails or
        // returns nothing.
        auto count = [&db](const char *sql) {
            QSqlQuery q(db);
            return q.exec(QString::fromUtf8(sql)) && q.next() ? q.value(0).toInt() : -1;
        };

        // Seal, unseal, with the screen's messages.
        QCOMPARE(zyblctl(dir, {"case-seal", "901"}).err.trimmed(), QStringLiteral("zyblctl: 该病案已被封存!"));
        // An unknown case number and a non-number are both refused.
        QCOMPARE(zyblctl(dir, {"case-seal", "999"}).status, 1);
        QCOMPARE(zyblctl(dir, {"case-seal", "x"}).status, 1);
        Run r = zyblctl(dir, {"case-seal", "902"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // A seal made from the command line is expected to record exactly 32768 as the lock owner.
        QCOMPARE(count("SELECT \"LockOwnerSN\" FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = 902"), 32768);
        QCOMPARE(zyblctl(dir, {"case-unseal", "901"}).status, 0);
        // Unsealing clears IsLocked on 901 even though the seal was made by owner 7.
        QCOMPARE(count("SELECT \"IsLocked\" FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = 901"), 0);
        // A second unseal of the same case is refused with the screen's message.
        r = zyblctl(dir, {"case-unseal", "901"});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err.trimmed(), QStringLiteral("zyblctl: 该病案并未被封存!"));
        // Delete: only with --yes, never a sealed case, and then every row.
        QCOMPARE(zyblctl(dir, {"case-delete", "903"}).status, 1);
        // Case 902 was sealed above, so even with --yes the deletion is refused.
        r = zyblctl(dir, {"case-delete", "902", "--yes"});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err.trimmed(), QStringLiteral("zyblctl: 当前病案已被封存,你不能删除一个正被封存的病案!"));
        // The two refusals deleted nothing: all three cases and the recipe item remain.
        QCOMPARE(count("SELECT COUNT(*) FROM \"ZYBL_CaseLibrary\""), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM \"ZYBL_RecipeItem\""), 1);
        // Deleting 903 must also remove its rows from every dependent table seeded above.
        r = zyblctl(dir, {"case-delete", "903", "--yes"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(count("SELECT COUNT(*) FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = 903"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM \"ZYBL_BCJLLibrary\""), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM \"ZYBL_RecipeLibrary\""), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM \"ZYBL_RecipeItem\""), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM \"ZYBL_FeeMemo\""), 0);
        // The case is gone, so a repeat deletion fails.
        QCOMPARE(zyblctl(dir, {"case-delete", "903", "--yes"}).status, 1);
        // The handle is reset first, so the "admin" connection is not in use when Db::close
        // removes it.
        db = QSqlDatabase();
        Db::close(QStringLiteral("admin"));

        // The analyses: number order, the count last.
        r = zyblctl(dir, {"age-analysis", "20", "30", "--now", "2026-12-12 08:00:00"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')),
                 QStringList({"病案号码,病人名,性别,年龄,联系地址,主要诊断", "901,乙,女,30岁,北街%2号,诊断",
                              "902,甲,男,25岁,北街1号,诊断", "count,2"}));
        // With the sex filter, only 902 remains.
        r = zyblctl(dir, {"age-analysis", "20", "30", "--sex", "男", "--now", "2026-12-12 08:00:00"});
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')).last(), QStringLiteral("count,1"));
        // A start age above the end age is refused with the screen's message.
        r = zyblctl(dir, {"age-analysis", "31", "30"});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err.trimmed(), QStringLiteral("zyblctl: 开始分析年龄不能大于截止分析年龄必!"));
        // An unknown sex value and a start age of 0 are both refused.
        QCOMPARE(zyblctl(dir, {"age-analysis", "20", "30", "--sex", "x"}).status, 1);
        QCOMPARE(zyblctl(dir, {"age-analysis", "0", "30"}).status, 1);
        // The % is matched as a literal character, not as a wildcard, so only 901, whose address
        // contains it, is found. mid(1) drops the header.
        r = zyblctl(dir, {"origin-analysis", "%"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')).mid(1),
                 QStringList({QStringLiteral("901,乙,女,30岁,北街%2号,诊断"), QStringLiteral("count,1")}));
        // Both 901 and 902 live on 北街, but only 901 is female.
        r = zyblctl(dir, {"origin-analysis", "北街", "--sex", "女"});
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')).last(), QStringLiteral("count,1"));
        // An address of only a space counts as no address.
        r = zyblctl(dir, {"origin-analysis", " "});
        QCOMPARE(r.err.trimmed(), QStringLiteral("zyblctl: 必须输入地址才能分析!"));

        // The roster.
        r = zyblctl(dir, {"roster", "--numbers", "900", "910"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')),
                 QStringList({"住院号,病人名,性别,联系地址,主要诊断,主管医生,主管护士,科室名称,入院日期,出院日期",
                              "901,乙,女,北街%2号,诊断,,,内科,2026-12-01,未出院",
                              "902,甲,男,北街1号,诊断,,,内科,2026-12-01,未出院"}));
        // A section number one past the only section matches nothing, which leaves only the
        // header.
        r = zyblctl(dir, {"roster", "--admitted", "2026-12-01", "2026-12-01", "--section", QString::number(section + 1)});
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')).size(), 1);
        // A number range that does not parse is refused with the screen's message.
        r = zyblctl(dir, {"roster", "--numbers", "abc", "910"});
        QCOMPARE(r.err.trimmed(), QStringLiteral("zyblctl: 病案号输入无效!"));
        // An invalid admission date is refused, and so is a roster with no filter at all.
        QCOMPARE(zyblctl(dir, {"roster", "--admitted", "2026-13-01", "2026-12-01"}).status, 1);
        QCOMPARE(zyblctl(dir, {"roster"}).status, 1);
        const QString pdf = QDir(dir).filePath(QStringLiteral("roster.pdf"));
        // The printout uses the same filters as the CSV roster and writes a PDF with the
        // register's title.
        r = zyblctl(dir, {"print", "roster", "--admitted", "2026-12-01", "2026-12-01", "--pdf", pdf});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("病人档案花名册")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("北街1号")));
        // No cases fall between 1 and 2, so there is nothing to print and the command fails.
        QCOMPARE(zyblctl(dir, {"print", "roster", "--numbers", "1", "2", "--pdf", pdf}).status, 1); // nothing to print
    }

    // recipe-text: one prescription, or all of a case, byte for byte as the
    // page builds them; CR LF kept; an unknown number refused.
    void recipeText_data() { TestDb::addDialectRows(); }
    // Stores one Herbal and one Single prescription for case 77. The command's output must match
    // BuildRecipeText and AllRecipesText exactly when they are given the same data and settings.
    void recipeText()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        const QString dir = scratch.dir();
        if (dialect == Dialect::PostgreSQL) {
            QVERIFY(TestDb::writeDataLink(dir, scratch.config()));
        }
        QCOMPARE(zyblctl(dir, {QStringLiteral("init")}).status, 0);
        DbConfig config = scratch.config();
        if (dialect == Dialect::SQLite)
            config.file = QDir(dir).filePath(QStringLiteral("zybl.db"));
        QString error;
        QVERIFY2(Db::open(config, QStringLiteral("recipes"), Db::OpenMode::ReadWrite, &error), qPrintable(error));
        QList<RecipeStore::Recipe> recipes;
        QHash<int, QList<RecipeStore::Item>> items;
        {
            RecipeStore store(QSqlDatabase::database(QStringLiteral("recipes"), false));
            // The day of the month is 3 plus the kind, so the two recipes get different dates.
            for (int kind : {RecipeStore::Herbal, RecipeStore::Single}) {
                RecipeStore::Recipe r;
                // The number is taken from the store before each add, so the two recipes get
                // distinct numbers.
                r.recordSN = store.nextRecipeSN();
                r.patientID = 77;
                r.patientName = QStringLiteral("赵六");
                r.doctorName = QStringLiteral("李医生");
                r.date = QDateTime(QDate(2026, 11, 3 + kind), QTime(9, 0));
                r.typeFlag = kind;
                // Herbal recipes carry 2 doses; that count appears as 共 2 副 in the text.
                r.count = kind == RecipeStore::Herbal ? 2 : 1;
                r.inhibit = QStringLiteral("温服");
                RecipeStore::Item i;
                i.drugSN = 5;
                i.drugName = QStringLiteral("麻黄");
                i.dw = QStringLiteral("g");
                i.count = 9;
                i.price = 0.25;
                i.usage = QStringLiteral("水煎服");
                QVERIFY(store.addRecipe(r, {i}));
                recipes.append(r);
                // Items are read back from the store, so the expected text is built from what was
                // saved, not from the values set here.
                items[r.recordSN] = store.items(r.recordSN);
            }
        }
        Db::close(QStringLiteral("recipes"));
        RecipePatient patient; // the case itself is not in this database
        patient.name = QStringLiteral("赵六");
        patient.caseNumber = 77;
        // The expected text uses the options read from settings.
        const RecipeTextOptions options = RecipeTextOptions::fromSettings();

        // The first recipe is the Herbal one; its text is compared byte for byte, CR LF included.
        const Run one = zyblctl(dir, {QStringLiteral("recipe-text"), QString::number(recipes.at(0).recordSN)});
        QVERIFY2(one.status == 0, qPrintable(one.err));
        QCOMPARE(one.out, BuildRecipeText(recipes.at(0), items.value(recipes.at(0).recordSN), patient, options));
        QVERIFY(one.out.contains(QStringLiteral("\r\n共 2 副")));

        // The expected text for --case lists recipes by date, so the local list is sorted the same
        // way first.
        std::sort(recipes.begin(), recipes.end(), [](const auto &a, const auto &b) { return a.date < b.date; });
        const Run all = zyblctl(dir, {QStringLiteral("recipe-text"), QStringLiteral("--case"), QStringLiteral("77")});
        QVERIFY2(all.status == 0, qPrintable(all.err));
        QCOMPARE(all.out, AllRecipesText(recipes, items, patient, options));

        // An unknown recipe number, a case with no recipes and a non-number are each refused.
        QCOMPARE(zyblctl(dir, {QStringLiteral("recipe-text"), QStringLiteral("999")}).status, 1);
        QCOMPARE(zyblctl(dir, {QStringLiteral("recipe-text"), QStringLiteral("--case"), QStringLiteral("5")}).status, 1);
        QCOMPARE(zyblctl(dir, {QStringLiteral("recipe-text"), QStringLiteral("x")}).status, 1);
    }

    // The pinyin command needs no database and runs in an empty folder. It prints one line of
    // initials per argument, and Latin letters such as AB come through as they are.
    void pinyinCommand()
    {
        QTemporaryDir dir;
        const Run run = zyblctl(dir.path(), {QStringLiteral("pinyin"), QStringLiteral("阿莫西林"), QStringLiteral("张三"),
                                             QStringLiteral("AB")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("AMXL\nZS\nAB\n"));
        // Running pinyin with no words is refused, and so is an unknown command.
        QCOMPARE(zyblctl(dir.path(), {QStringLiteral("pinyin")}).status, 1);
        QCOMPARE(zyblctl(dir.path(), {QStringLiteral("unknown")}).status, 1);
    }
};

// The tests need no GUI, so a core application is enough. The moc output is included because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestZyblctl)
#include "tst_zyblctl.moc"
