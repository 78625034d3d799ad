#include "core/backup.h"

#include "core/database.h"
#include "core/schema.h"
#include "core/serialkeys.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace Backup {

namespace {

constexpr int kChunk = 2000;

void fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString columnList(const Schema::Table &table)
{
    QStringList columns;
    for (const Schema::Column &c : table.columns)
        columns << Db::quoted(QString::fromLatin1(c.name));
    return columns.join(QStringLiteral(", "));
}

// A value read from one database, in the form the other takes: date-times
// are ISO text on SQLite and timestamps on PostgreSQL.
QVariant carried(const QVariant &value, const Schema::Column &column)
{
    if (value.isNull())
        return value;
    if (column.type == Schema::Type::DateTime)
        return Db::toDb(Db::dateTimeFromDb(value));
    if (column.type == Schema::Type::Blob)
        return value.toByteArray();
    return value;
}

// Copies every row of `table` from `from` to `to`, a chunk of keys at a time
// so that a table of pictures never sits in memory whole.
bool copyTable(const QSqlDatabase &from, const QSqlDatabase &to, const Schema::Table &table, qint64 *rows,
               QString *error)
{
    const QString name = Db::quoted(QString::fromLatin1(table.name));
    const QString list = columnList(table);
    QStringList marks;
    for (size_t i = 0; i < table.columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery insert(to);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, list, marks.join(QLatin1Char(','))))) {
        fail(error, QStringLiteral("%1: %2").arg(QString::fromLatin1(table.name), insert.lastError().text()));
        return false;
    }
    int keyIndex = -1;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (table.key && qstrcmp(table.columns[i].name, table.key) == 0)
            keyIndex = int(i);
    }
    QVariant last;
    for (;;) {
        QSqlQuery read(from);
        read.setForwardOnly(true);
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(list, name);
        if (keyIndex >= 0) {
            const QString key = Db::quoted(QString::fromLatin1(table.key));
            if (!last.isNull())
                sql += QStringLiteral(" WHERE %1 > :SQLLast").arg(key);
            sql += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(key).arg(kChunk);
        }
        read.prepare(sql);
        if (!last.isNull())
            read.bindValue(QStringLiteral(":SQLLast"), last);
        if (!read.exec()) {
            fail(error, QStringLiteral("%1: %2").arg(QString::fromLatin1(table.name), read.lastError().text()));
            return false;
        }
        int got = 0;
        while (read.next()) {
            for (int i = 0; i < int(table.columns.size()); ++i)
                insert.bindValue(i, carried(read.value(i), table.columns[size_t(i)]));
            if (!insert.exec()) {
                fail(error, QStringLiteral("%1: %2").arg(QString::fromLatin1(table.name), insert.lastError().text()));
                return false;
            }
            if (keyIndex >= 0)
                last = read.value(keyIndex);
            ++got;
        }
        *rows += got;
        if (keyIndex < 0 || got < kChunk)
            return true;
    }
}

bool deleteAll(const QSqlDatabase &db, QString *error)
{
    for (const Schema::Table &table : Schema::mainTables()) {
        if (!Db::exec(db, QStringLiteral("DELETE FROM %1").arg(Db::quoted(QString::fromLatin1(table.name))), error))
            return false;
    }
    return true;
}

// Reads every table in one snapshot: REPEATABLE READ on PostgreSQL; on SQLite
// (WAL) a read transaction sees the database as it was at its first read.
bool beginSnapshot(const QSqlDatabase &db, QString *error)
{
    if (Db::dialectOf(db) == Dialect::PostgreSQL)
        return Db::exec(db, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), error);
    return Db::exec(db, QStringLiteral("BEGIN"), error)
           && Db::exec(db, QStringLiteral("SELECT COUNT(*) FROM \"ZYBL_SchemaVersion\""), error);
}

QString uniqueConnection(const char *what)
{
    return QStringLiteral("zybl_%1_%2").arg(QLatin1String(what), QUuid::createUuid().toString(QUuid::Id128));
}

