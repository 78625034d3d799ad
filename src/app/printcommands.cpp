/*
 * Writes a stored progress note, monitoring chart, examination sheet or certificate to a PDF file.
 * Prescriptions, the roster and the fee statement are handed to their own commands. printCommand
 * sets up a QApplication and parses the words after print. It then opens the main database under
 * kConnection, held by a Connection guard, and calls one print helper. Each helper loads its
 * record, draws it through writePdf with a render callback, and turns a missing record, a failed
 * write or an overflowing page into one stderr line and exit 1.
 */
#include "app/printcommands.h"

#include "aids/medicalnoteprint.h"
#include "app/admincommands.h"
#include "app/feecommands.h"
#include "app/recipecommands.h"
#include "app/staffcommands.h"
#include "case/caseobject.h"
#include "case/casestore.h"
#include "core/database.h"
#include "core/jpegcodec.h"
#include "pages/examstore.h"
#include "pages/framecasebcjl.h"
#include "pages/framecasefzjc.h"
#include "pages/framecasejkjc.h"
#include "pages/monitoringstore.h"
#include "pages/progressnotestore.h"
#include "ui/printjob.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <cstdio>
#include <cstring>

namespace {

// The connection name that every print path here opens and the Connection guard closes.
const QString kConnection = QStringLiteral("zyblctl_print");

// Messages use the local 8-bit encoding for the terminal and carry the "zyblctl:" prefix.
void say(const QString &text)
{
    std::fprintf(stderr, "zyblctl: %s\n", text.toLocal8Bit().constData());
}

// The destructor closes kConnection on every return path after the guard is made. db() fetches the
// connection without opening it.
struct Connection {
    ~Connection() { Db::close(kConnection); }
    QSqlDatabase db() const { return QSqlDatabase::database(kConnection, false); }
};

// The file is resolved against the working directory. PrintToPdf calls render to draw the pages,
// and a failure is reported as "FILE: error".
bool writePdf(const QString &file, const QString &title, const std::function<void(PrintJob &)> &render)
{
    QString error;
    if (!PrintToPdf(QDir::current().absoluteFilePath(file), title, render, &error)) {
        say(file + QStringLiteral(": ") + error);
        return false;
    }
    return true;
}

int printNote(const QSqlDatabase &db, int recordSN, const QString &pdf)
{
    ProgressNoteStore::Note note;
    if (!ProgressNoteStore(db).NoteBySN(recordSN, &note)) {
        say(QStringLiteral("no progress note %1").arg(recordSN));
        return 1;
    }
    // fits starts true and only the render callback sets it. An overflowing page therefore gives
    // exit 1 even after writePdf succeeded.
    bool fits = true;
    if (!writePdf(pdf, QStringLiteral("青岚舟病历系统-病程记录打印"),
                  [&](PrintJob &job) { fits = Tm_FrameCaseBCJL::RenderNote(job, Tm_FrameCaseBCJL::NoteText(note)); }))
        return 1;
    if (!fits) {
        say(QStringLiteral("the note does not fit the page's print area; check the margins and font sizes"));
        return 1;
    }
    return 0;
}

int printChart(const QSqlDatabase &db, int caseSN, int kind, const QDate &from, const QDate &to, const QString &pdf)
{
    // printCommand accepts both dates or neither, so checking from alone tells whether a period
    // was given.
    const bool ranged = from.isValid();
    bool ok = false;
    // With a period, the bounds run from the start of from to 23:59:59.999 on to, so both end days
    // are included. Without a period, null datetimes are passed for both bounds.
    const QList<MonitoringStore::Reading> readings =
        MonitoringStore(db).ListReadings(caseSN, Tm_FrameCaseJKJC::Kinds()[size_t(kind)].itemType, &ok,
                                         ranged ? from.startOfDay() : QDateTime(),
                                         ranged ? QDateTime(to, QTime(23, 59, 59, 999)) : QDateTime());
    if (!ok) {
        say(QStringLiteral("the readings cannot be read"));
        return 1;
    }
    QList<Tm_FrameCaseJKJC::Row> rows;
    rows.reserve(readings.size());
    // Each reading becomes one chart row, in the order the store returned the readings.
    for (const MonitoringStore::Reading &r : readings)
        rows.append(Tm_FrameCaseJKJC::MakeRow(kind, r, true));
    return writePdf(pdf, QStringLiteral("青岚舟病历系统-监测分析图打印"),
                    [&](PrintJob &job) { Tm_FrameCaseJKJC::RenderChart(job, kind, rows); })
               ? 0
               : 1;
}

int printExam(const QSqlDatabase &db, int recordSN, const QString &pdf)
{
    ExamStore::Sheet sheet;
    if (!ExamStore(db).SheetBySN(recordSN, &sheet)) {
        say(QStringLiteral("no examination sheet %1").arg(recordSN));
        return 1;
    }
    QImage picture;
    // Empty content, or content that fails to decode as JPEG, is refused before any PDF is
    // written.
    if (sheet.content.isEmpty() || !JpegCodec::decode(sheet.content, &picture)) {
        say(QStringLiteral("examination sheet %1 has no readable picture").arg(recordSN));
        return 1;
    }
    // LoadCase's result is not checked. The sheet still prints, with whatever particulars the
    // object holds.
    TCaseObject patient;
    CaseStore(db).LoadCase(QString::number(sheet.caseSN), patient); // particulars stay empty for a sealed case
    const Tm_FrameCaseFZJC::SheetPrint print{patient.PatientName, patient.PatientSex, patient.AgeDisplay, sheet.noteID,
                                             sheet.dateTime, sheet.result};
    return writePdf(pdf, QStringLiteral("青岚舟病历系统-检验单打印"),
                    [&](PrintJob &job) { Tm_FrameCaseFZJC::RenderSheet(job, print, picture); })
               ? 0
               : 1;
}

// A stored certificate with every print option on, as the screen prints it by default.
int printCertificate(const QSqlDatabase &db, int recordSN, const QString &pdf)
{
    MedicalNoteStore::Note note;
    if (!MedicalNoteStore(db).Fetch(recordSN, &note)) {
        say(QStringLiteral("no certificate %1").arg(recordSN));
        return 1;
    }
    // As with the note, the render callback reports overflow through fits.
    bool fits = true;
    if (!writePdf(pdf, kCertificateJobTitle,
                  [&](PrintJob &job) { fits = RenderCertificate(job, note, CertificateOptions()); }))
        return 1;
    if (!fits) {
        say(QStringLiteral("the certificate does not fit the page's print area; check the margins and font sizes"));
        return 1;
    }
    return 0;
}

} // namespace

