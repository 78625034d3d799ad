/*
 * Detects and runs the archive command, which writes one case's archive as a PDF. The command is
 * recognised on the raw argv, before an application object exists, because it builds its own
 * QApplication, choosing the offscreen platform when no display is set. It then parses its
 * arguments, opens the main database under its own connection name, and leaves the drawing to
 * CaseArchive::Write.
 */
#include "app/archivecommand.h"

#include "app/casearchive.h"
#include "app/staffcommands.h"
#include "core/database.h"
#include "ui/printjob.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <cstdio>
#include <cstring>

namespace {

const QString kConnection = QStringLiteral("zyblctl_archive");

void say(const QString &text)
{
    std::fprintf(stderr, "zyblctl: %s\n", text.toLocal8Bit().constData());
}

} // namespace

bool isArchiveCommand(int argc, char *argv[])
{
    // A leading "--udl FILE" moves the command word from argv[1] to argv[3]; argc of at least 4
    // makes sure both the file and the command word are present.
    const int at = argc >= 4 && std::strcmp(argv[1], "--udl") == 0 ? 3 : 1;
    return argc > at && std::strcmp(argv[at], "archive") == 0;
}

int archiveCommand(int argc, char *argv[])
{
    // Printing needs fonts and a paint system, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    QStringList args = app.arguments().mid(1);
    QString udlPath;
    if (args.size() >= 2 && args.first() == QLatin1String("--udl")) {
        udlPath = QDir::current().absoluteFilePath(args.at(1));
        args = args.mid(2);
    }
    // Drops the command word that isArchiveCommand found at this position.
    args.removeFirst(); // "archive"
    bool numeric = false;
    // When the count is not 3, numeric stays false and the condition below stops before reading
    // args.at(1).
    const int caseSN = args.size() == 3 ? args.at(0).toInt(&numeric) : -1;
    if (!numeric || caseSN < 0 || args.at(1) != QLatin1String("--pdf") || args.at(2).isEmpty()) {
        say(QStringLiteral("usage: zyblctl archive CASENUMBER --pdf FILE"));
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    QString error;
    CaseArchive::Result result;
    const bool written = CaseArchive::Write(QSqlDatabase::database(kConnection, false), caseSN,
                                            QDir::current().absoluteFilePath(args.at(2)), QStringLiteral("zyblctl"),
                                            &error, &result);
    // Closed before the result is checked, so the connection is closed on both outcomes.
    Db::close(kConnection);
    if (!written) {
        say(error);
        return 1;
    }
    // With nine parts and fourteen pages this prints "case 12: 9 parts on 14 pages".
    std::printf("case %d: %lld parts on %d pages\n", caseSN, qint64(result.contents.size()), result.pages);
    return 0;
}