// Opens a SQLite file under a connection of its own, closed when it goes.
struct SqliteFile {
    QString name;
    bool ok = false;
    SqliteFile(const QString &file, Db::OpenMode mode, QString *error)
        : name(uniqueConnection("file"))
    {
        DbConfig config;
        config.dialect = Dialect::SQLite;
        config.file = file;
        ok = Db::open(config, name, mode, error);
    }
    ~SqliteFile()
    {
        if (ok)
            Db::close(name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
};

} // namespace

bool backupTo(QSqlDatabase &source, const QString &file, QString *error, Stats *stats)
{
    Stats counted;
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    bool ok = false;
    {
        SqliteFile out(part, Db::OpenMode::CreateReadWrite, error);
        if (!out.ok)
            return false;
        QSqlDatabase to = out.db();
        // A half-written copy is thrown away, so it needs no journal.
        ok = Db::exec(to, QStringLiteral("PRAGMA journal_mode = OFF"), error)
             && Db::exec(to, QStringLiteral("PRAGMA synchronous = OFF"), error) && Schema::ensureMain(to, error)
             && Db::beginWrite(to, error) && deleteAll(to, error) && beginSnapshot(source, error);
        if (ok) {
            const int version = Schema::storedVersion(source);
            if (version != Schema::currentVersion()) {
                fail(error, QStringLiteral("数据库的结构版本 %1 不是本程序的版本 %2, 请先运行 zyblctl init")
                                .arg(version).arg(Schema::currentVersion()));
                ok = false;
            }
            for (const Schema::Table &table : Schema::mainTables()) {
                if (!ok)
                    break;
                ok = copyTable(source, to, table, &counted.rows, error);
                ++counted.tables;
            }
            Db::exec(source, QStringLiteral("COMMIT"), nullptr);
        }
        ok = ok && Db::commit(to, error);
        if (!ok)
            Db::rollback(to);
    }
    if (!ok) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(file);
    if (!QFile::rename(part, file)) {
        fail(error, QStringLiteral("无法写入文件 %1").arg(file));
        QFile::remove(part);
        return false;
    }
    if (stats)
        *stats = counted;
    return true;
}

Restore restoreFrom(const QString &file, QSqlDatabase &target, bool replace, QString *error, Stats *stats)
{
    if (!QFileInfo(file).isFile()) {
        fail(error, QStringLiteral("备份文件 %1 不存在").arg(file));
        return Restore::Failed;
    }
    // An older copy is brought up to date on a scratch copy; the file itself stays as it was.
    QTemporaryDir scratch;
    QString path = file;
    {
        SqliteFile in(file, Db::OpenMode::ReadOnly, error);
        if (!in.ok)
            return Restore::Failed;
        const int version = Schema::storedVersion(in.db());
        if (version <= 0 || !Schema::tableExists(in.db(), QStringLiteral("ZYBL_CaseLibrary"))) {
            fail(error, QStringLiteral("%1 不是本系统的备份文件").arg(file));
            return Restore::Failed;
        }
        if (version > Schema::currentVersion()) {
            fail(error, QStringLiteral("备份文件的结构版本 %1 比本程序 (版本 %2) 新, 请升级本程序。")
                            .arg(version).arg(Schema::currentVersion()));
            return Restore::Failed;
        }
        if (version < Schema::currentVersion()) {
            path = scratch.filePath(QStringLiteral("upgrade.db"));
            if (!scratch.isValid() || !QFile::copy(file, path)) {
                fail(error, QStringLiteral("无法复制备份文件以升级其结构"));
                return Restore::Failed;
            }
        }
    }
    if (path != file) {
        SqliteFile up(path, Db::OpenMode::ReadWrite, error);
        QSqlDatabase db = up.db();
        if (!up.ok || !Schema::ensureMain(db, error))
            return Restore::Failed;
    }
    SqliteFile in(path, Db::OpenMode::ReadOnly, error);
    if (!in.ok)
        return Restore::Failed;

    Stats counted;
    if (!Db::beginWrite(target, error))
        return Restore::Failed;
    if (Db::dialectOf(target) == Dialect::PostgreSQL) {
        // Workstations that write now wait for the restore, and then see all of it.
        for (const Schema::Table &table : Schema::mainTables()) {
            if (!Db::exec(target, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE")
                                      .arg(Db::quoted(QString::fromLatin1(table.name))), error)) {
                Db::rollback(target);
                return Restore::Failed;
            }
        }
    }
    QSqlQuery cases(target);
    if (!cases.exec(QStringLiteral("SELECT COUNT(*) FROM \"ZYBL_CaseLibrary\"")) || !cases.next()) {
        fail(error, cases.lastError().text());
        Db::rollback(target);
        return Restore::Failed;
    }
    const int held = cases.value(0).toInt();
    cases.finish();
    if (held > 0 && !replace) {
        fail(error, QStringLiteral("目标数据库已有 %1 份病案; 要以备份替换其全部内容, 请加 --replace").arg(held));
        Db::rollback(target);
        return Restore::NotEmpty;
    }
    bool ok = deleteAll(target, error);
    for (const Schema::Table &table : Schema::mainTables()) {
        if (!ok)
            break;
        ok = copyTable(in.db(), target, table, &counted.rows, error);
        ++counted.tables;
    }
    ok = ok && SerialKeys::movePastKeys(target, error) && Db::commit(target, error);
    if (!ok) {
        Db::rollback(target);
        return Restore::Failed;
    }
    if (stats)
        *stats = counted;
    return Restore::Done;
}

} // namespace Backup
