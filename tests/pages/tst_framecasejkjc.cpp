// The monitoring page: rights, the validation of each kind as a table,
// entering readings through the prompts in their order, the lists newest
// first and the blood-sugar display, the period pick, the drop between the
// lists with its insertion rule, the waste bin, the chart's series with the
// mean pressure and the hovered point, and the printed chart.
#include "case/caseobject.h"
#include "case/casestore.h"
#include "common/pdftext.h"
#include "common/recordingdevice.h"
#include "common/scriptedprompter.h"
#include "core/casedatamodule.h"
#include "core/rights.h"
#include "core/settings.h"
#include "pages/framecasejkjc.h"
#include "pages/monitoringstore.h"
#include "ui/printjob.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QValueAxis>
#include <QtTest>

namespace {

// Case number that the page is attached to and that every reading belongs to unless another is
// passed; the waste-bin test uses the next number as a second case whose reading must survive.
constexpr int kCase = 23;
// All three monitoring rights together; nurse() and attached() use them by default, so only the
// rights test runs with fewer.
constexpr quint32 kAll = Rights::ReadMonitoring | Rights::AddMonitoring | Rights::DeleteMonitoring;
using K = Tm_FrameCaseJKJC;

// Collects one column of each top-level row in display order, so comparisons see the list exactly
// as shown, newest first unless a drop has reordered it.
QStringList texts(const QTreeWidget *list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

} // namespace

// Each slot runs against a fresh database in its own temporary directory, created in init() and
// dropped in cleanup(); m_case is the case record that every page built by attached() shows.
class TestFrameCaseJKJC : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the database inside m_dir, so it must be released before the directory is removed.
    std::unique_ptr<Tm_CaseDataModule> m_module;
    TCaseObject m_case;

    // The user's name and serial 12 are what the entering test expects to find as the operator of
    // a stored reading.
    CUserSecurityData nurse(quint32 rights = kAll)
    {
        CUserSecurityData user;
        user.UserName = QStringLiteral("护士甲");
        user.UserSN = 12;
        user.Rights = rights;
        return user;
    }

    // Readings written with add() before this call are already in the raw list, because attaching
    // loads them, as the rights test shows by adding first and counting rows afterwards.
    std::unique_ptr<Tm_FrameCaseJKJC> attached(quint32 rights = kAll)
    {
        auto page = std::make_unique<Tm_FrameCaseJKJC>();
        page->resize(1000, 700);
        page->AttachCase(m_case, nurse(rights));
        return page;
    }

    // Writes straight to the store without prompts or checks. Decimal kinds keep only a, rounded
    // through float, so 36.7 is stored exactly as a typed 36.7 would be; other kinds truncate a
    // and b into the two integer slots, with b defaulting to -1. Returns the new serial, or -1
    // when the store refuses.
    int add(int kind, const QDateTime &when, double a, double b = -1, int caseSN = kCase)
    {
        MonitoringStore::Reading r;
        r.caseSN = caseSN;
        r.itemType = K::Kinds()[size_t(kind)].itemType;
        r.testTime = when;
        if (K::Kinds()[size_t(kind)].decimal) {
            r.fValue[0] = double(float(a));
        } else {
            r.iValue[0] = int(a);
            r.iValue[1] = int(b);
        }
        int sn = -1;
        // sn starts at -1, so a failed add never passes off a stale serial.
        return MonitoringStore(m_module->mainDb()).AddReading(r, &sn) ? sn : -1;
    }

    // Reads back the kind's readings for kCase; entering() treats the first one as the newest.
    QList<MonitoringStore::Reading> stored(int kind)
    {
        return MonitoringStore(m_module->mainDb()).ListReadings(kCase, K::Kinds()[size_t(kind)].itemType);
    }

    // Every reading made this way is at the same hour, so ordering and period picks depend only on
    // the day.
    static QDateTime at(int day, int hour = 8) { return QDateTime(QDate(2026, 6, day), QTime(hour, 0)); }

private slots:
    // Redirects standard locations to test directories, so settings written here never touch the
    // user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Settings are cleared first, so keys such as the delete hint start from their defaults in
    // every slot. The case row must exist in the store because a stored reading carries the
    // patient name copied from it.
    void init()
    {
        QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern")).clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QString error;
        m_module = Tm_CaseDataModule::create(m_dir->path(), &error);
        // Shows the creation error from the module instead of a bare failure.
        QVERIFY2(m_module, qPrintable(error));
        m_case = TCaseObject();
        m_case.CaseNumber = kCase;
        m_case.PatientName = QStringLiteral("钱七");
        NewCase n;
        n.caseSN = kCase;
        n.patientName = m_case.PatientName;
        QVERIFY(CaseStore(m_module->mainDb()).AddCase(n, m_case));
    }

    void cleanup()
    {
        // Module first, then directory: the database files live in that directory.
        m_module.reset();
        m_dir.reset();
    }

