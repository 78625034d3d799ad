// Departments, operators, the login log and the lock-out, on both databases:
// what an added operator holds, the key that stands for the administrator,
// deletions refused while records name the operator or department, the last
// administrator, the day bounds of the login history, wrong passwords in a row.
#include "common/testdb.h"
#include "core/database.h"
#include "core/loginstore.h"
#include "core/password.h"
#include "core/rights.h"
#include "core/schema.h"
#include "core/shareddefs.h"
#include "core/staffstore.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

int addOperator(QSqlDatabase &db, const QString &name, quint32 rights = 0, int module = kThisModule,
                const QString &password = QString())
{
    StaffStore::NewOperator op;
    op.name = name;
    op.sectionSN = 1;
    op.rights = rights;
    op.module = module;
    if (!password.isEmpty())
        op.passwordHash = Password::Hash(password);
    QString error;
    const int sn = StaffStore(db).addOperator(op, &error);
    if (sn < 0)
        qWarning() << error;
    return sn;
}

int count(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

bool run(const QSqlDatabase &db, const QString &sql)
{
    QString error;
    const bool ok = Db::exec(db, sql, &error);
    if (!ok)
        qWarning() << error;
    return ok;
}

} // namespace

class TestStaffStore : public QObject
{
    Q_OBJECT

private slots:
    void addsOperatorWithoutPasswordOrRights_data() { TestDb::addDialectRows(); }
    void addsOperatorWithoutPasswordOrRights()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        StaffStore store(db);
        StaffStore::NewOperator op;
        op.name = QStringLiteral("  林医生 ");
        op.sectionSN = 99; // kept although no such department exists
        op.sex = 2;
        const int sn = store.addOperator(op, nullptr);
        QVERIFY(sn > 0);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT \"UserName\", \"Password\", \"Property\", \"GroupSN\", \"UserTypeID\", "
                                      "\"UserClassName\", \"UserClassID\", \"Sex\", \"SectionSN\", \"BirthDay\" "
                                      "FROM \"GLOBAL_UserLib\"")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("林医生"));
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toInt(), 0);
        QCOMPARE(q.value(3).toInt(), 8);
        QCOMPARE(q.value(4).toInt(), 2);
        QCOMPARE(q.value(5).toString(), QStringLiteral("未定级"));
        QCOMPARE(q.value(6).toInt(), 1);
        QCOMPARE(q.value(7).toInt(), 2);
        QCOMPARE(q.value(8).toInt(), 99);
        QVERIFY(Db::dateTimeFromDb(q.value(9)).secsTo(QDateTime::currentDateTime()) < 60);

        const StaffStore::Operator read = store.operatorBySN(sn);
        QCOMPARE(read.name, QStringLiteral("林医生"));
        QVERIFY(!read.hasPassword);

        // Too long for the column: refused with a message, nothing written.
        QString error;
        op.name = QString(11, QChar(0x738B));
        QCOMPARE(store.addOperator(op, &error), -1);
        QVERIFY(error.contains(QStringLiteral("10")));
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"GLOBAL_UserLib\"")), 1);
        QCOMPARE(store.addSection(QString(22, QChar(0x79D1)), &error), -1);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"GLOBAL_SectionLib\"")), 0);
    }

    // The seal column's 32768 means "the administrator": no operator gets it.
    void neverHandsOutTheAdministratorKey_data() { TestDb::addDialectRows(); }
    void neverHandsOutTheAdministratorKey()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        QCOMPARE(addOperator(db, QStringLiteral("甲")), 1);
        if (dialect == Dialect::PostgreSQL)
            QVERIFY(run(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('\"GLOBAL_UserLib\"', 'RecordSN'), 32767)")));
        else
            QVERIFY(run(db, QStringLiteral("UPDATE sqlite_sequence SET seq = 32767 WHERE name = 'GLOBAL_UserLib'")));
        QCOMPARE(addOperator(db, QStringLiteral("乙")), 32769);
        QCOMPARE(addOperator(db, QStringLiteral("丙")), 32770);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"GLOBAL_UserLib\" WHERE \"RecordSN\" = 32768")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"GLOBAL_UserLib\"")), 3);
    }

    void deletionRefusedWhileRecordsNameTheOperator_data()
    {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QString>("insert");
        const QList<QPair<const char *, QString>> references = {
            {"case doctor", QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"OwnDoctorSN\") VALUES (1, %1)")},
            {"case seal", QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"LockOwnerSN\") VALUES (1, %1)")},
            {"prescription", QStringLiteral("INSERT INTO \"ZYBL_RecipeLibrary\" (\"RecordSN\", \"DoctorSN\") VALUES (1, %1)")},
            {"progress note", QStringLiteral("INSERT INTO \"ZYBL_BCJLLibrary\" (\"CaseSN\", \"UpperWriterSN\") VALUES (1, %1)")},
            {"charge", QStringLiteral("INSERT INTO \"ZYBL_FeeMemo\" (\"CaseSN\", \"UserSN\") VALUES (1, %1)")},
            {"deposit", QStringLiteral("INSERT INTO \"ZYBL_PatientPayFeeLibrary\" (\"CaseSN\", \"UserSN\") VALUES (1, %1)")},
            {"message received", QStringLiteral("INSERT INTO \"GLOBAL_UserSMS\" (\"SenderSN\", \"ReceiverSN\") VALUES (0, %1)")},
            {"work note", QStringLiteral("INSERT INTO \"GLOBAL_UserWokeNote\" (\"OwnerSN\") VALUES (%1)")},
        };
        for (const Dialect d : {Dialect::SQLite, Dialect::PostgreSQL}) {
            for (const auto &[name, sql] : references)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(d == Dialect::SQLite ? "sqlite" : "postgresql", name)))
                    << d << sql;
        }
    }
    void deletionRefusedWhileRecordsNameTheOperator()
    {
        ZYBL_FETCH_DIALECT(dialect);
        QFETCH(QString, insert);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        const int admin = addOperator(db, QStringLiteral("管理员"), Rights::allRights());
        const int doctor = addOperator(db, QStringLiteral("医生"));
        QVERIFY(run(db, insert.arg(doctor)));
        StaffStore store(db);
        QString error;
        QVERIFY(!store.deleteOperator(doctor, &error));
        QVERIFY(error.contains(QStringLiteral("取消其全部操作权限")));
        QCOMPARE(store.operatorBySN(doctor).sn, doctor);
        // The login log keeps its own copy of the name: it holds nothing back.
        CUserSecurityData user;
        user.UserName = QStringLiteral("新人");
        user.UserSN = addOperator(db, user.UserName);
        QVERIFY(LoginStore(db).writeLoginout(user, 1));
        QVERIFY2(store.deleteOperator(user.UserSN, &error), qPrintable(error));
        QCOMPARE(store.operatorBySN(user.UserSN).sn, -1);
        QCOMPARE(store.operatorBySN(admin).sn, admin);
    }

    void departmentsInUseStay_data() { TestDb::addDialectRows(); }
    void departmentsInUseStay()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        StaffStore store(db);
        QString error;
        const int used = store.addSection(QStringLiteral("内科"), &error);
        const int bed = store.addSection(QStringLiteral("外科"), &error);
        const int free = store.addSection(QStringLiteral("儿科"), &error);
        QVERIFY(used > 0 && bed > 0 && free > 0);
        StaffStore::NewOperator op;
        op.name = QStringLiteral("护士");
        op.sectionSN = used;
        QVERIFY(store.addOperator(op, &error) > 0);
        QVERIFY(run(db, QStringLiteral("INSERT INTO \"ZYBL_WardBedLibrary\" (\"SectionSN\", \"BedName\") VALUES (%1, '一号床')").arg(bed)));
        QVERIFY(!store.deleteSection(used, &error));
        QVERIFY(!store.deleteSection(bed, &error));
        QVERIFY(store.deleteSection(free, &error));
        QCOMPARE(store.sections().size(), 2);
    }

    // Without an operator of this module holding right 1 nobody could reach the administration again.
    void lastAdministratorStays_data() { TestDb::addDialectRows(); }
    void lastAdministratorStays()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        StaffStore store(db);
        const int first = addOperator(db, QStringLiteral("甲"), Rights::allRights());
        const int second = addOperator(db, QStringLiteral("乙"), Rights::SystemAdmin | Rights::ReadRecipe);
        addOperator(db, QStringLiteral("门诊"), Rights::SystemAdmin, 2); // another program's: does not count
        QString error;
        QVERIFY(store.setRights(second, Rights::ReadRecipe, &error)); // first remains
        QVERIFY(!store.setRights(first, Rights::ReadRecipe, &error));
        QVERIFY(error.contains(QStringLiteral("仅有的系统管理员")));
        QCOMPARE(store.operatorBySN(first).rights, Rights::allRights());
        QVERIFY(!store.deleteOperator(first, &error));
        QCOMPARE(store.operatorBySN(first).sn, first);
        QVERIFY(store.setRights(first, Rights::SystemAdmin, &error)); // keeping the right is fine
        QVERIFY(store.setRights(second, Rights::SystemAdmin, &error));
        QVERIFY(store.deleteOperator(first, &error));
        QVERIFY(!store.deleteOperator(second, &error));
    }

    // The same day as start and end: every row of that day, the latest first.
    void loginHistoryKeepsItsDayBounds_data() { TestDb::addDialectRows(); }
    void loginHistoryKeepsItsDayBounds()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        LoginStore log(db);
        CUserSecurityData user;
        user.UserName = QStringLiteral("林医生");
        user.UserSN = 3;
        const QDate day(2026, 3, 14);
        const QList<QPair<QDateTime, int>> rows = {
            {QDateTime(day.addDays(-1), QTime(23, 59, 59, 998)), 1}, {QDateTime(day, QTime(0, 0)), 1},
            {QDateTime(day, QTime(12, 30)), 7}, {QDateTime(day, QTime(23, 59, 59, 999)), 0},
            {QDateTime(day.addDays(1), QTime(0, 0)), 1},
        };
        for (const auto &[when, flag] : rows)
            QVERIFY(log.writeLoginout(user, flag, when, QStringLiteral("内科护士站"), QStringLiteral("192.168.1.21")));
        StaffStore store(db);
        const QList<StaffStore::LoginRow> found =
            store.loginRows(QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59, 999)));
        QCOMPARE(found.size(), 3);
        QCOMPARE(StaffStore::loginRowTexts(found.at(0)),
                 QStringList({QStringLiteral("退出系统"), QStringLiteral("林医生"), QStringLiteral("住院病历系统"),
                              QStringLiteral("2026-03-14 23:59"), QStringLiteral("内科护士站"),
                              QStringLiteral("192.168.1.21")}));
        QCOMPARE(StaffStore::loginRowTexts(found.at(1)).first(), QStringLiteral("不详"));
        QCOMPARE(StaffStore::loginRowTexts(found.at(2)).first(), QStringLiteral("登陆系统"));
        QVERIFY(store.loginRows(QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(-1), QTime(23, 59))).isEmpty());
    }

    void noPasswordNeverMatches_data() { TestDb::addDialectRows(); }
    void noPasswordNeverMatches()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        const int sn = addOperator(db, QStringLiteral("新人"), Rights::allRights());
        QVERIFY(run(db, QStringLiteral("INSERT INTO \"GLOBAL_UserLib\" (\"UserName\", \"Password\", \"Property\", \"GroupSN\") "
                                       "VALUES ('旧人', '   ', 1, 8)")));
        LoginStore login(db);
        CUserSecurityData user;
        QCOMPARE(login.checkLogin(sn, QString(), &user), LoginStore::Check::NoPassword);
        QCOMPARE(user.UserName, QStringLiteral("新人"));
        QVERIFY(user.Password.isEmpty());
        QCOMPARE(login.checkLogin(sn + 1, QString(), &user), LoginStore::Check::NoPassword);
        QVERIFY(!login.isAdministrator(QStringLiteral("新人"), QString()));
        QVERIFY(!login.isAdministrator(QStringLiteral("旧人"), QString()));
        QVERIFY(!Password::Matches(QString(), QString()));
        QVERIFY(!Password::Matches(QStringLiteral("  "), QString()));

        QString hash;
        QVERIFY(login.setFirstPassword(sn, QStringLiteral("abc123"), &hash));
        QVERIFY(Password::IsHash(hash));
        QVERIFY(!login.setFirstPassword(sn, QStringLiteral("other"))); // another workstation came first
        QCOMPARE(login.checkLogin(sn, QStringLiteral("abc123"), &user), LoginStore::Check::Ok);
        QCOMPARE(user.Password, hash);
    }

    void lockOutAfterFiveWrongPasswords_data() { TestDb::addDialectRows(); }
    void lockOutAfterFiveWrongPasswords()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        const int sn = addOperator(db, QStringLiteral("林医生"), 0, kThisModule, QStringLiteral("right"));
        const int other = addOperator(db, QStringLiteral("苏医生"), 0, kThisModule, QStringLiteral("right"));
        LoginStore login(db);
        CUserSecurityData user;
        QDateTime until;
        const QDateTime now(QDate(2026, 5, 1), QTime(9, 0));
        auto check = [&](int who, const char *typed, const QDateTime &at) {
            return login.checkLogin(who, QString::fromLatin1(typed), &user, &until, at);
        };
        // A right password clears the count: four wrong, one right, four wrong stays open.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(check(sn, "wrong", now), LoginStore::Check::Wrong);
        QCOMPARE(check(sn, "right", now), LoginStore::Check::Ok);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(check(sn, "wrong", now), LoginStore::Check::Wrong);
        QCOMPARE(check(sn, "wrong", now), LoginStore::Check::LockedOut);
        QCOMPARE(until, now.addSecs(15 * 60));
        // Locked on every workstation, even with the right password; the others are not.
        QCOMPARE(check(sn, "right", now.addSecs(14 * 60)), LoginStore::Check::LockedOut);
        QCOMPARE(check(other, "right", now), LoginStore::Check::Ok);
        QCOMPARE(check(sn, "right", now.addSecs(16 * 60)), LoginStore::Check::Ok);
        // Locked again, then lifted by the administrator.
        for (int i = 0; i < 5; ++i)
            check(sn, "wrong", now);
        QCOMPARE(check(sn, "right", now), LoginStore::Check::LockedOut);
        QVERIFY(login.clearLockout(sn));
        QCOMPARE(check(sn, "right", now), LoginStore::Check::Ok);
    }

    // The rights dialog and the command line share this: bits without a right are dropped.
    void rightsFlagsRoundTrip()
    {
        const QList<bool> flags = Rights::toFlags(0xFFFFFFFFu);
        QCOMPARE(flags.size(), 20);
        QVERIFY(!flags.contains(false));
        QCOMPARE(Rights::fromFlags(flags), Rights::allRights());
        QCOMPARE(Rights::fromFlags(Rights::toFlags(1024u | 65536u | 4194304u | 1u)), 1u);
        QCOMPARE(Rights::fromFlags(Rights::toFlags(0)), 0u);
        QCOMPARE(Rights::storable(Rights::allRights() | 1024u | 65536u | 0x80000000u), Rights::allRights());
        QCOMPARE(Rights::all().at(0).boxName, "m_CheckBox_SystemRight");
        QCOMPARE(Rights::all().at(19).bit, 2097152u);
    }
};

QTEST_GUILESS_MAIN(TestStaffStore)
#include "tst_staffstore.moc"
