/*
 * Runs zyblctl's case administration and register commands from an already split argument list.
 * Each command first checks its own arguments and refuses with a usage or message line on stderr
 * before any database is opened. It then opens the main database under one named connection, hands
 * it to CaseAdminStore or ReportStore, and turns the store's result into an exit status. The
 * Connection guard closes that connection when the command returns. Lists leave as CSV records on
 * stdout, a header record first; the roster can instead be drawn into a PDF through a table grid.
 */
#include "app/admincommands.h"

#include "app/staffcommands.h"
#include "core/csv.h"
#include "core/database.h"
#include "core/oledate.h"
#include "core/settings.h"
#include "maintenance/caseadminstore.h"
#include "reports/patientbookdlg.h"
#include "reports/reportstore.h"
#include "ui/printjob.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTableView>
#include <cstdio>
#include <memory>

namespace {

// One connection name for every command here, so the guard below closes exactly the connection
// that openMainForCommand opened.
const QString kConnection = QStringLiteral("zyblctl_admin");

// Messages go to stderr in the local 8-bit encoding, prefixed with the program name, so stdout
// carries CSV only.
void say(const QString &text)
{
    std::fprintf(stderr, "zyblctl: %s\n", text.toLocal8Bit().constData());
}

// One CSV record per call, always encoded as UTF-8 whatever the local encoding is.
void out(const QStringList &fields)
{
    std::printf("%s\n", Csv::line(fields).toUtf8().constData());
}

// Closes the named connection when it goes out of scope. Each command builds it only after
// openMainForCommand succeeded, so every later return closes the connection and no early refusal
// closes one that was never opened.
struct Connection {
    ~Connection() { Db::close(kConnection); }
    // The false argument fetches the already opened connection without opening it again.
    QSqlDatabase db() const { return QSqlDatabase::database(kConnection, false); }
};

// Surrounding whitespace is ignored, so " 12 " reads as 12; text that is not a whole number gives
// false.
bool readNumber(const QString &text, int *number)
{
    bool ok = false;
    *number = text.trimmed().toInt(&ok);
    return ok;
}

// A case command's one argument; false after the usage line.
bool caseArgument(const QStringList &args, const char *usage, int *caseSN)
{
    // Exactly one argument, and it must read as a number; an extra word or option prints the
    // usage.
    if (args.size() != 1 || !readNumber(args.first(), caseSN)) {
        say(QString::fromUtf8(usage));
        return false;
    }
    return true;
}

// Only these two exact texts name a sex; anything else leaves *sex unchanged and gives false,
// which callers turn into the usage line.
bool readSex(const QString &text, ReportStore::Sex *sex)
{
    if (text == QStringLiteral("男"))
        *sex = ReportStore::Sex::Male;
    else if (text == QStringLiteral("女"))
        *sex = ReportStore::Sex::Female;
    else
        return false;
    return true;
}

// Prints the header, one record per row with its texts computed against now, and a closing count
// record; three rows print five lines.
void printAnalysis(const QList<ReportStore::AnalysisRow> &rows, const QDateTime &now)
{
    out(ReportStore::AnalysisTitles());
    for (const ReportStore::AnalysisRow &r : rows)
        out(ReportStore::AnalysisTexts(r, now));
    out({QStringLiteral("count"), QString::number(rows.size())});
}

} // namespace

