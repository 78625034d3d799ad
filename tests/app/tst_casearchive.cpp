/*
 * Builds the demo database and picks the lowest-numbered case that has not been discharged. It
 * writes that case's archive PDF in three states (free, sealed and discharged) and checks the
 * result's contents list against the stored notes, recipes and exam sheets. It then checks the
 * PDF's text page by page: numbering, the contents page, and the first page of each part. The
 * tests also check that an unknown case yields an error and no file, and that the command-line
 * tool's exit status and output file match each argument set.
 */
#include "aids/demoaids.h"
#include "app/casearchive.h"
#include "case/casestore.h"
#include "case/democases.h"
#include "common/pdftext.h"
#include "common/tempmodule.h"
#include "core/demodata.h"
#include "core/demolibrary.h"
#include "pages/demopages.h"
#include "pages/examstore.h"
#include "pages/progressnotestore.h"
#include "recipe/demorecipes.h"
#include "recipe/recipestore.h"
#include "ward/demofees.h"
#include "ward/demoward.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The case archive of a demo patient: every part in order, each on pages of
// its own, the contents naming the pages, every page numbered; the case is
// read as it stands, whatever its seal, and nothing is written to it.
class TestCaseArchive : public QObject
{
    Q_OBJECT

private:
    // Opens the temporary module in initTestCase and closes it in cleanupTestCase, so every test
    // shares one database.
    TempModule m_module;
    // Stays -1 until initTestCase finds a case; the command rows substitute it for the placeholder
    // CASE.
    int m_caseSN = -1;

    // Pages come from the extracted text split on form feeds; a trailing form feed would leave an
    // empty last chunk, e.g. "a\fb\f" gives three chunks, and dropping it makes the count match
    // the PDF's pages.
    static QStringList pagesOf(const QString &pdf)
    {
        QStringList pages = PdfText(pdf).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    // Drops all whitespace, so a footer laid out as "第 3 页 共 9 页" still matches "第3页共9页", whatever
    // spacing the layout puts between its parts.
    static QString squeezed(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s+"))); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_module.open(&error), qPrintable(error));
        // The && chain stops at the first Ensure that fails, so error holds that call's message.
        QVERIFY2(DemoData::Ensure(&error) && DemoCases::Ensure(&error) && DemoLibrary::Ensure(&error)
                     && DemoWard::Ensure(&error) && DemoFees::Ensure(&error) && DemoPages::Ensure(&error)
                     && DemoRecipes::Ensure(&error) && DemoAids::Ensure(&error),
                 qPrintable(error));
        // The first patient in hospital has notes, readings, sheets and a certificate.
        bool ok = false;
        // An empty name searches across all names, and the arguments 0 and 100 mean only the first
        // 100 rows are seen.
        QList<CaseListRow> cases = CaseStore(m_module.db()).SearchCases(CaseStore::SearchKind::Name, QString(), 0, 100, &ok);
        QVERIFY(ok);
        // Keeps the smallest caseSN among rows with hasOuted false; a negative m_caseSN means none
        // has been taken yet.
        for (const CaseListRow &c : std::as_const(cases))
            if (!c.hasOuted && (m_caseSN < 0 || c.caseSN < m_caseSN))
                m_caseSN = c.caseSN;
        QVERIFY(m_caseSN >= 0);
    }
    void cleanupTestCase() { m_module.close(); }

    void everyPartInOrder_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("in hospital") << "free";
        QTest::newRow("sealed by a workstation") << "sealed";
        QTest::newRow("discharged") << "discharged";
    }
    void everyPartInOrder()
    {
        QFETCH(QString, state);
        CaseStore store(m_module.db());
        const QString number = QString::number(m_caseSN);
        if (state == QLatin1String("sealed"))
            QVERIFY(store.LockCase(1, number));
        // The discharge is never undone, so this row has to come last; the later tests also work
        // on this discharged case.
        if (state == QLatin1String("discharged"))
            QVERIFY(store.DischargeCase(m_caseSN, QDateTime::currentDateTime()));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("archive.pdf"));
        QString error;
        CaseArchive::Result result;
        QVERIFY2(CaseArchive::Write(m_module.db(), m_caseSN, pdf, QStringLiteral("测试"), &error, &result), qPrintable(error));
        // The seal is as it was: the archive neither takes nor lifts one.
        QCOMPARE(store.IsCaseLocked(number), state == QLatin1String("sealed"));
        if (state == QLatin1String("sealed"))
            QVERIFY(store.UnlockCase(1, number));

        // Every part, in the archive's order.
        QStringList kinds;
        for (const CaseArchive::Entry &e : std::as_const(result.contents))
            kinds << e.title.section(QLatin1Char(' '), 0, 0);
        const int notes = int(ProgressNoteStore(m_module.db()).ListNotes(m_caseSN).size());
        const int recipes = int(RecipeStore(m_module.db()).recipesOfCase(m_caseSN).size());
        QVERIFY(notes >= 2);
        const int sheets = int(ExamStore(m_module.db()).ListSheets(m_caseSN).size());
        QVERIFY(recipes >= 1);
        QVERIFY(sheets >= 1);
        QStringList expected{QStringLiteral("病案首页"), QStringLiteral("历次诊断")};
        for (int i = 0; i < notes; ++i)
            expected << QStringLiteral("病程记录");
        for (int i = 0; i < recipes; ++i)
            expected << QStringLiteral("处方");
        // The expected list holds exactly six chart parts, whatever number of readings the case
        // has.
        for (int i = 0; i < 6; ++i)
            expected << QStringLiteral("监测分析图");
        for (int i = 0; i < sheets; ++i)
            expected << QStringLiteral("检验单");
        expected << QStringLiteral("医疗证明") << QStringLiteral("费用清单");
        QVERIFY2(kinds == expected, qPrintable(kinds.join(QLatin1Char(','))));