bool isPrintCommand(int argc, char *argv[])
{
    // "print" sits at argv[1], or at argv[3] when the line starts with --udl FILE. For "zyblctl
    // --udl a.udl print note 5", at is 3. With --udl but fewer than four words, at stays 1 and the
    // test fails.
    const int at = argc >= 4 && std::strcmp(argv[1], "--udl") == 0 ? 3 : 1;
    return argc > at && std::strcmp(argv[at], "print") == 0;
}

int printCommand(int argc, char *argv[])
{
    // Printing needs fonts and a paint system, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made only after the platform choice above, which the application object reads when it is
    // constructed.
    QApplication app(argc, argv);
    // Substitutions are installed before any page is drawn.
    InstallFontSubstitutions();
    // mid(1) drops the program name. The --udl handling below mirrors isPrintCommand, and the path
    // is made absolute.
    QStringList args = app.arguments().mid(1);
    QString udlPath;
    if (args.size() >= 2 && args.first() == QLatin1String("--udl")) {
        udlPath = QDir::current().absoluteFilePath(args.at(1));
        args = args.mid(2);
    }
    // Relies on isPrintCommand having matched, so the list is not empty here.
    args.removeFirst(); // "print"
    // Prescriptions take several numbers.
    if (!args.isEmpty() && args.first() == QLatin1String("recipe"))
        return printRecipeCommand(udlPath, args.mid(1));
    // The roster takes its range options rather than one number.
    if (!args.isEmpty() && args.first() == QLatin1String("roster"))
        return rosterCommand(udlPath, args.mid(1), true);
    const QString usage = QStringLiteral("usage: zyblctl print note RECORDSN --pdf FILE | chart CASENUMBER KIND "
                                         "[--from YYYY-MM-DD --to YYYY-MM-DD] --pdf FILE | exam RECORDSN --pdf FILE | "
                                         "statement CASENUMBER --pdf FILE | recipe NUMBER... [--doctor SN] [--date YYYY-MM-DD] --pdf FILE");
    // At least a kind word and a number are needed.
    if (args.size() < 2) {
        say(usage);
        return 1;
    }
    const QString what = args.takeFirst();
    bool numeric = false;
    // numeric records whether the second word is a number. The option loop below also clears it on
    // an unknown option, so one flag carries both errors to the usage checks.
    const int number = args.takeFirst().toInt(&numeric);
    QString pdf, kindName;
    QDate from, to;
    // For a chart, the third word is KIND and is taken before the options. KindOf later maps it to
    // an index, which is negative when the kind is unknown.
    if (what == QLatin1String("chart") && !args.isEmpty())
        kindName = args.takeFirst();
    // Options are read in pairs, and a later duplicate overwrites an earlier one. A trailing
    // unpaired word is left for the size checks below.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString &option = args.at(i);
        if (option == QLatin1String("--pdf"))
            pdf = args.at(i + 1);
        else if (option == QLatin1String("--from"))
            from = QDate::fromString(args.at(i + 1), Qt::ISODate);
        else if (option == QLatin1String("--to"))
            to = QDate::fromString(args.at(i + 1), Qt::ISODate);
        else
            numeric = false;
    }
    // The patient's bill is the fee statement's printout.
    if (what == QLatin1String("statement")) {
        // args.size() == 2 means exactly "--pdf FILE" and nothing else.
        if (!numeric || pdf.isEmpty() || args.size() != 2) {
            say(usage);
            return 1;
        }
        // The statement command receives a rebuilt argument list. QString::number normalises the
        // number, so "007" becomes "7".
        return statementCommand(udlPath, {QString::number(number), QStringLiteral("--pdf"), pdf});
    }
    if (what == QLatin1String("certificate")) {
        if (!numeric || pdf.isEmpty() || args.size() != 2) {
            say(QStringLiteral("usage: zyblctl print certificate RECORDSN --pdf FILE"));
            return 1;
        }
        // The guard is made before opening, so the connection is closed even when opening fails.
        Connection connection;
        if (!openMainForCommand(udlPath, kConnection))
            return 1;
        return printCertificate(connection.db(), number, pdf);
    }
    const int kind = Tm_FrameCaseJKJC::KindOf(kindName);
    const bool chart = what == QLatin1String("chart");
    // A chart needs a known kind and either both dates or neither, with from not after to. --from
    // without --to fails because to stays invalid. Any other word than note or exam is refused.
    if (!numeric || pdf.isEmpty() || args.size() % 2 != 0
        || (chart && (kind < 0 || from.isValid() != to.isValid() || (from.isValid() && from > to)))
        || (!chart && what != QLatin1String("note") && what != QLatin1String("exam"))) {
        say(usage);
        return 1;
    }
    Connection connection;
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    if (what == QLatin1String("note"))
        return printNote(connection.db(), number, pdf);
    if (chart)
        return printChart(connection.db(), number, kind, from, to, pdf);
    // Only exam remains once note and chart have been dispatched.
    return printExam(connection.db(), number, pdf);
}
