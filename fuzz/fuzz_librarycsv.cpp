// Feeds arbitrary bytes to the library loader, as a file of the kind its first
// byte picks, on an in-memory database. A refused file must change nothing; a
// loaded one must export and load again with every row unchanged.
#include "fuzzcheck.h"
#include "core/database.h"
#include "core/libraryfiles.h"
#include "core/librarystore.h"
#include "core/schema.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The library tables the loader may fill. allRows sums their row counts, and each loaded run
// empties them, so every input starts from an empty library. The departments added at start-up
// live in another table and stay for every run.
const char *const kTables[] = {LibraryStore::kDrugs,   LibraryStore::kHerbs,     LibraryStore::kHerbTypes,
                               LibraryStore::kFormulas, LibraryStore::kTemplates, LibraryStore::kBeds};

// The one connection, opened in LLVMFuzzerInitialize and used by every run. The in-memory database
// lasts as long as this connection.
QSqlDatabase g_db;

// A failed count aborts through check rather than reading as zero, so a broken table cannot pass
// the empty-library test.
qint64 rowCount(const char *table)
{
    QSqlQuery query(g_db);
    check(query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Db::quoted(QString::fromLatin1(table))))
              && query.next(),
          "cannot count rows");
    return query.value(0).toLongLong();
}

qint64 allRows()
{
    qint64 n = 0;
    for (const char *t : kTables)
        n += rowCount(t);
    return n;
}

} // namespace

// The application object is static, so it outlives this call and lasts for the whole fuzzing
// process. The tables are created once here, not per input.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    DbConfig config;
    config.file = QStringLiteral(":memory:");
    QString error;
    check(Db::open(config, QStringLiteral("fuzz"), Db::OpenMode::CreateReadWrite, &error), "cannot open");
    g_db = QSqlDatabase::database(QStringLiteral("fuzz"));
    check(Schema::ensureMain(g_db, &error), "cannot create the tables");
    // Two departments for the beds to name.
    check(Db::exec(g_db, QStringLiteral("INSERT INTO \"GLOBAL_SectionLib\" (\"RecordSN\", \"SectionName\") "
                                        "VALUES (1, '内科'), (2, '外科')"), &error),
          "cannot add departments");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no first byte to pick the kind, so it is ignored.
    if (size == 0)
        return 0;
    const QStringList names = LibraryFiles::kindNames();
    LibraryFiles::Kind kind;
    // The first byte modulo the number of kind names picks the kind. If there were six names, byte
    // 200 would give 200 % 6 = 2, the third name. The remaining bytes are the file.
    check(LibraryFiles::kindFromName(names.at(data[0] % names.size()), &kind), "unknown kind");
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const LibraryFiles::Report report = LibraryFiles::load(g_db, kind, bytes);
    // A file with no usable line counts as refused, like one with an error, so it must have
    // written nothing.
    if (!report.error.isEmpty() || report.usable() == 0) {
        check(allRows() == 0, "a refused file changed the library");
        return 0;
    }
    check(report.added + report.updated + report.unchanged + report.skipped.size() > 0, "nothing reported");

    QString error;
    const QByteArray exported = LibraryFiles::exportCsv(g_db, kind, &error);
    check(error.isEmpty() && !exported.isEmpty(), "a loaded library does not export");
    // Loading the export back over the same rows must find each one unchanged.
    const LibraryFiles::Report again = LibraryFiles::load(g_db, kind, exported);
    check(again.error.isEmpty(), "an exported library is refused");
    check(again.skipped.isEmpty(), "an exported library drops lines");
    check(again.added == 0 && again.updated == 0, "an exported library changes rows when loaded back");

    // Emptying after every loaded run keeps the next input's check of allRows() == 0 valid.
    for (const char *t : kTables)
        check(Db::exec(g_db, QStringLiteral("DELETE FROM %1").arg(Db::quoted(QString::fromLatin1(t))), &error),
              "cannot empty the library");
    return 0;
}
