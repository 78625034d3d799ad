// Charges and payments on both databases: rows written with the catalogue's
// price, unit and category read at booking time, the case's totals equal to
// their rows after every write, the refusals that write nothing, deletes kept
// to their batch, the statement's grouping, exact money, and eight cashiers
// booking the same patient at once.
#include "common/testdb.h"
#include "core/chargestore.h"
#include "core/database.h"
#include "core/feestore.h"
#include "core/schema.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <cmath>

namespace {

struct Fixture {
    QSqlDatabase db;
    int beds = -1;
    int bed = -1;    // 普通病床 12.3 / 天, code PTBC
    int care = -1;   // 一级护理 20 / 日, code YJHL
    int exam = -1;   // 血常规 15 / 次, code XCG
};

bool addCase(QSqlDatabase &db, int caseSN, bool discharged)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"PatientID\", \"PatientName\", \"PatientSex\", "
                             "\"HasOuted\", \"IsLocked\", \"LockOwnerSN\", \"SectionSN\", \"OwnDoctorSN\", \"PayFeeTotal\", "
                             "\"UsedFeeTotal\", \"InHospitalDate\") VALUES (:sn, :id, :name, :sex, :out, 0, -1, 1, 2, 0, 0, :in)"));
    q.bindValue(QStringLiteral(":sn"), caseSN);
    q.bindValue(QStringLiteral(":id"), QString::number(caseSN));
    q.bindValue(QStringLiteral(":name"), QStringLiteral("病人%1").arg(caseSN));
    q.bindValue(QStringLiteral(":sex"), QStringLiteral("男"));
    q.bindValue(QStringLiteral(":out"), discharged ? 1 : 0);
    q.bindValue(QStringLiteral(":in"), Db::toDb(QDateTime(QDate(2026, 12, 1), QTime(9, 0))));
    if (!q.exec()) {
        qWarning() << q.lastError().text();
        return false;
    }
    return true;
}

bool setUp(TestDb::Scratch &scratch, Fixture *f)
{
    f->db = scratch.connection();
    QString error;
    if (!Schema::ensureMain(f->db, &error)) {
        qWarning() << error;
        return false;
    }
    FeeStore fees(f->db);
    f->beds = fees.addCategory(QStringLiteral("床位费"), QStringLiteral("CWF"), &error);
    const int nursing = fees.addCategory(QStringLiteral("护理费"), QStringLiteral("HLF"), &error);
    auto item = [&](int category, const char *name, const char *code, double fee, const char *unit) {
        FeeStore::Item i;
        i.categorySN = category;
        i.name = QString::fromUtf8(name);
        i.pinYin = QString::fromLatin1(code);
        i.fee = fee;
        i.unit = QString::fromUtf8(unit);
        return fees.addItem(i, &error);
    };
    f->bed = item(f->beds, "普通病床", "PTBC", 12.3, "天");
    f->care = item(nursing, "一级护理", "YJHL", 20, "日");
    f->exam = item(f->beds, "血常规", "XCG", 15, "次");
    return f->bed > 0 && f->care > 0 && f->exam > 0 && addCase(f->db, 1001, false) && addCase(f->db, 1002, true)
           && addCase(f->db, 1003, false);
}

double stored(const QSqlDatabase &db, const char *column, int caseSN)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = :c").arg(Db::quoted(QString::fromLatin1(column))));
    q.bindValue(QStringLiteral(":c"), caseSN);
    return q.exec() && q.next() ? q.value(0).toDouble() : std::nan("");
}

double rowsSum(const QSqlDatabase &db, const char *table, const char *column, int caseSN)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2 WHERE \"CaseSN\" = :c")
                  .arg(Db::quoted(QString::fromLatin1(column)), Db::quoted(QString::fromLatin1(table))));
    q.bindValue(QStringLiteral(":c"), caseSN);
    return q.exec() && q.next() ? q.value(0).toDouble() : std::nan("");
}

int rows(const QSqlDatabase &db, const char *table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(Db::quoted(QString::fromLatin1(table)))) && q.next()
               ? q.value(0).toInt()
               : -1;
}

ChargeStore::BatchHeader header(int batch, int caseSN)
{
    ChargeStore::BatchHeader h;
    h.batchSN = batch;
    h.caseSN = caseSN;
    h.at = QDateTime(QDate(2026, 12, 10), QTime(8, 30));
    h.sectionSN = 1;
    h.ownDoctorSN = 2;
    h.userSN = 3;
    return h;
}

} // namespace