    // Captions, headers, axis title and chart caption are compared verbatim, character for
    // character; any change to the page's texts must be made here too.
    void kindsAsTheyAreShown()
    {
        auto page = attached();
        // Index i is the kind number, so tab order must follow the kind order.
        const QStringList captions = {"体温监测(&T)", "心率监测(&X)", "呼吸检测(&J)", "血压监测(&Y)", "血糖监测(&G)", "出入量检测(&K)"};
        for (int i = 0; i < K::KindCount; ++i)
            QCOMPARE(page->m_PageControl->tabText(i), captions.at(i));
        QCOMPARE(page->findChild<QTreeWidget *>("m_ListView_JCJL_XY")->headerItem()->text(2), QStringLiteral("舒张压"));
        QCOMPARE(page->findChild<QTreeWidget *>("m_ListView_JCJL_HXSel")->headerItem()->text(1), QStringLiteral("呼吸(次/分)"));
        QCOMPARE(page->findChild<QTreeWidget *>("m_ListView_JCJL_CRLSel")->headerItem()->text(3), QStringLiteral("Χ轴点"));
        QVERIFY(page->findChild<QLabel *>("m_Image_TWDeleteDustBin"));
        QVERIFY(page->findChild<QPushButton *>("m_SpeedButton_JCJL_XT_BatchSelect"));
        auto *axis = qobject_cast<QValueAxis *>(page->tab(K::XY).chart->chart()->axes(Qt::Vertical).first());
        QCOMPARE(axis->titleText(), QStringLiteral("血压值(mmHg}"));
        QCOMPARE(page->tab(K::CRL).caption->text(), QStringLiteral("病人出入量分析图"));
    }

    // Reading controls whether the content panel shows, adding enables the append buttons and
    // deleting enables the bin; each row turns on one of these without the others.
    void rights_data()
    {
        QTest::addColumn<quint32>("rights");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("append");
        QTest::addColumn<bool>("bin");
        QTest::newRow("none") << quint32(0) << false << false << false;
        QTest::newRow("read only") << quint32(Rights::ReadMonitoring) << true << false << false;
        QTest::newRow("read and add") << quint32(Rights::ReadMonitoring | Rights::AddMonitoring) << true << true << false;
        QTest::newRow("read and delete") << quint32(Rights::ReadMonitoring | Rights::DeleteMonitoring) << true << false << true;
    }
    // One temperature reading exists before attaching, so the raw list holds one row only when the
    // page was allowed to load data.
    void rights()
    {
        QFETCH(quint32, rights);
        QFETCH(bool, shown);
        QFETCH(bool, append);
        QFETCH(bool, bin);
        add(K::TW, at(1), 36.5);
        auto page = attached(rights);
        // isVisible() is false for any widget whose window is not shown, so the page must be shown
        // before the panels are checked.
        page->show();
        QCOMPARE(page->m_Panel_Content->isVisible(), shown);
        QCOMPARE(page->m_Label_RightHint->isVisible(), !shown);
        // The hint text stays the same whatever the rights; only its visibility changes.
        QCOMPARE(page->m_Label_RightHint->text(), QStringLiteral("你没有访问监测记录的权限"));
        // The same rights govern the buttons on every tab, not just the current one.
        for (int kind = 0; kind < K::KindCount; ++kind) {
            QCOMPARE(page->tab(kind).append->isEnabled(), append);
            QCOMPARE(page->tab(kind).bin->isEnabled(), bin);
        }
        QCOMPARE(page->tab(K::TW).raw->topLevelItemCount(), shown ? 1 : 0);
    }

