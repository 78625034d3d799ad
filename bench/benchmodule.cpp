#include "benchmodule.h"

#include <QDir>
#include <QFile>

bool BenchModule::open(Dialect dialect)
{
    dir = std::make_unique<QTemporaryDir>();
    if (dialect == Dialect::PostgreSQL) {
        if (!TestDb::postgresAvailable()) {
            error = QStringLiteral("ZYBL_TEST_PG is not set");
            return false;
        }
        scratch = std::make_unique<TestDb::Scratch>(dialect);
        if (!scratch->ok()) {
            error = scratch->error();
            return false;
        }
        const DbConfig &c = scratch->config();
        QFile udl(QDir(dir->path()).filePath(QStringLiteral("ZYDataLink.udl")));
        if (!udl.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot write the data-link file");
            return false;
        }
        udl.write(QStringLiteral("[oledb]\r\nProvider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4\r\n")
                      .arg(c.host).arg(c.port).arg(c.database, c.user).toUtf8());
    }
    module = Tm_CaseDataModule::create(dir->path(), &error);
    return module != nullptr;
}