class TestChargeStore : public QObject
{
    Q_OBJECT

private slots:
    void chargesWriteRowsAndTotal_data() { TestDb::addDialectRows(); }
    void chargesWriteRowsAndTotal()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        Fixture f;
        QVERIFY(setUp(scratch, &f));
        ChargeStore store(f.db);
        QList<ChargeStore::Charge> booked;
        QCOMPARE(store.charge(header(7, 1001), {{f.bed, 2}, {f.care, 0.5}}, &booked), ChargeStore::Result::Done);
        QCOMPARE(booked.size(), 2);
        QVERIFY(booked[0].recordSN > 0);
        const QList<ChargeStore::Charge> rowsOf7 = store.batch(7);
        QCOMPARE(rowsOf7.size(), 2);
        QCOMPARE(rowsOf7[0].category, QStringLiteral("床位费"));
        QCOMPARE(rowsOf7[0].item, QStringLiteral("普通病床"));
        QCOMPARE(rowsOf7[0].price, 12.3);
        QCOMPARE(rowsOf7[0].amount, 24.6);
        QCOMPARE(rowsOf7[0].unit, QStringLiteral("天"));
        QCOMPARE(rowsOf7[0].at, QDateTime(QDate(2026, 12, 10), QTime(8, 30)));
        QCOMPARE(rowsOf7[0].sectionSN, 1);
        QCOMPARE(rowsOf7[0].ownDoctorSN, 2);
        QCOMPARE(rowsOf7[0].userSN, 3);
        QCOMPARE(rowsOf7[1].amount, 10.0);
        QCOMPARE(stored(f.db, "UsedFeeTotal", 1001), rowsSum(f.db, "ZYBL_FeeMemo", "HJ", 1001));
        QCOMPARE(stored(f.db, "UsedFeeTotal", 1001), 34.6);

        // The price is read at booking time, not from an earlier list.
        FeeStore fees(f.db);
        FeeStore::Item changed = fees.items(f.beds).first();
        changed.fee = 30;
        QVERIFY(fees.updateItem(changed, nullptr));
        QCOMPARE(store.charge(header(8, 1001), {{f.bed, 1}}), ChargeStore::Result::Done);
        QCOMPARE(store.batch(8).first().price, 30.0);
        QCOMPARE(store.batch(7).first().price, 12.3); // booked charges keep theirs

