// The administrators' companion: creates and upgrades databases, and reads and
// writes stored case objects.
#include "app/admincommands.h"
#include "app/archivecommand.h"
#include "app/casecommands.h"
#include "app/feecommands.h"
#include "app/opscommands.h"
#include "app/printcommands.h"
#include "app/recipecommands.h"
#include "app/staffcommands.h"
#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/feefiles.h"
#include "core/icd10catalogue.h"
#include "core/icd10store.h"
#include "core/libraryfiles.h"
#include "core/pinyin.h"
#include "core/schema.h"

#include <QApplication>
#include <QCoreApplication>
#include <memory>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>

namespace {

const char *const kUsage =
    "usage: zyblctl [--udl FILE] init        create or upgrade the database and the diagnosis library\n"
    "       zyblctl case-decode FILE|-       print a stored case object as JSON\n"
    "       zyblctl case-encode [FILE]       read JSON on standard input, write the stored form\n"
    "       zyblctl [--udl FILE] print note RECORDSN --pdf FILE\n"
    "       zyblctl [--udl FILE] print chart CASENUMBER KIND [--from DATE --to DATE] --pdf FILE\n"
    "       zyblctl [--udl FILE] print exam RECORDSN --pdf FILE\n"
    "       zyblctl [--udl FILE] print certificate RECORDSN --pdf FILE\n"
    "       zyblctl [--udl FILE] print statement CASENUMBER --pdf FILE\n"
    "       zyblctl [--udl FILE] print recipe NUMBER... [--doctor SN] [--date YYYY-MM-DD] --pdf FILE\n"
    "       zyblctl [--udl FILE] archive CASENUMBER --pdf FILE\n"
    "                                        the whole case as one numbered PDF for the record archive\n"
    "                                        a progress note, a monitoring chart (KIND: TW XL HX\n"
    "                                        XY XT CRL), an examination sheet, a patient's bill or\n"
    "                                        prescriptions of one patient (several merged) as PDF\n"
    "       zyblctl pinyin TEXT...           print the pinyin initials of each text, one per line\n"
    "       zyblctl import-icd10 FILE        replace the diagnosis library's codes from a CSV file\n"
    "                                        (code,name; UTF-8 or GBK)\n"
    "       zyblctl [--udl FILE] operators   list the operators as CSV\n"
    "       zyblctl [--udl FILE] sections    list the departments as CSV\n"
    "       zyblctl [--udl FILE] loginlog --from YYYY-MM-DD --to YYYY-MM-DD\n"
    "                                        list logins and logouts as CSV, newest first\n"
    "       zyblctl [--udl FILE] reset-password NAME\n"
    "                                        set an operator's password (typed twice on stdin)\n"
    "                                        and lift a lock-out\n"
    "       zyblctl import-library KIND FILE load a library from a CSV file (UTF-8 or GBK, header row)\n"
    "       zyblctl export-library KIND      print a library as CSV\n"
    "                                        KIND: drugs, herbs, herb-types, formulas, templates, beds, fees\n"
    "       zyblctl [--udl FILE] charge CASENUMBER --user SN [--at \"YYYY-MM-DD hh:mm\"] CODE QTY [CODE QTY ...]\n"
    "                                        book the items as one batch of charges, print its number\n"
    "       zyblctl [--udl FILE] statement CASENUMBER [--pdf FILE]\n"
    "                                        print a patient's fee statement as CSV, or its bill as PDF\n"
    "       zyblctl [--udl FILE] recipe-text NUMBER | recipe-text --case CASENUMBER\n"
    "                                        print a prescription's text, or all of a case's, as the\n"
    "                                        prescription page previews them (UTF-8, CR LF kept)\n"
    "       zyblctl [--udl FILE] recipe-stats --from YYYY-MM-DD --to YYYY-MM-DD [--kind herbal|western|all]\n"
    "                                        [--doctor SN] [--order number|name]\n"
    "                                        the period's prescriptions as CSV, last their count and total\n"
    "       zyblctl [--udl FILE] drug-ranking [--kind herbal|western|all] [--doctor SN] [--by quantity|value]\n"
    "                                        the drugs of all prescriptions, largest first, as CSV\n"