    // Boundaries per kind, both ends inclusive: temperature 35 to 42 and blood sugar 0 to 100 take
    // decimals; heart rate 0 to 600, respiration 5 to 80, pressure 0 to 300 and intake/output 0 to
    // 2000 take whole numbers only. Surrounding spaces are accepted; units, letters, nan, inf and
    // exponent forms are refused.
    void validation_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("systolic"); // for the diastolic pressure
        QTest::addColumn<bool>("valid");
        // Infinity as the systolic bound means a diastolic value can never exceed it, so only the
        // range check decides those rows.
        const double none = qInf();
        struct Row { const char *name; int kind; const char *text; double systolic; bool valid; };
        const Row rows[] = {
            {"TW 34.9", K::TW, "34.9", none, false}, {"TW 35", K::TW, "35", none, true},
            {"TW 42", K::TW, "42", none, true}, {"TW 42.1", K::TW, "42.1", none, false},
            {"TW 36.7", K::TW, " 36.7 ", none, true}, {"TW abc", K::TW, "abc", none, false},
            {"TW nan", K::TW, "nan", none, false}, {"TW inf", K::TW, "inf", none, false},
            {"TW empty", K::TW, "", none, false},
            {"XL 0", K::XL, "0", none, true}, {"XL 600", K::XL, "600", none, true},
            {"XL 601", K::XL, "601", none, false}, {"XL -1", K::XL, "-1", none, false},
            {"XL 80次", K::XL, "80次", none, false}, {"XL letters", K::XL, "abc", none, false},
            {"XL 72.5", K::XL, "72.5", none, false},
            {"HX 4", K::HX, "4", none, false}, {"HX 5", K::HX, "5", none, true},
            {"HX 80", K::HX, "80", none, true}, {"HX 81", K::HX, "81", none, false},
            {"HX letters", K::HX, "abc", none, false},
            {"XY 0", K::XY, "0", none, true}, {"XY 300", K::XY, "300", none, true},
            {"XY 301", K::XY, "301", none, false}, {"XY abc", K::XY, "abc", none, false},
            {"XY dia = sys", K::XY, "80", 80, true}, {"XY dia above sys", K::XY, "90", 80, false},
            {"XT 0", K::XT, "0", none, true}, {"XT 100", K::XT, "100", none, true},
            {"XT 100.1", K::XT, "100.1", none, false}, {"XT 5.678", K::XT, "5.678", none, true},
            {"XT -inf", K::XT, "-inf", none, false}, {"XT NaN", K::XT, "NaN", none, false},
            {"CRL 0", K::CRL, "0", none, true}, {"CRL 2000", K::CRL, "2000", none, true},
            {"CRL 2001", K::CRL, "2001", none, false}, {"CRL 1e3", K::CRL, "1e3", none, false},
        };
        // Row names become the data tags; the texts are read as UTF-8 because some hold Chinese
        // characters.
        for (const Row &r : rows)
            QTest::newRow(r.name) << r.kind << QString::fromUtf8(r.text) << r.systolic << r.valid;
    }
    // The sentinel proves CheckValue leaves the output untouched when it refuses, and writes a
    // finite number when it accepts.
    void validation()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(double, systolic);
        QFETCH(bool, valid);
        double value = -12345;
        QCOMPARE(K::CheckValue(kind, text, &value, systolic), valid);
        if (!valid)
            QCOMPARE(value, -12345.0);
        else
            QVERIFY(std::isfinite(value));
    }

    // Answers and prompts follow the time prompt. An invalid answer stops the questions at once,
    // so a refused pressure never reaches the diastolic prompt and a refused respiration never
    // reaches the remark. Cancelling shows no error and stores nothing.
    void entering_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("answers");  // after the time; "<cancel>" cancels
        QTest::addColumn<QStringList>("prompts");  // the text prompts, in order
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("listed");       // the first value column, empty when nothing stored
        QTest::newRow("temperature") << int(K::TW) << QStringList{"36.7", "晨起"}
                                     << QStringList{"请输入体温监测数据(不包括单位):", "请输入本次监测的备注描述:"} << false << "36.7";
        QTest::newRow("temperature abc") << int(K::TW) << QStringList{"abc", ""}
                                         << QStringList{"请输入体温监测数据(不包括单位):", "请输入本次监测的备注描述:"} << true << "";
        QTest::newRow("heart rate 80次") << int(K::XL) << QStringList{"80次", ""}
                                         << QStringList{"请输入心率监测数据(不包括单位):", "请输入本次监测备注描述"} << true << "";
        QTest::newRow("respiration") << int(K::HX) << QStringList{"18", ""}
                                     << QStringList{"请输入呼吸次数(次/分):", "请输入本次监测备注描述"} << false << "18";
        QTest::newRow("respiration refused before the remark") << int(K::HX) << QStringList{"abc"}
                                                               << QStringList{"请输入呼吸次数(次/分):"} << true << "";
        QTest::newRow("blood pressure") << int(K::XY) << QStringList{"120", "80", ""}
                                        << QStringList{"请输入收缩压(mmHg):", "请输入舒张压(mmHg):", "请输入本次监测备注描述:"} << false
                                        << "120";
        QTest::newRow("diastolic above systolic") << int(K::XY) << QStringList{"80", "90"}
                                                  << QStringList{"请输入收缩压(mmHg):", "请输入舒张压(mmHg):"} << true << "";
        QTest::newRow("blood pressure abc") << int(K::XY) << QStringList{"abc"} << QStringList{"请输入收缩压(mmHg):"} << true << "";
        // 5.678 shows as 5.68 in the raw list as it is filled when the page is attached.
        QTest::newRow("blood sugar") << int(K::XT) << QStringList{"5.678", ""}
                                     << QStringList{"请输入血糖值(mmol/L):", "请输入本次检测备注描述"} << false << "5.68";
        QTest::newRow("intake and output") << int(K::CRL) << QStringList{"500", "300", ""}
                                           << QStringList{"请输入入量(ml):", "请输入出量(ml):", "请输入本次监测的备注描述"} << false
                                           << "500";
        QTest::newRow("output out of range") << int(K::CRL) << QStringList{"500", "2500"}
                                             << QStringList{"请输入入量(ml):", "请输入出量(ml):"} << true << "";
        QTest::newRow("cancelled") << int(K::XY) << QStringList{"120", "<cancel>"}
                                   << QStringList{"请输入收缩压(mmHg):", "请输入舒张压(mmHg):"} << false << "";
    }
    // A reading is added and then picked into the chart list beforehand, so the test can show that
    // a successful entry empties that list and its series.
    void entering()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, prompts);
        QFETCH(bool, refused);
        QFETCH(QString, listed);
        auto page = attached();
        // Something in the chart list beforehand: a new reading empties it.
        add(kind, at(1), kind == K::TW ? 36.0 : 10, 5);
        {
            ScriptedPrompter prompter;
            // Start and end are the same instant; the pick includes both ends, so the one reading
            // at that time is picked.
            prompter.answerText(QStringLiteral("2026-06-01 08:00:00")).answerText(QStringLiteral("2026-06-01 08:00:00"));
            page->batchSelect(kind);
        }
        QCOMPARE(page->tab(kind).chosen->topLevelItemCount(), 1);
        ScriptedPrompter prompter;
        // The first answer goes to the time prompt (mode 3); the text prompts that follow use mode
        // 0.
        prompter.answerText(QStringLiteral("2026-06-09 07:30:00"));
        for (const QString &a : answers) {
            if (a == QLatin1String("<cancel>"))
                prompter.cancelInput();
            else
                prompter.answerText(a);
        }
        // The error box comes last, after the refused value.
        if (refused)
            prompter.acknowledge();
        page->appendReading(kind);
        QCOMPARE(prompter.asked.at(0).text, QStringLiteral("请选择监测时间:"));
        QCOMPARE(prompter.asked.at(0).mode, 3);
        for (int i = 0; i < prompts.size(); ++i) {
            QCOMPARE(prompter.asked.at(1 + i).text, prompts.at(i));
            QCOMPARE(prompter.asked.at(1 + i).mode, 0);
        }
        // Time prompt, then the value prompts up to and including the refused one, then the error
        // box: nothing more is asked.
        QCOMPARE(prompter.asked.size(), 1 + prompts.size() + (refused ? 1 : 0));
        if (refused) {
            QCOMPARE(prompter.lastText(), QStringLiteral("输入的数据无效!"));
            QCOMPARE(prompter.asked.last().icon, Prompter::Icon::Error);
        }
        const QList<MonitoringStore::Reading> readings = stored(kind);
        // The earlier reading always stays; only a successful entry makes two.
        QCOMPARE(readings.size(), listed.isEmpty() ? 1 : 2);
        if (listed.isEmpty())
            return;
        const MonitoringStore::Reading &r = readings.first(); // newest first
        QCOMPARE(r.testTime, QDateTime(QDate(2026, 6, 9), QTime(7, 30)));
        QCOMPARE(r.patientName, QStringLiteral("钱七"));
        QCOMPARE(r.operatorName, QStringLiteral("护士甲"));
        QCOMPARE(r.operatorSN, 12);
        if (kind == K::TW)
            QCOMPARE(r.fValue[0], double(36.7f)); // the 32-bit float nearest to 36.7
        if (kind == K::TW)
            QCOMPARE(r.comment, QStringLiteral("晨起"));
        // For pressure the two whole numbers hold systolic and diastolic, and the unused decimal
        // slot is -1.
        if (kind == K::XY) {
            QCOMPARE(r.iValue[0], 120);
            QCOMPARE(r.iValue[1], 80);
            QCOMPARE(r.fValue[0], -1.0);
        }
        // The new reading is the newest, so it heads the raw list that is reloaded after the
        // entry.
        QCOMPARE(page->tab(kind).raw->topLevelItem(0)->text(1), listed);
        QCOMPARE(page->tab(kind).chosen->topLevelItemCount(), 0);
        // The chart keeps its line series after being emptied; only the points are gone.
        QCOMPARE(page->tab(kind).chart->chart()->series().first()->type(), QAbstractSeries::SeriesTypeLine);
        QCOMPARE(qobject_cast<QLineSeries *>(page->tab(kind).chart->chart()->series().first())->count(), 0);
    }

    // The same reading shows with date only and two decimals when the list is filled on attaching,
    // but with time and one decimal after a period pick refills it.
    void bloodSugarShownByHowTheListWasFilled()
    {
        add(K::XT, QDateTime(QDate(2026, 6, 2), QTime(6, 40)), 5.678);
        auto page = attached();
        QCOMPARE(texts(page->tab(K::XT).raw, 0), QStringList{"2026-06-02"});
        QCOMPARE(texts(page->tab(K::XT).raw, 1), QStringList{"5.68"});
        ScriptedPrompter prompter;
        // The period starts after the reading, so it stays in the raw list, which the pick has
        // refilled.
        prompter.answerText(QStringLiteral("2026-06-03 00:00:00")).answerText(QStringLiteral("2026-06-04 00:00:00"));
        page->batchSelect(K::XT);
        QCOMPARE(texts(page->tab(K::XT).raw, 0), QStringList{"2026-06-02 06:40"});
        QCOMPARE(texts(page->tab(K::XT).raw, 1), QStringList{"5.7"});
    }

    // Six readings, one per day, valued 36.1 up to 36.6.
    void periodPick()
    {
        for (int day = 1; day <= 6; ++day)
            add(K::TW, at(day), 36.0 + day / 10.0);
        auto page = attached();
        QCOMPARE(texts(page->tab(K::TW).raw, 0).first(), QStringLiteral("2026-06-06 08:00")); // newest first
        {
            ScriptedPrompter prompter;
            // An end before the start gives an error box, acknowledged here, and picks nothing.
            prompter.answerText(QStringLiteral("2026-06-05 00:00:00")).answerText(QStringLiteral("2026-06-02 00:00:00")).acknowledge();
            page->batchSelect(K::TW);
            QCOMPARE(prompter.lastText(), QStringLiteral("输入错误! 终止时间必须大于起始时间!"));
            QCOMPARE(page->tab(K::TW).chosen->topLevelItemCount(), 0);
        }
        ScriptedPrompter prompter;
        // Both ends count.
        prompter.answerText(QStringLiteral("2026-06-02 08:00:00")).answerText(QStringLiteral("2026-06-04 08:00:00"));
        page->batchSelect(K::TW);
        QCOMPARE(prompter.asked.at(0).text, QStringLiteral("请选择起始时间范围:"));
        QCOMPARE(prompter.asked.at(1).text, QStringLiteral("请选择终止时间范围:"));
        // Days 2 to 4 are picked with both ends included, newest first; column 2 holds each row's
        // x position on the chart.
        QCOMPARE(texts(page->tab(K::TW).chosen, 1), QStringList({"36.4", "36.3", "36.2"}));
        QCOMPARE(texts(page->tab(K::TW).chosen, 2), QStringList({"0", "1", "2"}));
        // Days 1, 5 and 6 stay behind in the raw list, newest first.
        QCOMPARE(texts(page->tab(K::TW).raw, 1), QStringList({"36.6", "36.5", "36.1"}));
        // The caption runs from the newest picked time to the oldest, followed by the kind's
        // title.
        QCOMPARE(page->tab(K::TW).caption->text(), QStringLiteral("2026-06-04 08:00 至 2026-06-02 08:00体温监测分析图"));
        auto *series = qobject_cast<QLineSeries *>(page->tab(K::TW).chart->chart()->series().first());
        QCOMPARE(series->count(), 3);
        // x is the row's position in the chart list, so the newest reading sits at x = 0.
        QCOMPARE(series->at(0), QPointF(0, 36.4));
        QVERIFY(series->pointLabelsVisible());
    }

    void dropInsertionRule_data()
    {
        // Readings are stored one day later than the number given, so 0 is still a valid day.
        QTest::addColumn<int>("dropDay");     // the raw row dragged across
        QTest::addColumn<QStringList>("chartDays");
        // The chart list after a pick holds 5, 3 and 1 (newest first); a row
        // goes before the first row whose time is the same or later.
        QTest::newRow("later than all") << 6 << QStringList({"05", "03", "01", "06"});
        // Dropping 4: the first row at least as late is 5, the top row, so it goes first; 0 meets
        // row 5 first too. Dropping 6: no row is as late, so it is appended at the end.
        QTest::newRow("between") << 4 << QStringList({"04", "05", "03", "01"});
        QTest::newRow("earliest") << 0 << QStringList({"00", "05", "03", "01"});
    }
    void dropInsertionRule()
    {
        QFETCH(int, dropDay);
        QFETCH(QStringList, chartDays);
        for (int day : {1, 3, 5})
            add(K::XL, at(day + 1), 70 + day);
        add(K::XL, at(dropDay + 1), 99);
        auto page = attached();
        ScriptedPrompter prompter;
        prompter.answerText(QStringLiteral("2026-06-01 00:00:00")).answerText(QStringLiteral("2026-06-30 00:00:00"));
        page->batchSelect(K::XL);
        QTreeWidget *raw = page->tab(K::XL).raw;
        QTreeWidget *chosen = page->tab(K::XL).chosen;
        QCOMPARE(chosen->topLevelItemCount(), 4);
        auto select = [](QTreeWidget *list) {
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(1) == QLatin1String("99"))
                    list->setCurrentItem(list->topLevelItem(i));
        };
        // Back to the raw list, and then across again by the rule.
        select(chosen);
        // false moves the current chart-list row back to the raw list; the remaining chart rows
        // are renumbered from 0.
        QVERIFY(page->dropBetweenLists(K::XL, false));
        QCOMPARE(texts(raw, 1), QStringList{"99"});
        QCOMPARE(texts(chosen, 2), QStringList({"0", "1", "2"}));
        // Nothing selected: no drop.
        raw->setCurrentItem(nullptr);
        raw->clearSelection();
        // With no current row in the source list, nothing moves and the call reports false.
        QVERIFY(!page->dropBetweenLists(K::XL, true));
        select(raw);
        QVERIFY(page->dropBetweenLists(K::XL, true));
        QStringList days;
        for (const QString &t : texts(chosen, 0))
            days << QString::number(t.mid(8, 2).toInt() - 1).rightJustified(2, QLatin1Char('0'));
        QCOMPARE(days, chartDays);
        // After the insertion every chart row is renumbered, so x positions stay 0 up to 3 in list
        // order.
        QCOMPARE(texts(chosen, 2), QStringList({"0", "1", "2", "3"}));
        QCOMPARE(raw->topLevelItemCount(), 0);
        QCOMPARE(qobject_cast<QLineSeries *>(page->tab(K::XL).chart->chart()->series().first())->count(), 4);
    }

    // What dragging does, by keyboard: Enter moves the current row to the
    // other list, Delete in the list of all readings puts it in the bin.
    void keyboardInsteadOfDragging()
    {
        // Turns on the question before deleting, so Delete in the raw list must be answered.
        Settings::setText(Setting::HintDeleteData, QStringLiteral("1"));
        // Only the first of the three readings falls inside the pick.
        add(K::XL, at(2), 71);
        add(K::XL, at(4), 99);
        add(K::XL, at(9), 88);
        auto page = attached();
        {
            ScriptedPrompter pick;
            pick.answerText(QStringLiteral("2026-06-01 00:00:00")).answerText(QStringLiteral("2026-06-03 00:00:00"));
            page->batchSelect(K::XL);
        }
        QTreeWidget *raw = page->tab(K::XL).raw;
        QTreeWidget *chosen = page->tab(K::XL).chosen;
        QCOMPARE(texts(chosen, 1), QStringList{"71"});
        QCOMPARE(texts(raw, 1), QStringList({"88", "99"}));
        // Row 1 of the raw list is 99, the older of the two left there.
        raw->setCurrentItem(raw->topLevelItem(1));
        QTest::keyClick(raw, Qt::Key_Return);
        // 99 is later than 71, no chart row is as late, so it goes to the end.
        QCOMPARE(texts(chosen, 1), QStringList({"71", "99"}));
        QCOMPARE(texts(raw, 1), QStringList{"88"});
        chosen->setCurrentItem(chosen->topLevelItem(0));
        QTest::keyClick(chosen, Qt::Key_Return);
        QCOMPARE(texts(chosen, 1), QStringList{"99"});
        // Delete in the chart list does nothing; in the raw list it asks first.
        ScriptedPrompter prompter;
        prompter.answerYes();
        // Delete in the chart list asks nothing and removes nothing from the store.
        QTest::keyClick(chosen, Qt::Key_Delete);
        QVERIFY(prompter.asked.isEmpty());
        QCOMPARE(int(stored(K::XL).size()), 3);
        raw->setCurrentItem(raw->topLevelItem(0));
        // Kept to check that this row, and not another, left the raw list.
        const QString doomed = raw->currentItem()->text(1);
        QTest::keyClick(raw, Qt::Key_Delete);
        // One question, answered yes, and one reading fewer in the store.
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(int(stored(K::XL).size()), 2);
        QVERIFY(!texts(raw, 1).contains(doomed));
    }

    void chartSeriesAndMeanPressure()
    {
        add(K::XY, at(1), 120, 80);
        add(K::XY, at(2), 150, 90);
        add(K::CRL, at(1), 500, 300);
        auto page = attached();
        ScriptedPrompter prompter;
        prompter.answerText(QStringLiteral("2026-06-01 00:00:00")).answerText(QStringLiteral("2026-06-30 00:00:00"));
        // Each pick uses two answers in queue order, so the second pair serves the intake/output
        // pick.
        prompter.answerText(QStringLiteral("2026-06-01 00:00:00")).answerText(QStringLiteral("2026-06-30 00:00:00"));
        page->batchSelect(K::XY);
        page->batchSelect(K::CRL);
        const QList<QAbstractSeries *> series = page->tab(K::XY).chart->chart()->series();
        // Pressure charts three series: systolic, diastolic and a mean line.
        QCOMPARE(series.size(), 3);
        QStringList names;
        for (QAbstractSeries *s : series)
            names << s->name();
        QCOMPARE(names, QStringList({"收缩压", "舒张压", "平均动脉压"}));
        auto *mean = qobject_cast<QLineSeries *>(series.at(2));
        QCOMPARE(mean->at(0).x(), 0.0);
        // The mean is diastolic plus a third of the pulse pressure: 90 + (150 - 90) / 3 = 110 for
        // the newest row, and 80 + 40 / 3 ≈ 93.33 for 120/80.
        QVERIFY(qAbs(mean->at(0).y() - (90 + 60 / 3.0)) < 1e-9); // newest first: 150/90
        QVERIFY(qAbs(mean->at(1).y() - 93.333333333) < 1e-6);     // 120/80
        QVERIFY(!mean->pointLabelsVisible());
        // A legend appears on charts with several series and not on the one-series temperature
        // chart.
        QVERIFY(page->tab(K::XY).chart->chart()->legend()->isVisible());
        const QList<QAbstractSeries *> io = page->tab(K::CRL).chart->chart()->series();
        QCOMPARE(io.size(), 2);
        QCOMPARE(io.at(0)->name(), QStringLiteral("入量"));
        // The intake/output chart's second series holds output, so its newest point is 300.
        QCOMPARE(qobject_cast<QLineSeries *>(io.at(1))->at(0), QPointF(0, 300));
        QVERIFY(!page->tab(K::TW).chart->chart()->legend()->isVisible());

        // Hovering a chart-list row marks that point in every series.
        page->highlightPoint(K::XY, 1);
        for (QAbstractSeries *s : series) {
            auto *line = qobject_cast<QLineSeries *>(s);
            QVERIFY(line->isPointSelected(1));
            QVERIFY(!line->isPointSelected(0));
        }
        // Highlighting another row clears the point chosen before.
        page->highlightPoint(K::XY, 0);
        QVERIFY(qobject_cast<QLineSeries *>(series.at(1))->isPointSelected(0));
        QVERIFY(!qobject_cast<QLineSeries *>(series.at(1))->isPointSelected(1));
    }

    // SeriesPoints works from rows alone, without a page. Each row's position becomes x, and the
    // mean of 90/60 is 60 + 30 / 3 = 70.
    void seriesPointsOfEveryKind()
    {
        const QList<K::Row> rows = {{1, at(2), "2026-06-02 08:00", {"120", "80"}}, {2, at(1), "2026-06-01 08:00", {"90", "60"}}};
        const QList<QList<QPointF>> points = K::SeriesPoints(K::XY, rows);
        QCOMPARE(points.size(), 3);
        QCOMPARE(points.at(0), QList<QPointF>({QPointF(0, 120), QPointF(1, 90)}));
        QCOMPARE(points.at(1), QList<QPointF>({QPointF(0, 80), QPointF(1, 60)}));
        QCOMPARE(points.at(2).at(1), QPointF(1, 70));
        // Pressure gives three point lists, intake/output two and the other kinds one.
        QCOMPARE(K::SeriesPoints(K::CRL, rows).size(), 2);
        QCOMPARE(K::SeriesPoints(K::TW, rows).size(), 1);
        // With no rows the caption is the kind's title alone, without a period.
        QCOMPARE(K::ChartCaption(K::HX, {}), QStringLiteral("呼吸频率分析图"));
    }

    // hint is the delete-question setting; goneMeanwhile removes the reading from the store before
    // the drop, which then shows an error box; left is how many kCase readings remain.
    void wasteBin_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("answer"); // -1 not asked, 0 no, 1 yes
        QTest::addColumn<bool>("goneMeanwhile");
        QTest::addColumn<int>("left");
        QTest::newRow("asked, yes") << "1" << 1 << false << 1;
        QTest::newRow("asked, no") << "1" << 0 << false << 2;
        QTest::newRow("not asked") << "0" << -1 << false << 1;
        QTest::newRow("deleted elsewhere meanwhile") << "0" << -1 << true << 1;
    }
    // Day 1 (120/80) is picked into the chart list, so the raw list holds only the newest reading,
    // which is the one dragged to the bin.
    void wasteBin()
    {
        QFETCH(QString, hint);
        QFETCH(int, answer);
        QFETCH(bool, goneMeanwhile);
        QFETCH(int, left);
        Settings::setText(Setting::HintDeleteData, hint);
        add(K::XY, at(1), 120, 80);
        const int newest = add(K::XY, QDateTime(QDate(2026, 6, 3), QTime(14, 5)), 135, 85);
        add(K::XY, at(1), 110, 70, kCase + 1); // another case's reading stays
        auto page = attached();
        {
            ScriptedPrompter pick;
            pick.answerText(QStringLiteral("2026-06-01 00:00:00")).answerText(QStringLiteral("2026-06-01 23:00:00"));
            page->batchSelect(K::XY);
        }
        QCOMPARE(page->tab(K::XY).chosen->topLevelItemCount(), 1);
        QTreeWidget *raw = page->tab(K::XY).raw;
        raw->setCurrentItem(raw->topLevelItem(0));
        // Deleted straight through the store, so the page still shows the row.
        if (goneMeanwhile)
            QVERIFY(MonitoringStore(m_module->mainDb()).DeleteReading(newest, kCase));
        ScriptedPrompter prompter;
        if (answer == 1)
            prompter.answerYes();
        if (answer == 0)
            prompter.answerNo();
        if (goneMeanwhile)
            prompter.acknowledge();
        const bool deleted = page->dropOnBin(K::XY);
        // True only when nobody said no and the reading still existed.
        QCOMPARE(deleted, answer != 0 && !goneMeanwhile);
        if (answer >= 0)
            QCOMPARE(prompter.asked.at(0).text, QStringLiteral("确实要删除吗?\n2026-06-03 14:05    血压值:135/85mmHg"));
        QCOMPARE(int(stored(K::XY).size()), left);
        // The other case's reading is untouched in every row.
        QCOMPARE(int(MonitoringStore(m_module->mainDb()).ListReadings(kCase + 1, 3).size()), 1);
        if (deleted) {
            // The chart list is emptied and the raw list read again: the one left is back there.
            QCOMPARE(texts(raw, 1), QStringList{"120"});
            QCOMPARE(page->tab(K::XY).chosen->topLevelItemCount(), 0);
        } else {
            // A refusal or a failure leaves both lists as they were.
            QCOMPARE(raw->topLevelItemCount(), 1);
            QCOMPARE(page->tab(K::XY).chosen->topLevelItemCount(), 1);
        }
        // Chart-list rows never go to the bin.
        page->tab(K::XY).chosen->setCurrentItem(page->tab(K::XY).chosen->topLevelItem(0));
        raw->setCurrentItem(nullptr);
        raw->clearSelection();
        // Only raw-list rows go to the bin; with a chart-list row current the call does nothing.
        QVERIFY(!page->dropOnBin(K::XY));
    }

    // The question's wording differs by kind: respiration has no gap before its result, blood
    // sugar shows the date without the time, intake/output shows both amounts.
    void deleteQuestionOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("question");
        QTest::newRow("TW") << int(K::TW) << "确实要删除吗?\n2026-06-01 08:00    体温值:36.5";
        QTest::newRow("XL") << int(K::XL) << "确实要删除吗?\n2026-06-01 08:00    心率值:72";
        QTest::newRow("HX") << int(K::HX) << "确实要删除吗?\n2026-06-01 08:00检测结果:每分钟72次";
        QTest::newRow("XT") << int(K::XT) << "确实要删除吗?\n2026-06-01    血糖值:72mmol/L";
        QTest::newRow("CRL") << int(K::CRL) << "确实要删除吗?\n2026-06-01 08:00    入量:72ml  出量:40ml";
    }
    // Settings were cleared in init, yet the question is still asked, so asking is the default;
    // answering no keeps the reading and makes the drop report false.
    void deleteQuestionOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, question);
        // Every kind except temperature stores 72, and intake/output also 40.
        add(kind, at(1), kind == K::TW ? 36.5 : 72, 40);
        auto page = attached();
        page->tab(kind).raw->setCurrentItem(page->tab(kind).raw->topLevelItem(0));
        ScriptedPrompter prompter;
        prompter.answerNo();
        QVERIFY(!page->dropOnBin(kind));
        QCOMPARE(prompter.asked.at(0).text, question);
    }

    // ZYBL_SCREENSHOTS=DIR keeps a picture of every tab with its chart there.
    void everyTabRendersItsChart()
    {
        // Eight readings per kind, one a day, with values swung by a sine so each chart has a
        // shape; -1 fills the second value where the kind has none.
        for (int kind = 0; kind < K::KindCount; ++kind)
            for (int i = 0; i < 8; ++i) {
                const double w = std::sin(i * 1.3 + kind);
                const double values[][2] = {{36.6 + 0.6 * w, -1}, {78 + 8 * w, -1}, {18 + 2 * w, -1}, {130 + 12 * w, 82 + 6 * w},
                                            {6.5 + 1.5 * w, -1}, {1800 + 150 * w, 1500 + 200 * w}};
                add(kind, QDateTime(QDate(2026, 6, 1 + i), QTime(8, 0)), values[kind][0], values[kind][1]);
            }
        auto page = attached();
        page->resize(1100, 760);
        page->show();
        const QString keep = qEnvironmentVariable("ZYBL_SCREENSHOTS");
        const QStringList names = {"temperature", "heart-rate", "respiration", "blood-pressure", "blood-sugar", "intake-output"};
        for (int kind = 0; kind < K::KindCount; ++kind) {
            ScriptedPrompter prompter;
            // Days 2 to 7, so six rows are picked for each kind.
            prompter.answerText(QStringLiteral("2026-06-02 00:00:00")).answerText(QStringLiteral("2026-06-07 23:00:00"));
            page->batchSelect(kind);
            page->m_PageControl->setCurrentIndex(kind);
            // Grabbing after highlighting draws the selected point as well.
            page->highlightPoint(kind, 2);
            QCOMPARE(page->tab(kind).chosen->topLevelItemCount(), 6);
            // grab() renders the page off screen; the image is saved only when the variable names
            // a directory.
            const QImage shot = page->grab().toImage();
            QVERIFY(!shot.isNull());
            if (!keep.isEmpty())
                shot.save(QDir(keep).filePath(QStringLiteral("monitoring-%1.png").arg(names.at(kind))));
        }
    }

    // Seven temperature readings cycling through 36.2, 36.3 and 36.4.
    void printedChartFillsTheMargins()
    {
        for (int day = 1; day <= 7; ++day)
            add(K::TW, at(day), 36.2 + (day % 3) / 10.0);
        auto page = attached();
        ScriptedPrompter prompter;
        prompter.answerText(QStringLiteral("2026-06-01 00:00:00")).answerText(QStringLiteral("2026-06-30 00:00:00"));
        page->batchSelect(K::TW);
        // RenderChart is static and takes the rows, so the chart can be drawn into any print job
        // without the page.
        const QList<K::Row> rows = page->chartRows(K::TW);

        RecordingDevice device;
        // The job asks the device for each new page through this callback.
        PrintJob job(&device, [&] { return device.newPage(); });
        QVERIFY(job.begin(QStringLiteral("青岚舟病历系统-监测分析图打印")));
        K::RenderChart(job, K::TW, rows);
        job.end();
        const PrintJob::Margins m = job.margins();
        // The printable area inside the job's margins; every text baseline must fall within it,
        // with two units of slack.
        const QRectF area(QPointF(m.left, m.top), QPointF(device.width() - m.right, device.height() - m.bottom));
        // The extremes start at the opposite edges, so the first text sets them.
        double lowest = area.bottom(), highest = area.top(), leftmost = area.right(), rightmost = area.left();
        QVERIFY(!device.lines.isEmpty() || !device.texts.isEmpty());
        for (const RecordingDevice::Text &t : device.texts) {
            QVERIFY2(area.adjusted(-2, -2, 2, 2).contains(t.baseline), qPrintable(t.text));
            lowest = qMin(lowest, t.baseline.y());
            highest = qMax(highest, t.baseline.y());
            leftmost = qMin(leftmost, t.baseline.x());
            rightmost = qMax(rightmost, t.baseline.x());
        }
        // Stretched over the page, not a small screen picture.
        QVERIFY(highest - lowest > area.height() * 0.6);
        QVERIFY(rightmost - leftmost > area.width() * 0.6);
        QVERIFY(device.joinedText().contains(QStringLiteral("体温监测分析图")));
        QVERIFY(device.joinedText().contains(QStringLiteral("体温值(℃)")));
        // Drawn, not pasted as a picture: only the point markers are small images.
        for (const RecordingDevice::Picture &picture : device.pictures)
            QVERIFY(picture.target.width() < area.width() / 20 && picture.target.height() < area.height() / 20);

        // A real PDF of the same chart, read back as text, confirms the caption and a value reach
        // the file.
        const QString pdf = m_dir->filePath(QStringLiteral("chart.pdf"));
        QString error;
        QVERIFY2(PrintToPdf(pdf, QStringLiteral("青岚舟病历系统-监测分析图打印"), [&](PrintJob &j) { K::RenderChart(j, K::TW, rows); }, &error),
                 qPrintable(error));
        // The PDF is copied out only when the variable names a directory.
        if (const QString keep = qEnvironmentVariable("ZYBL_KEEP_PRINTS"); !keep.isEmpty())
            QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("temperature-chart.pdf")));
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("2026-06-07 08:00 至 2026-06-01 08:00体温监测分析图")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("36.4")));
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(TestFrameCaseJKJC)
#include "tst_framecasejkjc.moc"