int caseSealCommand(const QString &udlPath, const QStringList &args)
{
    int caseSN = -1;
    // The argument is checked before the database is opened; either failure returns 1 without
    // touching a store.
    if (!caseArgument(args, "usage: zyblctl case-seal NUMBER", &caseSN) || !openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    CaseAdminStore store(c.db());
    // Only Done exits 0. Missing and AlreadySealed get messages of their own, and any other result
    // reports the store's last error.
    switch (store.ForceSeal(caseSN)) {
    case CaseAdminStore::Result::Done:
        std::printf("case %d sealed by the administrator\n", caseSN);
        return 0;
    case CaseAdminStore::Result::Missing: say(QStringLiteral("no case %1").arg(caseSN)); return 1;
    case CaseAdminStore::Result::AlreadySealed: say(QStringLiteral("该病案已被封存!")); return 1;
    default: say(QStringLiteral("cannot seal case %1: %2").arg(caseSN).arg(store.lastError())); return 1;
    }
}

int caseUnsealCommand(const QString &udlPath, const QStringList &args)
{
    int caseSN = -1;
    if (!caseArgument(args, "usage: zyblctl case-unseal NUMBER", &caseSN) || !openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    CaseAdminStore store(c.db());
    // As with sealing, only Done exits 0, and a case that is not sealed is refused apart from a
    // missing one.
    switch (store.ForceUnseal(caseSN)) {
    case CaseAdminStore::Result::Done:
        std::printf("case %d unsealed\n", caseSN);
        return 0;
    case CaseAdminStore::Result::Missing: say(QStringLiteral("no case %1").arg(caseSN)); return 1;
    case CaseAdminStore::Result::NotSealed: say(QStringLiteral("该病案并未被封存!")); return 1;
    default: say(QStringLiteral("cannot unseal case %1: %2").arg(caseSN).arg(store.lastError())); return 1;
    }
}

int caseDeleteCommand(const QString &udlPath, const QStringList &argsIn)
{
    QStringList args = argsIn;
    // The flag may stand anywhere and is taken out before the number is read. Only a single --yes
    // counts, so a list holding it twice is treated as unconfirmed.
    const bool confirmed = args.removeAll(QStringLiteral("--yes")) == 1;
    int caseSN = -1;
    if (!caseArgument(args, "usage: zyblctl case-delete NUMBER --yes", &caseSN))
        return 1;
    // Without confirmation the command stops after naming the case and before the database is
    // opened, so the data is not touched.
    if (!confirmed) {
        say(QStringLiteral("case %1 and all its rows would be deleted for good; add --yes to do it").arg(caseSN));
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    CaseAdminStore store(c.db());
    CaseListRow row;
    // The case is read only to name the patient afterwards; if the read fails the delete still
    // runs and the name prints empty.
    const bool found = store.ReadCase(caseSN, &row);
    // The store decides whether a case is sealed; that refusal arrives here as Sealed.
    switch (store.DeleteCase(caseSN)) {
    case CaseAdminStore::Result::Done:
        std::printf("case %d (%s) deleted with all its rows\n", caseSN,
                    found ? row.patientName.trimmed().toUtf8().constData() : "");
        return 0;
    case CaseAdminStore::Result::Missing: say(QStringLiteral("no case %1").arg(caseSN)); return 1;
    case CaseAdminStore::Result::Sealed: say(QStringLiteral("当前病案已被封存,你不能删除一个正被封存的病案!")); return 1;
    default: say(QStringLiteral("cannot delete case %1: %2").arg(caseSN).arg(store.lastError())); return 1;
    }
}

int ageAnalysisCommand(const QString &udlPath, const QStringList &args)
{
    const QString usage = QStringLiteral("usage: zyblctl age-analysis FROM TO [--sex 男|女] [--now \"YYYY-MM-DD hh:mm:ss\"]");
    int from = 0, to = 0;
    ReportStore::Sex sex = ReportStore::Sex::All;
    QDateTime now = QDateTime::currentDateTime();
    // Two ages come first, then option and value pairs, hence the even count; "20 40 --sex" fails
    // here.
    bool ok = args.size() >= 2 && args.size() % 2 == 0 && readNumber(args.at(0), &from) && readNumber(args.at(1), &to);
    // Options may repeat, the last one winning; an unknown option ends the loop with ok false.
    for (int i = 2; ok && i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--sex"))
            ok = readSex(args.at(i + 1), &sex);
        else if (args.at(i) == QLatin1String("--now")) {
            // Seconds are required; text that does not match the format gives an invalid time and
            // the usage. The time is passed both to the query and to the row texts, so a fixed
            // --now gives repeatable output.
            now = QDateTime::fromString(args.at(i + 1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            ok = now.isValid();
        } else
            ok = false;
    }
    // The screen's spin boxes hold 1 to 99.
    if (!ok || from < 1 || from > 99 || to < 1 || to > 99) {
        say(usage);
        return 1;
    }
    // The range check runs first, so "30 20" reaches this message while "0 20" gets the usage.
    if (to < from) {
        say(QStringLiteral("开始分析年龄不能大于截止分析年龄必!"));
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    ReportStore store(c.db());
    bool read = false;
    // read tells whether the query ran at all; an empty list with read true is a valid result and
    // still prints the header and a count of 0.
    const QList<ReportStore::AnalysisRow> rows = store.AgeAnalysis(from, to, now, sex, &read);
    if (!read) {
        say(QStringLiteral("cannot read the cases: ") + store.lastError());
        return 1;
    }
    printAnalysis(rows, now);
    return 0;
}

int originAnalysisCommand(const QString &udlPath, const QStringList &args)
{
    ReportStore::Sex sex = ReportStore::Sex::All;
    // The address text comes first; --sex may follow only as the second and third arguments, and
    // any other count gets the usage.
    bool ok = args.size() == 1 || (args.size() == 3 && args.at(1) == QLatin1String("--sex") && readSex(args.at(2), &sex));
    if (!ok) {
        say(QStringLiteral("usage: zyblctl origin-analysis TEXT [--sex 男|女]"));
        return 1;
    }
    // Trimmed so that a text of blanks counts as empty and is refused before the database is
    // opened.
    const QString text = args.first().trimmed();
    if (text.isEmpty()) {
        say(QStringLiteral("必须输入地址才能分析!"));
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    ReportStore store(c.db());
    bool read = false;
    const QList<ReportStore::AnalysisRow> rows = store.AddressAnalysis(text, sex, &read);
    if (!read) {
        say(QStringLiteral("cannot read the cases: ") + store.lastError());
        return 1;
    }
    // This command has no --now, so the row texts use the current time.
    printAnalysis(rows, QDateTime::currentDateTime());
    return 0;
}

int rosterCommand(const QString &udlPath, const QStringList &args, bool pdfAllowed)
{
    const QString usage = QStringLiteral(
        "usage: zyblctl roster (--numbers A B | --admitted YYYY-MM-DD YYYY-MM-DD | --discharged YYYY-MM-DD YYYY-MM-DD) "
        "[--section N]%1")
                              .arg(pdfAllowed ? QStringLiteral(" --pdf FILE") : QString());
    // Defaults: a range of case numbers, no section (-1) and no PDF; ranged records whether a
    // range option was seen.
    ReportStore::Range range = ReportStore::Range::Numbers;
    QVariant from, to;
    int sectionSN = -1;
    QString pdf;
    bool ranged = false, ok = true;
    // The index moves on by each option's own width, 3 for a range and 2 for the others, so each
    // option's values are consumed with it.
    for (int i = 0; ok && i < args.size();) {
        const QString &option = args.at(i);
        // A range option needs both of its values and may appear only once; a second range, or one
        // missing a value, falls to the last branch and fails.
        if ((option == QLatin1String("--numbers") || option == QLatin1String("--admitted")
             || option == QLatin1String("--discharged"))
            && i + 2 < args.size() && !ranged) {
            ranged = true;
            if (option == QLatin1String("--numbers")) {
                // The screen's rule: a number that does not read makes both -1, and a start of -1 is refused.
                int a = 0, b = 0;
                // Either number failing to read makes both -1, and only a start of -1 is refused.
                // So "5 x" and "-1 9" are refused, while "5 -1" passes with an end of -1.
                if (!readNumber(args.at(i + 1), &a) || !readNumber(args.at(i + 2), &b))
                    a = b = -1;
                if (a == -1) {
                    say(QStringLiteral("病案号输入无效!"));
                    return 1;
                }
                from = a;
                to = b;
            } else {
                // The two dates become bounds through OleDate::DayBound, false for the first and
                // true for the last. They are computed even for invalid dates, but ok is then
                // false and the command is refused.
                range = option == QLatin1String("--admitted") ? ReportStore::Range::Admitted : ReportStore::Range::Discharged;
                const QDate d1 = QDate::fromString(args.at(i + 1), Qt::ISODate);
                const QDate d2 = QDate::fromString(args.at(i + 2), Qt::ISODate);
                ok = d1.isValid() && d2.isValid();
                from = OleDate::DayBound(false, d1.startOfDay());
                to = OleDate::DayBound(true, d2.startOfDay());
            }
            i += 3;
        } else if (option == QLatin1String("--section") && i + 1 < args.size()) {
            ok = readNumber(args.at(i + 1), &sectionSN);
            i += 2;
        } else if (option == QLatin1String("--pdf") && pdfAllowed && i + 1 < args.size()) {
            // The path is made absolute against the working directory. When pdfAllowed is false,
            // --pdf matches no branch and is refused.
            pdf = QDir::current().absoluteFilePath(args.at(i + 1));
            i += 2;
        } else {
            ok = false;
        }
    }
    // With pdfAllowed the PDF file is required, so a caller that allows PDF never falls back to
    // CSV.
    if (!ok || !ranged || (pdfAllowed && pdf.isEmpty())) {
        say(usage);
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    ReportStore store(c.db());
    bool read = false;
    const QList<ReportStore::RosterRow> rows = store.Roster(range, from, to, sectionSN, &read);
    if (!read) {
        say(QStringLiteral("cannot read the cases: ") + store.lastError());
        return 1;
    }
    // Reached only when pdfAllowed is false, given the check above; an empty roster still prints
    // its header.
    if (pdf.isEmpty()) {
        out(ReportStore::RosterTitles());
        for (const ReportStore::RosterRow &r : rows)
            out(ReportStore::RosterTexts(r));
        return 0;
    }
    // An empty roster creates no PDF file at all.
    if (rows.isEmpty()) {
        say(QStringLiteral("当前无病人档案花名册可打印,请先生成花名册再打印!"));
        return 1;
    }
    // The model and grid only carry the rows and the layout that RenderPatientBook reads; the grid
    // is never shown.
    PatientBookModel model;
    model.setRows(rows);
    QTableView grid;
    grid.setModel(&model);
    SizePatientBookGrid(&grid);
    InstallFontSubstitutions();
    QString error;
    bool printed = false;
    // The render lambda reports through printed whether the book could be set on the page; a false
    // from PrintToPdf itself is a failure to write, with its text in error.
    if (!PrintToPdf(pdf, QStringLiteral("青岚舟病历系统-病人档案花名册打印"),
                    [&](PrintJob &job) { printed = RenderPatientBook(job, &grid, Settings::text(Setting::UnitName)); },
                    &error)) {
        say(error);
        return 1;
    }
    // The file was already written but holds no usable page, so it is removed before the message.
    if (!printed) {
        QFile::remove(pdf);
        say(kNoPrintAreaMessage);
        return 1;
    }
    return 0;
}
