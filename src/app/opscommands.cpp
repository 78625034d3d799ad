/*
 * Backs up, restores and checks the main database. Each command first validates its arguments. It
 * then opens the main database through openMain under the one connection name kConnection. It runs
 * a single Backup or IntegrityCheck call inside a block that holds a QSqlDatabase handle, and
 * closes the connection with Db::close before reporting. The block ends before the close, so no
 * handle copy is alive when the connection goes. Any refusal goes through refuse, which prints one
 * line to stderr and yields exit status 1.
 */
#include "app/opscommands.h"

#include "case/caseobject.h"
#include "core/backup.h"
#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/integritycheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

// Writes the text as UTF-8 followed by a newline. Results go to stdout and messages go to stderr.
void line(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
}

// Always returns 1, so a caller can write `return refuse(...)` as its exit status. For example,
// refuse("backup", msg) prints "zyblctl backup: msg".
int refuse(const char *command, const QString &message)
{
    line(stderr, QStringLiteral("zyblctl %1: %2").arg(QLatin1String(command), message));
    return 1;
}

// The main database of the current folder (or --udl), opened under `name`.
bool openMain(const QString &udlPath, const QString &name, bool mayCreate, const char *command, DbConfig *config)
{
    // The main database is resolved from the working directory, or from udlPath when one is given.
    // A failed resolution carries its own message in link.error.
    const DataLink link = Tm_CaseDataModule::resolveMain(QDir::currentPath(), udlPath);
    if (!link.ok) {
        refuse(command, link.error);
        return false;
    }
    QString error;
    // mayCreate is passed straight through. Restore passes true so that an empty target can be
    // made; backup and check pass false.
    if (!Tm_CaseDataModule::openMain(link.config, name, mayCreate, &error)) {
        refuse(command, error);
        return false;
    }
    // config is optional. Check passes null because it needs neither the dialect nor the file.
    if (config)
        *config = link.config;
    return true;
}

// All three commands share one connection name. Each command closes the connection once it has
// opened it, so two commands in one process do not collide.
const QString kConnection = QStringLiteral("zyblctl_ops");

} // namespace

int backupCommand(const QString &udlPath, const QStringList &args)
{
    constexpr const char *command = "backup";
    // Exactly one argument is allowed: the destination file, resolved against the working
    // directory.
    if (args.size() != 1)
        return refuse(command, QStringLiteral("usage: zyblctl backup FILE"));
    const QString file = QDir::current().absoluteFilePath(args.first());
    DbConfig config;
    if (!openMain(udlPath, kConnection, false, command, &config))
        return 1;
    // For a SQLite database, a copy onto its own file is refused. QFileInfo is compared rather
    // than raw strings, so a relative path and an absolute path to the same file still match.
    if (config.dialect == Dialect::SQLite && QFileInfo(config.file) == QFileInfo(file)) {
        // The connection is already open at this point, so it is closed before refusing.
        Db::close(kConnection);
        return refuse(command, QStringLiteral("the copy cannot replace the database itself"));
    }
    QElapsedTimer timer;
    timer.start();
    QString error;
    Backup::Stats stats;
    bool ok = false;
    {
        // Passing false fetches the already opened connection without opening it again. The handle
        // dies at the end of the block, before Db::close runs.
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        ok = Backup::backupTo(db, file, &error, &stats);
    }
    Db::close(kConnection);
    if (!ok)
        return refuse(command, error);
    // Timing covers only the copy, not the opening. Seconds are shown with one decimal, so 2340 ms
    // prints as 2.3 s.
    line(stderr, QStringLiteral("%1: %2 tables, %3 rows in %4 s")
                     .arg(file).arg(stats.tables).arg(stats.rows).arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    return 0;
}

int restoreCommand(const QString &udlPath, const QStringList &args)
{
    constexpr const char *command = "restore";
    QStringList rest = args;
    // --replace may appear anywhere, and more than once. removeAll strips every copy, and the flag
    // is set if any copy was there.
    const bool replace = rest.removeAll(QStringLiteral("--replace")) > 0;
    // Once --replace is removed, exactly one non-option word must remain. Any other option, such
    // as --force, is a usage error.
    if (rest.size() != 1 || rest.first().startsWith(QLatin1String("--")))
        return refuse(command, QStringLiteral("usage: zyblctl restore FILE [--replace]"));
    const QString file = QDir::current().absoluteFilePath(rest.first());
    // The source file is checked before the database is opened, so a missing file never creates a
    // new database.
    if (!QFileInfo(file).isFile())
        return refuse(command, QStringLiteral("%1 does not exist").arg(file));
    DbConfig config;
    if (!openMain(udlPath, kConnection, true, command, &config))
        return 1;
    if (config.dialect == Dialect::SQLite && QFileInfo(config.file) == QFileInfo(file)) {
        Db::close(kConnection);
        return refuse(command, QStringLiteral("the copy is the database itself"));
    }
    QElapsedTimer timer;
    timer.start();
    QString error;
    Backup::Stats stats;
    // The result starts as Failed, so anything other than Done is refused with the error text.
    Backup::Restore result = Backup::Restore::Failed;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        result = Backup::restoreFrom(file, db, replace, &error, &stats);
    }
    Db::close(kConnection);
    if (result != Backup::Restore::Done)
        return refuse(command, error);
    // The report names the target database through config.describe() rather than the copied file.
    line(stderr, QStringLiteral("%1: %2 tables, %3 rows in %4 s")
                     .arg(config.describe()).arg(stats.tables).arg(stats.rows)
                     .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    return 0;
}

int checkCommand(const QString &udlPath, const QStringList &args)
{
    constexpr const char *command = "check";
    // --repair is accepted only as the sole argument. Any other non-empty argument list is a usage
    // error.
    const bool repair = args == QStringList{QStringLiteral("--repair")};
    if (!args.isEmpty() && !repair)
        return refuse(command, QStringLiteral("usage: zyblctl check [--repair]"));
    if (!openMain(udlPath, kConnection, false, command, nullptr))
        return 1;
    // Lets IntegrityCheck test whether stored case bytes parse. A fresh TCaseObject is used on
    // each call, and the reason for a failure comes back through why.
    const auto readCase = [](const QByteArray &bytes, QString *why) {
        TCaseObject caseObject;
        return caseObject.fromBytes(bytes, why);
    };
    QString error;
    QStringList findings;
    QStringList repaired;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        // With --repair, repair runs first, and run is skipped if the repair fails. The findings
        // therefore describe what remains after repairing. Without --repair, only run executes.
        ok = (!repair || IntegrityCheck::repair(db, &repaired, &error))
             && IntegrityCheck::run(db, readCase, &findings, &error);
    }
    Db::close(kConnection);
    if (!ok)
        return refuse(command, error);
    // Repairs are printed before findings, both on stdout.
    for (const QString &r : std::as_const(repaired))
        line(stdout, QStringLiteral("repaired: ") + r);
    for (const QString &f : std::as_const(findings))
        line(stdout, f);
    // Exit 1 whenever a finding remains. A check that repaired everything still exits 0.
    return findings.isEmpty() ? 0 : 1;
}
