#pragma once

#include <QSqlDatabase>
#include <QString>

// A copy of the whole main database (every table of the schema, stored case
// objects and pictures included) as a SQLite file, and loading such a copy
// back into any database, SQLite or PostgreSQL.
namespace Backup {

struct Stats {
    int tables = 0;
    qint64 rows = 0;
};

// Writes a consistent copy of `source` to the SQLite file `file`: every table
// is read in one snapshot (a read transaction), so workstations keep writing
// meanwhile and the copy shows one moment. The file is written under a
// temporary name and renamed when complete; an existing file is replaced.
bool backupTo(QSqlDatabase &source, const QString &file, QString *error, Stats *stats = nullptr);

enum class Restore { Done, NotEmpty, Failed };

// Loads the copy in `file` into `target` (whose schema is up to date) in one
// transaction. A target that holds cases is refused unless `replace`; then
// every row of every table is replaced. Keys are kept; the serial counters and
// the autoincrement keys move past the largest key loaded.
Restore restoreFrom(const QString &file, QSqlDatabase &target, bool replace, QString *error, Stats *stats = nullptr);

} // namespace Backup
