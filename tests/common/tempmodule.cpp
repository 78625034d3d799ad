#include "common/tempmodule.h"

#include <QFile>

bool TempModule::open(QString *error)
{
    close();
    m_module = Tm_CaseDataModule::create(m_dir.path(), error);
    return bool(m_module);
}

void TempModule::close()
{
    m_module.reset();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(m_dir.filePath(QStringLiteral("zybl.db") + QLatin1String(suffix)));
}
