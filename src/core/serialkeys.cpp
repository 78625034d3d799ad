#include "core/serialkeys.h"

#include "core/corestore.h"
#include "core/database.h"
#include "core/schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace SerialKeys {

const std::vector<Key> &all()
{
    static const std::vector<Key> keys = {
        {0, "ZYBL_CaseLibrary", "CaseSN"},      {1, "RECIPE_YP_DrugLibrary", "DrugSN"},
        {2, "RECIPE_YP_ZYLibrary", "DrugSN"},   {3, "RECIPE_YP_FJLibrary", "RecordSN"},
        {4, "ZYBL_RecipeLibrary", "RecordSN"},  {7, "ZYBL_FZJCLibrary", "RecordSN"},
        {8, "ZYBL_FeeMemo", "BatchSN"},
    };
    return keys;
}

bool largest(const QSqlDatabase &db, const Key &key, qint64 *value, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(%1), -1) FROM %2")
                    .arg(Db::quoted(QString::fromLatin1(key.column)), Db::quoted(QString::fromLatin1(key.table))))
        || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    *value = q.value(0).toLongLong();
    return true;
}

bool movePastKeys(const QSqlDatabase &db, QString *error)
{
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM \"ZYBL_NextSNTable\"")) || !count.next()) {
        if (error)
            *error = count.lastError().text();
        return false;
    }
    if (count.value(0).toInt() == 0
        && !Db::exec(db, QStringLiteral("INSERT INTO \"ZYBL_NextSNTable\" (\"CaseSN\", \"DrugSN\", \"ZYDrugSN\", "
                                        "\"FJSN\", \"RecipeSN\", \"MZJLSN\", \"CheckNotesSN\", \"FZJCSN\", "
                                        "\"FeeInputBatchSN\") VALUES (0, 0, 0, 0, 0, 0, 0, 0, 0)"), error))
        return false;
    count.finish();
    for (const Key &key : all()) {
        qint64 top = -1;
        if (!largest(db, key, &top, error))
            return false;
        const QString col = Db::quoted(QString::fromLatin1(CoreStore::serialColumn(key.kind)));
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE \"ZYBL_NextSNTable\" SET %1 = :SQLNext WHERE COALESCE(%1, 0) < :SQLNext2")
                      .arg(col));
        q.bindValue(QStringLiteral(":SQLNext"), top + 1);
        q.bindValue(QStringLiteral(":SQLNext2"), top + 1);
        if (!Db::exec(q, error))
            return false;
    }
    if (Db::dialectOf(db) != Dialect::PostgreSQL)
        return true; // SQLite's AUTOINCREMENT follows the largest key inserted by itself
    for (const Schema::Table &table : Schema::mainTables()) {
        if (!table.key)
            continue;
        bool identity = false;
        for (const Schema::Column &c : table.columns)
            identity = identity || (qstrcmp(c.name, table.key) == 0 && c.type == Schema::Type::AutoKey);
        if (!identity)
            continue;
        const QString name = QString::fromLatin1(table.name);
        const QString key = QString::fromLatin1(table.key);
        // setval(..., false) on an empty table: the next key is then 1.
        if (!Db::exec(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                         "COALESCE((SELECT MAX(%3) FROM %1), 0) + 1, false)")
                              .arg(Db::quoted(name), key, Db::quoted(key)), error))
            return false;
    }
    return true;
}

} // namespace SerialKeys
