// The registers: the age band at its exact edges and the sex filter, the
// place of origin taken literally, the roster's three ranges with the
// department limit and the undischarged column, on both databases; the
// screens' refusals, the column marks and the printed table.
#include "common/pdftext.h"
#include "common/scriptedprompter.h"
#include "common/tempmodule.h"
#include "common/testdb.h"
#include "core/database.h"
#include "core/settings.h"
#include "core/staffstore.h"
#include "reports/caseanalysisdlg.h"
#include "reports/patientbookdlg.h"
#include "reports/reportstore.h"
#include "ui/printjob.h"

#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A fixed reference moment. Every age and admission edge in the fixture is computed from it and
// passed to the store, or to the dialog through its now hook, so the results do not follow the
// clock. Only rosterScreen's admitted check compares with the real current date.
const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 30, 15));

// One row for addPatient. HasOuted comes from outed, separately from the discharge date. Section,
// doctor and nurse default to -1.
struct Patient {
    int sn;
    const char *name;
    const char *sex;
    QDateTime birthday;
    const char *address;
    QDateTime in;
    QDateTime out;
    bool outed = false;
    int section = -1;
    int doctor = -1;
    int nurse = -1;
};

// Binds the thirteen values in the column order of the INSERT, while IsLocked and LockOwnerSN are
// fixed in the SQL. The case number is also stored as the patient ID text, and the main diagnosis
// becomes "诊断<number>", which the row texts later show. On failure the error is logged and false
// is returned.
bool addPatient(const QSqlDatabase &db, const Patient &p)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO \"ZYBL_CaseLibrary\" (\"CaseSN\", \"PatientID\", \"PatientName\", \"PatientSex\", \"Birthday\", "
        "\"Address\", \"MainDiagnose\", \"InHospitalDate\", \"OutHospitalDate\", \"HasOuted\", \"SectionSN\", "
        "\"OwnDoctorSN\", \"OwnNurseSN\", \"IsLocked\", \"LockOwnerSN\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,0,-1)"));
    const QVariantList values = {p.sn, QString::number(p.sn), QString::fromUtf8(p.name), QString::fromUtf8(p.sex),
                                 Db::toDb(p.birthday), QString::fromUtf8(p.address), QStringLiteral("诊断%1").arg(p.sn),
                                 Db::toDb(p.in), Db::toDb(p.out), p.outed ? 1 : 0, p.section, p.doctor, p.nurse};
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        qWarning() << q.lastError().text();
    return !q.lastError().isValid();
}

// Keeps the store's order, so each comparison checks the order as well as which cases are present.
QList<int> numbers(const QList<ReportStore::AnalysisRow> &rows)
{
    QList<int> list;
    for (const auto &r : rows)
        list << r.caseSN;
    return list;
}

QList<int> numbers(const QList<ReportStore::RosterRow> &rows)
{
    QList<int> list;
    for (const auto &r : rows)
        list << r.caseSN;
    return list;
}