        // Deleting: only from its own batch and case.
        const int first = rowsOf7[0].recordSN;
        QCOMPARE(store.deleteCharge(1001, 8, first), ChargeStore::Result::NotFound);
        QCOMPARE(store.deleteCharge(1003, 7, first), ChargeStore::Result::NotFound);
        QCOMPARE(store.deleteCharge(1001, -1, first), ChargeStore::Result::BadBatch);
        QCOMPARE(store.batch(7).size(), 2);
        QCOMPARE(store.deleteCharge(1001, 7, first), ChargeStore::Result::Done);
        QCOMPARE(store.batch(7).size(), 1);
        QCOMPARE(stored(f.db, "UsedFeeTotal", 1001), rowsSum(f.db, "ZYBL_FeeMemo", "HJ", 1001));
        QCOMPARE(stored(f.db, "UsedFeeTotal", 1001), 40.0);
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<int>("batch");
        QTest::addColumn<int>("caseSN");
        QTest::addColumn<int>("item"); // 0 the bed, -1 an unknown item
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("result");
        struct Row { const char *name; int batch; int caseSN; int item; double quantity; ChargeStore::Result result; };
        const Row table[] = {
            {"failed batch number", -1, 1001, 0, 1, ChargeStore::Result::BadBatch},
            {"unknown case", 5, 4040, 0, 1, ChargeStore::Result::NoCase},
            {"discharged case", 5, 1002, 0, 1, ChargeStore::Result::Discharged},
            {"unknown item", 5, 1001, -1, 1, ChargeStore::Result::NoItem},
            {"zero quantity", 5, 1001, 0, 0, ChargeStore::Result::BadQuantity},
            {"negative quantity", 5, 1001, 0, -1, ChargeStore::Result::BadQuantity},
            {"nan quantity", 5, 1001, 0, std::nan(""), ChargeStore::Result::BadQuantity},
            {"infinite quantity", 5, 1001, 0, INFINITY, ChargeStore::Result::BadQuantity},
        };
        for (const Dialect d : {Dialect::SQLite, Dialect::PostgreSQL})
            for (const Row &r : table)
                QTest::addRow("%s %s", d == Dialect::SQLite ? "sqlite" : "postgresql", r.name)
                    << d << r.batch << r.caseSN << r.item << r.quantity << int(r.result);
    }
    void refusalsWriteNothing()
    {
        ZYBL_FETCH_DIALECT(dialect);
        QFETCH(int, batch);
        QFETCH(int, caseSN);
        QFETCH(int, item);
        QFETCH(double, quantity);
        QFETCH(int, result);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        Fixture f;
        QVERIFY(setUp(scratch, &f));
        ChargeStore store(f.db);
        // A good line before the bad one: the batch is all or nothing.
        const QList<ChargeStore::Line> lines{{f.care, 1}, {item == 0 ? f.bed : 9999, quantity}};
        QCOMPARE(int(store.charge(header(batch, caseSN), lines)), result);
        QCOMPARE(rows(f.db, "ZYBL_FeeMemo"), 0);
        QCOMPARE(stored(f.db, "UsedFeeTotal", 1001), 0.0);
        QVERIFY(!ChargeStore::message(ChargeStore::Result(result)).isEmpty());
    }

    void paymentsAndTheirTotal_data() { TestDb::addDialectRows(); }
    void paymentsAndTheirTotal()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        Fixture f;
        QVERIFY(setUp(scratch, &f));
        ChargeStore store(f.db);
        const QDateTime at(QDate(2026, 12, 11), QTime(10, 5));
        QCOMPARE(store.pay(1001, 100, QStringLiteral(" 押金 "), 3, at), ChargeStore::Result::Done);
        QCOMPARE(store.pay(1001, 50, QString(), 3, at), ChargeStore::Result::Done);
        QCOMPARE(stored(f.db, "PayFeeTotal", 1001), 150.0);
        QCOMPARE(store.pay(1001, 0, QString(), 3, at), ChargeStore::Result::BadAmount);
        QCOMPARE(store.pay(1001, -5, QString(), 3, at), ChargeStore::Result::BadAmount);
        QCOMPARE(store.pay(1001, std::nan(""), QString(), 3, at), ChargeStore::Result::BadAmount);
        QCOMPARE(store.pay(1002, 10, QString(), 3, at), ChargeStore::Result::Discharged);
        QCOMPARE(store.pay(4040, 10, QString(), 3, at), ChargeStore::Result::NoCase);
        QCOMPARE(store.pay(1003, 1234567.89, QString(), 3, at), ChargeStore::Result::Done);
        QCOMPARE(stored(f.db, "PayFeeTotal", 1003), 1234567.89); // not its nearest float, 1234567.875
        const QList<ChargeStore::Payment> list = store.payments(1001);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].fee, 100.0);
        QCOMPARE(list[0].memo, QStringLiteral("押金"));
        QCOMPARE(list[0].at, at);
        QCOMPARE(rows(f.db, "ZYBL_PatientPayFeeLibrary"), 3);
        QCOMPARE(stored(f.db, "PayFeeTotal", 1001), rowsSum(f.db, "ZYBL_PatientPayFeeLibrary", "Fee", 1001));
        ChargeStore::Patient p;
        QVERIFY(store.patient(1001, &p));
        QCOMPARE(p.payFeeTotal, 150.0);
        QCOMPARE(p.balance(), 150.0);
        QVERIFY(store.patient(1002, &p));
        QVERIFY(p.hasOuted);
    }

    void moneyStaysExact_data() { TestDb::addDialectRows(); }
    void moneyStaysExact()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        Fixture f;
        QVERIFY(setUp(scratch, &f));
        ChargeStore store(f.db);
        const QList<ChargeStore::Line> lines(1000, ChargeStore::Line{f.bed, 1});
        QCOMPARE(store.charge(header(9, 1001), lines), ChargeStore::Result::Done);
        const double total = stored(f.db, "UsedFeeTotal", 1001);
        QVERIFY2(std::fabs(total - 12300) < 1e-6, qPrintable(QString::number(total, 'f', 6)));
        QCOMPARE(total, rowsSum(f.db, "ZYBL_FeeMemo", "HJ", 1001));
    }

    void searchAndCodes_data() { TestDb::addDialectRows(); }
    void searchAndCodes()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        Fixture f;
        QVERIFY(setUp(scratch, &f));
        ChargeStore store(f.db);
        QCOMPARE(store.searchItems(QStringLiteral("bc")).size(), 1);
        QCOMPARE(store.searchItems(QStringLiteral("C")).size(), 2); // PTBC, XCG
        QCOMPARE(store.searchItems(QStringLiteral("%")).size(), 0); // literal, not a wildcard
        QCOMPARE(store.searchItems(QStringLiteral("_")).size(), 0);
        const QList<ChargeStore::Item> found = store.searchItems(QStringLiteral("yjhl"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].category, QStringLiteral("护理费"));
        QCOMPARE(found[0].fee, 20.0);
        QCOMPARE(store.itemsByCode(QStringLiteral("ptbc")).size(), 1);
        QCOMPARE(store.itemsByCode(QStringLiteral("PTB")).size(), 0); // exact only
        QCOMPARE(store.itemsByCode(QString::number(f.care)).first().fee2SN, f.care);
    }

    void statementGroupsByItem_data() { TestDb::addDialectRows(); }
    void statementGroupsByItem()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        Fixture f;
        QVERIFY(setUp(scratch, &f));
        ChargeStore store(f.db);
        QVERIFY(store.statement(1001).isEmpty());
        QCOMPARE(store.charge(header(1, 1001), {{f.bed, 2}, {f.care, 1}}), ChargeStore::Result::Done);
        FeeStore fees(f.db);
        FeeStore::Item dearer = fees.items(f.beds).first();
        dearer.fee = 15;
        QVERIFY(fees.updateItem(dearer, nullptr));
        QCOMPARE(store.charge(header(2, 1001), {{f.bed, 1}}), ChargeStore::Result::Done);
        QCOMPARE(store.charge(header(3, 1003), {{f.bed, 5}}), ChargeStore::Result::Done); // another patient
        const QList<ChargeStore::StatementLine> lines = store.statement(1001);
        QCOMPARE(lines.size(), 2);
        const ChargeStore::StatementLine bed = lines[0].fee2SN == f.bed ? lines[0] : lines[1];
        QCOMPARE(bed.category, QStringLiteral("床位费"));
        QCOMPARE(bed.item, QStringLiteral("普通病床"));
        QCOMPARE(bed.price, 15.0); // the higher of the two prices
        QCOMPARE(bed.quantity, 3.0);
        QVERIFY(std::fabs(bed.amount - 39.6) < 1e-9);
        QCOMPARE(bed.unit, QStringLiteral("天"));
    }

    // Eight cashiers book 200 charges each on one patient at once: the stored
    // total is the sum of the 1,600 rows.
    void concurrentCashiers_data() { TestDb::addDialectRows(); }
    void concurrentCashiers()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        Fixture f;
        QVERIFY(setUp(scratch, &f));
        const int kProcesses = 8;
        const int kCharges = 200;
        const QStringList target = TestDb::processArguments(scratch.config());
        std::vector<std::unique_ptr<QProcess>> children;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kProcesses; ++i) {
            children.push_back(std::make_unique<QProcess>());
            children.back()->start(QStringLiteral(CHARGERACE_PATH),
                                   target + QStringList{QStringLiteral("1001"), QString::number(f.bed),
                                                        QString::number(kCharges)});
        }
        for (auto &child : children) {
            QVERIFY(child->waitForFinished(300000));
            QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());
            QCOMPARE(child->readAllStandardOutput().trimmed().toInt(), kCharges);
        }
        const qint64 ms = clock.elapsed();
        qInfo("%d charges in %lld ms: %.0f charges per second", kProcesses * kCharges, ms,
              kProcesses * kCharges * 1000.0 / std::max<qint64>(ms, 1));
        QCOMPARE(rows(f.db, "ZYBL_FeeMemo"), kProcesses * kCharges);
        QCOMPARE(stored(f.db, "UsedFeeTotal", 1001), rowsSum(f.db, "ZYBL_FeeMemo", "HJ", 1001));
        QVERIFY(std::fabs(stored(f.db, "UsedFeeTotal", 1001) - 12.3 * kProcesses * kCharges) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestChargeStore)
#include "tst_chargestore.moc"