    "       zyblctl [--udl FILE] case-seal NUMBER | case-unseal NUMBER | case-delete NUMBER --yes\n"
    "                                        seal a free case to the administrator, lift any seal,\n"
    "                                        or delete a free case with all its rows\n"
    "       zyblctl [--udl FILE] age-analysis FROM TO [--sex 男|女] [--now \"YYYY-MM-DD hh:mm:ss\"]\n"
    "       zyblctl [--udl FILE] origin-analysis TEXT [--sex 男|女]\n"
    "                                        the cases of an age band or whose address holds TEXT, as CSV\n"
    "       zyblctl [--udl FILE] roster (--numbers A B | --admitted D1 D2 | --discharged D1 D2) [--section N]\n"
    "       zyblctl [--udl FILE] print roster ... --pdf FILE\n"
    "                                        the patient roster as CSV, or printed as PDF\n"
    "       zyblctl [--udl FILE] backup FILE  a consistent copy of the whole database as a SQLite file\n"
    "       zyblctl [--udl FILE] restore FILE [--replace]\n"
    "                                        load such a copy (a database with cases only with --replace)\n"
    "       zyblctl [--udl FILE] check [--repair]\n"
    "                                        report damage, one line each (exit 1); mend what is safe\n";

void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

int initCommand(const QString &udlPath)
{
    const QString dir = QDir::currentPath();
    const DataLink link = Tm_CaseDataModule::resolveMain(dir, udlPath);
    if (!link.ok) {
        printLine(stderr, QStringLiteral("zyblctl: ") + link.error);
        return 1;
    }
    QString error;
    bool changed = false;
    const QString mainName = QStringLiteral("zyblctl_main");
    if (!Tm_CaseDataModule::openMain(link.config, mainName, true, &error, &changed)) {
        printLine(stderr, QStringLiteral("zyblctl: ") + error);
        return 1;
    }
    // Empty library tables get the starter formulary.
    QStringList skipped;
    bool loaded = false;
    bool starterOk = false;
    {
        QSqlDatabase db = QSqlDatabase::database(mainName, false);
        starterOk = LibraryFiles::loadStarter(db, &error, &skipped, &loaded);
    }
    Db::close(mainName);
    for (const QString &line : std::as_const(skipped))
        printLine(stderr, line);
    if (!starterOk) {
        printLine(stderr, QStringLiteral("zyblctl: starter libraries: ") + error);
        return 1;
    }
    changed = changed || loaded;
    printLine(stdout, QStringLiteral("%1: %2 (schema version %3)")
                          .arg(link.config.describe(), changed ? QStringLiteral("created or upgraded") : QStringLiteral("up to date"))
                          .arg(Schema::currentVersion()));

    const QString icd10Name = QStringLiteral("zyblctl_icd10");
    if (!Tm_CaseDataModule::openIcd10(dir, icd10Name, &error, &changed, true)) {
        printLine(stderr, QStringLiteral("zyblctl: ") + error);
        return 1;
    }
    const int codes = Icd10Store(QSqlDatabase::database(icd10Name, false)).count();
    Db::close(icd10Name);
    printLine(stdout, QStringLiteral("%1: %2, %3 codes")
                          .arg(QDir(dir).filePath(Tm_CaseDataModule::kIcd10File),
                               changed ? QStringLiteral("created or filled") : QStringLiteral("up to date"))
                          .arg(codes));
    return 0;
}

// The main database of the current folder (or --udl), opened and brought up to date.
bool openLibraryDb(const QString &udlPath, const QString &name)
{
    const DataLink link = Tm_CaseDataModule::resolveMain(QDir::currentPath(), udlPath);
    if (!link.ok) {
        printLine(stderr, QStringLiteral("zyblctl: ") + link.error);
        return false;
    }
    QString error;
    if (!Tm_CaseDataModule::openMain(link.config, name, true, &error)) {
        printLine(stderr, QStringLiteral("zyblctl: ") + error);
        return false;
    }
    return true;
}

int importLibraryCommand(const QString &udlPath, const QString &kindName, const QString &path)
{
    const bool fees = kindName == QLatin1String("fees");
    LibraryFiles::Kind kind = LibraryFiles::Kind::Drugs;
    if (!fees && !LibraryFiles::kindFromName(kindName, &kind)) {
        printLine(stderr, QStringLiteral("zyblctl: unknown library %1 (one of %2)")
                              .arg(kindName, (LibraryFiles::kindNames() << QStringLiteral("fees")).join(QStringLiteral(", "))));
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(stderr, QStringLiteral("zyblctl: cannot read %1: %2").arg(path, file.errorString()));
        return 2;
    }
    const QByteArray bytes = file.readAll();
    const QString name = QStringLiteral("zyblctl_library");
    if (!openLibraryDb(udlPath, name))
        return 1;
    LibraryFiles::Report report;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        report = fees ? FeeFiles::load(db, bytes) : LibraryFiles::load(db, kind, bytes);
    }
    Db::close(name);
    for (const LibraryFiles::Skip &skip : report.skipped)
        printLine(stderr, QStringLiteral("line %1: %2").arg(skip.line).arg(skip.reason));
    if (!report.error.isEmpty()) {
        printLine(stderr, QStringLiteral("zyblctl: %1: %2; the library is unchanged").arg(path, report.error));
        return 1;
    }
    if (report.usable() == 0) {
        printLine(stderr, QStringLiteral("zyblctl: %1 holds no usable line; the library is unchanged").arg(path));
        return 1;
    }
    printLine(stdout, QStringLiteral("%1: added %2, updated %3, unchanged %4, skipped %5 lines")
                          .arg(kindName)
                          .arg(report.added)
                          .arg(report.updated)
                          .arg(report.unchanged)
                          .arg(report.skipped.size()));
    return 0;
}

