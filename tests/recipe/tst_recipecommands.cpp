// zyblctl's prescription commands on both databases: recipe-stats as CSV with
// its total line, drug-ranking by kind and number, print recipe to PDF for
// one and for several prescriptions, and the refusals.
#include "common/pdftext.h"
#include "common/testdb.h"
#include "case/caseobject.h"
#include "case/casestore.h"
#include "core/database.h"
#include "core/staffstore.h"
#include "recipe/recipestore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run zyblctl(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(ZYBLCTL_PATH), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

RecipeStore::Item item(int drugSN, const QString &name, int count, double price, int group = 0)
{
    RecipeStore::Item i;
    i.drugSN = drugSN;
    i.drugName = name;
    i.gg = QStringLiteral("10g");
    i.dw = QStringLiteral("g");
    i.count = count;
    i.price = price;
    i.usage = QStringLiteral("水煎服");
    i.groupFlag = group;
    return i;
}

} // namespace

class TestRecipeCommands : public QObject
{
    Q_OBJECT

private slots:
    void commands_data() { TestDb::addDialectRows(); }
    void commands()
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
        QVERIFY2(Db::open(config, QStringLiteral("recipes"), Db::OpenMode::ReadWrite, &error), qPrintable(error));
        int lin = -1, su = -1;
        {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("recipes"), false);
            StaffStore staff(db);
            StaffStore::NewOperator op;
            op.sectionSN = staff.addSection(QStringLiteral("内科"), &error);
            op.name = QStringLiteral("林医师");
            lin = staff.addOperator(op, &error);
            op.name = QStringLiteral("苏医师");
            su = staff.addOperator(op, &error);
            QVERIFY(lin > 0 && su > 0);
            for (const int sn : {401, 402}) {
                NewCase nc;
                nc.caseSN = sn;
                nc.patientName = sn == 401 ? QStringLiteral("王小明") : QStringLiteral("李四");
                nc.patientSex = QStringLiteral("男");
                nc.inHospitalDate = QDateTime(QDate(2026, 11, 1), QTime(9, 0));
                nc.sectionSN = op.sectionSN;
                TCaseObject c;
                c.PatientName = nc.patientName;
                c.PatientSex = nc.patientSex;
                c.AgeDisplay = QStringLiteral("45岁");
                c.MainDiagnose = QStringLiteral("肺炎");
                QVERIFY(CaseStore(db).AddCase(nc, c));
            }
            RecipeStore store(db);
            auto add = [&](int sn, int caseSN, int type, int count, int doctor, const QDate &day,
                           const QList<RecipeStore::Item> &items) {
                RecipeStore::Recipe r;
                r.recordSN = sn;
                r.patientID = caseSN;
                r.patientName = caseSN == 401 ? QStringLiteral("王小明") : QStringLiteral("李四");
                r.doctorSN = doctor;
                r.doctorName = doctor == lin ? QStringLiteral("林医师") : QStringLiteral("苏医师");
                r.date = QDateTime(day, QTime(10, 0));
                r.typeFlag = type;
                r.count = count;
                r.inhibit = QStringLiteral("多饮水");
                return store.addRecipe(r, items);
            };
            // Number 0 is a prescription like any other; a herb and a drug share number 5.
            QVERIFY(add(0, 401, RecipeStore::Herbal, 3, lin, QDate(2026, 11, 2),
                        {item(5, QStringLiteral("麻黄"), 10, 0.1), item(6, QStringLiteral("桂枝"), 6, 0.2)}));
            QVERIFY(add(1, 401, RecipeStore::Single, 1, su, QDate(2026, 11, 3), {item(5, QStringLiteral("阿莫西林"), 2, 12.5)}));
            QVERIFY(add(2, 402, RecipeStore::Combination, 2, su, QDate(2026, 11, 4),
                        {item(5, QStringLiteral("阿莫西林"), 1, 12.5, 1)}));
        }
        Db::close(QStringLiteral("recipes"));

        const Run all = zyblctl(dir, {"recipe-stats", "--from", "2026-11-01", "--to", "2026-11-30"});
        QVERIFY2(all.status == 0, qPrintable(all.err));
        QCOMPARE(all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"number,doctor,patient,date,booked,kind,count,fee",
                              "0,林医师,王小明,2026-11-02,未记帐,中药处方,3,6.6",
                              "1,苏医师,王小明,2026-11-03,未记帐,单项处方,1,25",
                              "2,苏医师,李四,2026-11-04,未记帐,组合处方,2,25", "total,3,56.6"}));
        const Run one = zyblctl(dir, {"recipe-stats", "--from", "2026-11-01", "--to", "2026-11-30", "--kind", "western",
                                      "--doctor", QString::number(su), "--order", "name"});
        QVERIFY2(one.status == 0, qPrintable(one.err));
        QCOMPARE(one.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1),
                 (QStringList{"2,苏医师,李四,2026-11-04,未记帐,组合处方,2,25", "1,苏医师,王小明,2026-11-03,未记帐,单项处方,1,25",
                              "total,2,50"}));
        const Run empty = zyblctl(dir, {"recipe-stats", "--from", "2026-10-01", "--to", "2026-10-31", "--kind", "herbal"});
        QCOMPARE(empty.status, 0);
        QCOMPARE(empty.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last(), QStringLiteral("total,0,0.00"));

        const Run ranking = zyblctl(dir, {"drug-ranking", "--kind", "all", "--by", "value"});
        QVERIFY2(ranking.status == 0, qPrintable(ranking.err));
        QCOMPARE(ranking.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"kind,number,name,specification,unit,average price,quantity,value",
                              "西药,5,阿莫西林,10g,g,12.5,4,50", "中药,6,桂枝,10g,g,0.2,18,3.6", "中药,5,麻黄,10g,g,0.1,30,3"}));
        const Run western = zyblctl(dir, {"drug-ranking"});
        QCOMPARE(western.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
        const Run herbs = zyblctl(dir, {"drug-ranking", "--kind", "herbal", "--doctor", QString::number(lin)});
        QCOMPARE(herbs.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1),
                 (QStringList{"中药,5,麻黄,10g,g,0.1,30,3", "中药,6,桂枝,10g,g,0.2,18,3.6"}));

        // One prescription: its own doctor and date and its advice.
        const Run single = zyblctl(dir, {"print", "recipe", "0", "--pdf", "one.pdf"});
        QVERIFY2(single.status == 0, qPrintable(single.err));
        const QString onePdf = PdfText(QDir(dir).filePath(QStringLiteral("one.pdf")));
        for (const char *t : {"澄岭市某诊所处方单", "姓名:王小明 性别:男 年龄:45岁 病案号:401", "麻黄 10g",
                              "医师(签名有效):林医师 日期:2026-11-02 药费:6.6", "药物使用医嘱 患者保存联", "多饮水"})
            QVERIFY2(onePdf.contains(QString::fromUtf8(t)), t);
        // Two merged under the doctor and date given.
        const Run merged = zyblctl(dir, {"print", "recipe", "1", "0", "--doctor", QString::number(su), "--date",
                                         "2026-11-30", "--pdf", "two.pdf"});
        QVERIFY2(merged.status == 0, qPrintable(merged.err));
        const QString twoPdf = PdfText(QDir(dir).filePath(QStringLiteral("two.pdf")));
        QVERIFY2(twoPdf.contains(QStringLiteral("医师(签名有效):苏医师 日期:2026-11-30 药费:31.6")), qPrintable(twoPdf));
        QVERIFY(!twoPdf.contains(QStringLiteral("患者保存联")));
        QVERIFY(twoPdf.indexOf(QStringLiteral("麻黄")) < twoPdf.indexOf(QStringLiteral("阿莫西林"))); // by date

        // Refusals write nothing.
        const QList<QPair<QStringList, QString>> refusals = {
            {{"print", "recipe", "0", "2", "--pdf", "x.pdf"}, "different patients"},
            {{"print", "recipe", "9", "--pdf", "x.pdf"}, "no prescription 9"},
            {{"print", "recipe", "0", "--doctor", "999", "--pdf", "x.pdf"}, "unknown doctor 999"},
            {{"print", "recipe", "--pdf", "x.pdf"}, "usage"},
            {{"print", "recipe", "0"}, "usage"},
            {{"recipe-stats", "--from", "2026-11-30", "--to", "2026-11-01"}, "ends before"},
            {{"recipe-stats", "--from", "2026-11-01"}, "usage"},
            {{"recipe-stats", "--from", "2026-11-01", "--to", "2026-11-30", "--kind", "drugs"}, "usage"},
            {{"drug-ranking", "--by", "price"}, "usage"},
        };
        for (const auto &[args, reason] : refusals) {
            const Run r = zyblctl(dir, args);
            QVERIFY2(r.status != 0, qPrintable(args.join(QLatin1Char(' '))));
            QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        }
        QVERIFY(!QFile::exists(QDir(dir).filePath(QStringLiteral("x.pdf"))));
    }
};

QTEST_MAIN(TestRecipeCommands)
#include "tst_recipecommands.moc"
