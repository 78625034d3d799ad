#include "core/adminlog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QSysInfo>

namespace AdminLog {

namespace {

constexpr qint64 kMaxBytes = 1024 * 1024;
constexpr int kKept = 5;

QMutex g_mutex;
int g_userSN = -1;
QString g_userName;
bool g_writing = false; // a failure while logging must not log itself

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::DatabaseError: return "database-error";
    case Kind::LoginRefused: return "login-refused";
    case Kind::ForcedSeal: return "forced-seal";
    case Kind::Deletion: return "deletion";
    }
    return "?";
}

void rotate(const QString &path)
{
    QFile::remove(path + QStringLiteral(".%1").arg(kKept - 1));
    for (int i = kKept - 2; i >= 1; --i)
        QFile::rename(path + QStringLiteral(".%1").arg(i), path + QStringLiteral(".%1").arg(i + 1));
    QFile::rename(path, path + QStringLiteral(".1"));
}

} // namespace

QString filePath()
{
    QString dir = qEnvironmentVariable("ZYBL_LOG_DIR");
    // One folder for the program and zyblctl alike.
    if (dir.isEmpty())
        dir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("zybl"));
    return QDir(dir).filePath(QStringLiteral("zybl.log"));
}

void setOperator(int userSN, const QString &name)
{
    QMutexLocker lock(&g_mutex);
    g_userSN = userSN;
    g_userName = name;
}

void write(Kind kind, const QString &text)
{
    QMutexLocker lock(&g_mutex);
    if (g_writing)
        return;
    g_writing = true;
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo(path).size() >= kMaxBytes)
        rotate(path);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        QString flat = text;
        flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        const QString who = g_userSN >= 0 ? QStringLiteral("%1 (%2)").arg(g_userName).arg(g_userSN) : QStringLiteral("-");
        const QString line = QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                                      QSysInfo::machineHostName(), who, QLatin1String(kindName(kind)), flat);
        file.write(line.toUtf8());
    }
    g_writing = false;
}

} // namespace AdminLog