int exportLibraryCommand(const QString &udlPath, const QString &kindName)
{
    const bool fees = kindName == QLatin1String("fees");
    LibraryFiles::Kind kind = LibraryFiles::Kind::Drugs;
    if (!fees && !LibraryFiles::kindFromName(kindName, &kind)) {
        printLine(stderr, QStringLiteral("zyblctl: unknown library %1 (one of %2)")
                              .arg(kindName, (LibraryFiles::kindNames() << QStringLiteral("fees")).join(QStringLiteral(", "))));
        return 1;
    }
    const QString name = QStringLiteral("zyblctl_library");
    if (!openLibraryDb(udlPath, name))
        return 1;
    QString error;
    QByteArray csv;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        csv = fees ? FeeFiles::exportCsv(db, &error) : LibraryFiles::exportCsv(db, kind, &error);
    }
    Db::close(name);
    if (csv.isEmpty()) {
        printLine(stderr, QStringLiteral("zyblctl: ") + error);
        return 1;
    }
    std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
    return 0;
}

int importIcd10Command(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(stderr, QStringLiteral("zyblctl: cannot read %1: %2").arg(path, file.errorString()));
        return 1;
    }
    const Icd10Catalogue::Parsed catalogue = Icd10Catalogue::parse(file.readAll());
    for (const Icd10Catalogue::Skip &skip : catalogue.skipped)
        printLine(stderr, QStringLiteral("line %1: %2").arg(skip.line).arg(skip.reason));
    if (catalogue.entries.isEmpty()) {
        printLine(stderr, QStringLiteral("zyblctl: %1 holds no valid line; the diagnosis library is unchanged").arg(path));
        return 1;
    }

    // A missing library is created first, so that the hospital's catalogue is
    // written into a complete file.
    const QString dir = QDir::currentPath();
    const QString setupName = QStringLiteral("zyblctl_icd10");
    QString error;
    if (!Tm_CaseDataModule::openIcd10(dir, setupName, &error)) {
        printLine(stderr, QStringLiteral("zyblctl: ") + error);
        return 1;
    }
    Db::close(setupName);
    DbConfig config;
    config.dialect = Dialect::SQLite;
    config.file = QDir(dir).absoluteFilePath(Tm_CaseDataModule::kIcd10File);
    const QString writeName = QStringLiteral("zyblctl_icd10_import");
    if (!Db::open(config, writeName, Db::OpenMode::ReadWrite, &error)) {
        printLine(stderr, QStringLiteral("zyblctl: ") + error);
        return 1;
    }
    const bool ok = Icd10Store(QSqlDatabase::database(writeName, false)).replaceAll(catalogue.entries, &error);
    Db::close(writeName);
    if (!ok) {
        printLine(stderr, QStringLiteral("zyblctl: %1: %2").arg(config.file, error));
        return 1;
    }
    printLine(stdout, QStringLiteral("imported %1 codes, skipped %2 lines")
                          .arg(catalogue.entries.size())
                          .arg(catalogue.skipped.size()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (isPrintCommand(argc, argv))
        return printCommand(argc, argv);
    if (isArchiveCommand(argc, argv))
        return archiveCommand(argc, argv);
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    // The bill is drawn from a grid: that command needs widgets, offscreen when there is no display.
    const bool widgets = feeCommandNeedsWidgets(raw);
    if (widgets && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(widgets ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    QStringList args = app->arguments().mid(1);

    QString udlPath;
    if (args.size() >= 2 && args.first() == QLatin1String("--udl")) {
        udlPath = QDir::current().absoluteFilePath(args.at(1));
        args = args.mid(2);
    }
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 1 : 0;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("init") && args.isEmpty())
        return initCommand(udlPath);
    if (command == QLatin1String("pinyin") && !args.isEmpty()) {
        // The same initials the program stores in its search columns.
        for (const QString &text : std::as_const(args))
            std::printf("%s\n", GetPinYinInitials(text).toUtf8().constData());
        return 0;
    }
    if (command == QLatin1String("import-library") && args.size() == 2)
        return importLibraryCommand(udlPath, args.at(0), QDir::current().absoluteFilePath(args.at(1)));
    if (command == QLatin1String("export-library") && args.size() == 1)
        return exportLibraryCommand(udlPath, args.at(0));
    if (command == QLatin1String("import-icd10") && args.size() == 1)
        return importIcd10Command(QDir::current().absoluteFilePath(args.first()));
    if (command == QLatin1String("operators") && args.isEmpty())
        return operatorsCommand(udlPath);
    if (command == QLatin1String("sections") && args.isEmpty())
        return sectionsCommand(udlPath);
    if (command == QLatin1String("loginlog"))
        return loginLogCommand(udlPath, args);
    if (command == QLatin1String("reset-password"))
        return resetPasswordCommand(udlPath, args);
    if (command == QLatin1String("charge"))
        return chargeCommand(udlPath, args);
    if (command == QLatin1String("statement"))
        return statementCommand(udlPath, args);
    if (command == QLatin1String("recipe-text"))
        return recipeTextCommand(udlPath, args);
    if (command == QLatin1String("recipe-stats"))
        return recipeStatsCommand(udlPath, args);
    if (command == QLatin1String("drug-ranking"))
        return drugRankingCommand(udlPath, args);
    if (command == QLatin1String("case-seal"))
        return caseSealCommand(udlPath, args);
    if (command == QLatin1String("case-unseal"))
        return caseUnsealCommand(udlPath, args);
    if (command == QLatin1String("case-delete"))
        return caseDeleteCommand(udlPath, args);
    if (command == QLatin1String("age-analysis"))
        return ageAnalysisCommand(udlPath, args);
    if (command == QLatin1String("origin-analysis"))
        return originAnalysisCommand(udlPath, args);
    if (command == QLatin1String("roster"))
        return rosterCommand(udlPath, args, false);
    if (command == QLatin1String("backup"))
        return backupCommand(udlPath, args);
    if (command == QLatin1String("restore"))
        return restoreCommand(udlPath, args);
    if (command == QLatin1String("check"))
        return checkCommand(udlPath, args);
    if (command == QLatin1String("case-decode"))
        return caseDecodeCommand(args);
    if (command == QLatin1String("case-encode"))
        return caseEncodeCommand(args);
    std::fputs(kUsage, stderr);
    return 1;
}
