#include "app/datafolder.h"

#include "core/datalink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFolder {

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zybl");
}

bool runsInstalled()
{
#ifdef ZYBL_INSTALL_BINDIR
    const QString installed = QFileInfo(QStringLiteral(ZYBL_INSTALL_BINDIR)).canonicalFilePath();
    return !installed.isEmpty() && QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath() == installed;
#else
    return false;
#endif
}

bool holdsData(const QString &folder)
{
    const QDir dir(folder);
    return QFileInfo::exists(dir.absoluteFilePath(DataLinkFile::kFileName))
           || QFileInfo::exists(dir.absoluteFilePath(QStringLiteral("zybl.db")));
}

bool chooseWorkingFolder(QString *error)
{
    if (!runsInstalled() || holdsData(QDir::currentPath()))
        return true;
    const QString folder = userDataFolder();
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
        if (error)
            *error = QStringLiteral("无法使用数据文件夹“%1”。").arg(folder);
        return false;
    }
    return true;
}

} // namespace DataFolder