        // Parts start on pages of their own, in rising order after the contents.
        int previous = 1;
        for (const CaseArchive::Entry &e : std::as_const(result.contents)) {
            QVERIFY2(e.firstPage > previous, qPrintable(e.title));
            previous = e.firstPage;
        }

        const QStringList pages = pagesOf(pdf);
        // The page count reported in the result must equal the number of pages in the file.
        QCOMPARE(pages.size(), result.pages);
        // Every page says its number and the count.
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY2(squeezed(pages.at(i)).contains(QStringLiteral("第%1页共%2页").arg(i + 1).arg(pages.size())),
                     qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(pages.at(i))));
        // The contents name each part with its first page.
        const QString contents = squeezed(pages.first());
        // The contents page carries the archive heading.
        QVERIFY(contents.contains(QStringLiteral("住院病案归档")));
        for (const CaseArchive::Entry &e : std::as_const(result.contents))
            QVERIFY2(contents.contains(QString::number(e.firstPage)), qPrintable(e.title));
        QVERIFY(contents.contains(QStringLiteral("病程记录")));
        // An '&' would be a menu mnemonic left in a caption.
        QVERIFY2(!contents.contains(QLatin1Char('&')), qPrintable(contents)); // captions, not menu texts
        // Each part is drawn by its own printout, on the page the contents give.
        auto pageOf = [&](int index) { return squeezed(pages.value(result.contents.at(index).firstPage - 1)); };
        QVERIFY(pageOf(0).contains(QStringLiteral("病案首页")));
        QVERIFY(pageOf(1).contains(QStringLiteral("历次诊断")));
        // From the title's fourth word on, the first note's title is expected to appear on that
        // note's first page.
        QVERIFY(pageOf(2).contains(squeezed(result.contents.at(2).title.section(QLatin1Char(' '), 3, -1))));
        // Recipes follow the notes, so the first recipe part sits at index 2 + notes.
        QVERIFY(pageOf(2 + notes).contains(QStringLiteral("处方单")));
        // A chart covers the stay from its first reading forward.
        const QRegularExpressionMatch period =
            QRegularExpression(QStringLiteral("(\\d{4}-\\d\\d-\\d\\d)(\\d\\d:\\d\\d)至(\\d{4}-\\d\\d-\\d\\d)(\\d\\d:\\d\\d)"))
                .match(pageOf(2 + notes + recipes));
        QVERIFY2(period.hasMatch(), qPrintable(pageOf(2 + notes + recipes)));
        // "yyyy-MM-dd" followed by "hh:mm" sorts as text in time order, so this string comparison
        // requires the start to come before the end.
        QVERIFY(period.captured(1) + period.captured(2) < period.captured(3) + period.captured(4));
        // The certificate is the second-to-last part and the fee list the last.
        const int certificate = int(result.contents.size()) - 2;
        QVERIFY(pageOf(certificate).contains(QStringLiteral("疾病诊断医学证明书")));
        QVERIFY(pageOf(certificate + 1).contains(QStringLiteral("病人住院费用帐单")));
        // Setting ZYBL_KEEP_ARCHIVE keeps a copy of the PDF at the path it names.
        if (qEnvironmentVariableIsSet("ZYBL_KEEP_ARCHIVE"))
            QFile::copy(pdf, qEnvironmentVariable("ZYBL_KEEP_ARCHIVE"));
    }

    void unknownCaseWritesNothing()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("none.pdf"));
        QString error;
        // Case 999999 has to be absent from the demo data; Write must fail, report an error and
        // create no file.
        QVERIFY(!CaseArchive::Write(m_module.db(), 999999, pdf, QString(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(pdf));
    }

    // zyblctl archive on the working folder's database.
    void command_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        // CASE is replaced by m_caseSN at run time; the status column holds the exit code the row
        // expects.
        QTest::newRow("archive") << QStringList{"archive", "CASE", "--pdf", "out.pdf"} << 0;
        QTest::newRow("unknown case") << QStringList{"archive", "999999", "--pdf", "out.pdf"} << 1;
        QTest::newRow("no file") << QStringList{"archive", "CASE"} << 1;
        QTest::newRow("not a number") << QStringList{"archive", "abc", "--pdf", "out.pdf"} << 1;
    }
    void command()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        args.replaceInStrings(QStringLiteral("CASE"), QString::number(m_caseSN));
        // Removes the file an earlier row left behind, so the existence check below reflects only
        // this run.
        QFile::remove(QDir(m_module.dir()).filePath(QStringLiteral("out.pdf")));
        QProcess process;
        process.setWorkingDirectory(m_module.dir());
        // The tool starts in the module's folder, so it works on the same database as the test.
        process.start(QStringLiteral(ZYBLCTL_PATH), args);
        // Waits up to two minutes for the tool to finish.
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(process.exitCode() == status, qPrintable(err));
        // The output file must exist exactly when the tool exits with status 0.
        QCOMPARE(QFile::exists(QDir(m_module.dir()).filePath(QStringLiteral("out.pdf"))), status == 0);
        if (status != 0)
            QVERIFY(!err.isEmpty());
        else
            QVERIFY(pagesOf(QDir(m_module.dir()).filePath(QStringLiteral("out.pdf"))).first().contains(QStringLiteral("住院病案归档")));
    }
};

QTEST_MAIN(TestCaseArchive)
#include "tst_casearchive.moc"