// The fixture both databases get: ages at the edges of 20 to 30, addresses
// with wildcard characters, admissions today and earlier, two departments.
void fill(const QSqlDatabase &db, int *section1, int *section2)
{
    // Two departments, plus a doctor and a nurse in the first one. Errors from the staff store are
    // not checked here.
    StaffStore staff(db);
    QString error;
    *section1 = staff.addSection(QStringLiteral("内科"), &error);
    *section2 = staff.addSection(QStringLiteral("外科"), &error);
    StaffStore::NewOperator doctor;
    doctor.name = QStringLiteral("王医生");
    doctor.sectionSN = *section1;
    const int d = staff.addOperator(doctor, &error);
    StaffStore::NewOperator nurse;
    nurse.name = QStringLiteral("李护士");
    nurse.sectionSN = *section1;
    const int n = staff.addOperator(nurse, &error);
    // Admissions and discharges are placed at today's midnight, at hours later today, or a week
    // back.
    const QDateTime today(kNow.date(), QTime(0, 0));
    const QDateTime lastWeek = today.addDays(-7);
    // Case 7 is exactly 30 × 365 days old, admitted at midnight, not discharged, and has the
    // doctor and nurse. Case 3 is a day older and discharged at 01:00. Case 5 is exactly 20 × 365
    // days old and admitted at today's last millisecond. Case 4 is a day younger and discharged at
    // midnight. Case 9 has a discharge date but is not marked discharged. Case 101 is 60 years old
    // and numbered above 100.
    const Patient patients[] = {
        // Case numbers out of name and insertion order, to see the order by number.
        {7, "三十岁整", "男", kNow.addDays(-30 * 365), "澄岭市北街70#", today, QDateTime(), false, *section1, d, n},
        {3, "多一天", "男", kNow.addDays(-30 * 365 - 1), "澄岭市北街12#", lastWeek, today.addSecs(3600), true, *section1},
        {5, "二十岁整", "女", kNow.addDays(-20 * 365), "南湖区50%路", QDateTime(kNow.date(), QTime(23, 59, 59, 999)),
         QDateTime(), false, *section2},
        {4, "少一天", "女", kNow.addDays(-20 * 365 + 1), "南湖区50x路", lastWeek, today, true, *section2},
        {9, "二十五", "女", kNow.addDays(-25 * 365), "北街_甲", lastWeek, lastWeek.addDays(2), false, *section1},
        {101, "号外", "男", kNow.addDays(-60 * 365), "北街A甲", today.addDays(-1), QDateTime(), false, *section1},
    };
    for (const Patient &p : patients)
        QVERIFY(addPatient(db, p));
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT

    TempModule m_module;

private slots:
    void init()
    {
        // Clears the stored settings, so a value such as the unit name set by an earlier test does
        // not carry over, then opens the module database.
        QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern")).clear();
        QString error;
        QVERIFY2(m_module.open(&error), qPrintable(error));
    }
    void cleanup() { m_module.close(); }

    // One data row per database dialect, so each store test runs on both databases.
    void ageBands_data() { TestDb::addDialectRows(); }
    void ageBands()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        int s1 = -1, s2 = -1;
        fill(db, &s1, &s2);
        ReportStore store(db);
        bool ok = false;
        // Born exactly 30 × 365 and 20 × 365 days ago: listed; a day beyond either end: not.
        QCOMPARE(numbers(store.AgeAnalysis(20, 30, kNow, ReportStore::Sex::All, &ok)), QList<int>({5, 7, 9}));
        QVERIFY(ok);
        QCOMPARE(numbers(store.AgeAnalysis(20, 30, kNow, ReportStore::Sex::Male)), QList<int>({7}));
        QCOMPARE(numbers(store.AgeAnalysis(20, 30, kNow, ReportStore::Sex::Female)), QList<int>({5, 9}));
        // A band of one year still matches the case whose age equals both limits.
        QCOMPARE(numbers(store.AgeAnalysis(25, 25, kNow, ReportStore::Sex::All)), QList<int>({9}));
        // A second earlier, the younger edge has not reached 20 × 365 days yet.
        QCOMPARE(numbers(store.AgeAnalysis(20, 30, kNow.addSecs(-1), ReportStore::Sex::All)), QList<int>({7, 9}));
    }

    void placeOfOrigin_data() { TestDb::addDialectRows(); }
    void placeOfOrigin()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        int s1 = -1, s2 = -1;
        fill(db, &s1, &s2);
        ReportStore store(db);
        // Discharged cases too, in number order.
        QCOMPARE(numbers(store.AddressAnalysis(QStringLiteral("北街"), ReportStore::Sex::All)), QList<int>({3, 7, 9, 101}));
        QCOMPARE(numbers(store.AddressAnalysis(QStringLiteral("北街"), ReportStore::Sex::Female)), QList<int>({9}));
        // Only case 5 matches, not 4's "50x", so "%" is taken literally.
        QCOMPARE(numbers(store.AddressAnalysis(QStringLiteral("50%"), ReportStore::Sex::All)), QList<int>({5}));
        // Only case 9 matches, not 101's "北街A甲", so "_" is taken literally. The quote-and-keyword
        // input that follows matches nothing, and the query after it still runs.
        QCOMPARE(numbers(store.AddressAnalysis(QStringLiteral("街_"), ReportStore::Sex::All)), QList<int>({9}));
        QCOMPARE(numbers(store.AddressAnalysis(QStringLiteral("'; DROP"), ReportStore::Sex::All)), QList<int>());
        const QList<ReportStore::AnalysisRow> rows = store.AddressAnalysis(QStringLiteral("70#"), ReportStore::Sex::All);
        QCOMPARE(rows.size(), 1);
        // The columns are number, name, sex, age, address and diagnosis. The age is 30岁 for a
        // birthday exactly 30 × 365 days before the reference.
        QCOMPARE(ReportStore::AnalysisTexts(rows.first(), kNow),
                 QStringList({"7", "三十岁整", "男", "30岁", "澄岭市北街70#", "诊断7"}));
    }

    void roster_data() { TestDb::addDialectRows(); }
    void roster()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        int s1 = -1, s2 = -1;
        fill(db, &s1, &s2);
        ReportStore store(db);
        using R = ReportStore::Range;
        bool ok = false;
        // Numbers 1 to 100 include discharged cases and leave out 101.
        QCOMPARE(numbers(store.Roster(R::Numbers, 1, 100, -1, &ok)), QList<int>({3, 4, 5, 7, 9}));
        QVERIFY(ok);
        // Limited to the second department, only 4 and 5 remain.
        QCOMPARE(numbers(store.Roster(R::Numbers, 1, 100, s2)), QList<int>({4, 5}));
        // A range whose begin is above its end gives an empty list.
        QCOMPARE(numbers(store.Roster(R::Numbers, 5, 4, -1)), QList<int>());
        const QDate today = kNow.date();
        const QDateTime from(today, QTime(0, 0)), to(today, QTime(23, 59, 59, 999));
        // Admitted today at any hour.
        QCOMPARE(numbers(store.Roster(R::Admitted, from, to, -1)), QList<int>({5, 7}));
        QCOMPARE(numbers(store.Roster(R::Admitted, from, to, s1)), QList<int>({7}));
        // Discharged today: 3 at 01:00 and 4 at midnight. Case 9's discharge date is a week back.
        QCOMPARE(numbers(store.Roster(R::Discharged, from, to, -1)), QList<int>({3, 4}));
        const QList<ReportStore::RosterRow> rows = store.Roster(R::Numbers, 7, 9, -1);
        // The columns are number, name, sex, address, diagnosis, doctor, nurse, department,
        // admission date and the discharge column.
        QCOMPARE(ReportStore::RosterTexts(rows.at(0)),
                 QStringList({"7", "三十岁整", "男", "澄岭市北街70#", "诊断7", "王医生", "李护士", "内科",
                              today.toString(Qt::ISODate), "未出院"}));
        // Not discharged: "未出院" whatever the discharge date holds.
        QCOMPARE(ReportStore::RosterTexts(rows.at(1)).last(), QStringLiteral("未出院"));
        // Case 3 is marked discharged, so its discharge date is shown in ISO form.
        QCOMPARE(ReportStore::RosterTexts(store.Roster(R::Numbers, 3, 3, -1).at(0)).last(), today.toString(Qt::ISODate));
    }

    void analysisScreen()
    {
        int s1 = -1, s2 = -1;
        fill(m_module.db(), &s1, &s2);
        Tm_CaseAnalysisDlg dialog;
        // The now hook pins the age reference, so the counts below do not follow the clock.
        dialog.now = [] { return kNow; };
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("分类分析病人基本情况"));
        // The screen opens on the address page (index 1) with the age band 20 to 30.
        QCOMPARE(dialog.m_PageControl_Analysis->currentIndex(), 1);
        QCOMPARE(dialog.m_SpinEdit_AgeBegin->value(), 20);
        QCOMPARE(dialog.m_SpinEdit_AgeEnd->value(), 30);
        ScriptedPrompter p;
        // An acknowledge is queued before each click that should raise a prompt; the answers and
        // the shown prompts are kept in asked.
        p.acknowledge();
        QTest::mouseClick(dialog.m_BitBtn_QueryAddress, Qt::LeftButton);
        // An address of only spaces is refused like an empty one.
        dialog.m_Edit_Address->setText(QStringLiteral("   "));
        p.acknowledge();
        QTest::mouseClick(dialog.m_BitBtn_QueryAddress, Qt::LeftButton);
        // A begin age of 31 is above the end of 30, so the age query is refused as well.
        dialog.m_SpinEdit_AgeBegin->setValue(31);
        dialog.m_PageControl_Analysis->setCurrentIndex(0);
        p.acknowledge();
        QTest::mouseClick(dialog.m_BitBtn_QuertAge, Qt::LeftButton);
        QCOMPARE(p.asked.size(), 3);
        QCOMPARE(p.asked.at(0).text, QStringLiteral("必须输入地址才能分析!"));
        QCOMPARE(p.asked.at(1).text, QStringLiteral("必须输入地址才能分析!"));
        QCOMPARE(p.asked.at(2).text, QStringLiteral("开始分析年龄不能大于截止分析年龄必!"));
        for (const auto &a : p.asked) {
            QCOMPARE(a.caption, QStringLiteral("提示"));
            QCOMPARE(a.icon, Prompter::Icon::Error);
        }
        // A refused query leaves the age table empty.
        QCOMPARE(dialog.m_ageModel->rowCount(), 0);

        dialog.m_SpinEdit_AgeBegin->setValue(20);
        // Index 2 filters women: cases 5 and 9. Case 5 comes first, and its age is 20岁.
        dialog.setSexFilter(dialog.m_RadioGroup_AgeSex, 2);
        QTest::mouseClick(dialog.m_BitBtn_QuertAge, Qt::LeftButton);
        QCOMPARE(dialog.m_Label_AgeTotal->text(), QStringLiteral("本次统计病案数:2"));
        QCOMPARE(dialog.m_ageModel->index(0, 0).data().toString(), QStringLiteral("5"));
        QCOMPARE(dialog.m_ageModel->index(0, 3).data().toString(), QStringLiteral("20岁"));
        QCOMPARE(dialog.m_ageModel->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("主要诊断"));

        dialog.m_Edit_Address->setText(QStringLiteral("北街"));
        QTest::mouseClick(dialog.m_BitBtn_QueryAddress, Qt::LeftButton);
        QCOMPARE(dialog.m_Label_AddressTotal->text(), QStringLiteral("本次统计病案数:4"));
        // Index 1 filters men: of 3, 7, 9 and 101, case 9 drops out, leaving three.
        dialog.setSexFilter(dialog.m_RadioGroup_AddressSex, 1);
        QTest::mouseClick(dialog.m_BitBtn_QueryAddress, Qt::LeftButton);
        QCOMPARE(dialog.m_Label_AddressTotal->text(), QStringLiteral("本次统计病案数:3"));
    }

    void rosterScreen()
    {
        int s1 = -1, s2 = -1;
        fill(m_module.db(), &s1, &s2);
        CUserSecurityData user;
        // A default user. The default number range 1 to 100 and admission pickers set to today are
        // checked next.
        Tm_PatientBookDlg dialog(user);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("病人名册处理"));
        QCOMPARE(dialog.m_Edit_Begin->text(), QStringLiteral("1"));
        QCOMPARE(dialog.m_Edit_End->text(), QStringLiteral("100"));
        QCOMPARE(dialog.m_DateTimePicker_InDate_Begin->date(), QDate::currentDate());
        ScriptedPrompter p;
        p.acknowledge();
        // Printing before any query gives an information prompt, not an error.
        QTest::mouseClick(dialog.m_BitBtn_Print, Qt::LeftButton);
        QCOMPARE(p.lastText(), QStringLiteral("当前无病人档案花名册可打印,请先生成花名册再打印!"));
        QCOMPARE(p.asked.last().icon, Prompter::Icon::Information);
        // Non-numeric text in either field, and a negative begin, are each refused with the same
        // prompt.
        for (const auto &[begin, end] : {std::pair{"abc", "100"}, std::pair{"1", "abc"}, std::pair{"-1", "100"}}) {
            dialog.m_Edit_Begin->setText(QString::fromLatin1(begin));
            dialog.m_Edit_End->setText(QString::fromLatin1(end));
            p.acknowledge();
            QTest::mouseClick(dialog.m_BitBtn_Quert, Qt::LeftButton);
            QCOMPARE(p.lastText(), QStringLiteral("病案号输入无效!"));
        }
        dialog.m_Edit_Begin->setText(QStringLiteral("1"));
        dialog.m_Edit_End->setText(QStringLiteral("100"));
        QTest::mouseClick(dialog.m_BitBtn_Quert, Qt::LeftButton);
        // Five cases in number order, with 101 left out.
        QCOMPARE(dialog.m_model->rowCount(), 5);
        QCOMPARE(dialog.m_model->text(0, 0), QStringLiteral("3"));

        // The department of the operator limits the roster.
        user.SectionSN = s2;
        // The department is read when a dialog is built, so a second dialog is created with the
        // changed user. It lists only 4 and 5.
        Tm_PatientBookDlg limited(user);
        QTest::mouseClick(limited.m_BitBtn_Quert, Qt::LeftButton);
        QCOMPARE(limited.m_model->rowCount(), 2);

        // The marks: "主要诊断" left out of the printout.
        QHeaderView *header = dialog.m_DBGrid_Case->horizontalHeader();
        // A click 5 pixels inside header section 4, at half the header height, toggles the mark on
        // the diagnosis column. The "×" prefix in the header text is the mark.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(4) + 5, header->height() / 2));
        QCOMPARE(dialog.m_model->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("×主要诊断"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("roster.pdf"));
        Settings::setText(Setting::UnitName, QStringLiteral("青岚镇卫生院"));
        bool printed = false;
        // The unit name set above becomes part of the printed title. Render reports whether
        // anything was printed.
        QVERIFY(PrintToPdf(file, QStringLiteral("青岚舟病历系统-病人档案花名册打印"),
                           [&](PrintJob &job) { printed = dialog.Render(job); }));
        QVERIFY(printed);
        const QString text = PdfText(file);
        QVERIFY2(text.contains(QStringLiteral("青岚镇卫生院病人档案花名册")), qPrintable(text));
        for (const char *part : {"住院号", "病人名", "联系地址", "主管医生", "科室名称", "出院日期", "三十岁整", "王医生",
                                 "未出院", "澄岭市北街70#"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // The marked column is missing from the printout: both its heading and its values.
        QVERIFY(!text.contains(QStringLiteral("主要诊断")));
        QVERIFY(!text.contains(QStringLiteral("诊断7")));
        // Toggled back, it prints again.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(4) + 5, header->height() / 2));
        // The second header click clears the mark, so the diagnosis values print again.
        QVERIFY(PrintToPdf(file, QStringLiteral("t"), [&](PrintJob &job) { dialog.Render(job); }));
        QVERIFY(PdfText(file).contains(QStringLiteral("诊断7")));

        // Admission dates: today at any hour.
        dialog.m_PageControl_Range->setCurrentIndex(1);
        QTest::mouseClick(dialog.m_BitBtn_Quert, Qt::LeftButton);
        QStringList admitted;
        for (int r = 0; r < dialog.m_model->rowCount(); ++r)
            admitted << dialog.m_model->text(r, 0);
        const QDate today = QDate::currentDate();
        // The fixture's admissions are relative to the fixed moment, while the date pickers
        // default to the real date. The list is therefore 5 and 7 only when the two days agree.
        QCOMPARE(admitted, today == kNow.date() ? QStringList({"5", "7"}) : QStringList());
    }

    // A long roster breaks its pages and repeats the heading on each.
    void rosterPages()
    {
        QSqlDatabase db = m_module.db();
        // 120 cases numbered 1 to 120, with the end of the range raised to 200 so that all of them
        // are listed.
        for (int sn = 1; sn <= 120; ++sn)
            QVERIFY(addPatient(db, {sn, "名册病人", "男", kNow.addYears(-40), "北街", kNow, QDateTime()}));
        Tm_PatientBookDlg dialog{CUserSecurityData()};
        dialog.m_Edit_End->setText(QStringLiteral("200"));
        QTest::mouseClick(dialog.m_BitBtn_Quert, Qt::LeftButton);
        QCOMPARE(dialog.m_model->rowCount(), 120);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("long.pdf"));
        int pages = 0;
        QVERIFY(PrintToPdf(file, QStringLiteral("t"), [&](PrintJob &job) {
            dialog.Render(job);
            pages = job.pageCount();
        }));
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // The extracted text separates pages with form feeds. The count must match the printer's
        // page count, and every page must repeat the 住院号 heading.
        const QStringList printed = PdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(printed.size(), pages);
        for (const QString &page : printed)
            QVERIFY(page.contains(QStringLiteral("住院号")));
        // The last case number reaches the last page.
        QVERIFY(printed.last().contains(QStringLiteral("120")));
    }

    // ZYBL_SCREENSHOTS=DIR keeps pictures of both screens there.
    void screensRender()
    {
        int s1 = -1, s2 = -1;
        fill(m_module.db(), &s1, &s2);
        // When the variable is empty, nothing is saved; the analysis pictures are still checked to
        // be non-empty.
        const QString keep = qEnvironmentVariable("ZYBL_SCREENSHOTS");
        Tm_CaseAnalysisDlg analysis;
        analysis.now = [] { return kNow; };
        analysis.show();
        analysis.m_PageControl_Analysis->setCurrentIndex(0);
        // Both analysis pages are queried first, so the pictures show filled tables.
        QTest::mouseClick(analysis.m_BitBtn_QuertAge, Qt::LeftButton);
        analysis.m_PageControl_Analysis->setCurrentIndex(1);
        analysis.m_Edit_Address->setText(QStringLiteral("北街"));
        QTest::mouseClick(analysis.m_BitBtn_QueryAddress, Qt::LeftButton);
        for (int t = 0; t < 2; ++t) {
            analysis.m_PageControl_Analysis->setCurrentIndex(t);
            const QImage shot = analysis.grab().toImage();
            QVERIFY(!shot.isNull());
            if (!keep.isEmpty())
                shot.save(QDir(keep).filePath(QStringLiteral("analysis-%1.png").arg(t + 1)));
        }
        Tm_PatientBookDlg book{CUserSecurityData()};
        book.show();
        QTest::mouseClick(book.m_BitBtn_Quert, Qt::LeftButton);
        // One picture for each of the roster's three range pages.
        for (int t = 0; t < 3; ++t) {
            book.m_PageControl_Range->setCurrentIndex(t);
            const QImage shot = book.grab().toImage();
            if (!keep.isEmpty())
                shot.save(QDir(keep).filePath(QStringLiteral("roster-%1.png").arg(t + 1)));
        }
        // The roster PDF is written only when a directory is given.
        if (!keep.isEmpty()) {
            const QString pdf = QDir(keep).filePath(QStringLiteral("roster.pdf"));
            PrintToPdf(pdf, QStringLiteral("t"), [&](PrintJob &job) { book.Render(job); });
        }
    }
};

// A full application object is needed, because the dialogs are widgets that get shown, clicked and
// grabbed.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
