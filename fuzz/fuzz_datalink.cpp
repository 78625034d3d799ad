// Feeds arbitrary bytes to the data-link file reader. It must either give a
// usable configuration or one message, and a configuration written back as a
// connection line must read as the same configuration.
#include "fuzzcheck.h"
#include "core/datalink.h"

#include <QDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kBase = QStringLiteral("/srv/zybl");

// Values quoted, so that blanks at either end and quotes inside survive.
QString connectionLine(const DbConfig &c)
{
    const auto q = [](const QString &v) { return QLatin1Char('"') + v + QLatin1Char('"'); };
    if (c.dialect == Dialect::SQLite)
        return QStringLiteral("Provider=SQLite;Data Source=%1").arg(q(c.file));
    return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
        .arg(q(c.host)).arg(c.port).arg(q(c.database), q(c.user));
}

bool sameConfig(const DbConfig &a, const DbConfig &b)
{
    return a.dialect == b.dialect && a.file == b.file && a.host == b.host && a.port == b.port
           && a.database == b.database && a.user == b.user;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const DataLink link = DataLinkFile::fromBytes(bytes, kBase, QStringLiteral("fuzz.udl"));
    check(link.ok == link.error.isEmpty(), "a message exactly when the file is refused");
    if (!link.ok)
        return 0;
    const DbConfig &c = link.config;
    if (c.dialect == Dialect::SQLite) {
        check(QDir::isAbsolutePath(c.file), "database file not absolute");
    } else {
        check(!c.host.isEmpty() && !c.database.isEmpty(), "server or database missing");
        check(c.port > 0 && c.port <= 65535, "port out of range");
    }
    const QString line = connectionLine(c);
    // The reader cannot take a value holding ';' (the separator) or a line break.
    if (line.count(QLatin1Char(';')) != (c.dialect == Dialect::SQLite ? 1 : 4) || line.contains(QLatin1Char('\n'))
        || line.contains(QLatin1Char('\r')))
        return 0;
    const DataLink again = DataLinkFile::parse(line, kBase, QStringLiteral("fuzz.udl"));
    check(again.ok, "a written configuration does not read");
    check(sameConfig(again.config, c), "configuration changed on the round trip");
    return 0;
}
