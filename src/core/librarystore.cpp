#include "core/librarystore.h"

#include "core/corestore.h"
#include "core/database.h"
#include "core/schema.h"
#include "core/textutil.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace {

QString q(const char *identifier)
{
    return Db::quoted(QString::fromLatin1(identifier));
}

// Qt binds a null QString as NULL; library texts are stored as empty texts,
// so that "has a value" searches and exports see them alike.
QVariant bindable(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString && value.toString().isNull())
        return QString(QLatin1String(""));
    return value;
}

bool isColumn(const char *table, const QString &column)
{
    const Schema::Table *t = Schema::findTable(QString::fromLatin1(table));
    if (!t)
        return false;
    for (const Schema::Column &c : t->columns) {
        if (column == QLatin1String(c.name))
            return true;
    }
    return false;
}

} // namespace

// --- Values -------------------------------------------------------------------

bool LibraryStore::parsePrice(const QString &text, double *price)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return false;
    if (price)
        *price = value;
    return true;
}

bool LibraryStore::parseDose(const QString &text, int *dose)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 5)
        return false;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int value = t.toInt();
    if (value < 1 || value > 65535)
        return false;
    if (dose)
        *dose = value;
    return true;
}

int LibraryStore::limit(const char *table, const char *column)
{
    return Schema::maxLength(QString::fromLatin1(table), QString::fromLatin1(column));
}

QString LibraryStore::fitted(const char *table, const char *column, const QString &text)
{
    const int n = limit(table, column);
    return n > 0 && text.size() > n ? text.left(n) : text;
}

QString LibraryStore::tooLongColumn(const char *table, const Record &record)
{
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        const int n = Schema::maxLength(QString::fromLatin1(table), it.key());
        if (n > 0 && it.value().toString().size() > n)
            return it.key();
    }
    return QString();
}

bool LibraryStore::refuse(const QString &text)
{
    m_error = text;
    return false;
}

bool LibraryStore::failed(const QString &what, const QString &driverText)
{
    m_error = what + QStringLiteral(": ") + driverText;
    return false;
}

bool LibraryStore::checkFits(const char *table, const Record &record)
{
    const QString column = tooLongColumn(table, record);
    if (column.isEmpty())
        return true;
    return refuse(QStringLiteral("%1 超过了 %2 个字符!").arg(column).arg(Schema::maxLength(QString::fromLatin1(table), column)));
}

// Runs `steps` in one write transaction; rolls back when any fails.
bool LibraryStore::runAll(const std::function<bool()> &steps)
{
    QString why;
    if (!Db::beginWrite(m_db, &why))
        return failed(QStringLiteral("无法开始事务"), why);
    if (!steps()) {
        Db::rollback(m_db);
        return false;
    }
    if (!Db::commit(m_db, &why)) {
        Db::rollback(m_db);
        return failed(QStringLiteral("无法提交"), why);
    }
    return true;
}

// --- Lists ---------------------------------------------------------------------

const char *LibraryStore::keyColumn(const char *table)
{
    const Schema::Table *t = Schema::findTable(QString::fromLatin1(table));
    return t ? t->key : nullptr;
}

namespace {

struct Where {
    QString sql;
    QList<QPair<QString, QVariant>> binds;
};

Where whereOf(const LibraryStore::List &list, Dialect dialect, bool withSearch)
{
    Where w;
    QStringList terms;
    if (withSearch && !list.searchColumn.isEmpty()) {
        terms << Db::likeClause(dialect, list.searchColumn, QStringLiteral(":SQLSearch"), list.text);
        w.binds << qMakePair(QStringLiteral(":SQLSearch"),
                             QVariant(list.prefix ? Db::prefixPattern(list.text) : Db::containsPattern(list.text)));
        // An empty text lists the rows that have a value there.
        if (list.text.isEmpty())
            terms << Db::quoted(list.searchColumn) + QStringLiteral(" <> ''");
    }
    if (!list.equalColumn.isEmpty()) {
        terms << Db::quoted(list.equalColumn) + QStringLiteral(" = :SQLEqual");
        w.binds << qMakePair(QStringLiteral(":SQLEqual"), list.equalValue);
    }
    if (!terms.isEmpty())
        w.sql = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    return w;
}

} // namespace

QList<LibraryStore::Record> LibraryStore::rows(const List &list, int offset, int limit)
{
    QList<Record> result;
    const char *key = keyColumn(list.table);
    if (!key || (!list.searchColumn.isEmpty() && !isColumn(list.table, list.searchColumn))
        || (!list.equalColumn.isEmpty() && !isColumn(list.table, list.equalColumn)))
        return result;
    QStringList columns = list.columns;
    if (!columns.contains(QLatin1String(key)))
        columns.prepend(QString::fromLatin1(key));
    QStringList quotedColumns;
    for (const QString &c : std::as_const(columns)) {
        if (!isColumn(list.table, c))
            return result;
        quotedColumns << Db::quoted(c);
    }
    const Where w = whereOf(list, Db::dialectOf(m_db), true);
    QString order = q(key);
    if (list.orderColumn && qstrcmp(list.orderColumn, key) != 0)
        order = q(list.orderColumn) + QStringLiteral(", ") + order;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT :SQLLimit OFFSET :SQLOffset")
                      .arg(quotedColumns.join(QStringLiteral(", ")), q(list.table), w.sql, order));
    for (const auto &b : w.binds)
        query.bindValue(b.first, b.second);
    query.bindValue(QStringLiteral(":SQLLimit"), limit);
    query.bindValue(QStringLiteral(":SQLOffset"), offset);
    if (!query.exec()) {
        m_error = query.lastError().text();
        return result;
    }
    while (query.next()) {
        Record r;
        for (int i = 0; i < columns.size(); ++i)
            r.insert(columns.at(i), query.value(i));
        result << r;
    }
    return result;
}

int LibraryStore::count(const List &list)
{
    if ((!list.searchColumn.isEmpty() && !isColumn(list.table, list.searchColumn))
        || (!list.equalColumn.isEmpty() && !isColumn(list.table, list.equalColumn)))
        return 0;
    const Where w = whereOf(list, Db::dialectOf(m_db), true);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT count(*) FROM %1%2").arg(q(list.table), w.sql));
    for (const auto &b : w.binds)
        query.bindValue(b.first, b.second);
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toInt();
}

int LibraryStore::count(const char *table)
{
    List list;
    list.table = table;
    return count(list);
}

int LibraryStore::locate(const List &list, const QString &column, const QString &prefix)
{
    const char *key = keyColumn(list.table);
    if (!key || !isColumn(list.table, column))
        return -1;
    const QString order = list.orderColumn ? QString::fromLatin1(list.orderColumn) : QString::fromLatin1(key);
    // The first match in the list's order ...
    List first = list;
    first.searchColumn = column;
    first.text = prefix;
    first.prefix = true;
    first.columns = QStringList{order};
    const QList<Record> found = rows(first, 0, 1);
    if (found.isEmpty())
        return -1;
    // ... and how many rows come before it there.
    const Where w = whereOf(list, Db::dialectOf(m_db), false);
    QString before = QStringLiteral("(%1 < :SQLOrder OR (%1 = :SQLOrder2 AND %2 < :SQLKey))").arg(Db::quoted(order), q(key));
    if (order == QLatin1String(key))
        before = QStringLiteral("%1 < :SQLKey").arg(q(key));
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT count(*) FROM %1%2 %3 %4")
                      .arg(q(list.table), w.sql, w.sql.isEmpty() ? QStringLiteral("WHERE") : QStringLiteral("AND"),
                           before));
    for (const auto &b : w.binds)
        query.bindValue(b.first, b.second);
    if (order != QLatin1String(key)) {
        query.bindValue(QStringLiteral(":SQLOrder"), found.first().value(order));
        query.bindValue(QStringLiteral(":SQLOrder2"), found.first().value(order));
    }
    query.bindValue(QStringLiteral(":SQLKey"), found.first().value(QString::fromLatin1(key)));
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool LibraryStore::fetch(const char *table, int key, Record *record)
{
    const char *keyName = keyColumn(table);
    const Schema::Table *t = Schema::findTable(QString::fromLatin1(table));
    if (!keyName || !t)
        return false;
    QStringList columns;
    for (const Schema::Column &c : t->columns)
        columns << Db::quoted(QString::fromLatin1(c.name));
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :SQLKey")
                      .arg(columns.join(QStringLiteral(", ")), q(table), q(keyName)));
    query.bindValue(QStringLiteral(":SQLKey"), key);
    if (!query.exec() || !query.next())
        return false;
    record->clear();
    for (size_t i = 0; i < t->columns.size(); ++i)
        record->insert(QString::fromLatin1(t->columns[i].name), query.value(int(i)));
    return true;
}

int LibraryStore::keyWhere(const char *table, const char *column, const QVariant &value)
{
    const char *keyName = keyColumn(table);
    if (!keyName || !isColumn(table, QString::fromLatin1(column)))
        return -1;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :SQLValue ORDER BY %1 LIMIT 1")
                      .arg(q(keyName), q(table), q(column)));
    query.bindValue(QStringLiteral(":SQLValue"), value);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toInt();
}

// --- Whole rows -------------------------------------------------------------------

bool LibraryStore::insert(const char *table, const Record &record)
{
    if (!checkFits(table, record))
        return false;
    QStringList columns, params;
    QList<QVariant> values;
    int i = 0;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it, ++i) {
        if (!isColumn(table, it.key()))
            return refuse(QStringLiteral("没有 %1 这一列").arg(it.key()));
        columns << Db::quoted(it.key());
        params << QStringLiteral(":SQLV%1").arg(i);
        values << bindable(it.value());
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(q(table), columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    for (int k = 0; k < values.size(); ++k)
        query.bindValue(params.at(k), values.at(k));
    QString why;
    if (!Db::exec(query, &why))
        return failed(QStringLiteral("保存失败"), why);
    return true;
}

bool LibraryStore::update(const char *table, const Record &record)
{
    const char *keyName = keyColumn(table);
    if (!keyName || !record.contains(QString::fromLatin1(keyName)))
        return refuse(QStringLiteral("没有指定要修改的记录"));
    if (!checkFits(table, record))
        return false;
    QStringList sets;
    QList<QPair<QString, QVariant>> binds;
    int i = 0;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it, ++i) {
        if (it.key() == QLatin1String(keyName))
            continue;
        if (!isColumn(table, it.key()))
            return refuse(QStringLiteral("没有 %1 这一列").arg(it.key()));
        const QString param = QStringLiteral(":SQLV%1").arg(i);
        sets << Db::quoted(it.key()) + QStringLiteral(" = ") + param;
        binds << qMakePair(param, bindable(it.value()));
    }
    if (sets.isEmpty())
        return true;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :SQLKey")
                      .arg(q(table), sets.join(QStringLiteral(", ")), q(keyName)));
    for (const auto &b : binds)
        query.bindValue(b.first, b.second);
    query.bindValue(QStringLiteral(":SQLKey"), record.value(QString::fromLatin1(keyName)));
    QString why;
    if (!Db::exec(query, &why))
        return failed(QStringLiteral("修改失败"), why);
    if (query.numRowsAffected() != 1)
        return refuse(QStringLiteral("该记录已不存在"));
    return true;
}

bool LibraryStore::raiseCounter(int kind, int next)
{
    const char *column = CoreStore::serialColumn(kind);
    if (!column)
        return refuse(QStringLiteral("没有这种编号"));
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE \"ZYBL_NextSNTable\" SET %1 = :SQLNext WHERE COALESCE(%1, 0) < :SQLNext2")
                      .arg(q(column)));
    query.bindValue(QStringLiteral(":SQLNext"), next);
    query.bindValue(QStringLiteral(":SQLNext2"), next);
    QString why;
    if (!Db::exec(query, &why))
        return failed(QStringLiteral("无法调整编号"), why);
    return true;
}

bool LibraryStore::lockForLoading()
{
    if (Db::dialectOf(m_db) != Dialect::PostgreSQL)
        return true;
    QString why;
    if (!Db::exec(m_db, QStringLiteral("SELECT pg_advisory_xact_lock(80080802)"), &why))
        return failed(QStringLiteral("无法锁定"), why);
    return true;
}

bool LibraryStore::syncAutoKey(const char *table)
{
    if (Db::dialectOf(m_db) != Dialect::PostgreSQL)
        return true; // SQLite's AUTOINCREMENT follows the largest key by itself
    const char *keyName = keyColumn(table);
    QSqlQuery query(m_db);
    // setval(..., false) when empty: the next key is then 1.
    const QString sql = QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                       "COALESCE((SELECT max(%3) FROM %4), 0) + 1, false)")
                            .arg(q(table), QString::fromLatin1(keyName), q(keyName), q(table));
    QString why;
    if (!query.exec(sql)) {
        why = query.lastError().text();
        return failed(QStringLiteral("无法调整编号"), why);
    }
    return true;
}

// --- Drugs, herbs, categories, formulas ---------------------------------------------

int LibraryStore::addKeyed(const char *table, int serialKind, Record record)
{
    // Refuse before a number is drawn, so that a refusal costs no number.
    if (!checkFits(table, record))
        return -1;
    const int key = CoreStore(m_db).nextSN(serialKind);
    if (key < 0) {
        refuse(QStringLiteral("无法取得新的编号,未保存!"));
        return -1;
    }
    record.insert(QString::fromLatin1(keyColumn(table)), key);
    return insert(table, record) ? key : -1;
}

int LibraryStore::addDrug(Record drug)
{
    if (drug.value(QStringLiteral("DrugName")).toString().trimmed().isEmpty()) {
        refuse(QStringLiteral("药物名称输入无效!"));
        return -1;
    }
    if (drug.value(QStringLiteral("PinYin")).toString().trimmed().isEmpty()) {
        refuse(QStringLiteral("药物拼音简写输入无效!"));
        return -1;
    }
    const double price = drug.value(QStringLiteral("UnitPrice")).toDouble();
    if (!std::isfinite(price) || price <= 0) {
        refuse(QStringLiteral("单价必须是大于0的数字!"));
        return -1;
    }
    return addKeyed(kDrugs, 1, drug);
}

int LibraryStore::addHerb(Record herb)
{
    if (herb.value(QStringLiteral("MC")).toString().trimmed().isEmpty()) {
        refuse(QStringLiteral("药物名称输入无效!"));
        return -1;
    }
    if (herb.value(QStringLiteral("PY")).toString().trimmed().isEmpty()) {
        refuse(QStringLiteral("药物拼音简写输入无效!"));
        return -1;
    }
    const double price = herb.value(QStringLiteral("DJ")).toDouble();
    if (!std::isfinite(price) || price <= 0) {
        refuse(QStringLiteral("单价必须是大于0的数字!"));
        return -1;
    }
    if (!herb.contains(QStringLiteral("TypeSN")))
        herb.insert(QStringLiteral("TypeSN"), -1);
    return addKeyed(kHerbs, 2, herb);
}

int LibraryStore::addFormula(Record formula)
{
    if (formula.value(QStringLiteral("MC")).toString().trimmed().isEmpty()) {
        refuse(QStringLiteral("必须输入方剂名称!"));
        return -1;
    }
    return addKeyed(kFormulas, 3, formula);
}

int LibraryStore::addHerbType(const QString &name, const QString &memo)
{
    if (name.trimmed().isEmpty()) {
        refuse(QStringLiteral("输入的名称无效!"));
        return -1;
    }
    const Record record{{QStringLiteral("Name"), name.trimmed()}, {QStringLiteral("Memo"), memo.trimmed()}};
    if (!checkFits(kHerbTypes, record))
        return -1;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO \"RECIPE_YP_ZYTypeLibrary\" (\"Name\", \"Memo\") VALUES (:SQLName, :SQLMemo) "
                                 "RETURNING \"RecordSN\""));
    query.bindValue(QStringLiteral(":SQLName"), name.trimmed());
    query.bindValue(QStringLiteral(":SQLMemo"), bindable(memo.trimmed()));
    QString why;
    if (!Db::exec(query, &why) || !query.next()) {
        failed(QStringLiteral("保存失败"), why);
        return -1;
    }
    return query.value(0).toInt();
}

bool LibraryStore::setValue(const char *table, int key, const char *column, const QVariant &value)
{
    return update(table, Record{{QString::fromLatin1(keyColumn(table)), key}, {QString::fromLatin1(column), value}});
}

bool LibraryStore::setPrice(const char *table, int key, const QString &priceText)
{
    double price = 0;
    if (!parsePrice(priceText, &price))
        return refuse(QStringLiteral("单价必须是大于0的数字!"));
    const char *column = qstrcmp(table, kDrugs) == 0 ? "UnitPrice" : "DJ";
    return setValue(table, key, column, price);
}

bool LibraryStore::setHerbType(int herbSN, int typeSN, const QString &typeName)
{
    return update(kHerbs, Record{{QStringLiteral("DrugSN"), herbSN}, {QStringLiteral("TypeSN"), typeSN},
                                 {QStringLiteral("TypeName"), typeName}});
}

namespace {

bool execBound(QSqlDatabase db, const QString &sql, const QList<QPair<QString, QVariant>> &binds, QString *why,
               int *affected = nullptr)
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const auto &b : binds)
        query.bindValue(b.first, b.second);
    if (!Db::exec(query, why))
        return false;
    if (affected)
        *affected = query.numRowsAffected();
    return true;
}

} // namespace

bool LibraryStore::deleteDrug(int drugSN)
{
    QString why;
    int affected = 0;
    if (!execBound(m_db, QStringLiteral("DELETE FROM \"RECIPE_YP_DrugLibrary\" WHERE \"DrugSN\" = :SQLKey"),
                   {{QStringLiteral(":SQLKey"), drugSN}}, &why, &affected))
        return failed(QStringLiteral("删除失败"), why);
    return affected == 1 ? true : refuse(QStringLiteral("该药物已不存在"));
}

bool LibraryStore::deleteHerb(int herbSN)
{
    return runAll([&] {
        QString why;
        int affected = 0;
        if (!execBound(m_db, QStringLiteral("DELETE FROM \"RECIPE_YP_FJZCItemLibrary\" WHERE \"ZYSN\" = :SQLKey"),
                       {{QStringLiteral(":SQLKey"), herbSN}}, &why)
            || !execBound(m_db, QStringLiteral("DELETE FROM \"RECIPE_YP_ZYLibrary\" WHERE \"DrugSN\" = :SQLKey"),
                          {{QStringLiteral(":SQLKey"), herbSN}}, &why, &affected))
            return failed(QStringLiteral("删除失败"), why);
        return affected == 1 ? true : refuse(QStringLiteral("该中药已不存在"));
    });
}

bool LibraryStore::deleteFormula(int formulaSN)
{
    return runAll([&] {
        QString why;
        int affected = 0;
        const QList<QPair<QString, QVariant>> key{{QStringLiteral(":SQLKey"), formulaSN}};
        if (!execBound(m_db, QStringLiteral("DELETE FROM \"RECIPE_YP_FJZCItemLibrary\" WHERE \"FJSN\" = :SQLKey"), key, &why)
            || !execBound(m_db, QStringLiteral("UPDATE \"ZYBL_ZD_ZYBZSZ\" SET \"FJSN\" = -1 WHERE \"FJSN\" = :SQLKey"), key, &why)
            || !execBound(m_db, QStringLiteral("DELETE FROM \"RECIPE_YP_FJLibrary\" WHERE \"RecordSN\" = :SQLKey"), key,
                          &why, &affected))
            return failed(QStringLiteral("删除失败"), why);
        return affected == 1 ? true : refuse(QStringLiteral("该方剂已不存在"));
    });
}

bool LibraryStore::deleteHerbType(int typeSN)
{
    return runAll([&] {
        QString why;
        int affected = 0;
        const QList<QPair<QString, QVariant>> key{{QStringLiteral(":SQLKey"), typeSN}};
        if (!execBound(m_db, QStringLiteral("UPDATE \"RECIPE_YP_ZYLibrary\" SET \"TypeSN\" = -1, \"TypeName\" = '' "
                                            "WHERE \"TypeSN\" = :SQLKey"), key, &why)
            || !execBound(m_db, QStringLiteral("DELETE FROM \"RECIPE_YP_ZYTypeLibrary\" WHERE \"RecordSN\" = :SQLKey"), key,
                          &why, &affected))
            return failed(QStringLiteral("删除失败"), why);
        return affected == 1 ? true : refuse(QStringLiteral("该分类已不存在"));
    });
}

QList<LibraryStore::Record> LibraryStore::herbTypes()
{
    List list;
    list.table = kHerbTypes;
    list.columns = {QStringLiteral("Name"), QStringLiteral("Memo")};
    return rows(list, 0, INT_MAX);
}

QList<LibraryStore::Record> LibraryStore::components(int formulaSN)
{
    List list;
    list.table = kComponents;
    list.columns = {QStringLiteral("FJSN"), QStringLiteral("ZYSN"), QStringLiteral("ZYName"), QStringLiteral("ZYValue"),
                    QStringLiteral("ZYUnit")};
    list.equalColumn = QStringLiteral("FJSN");
    list.equalValue = formulaSN;
    return rows(list, 0, INT_MAX);
}

bool LibraryStore::hasComponent(int formulaSN, int herbSN)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT 1 FROM \"RECIPE_YP_FJZCItemLibrary\" WHERE \"FJSN\" = :SQLFormula "
                                 "AND \"ZYSN\" = :SQLHerb LIMIT 1"));
    query.bindValue(QStringLiteral(":SQLFormula"), formulaSN);
    query.bindValue(QStringLiteral(":SQLHerb"), herbSN);
    return query.exec() && query.next();
}

int LibraryStore::addComponent(int formulaSN, const Record &herb, const QString &doseText)
{
    int dose = 0;
    if (!parseDose(doseText, &dose)) {
        refuse(QStringLiteral("用量必须是1到65535之间的整数!"));
        return -1;
    }
    const Record record{{QStringLiteral("FJSN"), formulaSN},
                        {QStringLiteral("ZYSN"), herb.value(QStringLiteral("DrugSN"))},
                        {QStringLiteral("ZYName"), TrimRight(herb.value(QStringLiteral("MC")).toString())},
                        {QStringLiteral("ZYValue"), dose},
                        {QStringLiteral("ZYUnit"), fitted(kComponents, "ZYUnit", TrimRight(herb.value(QStringLiteral("DW")).toString()))}};
    if (!checkFits(kComponents, record))
        return -1;
    QStringList columns, params;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO \"RECIPE_YP_FJZCItemLibrary\" (\"FJSN\", \"ZYSN\", \"ZYName\", \"ZYValue\", "
                                 "\"ZYUnit\") VALUES (:SQLFormula, :SQLHerb, :SQLName, :SQLValue, :SQLUnit) RETURNING \"RecordSN\""));
    query.bindValue(QStringLiteral(":SQLFormula"), formulaSN);
    query.bindValue(QStringLiteral(":SQLHerb"), record.value(QStringLiteral("ZYSN")));
    query.bindValue(QStringLiteral(":SQLName"), bindable(record.value(QStringLiteral("ZYName"))));
    query.bindValue(QStringLiteral(":SQLValue"), dose);
    query.bindValue(QStringLiteral(":SQLUnit"), bindable(record.value(QStringLiteral("ZYUnit"))));
    QString why;
    if (!Db::exec(query, &why) || !query.next()) {
        failed(QStringLiteral("保存失败"), why);
        return -1;
    }
    return query.value(0).toInt();
}

bool LibraryStore::deleteComponent(int recordSN)
{
    QString why;
    int affected = 0;
    if (!execBound(m_db, QStringLiteral("DELETE FROM \"RECIPE_YP_FJZCItemLibrary\" WHERE \"RecordSN\" = :SQLKey"),
                   {{QStringLiteral(":SQLKey"), recordSN}}, &why, &affected))
        return failed(QStringLiteral("删除失败"), why);
    return affected == 1 ? true : refuse(QStringLiteral("该组分已不存在"));
}

bool LibraryStore::replaceComponents(int formulaSN, const QList<Record> &list)
{
    QString why;
    if (!execBound(m_db, QStringLiteral("DELETE FROM \"RECIPE_YP_FJZCItemLibrary\" WHERE \"FJSN\" = :SQLKey"),
                   {{QStringLiteral(":SQLKey"), formulaSN}}, &why))
        return failed(QStringLiteral("删除失败"), why);
    for (Record r : list) {
        r.remove(QStringLiteral("RecordSN"));
        r.insert(QStringLiteral("FJSN"), formulaSN);
        if (!insert(kComponents, r))
            return false;
    }
    return true;
}

// --- Templates ----------------------------------------------------------------------

QList<LibraryStore::Record> LibraryStore::templates()
{
    List list;
    list.table = kTemplates;
    list.columns = {QStringLiteral("Name"), QStringLiteral("Usuage"), QStringLiteral("Inhibit")};
    return rows(list, 0, INT_MAX);
}

bool LibraryStore::addTemplate(const QString &name, const QString &usage, const QString &advice)
{
    if (TrimRight(name).trimmed().isEmpty())
        return refuse(QStringLiteral("必须输入模板名称才能保存!"));
    const Record record{{QStringLiteral("Name"), TrimRight(name)}, {QStringLiteral("Usuage"), TrimRight(usage)},
                        {QStringLiteral("Inhibit"), TrimRight(advice)}};
    if (!checkFits(kTemplates, record))
        return false;
    if (!CoreStore(m_db).addUsageTemplate(name, usage, advice))
        return refuse(QStringLiteral("模板保存失败!"));
    return true;
}

bool LibraryStore::deleteTemplate(int recordSN)
{
    QString why;
    int affected = 0;
    if (!execBound(m_db, QStringLiteral("DELETE FROM \"ZYBL_CFYZTemplate\" WHERE \"RecordSN\" = :SQLKey"),
                   {{QStringLiteral(":SQLKey"), recordSN}}, &why, &affected))
        return failed(QStringLiteral("删除失败"), why);
    return affected == 1 ? true : refuse(QStringLiteral("该模板已不存在"));
}

// --- Departments, wards and beds ----------------------------------------------------

QList<LibraryStore::Section> LibraryStore::sections()
{
    QList<Section> result;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT \"RecordSN\", \"SectionName\" FROM \"GLOBAL_SectionLib\" ORDER BY \"RecordSN\"")))
        return result;
    while (query.next())
        result.append({query.value(0).toInt(), query.value(1).toString().trimmed()});
    return result;
}

QList<LibraryStore::Record> LibraryStore::beds(int sectionSN)
{
    List list;
    list.table = kBeds;
    list.columns = {QStringLiteral("SectionSN"), QStringLiteral("WardName"), QStringLiteral("BedName"),
                    QStringLiteral("Memo")};
    if (sectionSN != -1) { // -1: the beds of every department
        list.equalColumn = QStringLiteral("SectionSN");
        list.equalValue = sectionSN;
    }
    return rows(list, 0, INT_MAX);
}

int LibraryStore::addBed(int sectionSN, const QString &bedName, const QString &wardName, const QString &memo)
{
    if (bedName.trimmed().isEmpty()) {
        refuse(QStringLiteral("你必须输入病床名称才能添加!"));
        return -1;
    }
    const Record record{{QStringLiteral("SectionSN"), sectionSN}, {QStringLiteral("BedName"), bedName.trimmed()},
                        {QStringLiteral("WardName"), wardName.trimmed()}, {QStringLiteral("Memo"), memo.trimmed()}};
    if (!checkFits(kBeds, record))
        return -1;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO \"ZYBL_WardBedLibrary\" (\"SectionSN\", \"WardName\", \"BedName\", \"Memo\") "
                                 "VALUES (:SQLSection, :SQLWard, :SQLBed, :SQLMemo) RETURNING \"RecordSN\""));
    query.bindValue(QStringLiteral(":SQLSection"), sectionSN);
    query.bindValue(QStringLiteral(":SQLWard"), bindable(record.value(QStringLiteral("WardName"))));
    query.bindValue(QStringLiteral(":SQLBed"), bindable(record.value(QStringLiteral("BedName"))));
    query.bindValue(QStringLiteral(":SQLMemo"), bindable(record.value(QStringLiteral("Memo"))));
    QString why;
    if (!Db::exec(query, &why) || !query.next()) {
        failed(QStringLiteral("保存失败"), why);
        return -1;
    }
    return query.value(0).toInt();
}

bool LibraryStore::bedHeld(int recordSN)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT 1 FROM \"ZYBL_CaseLibrary\" WHERE \"BedNoSN\" = :SQLBed "
                                 "AND COALESCE(\"HasOuted\", 0) = 0 LIMIT 1"));
    query.bindValue(QStringLiteral(":SQLBed"), recordSN);
    return query.exec() && query.next();
}

bool LibraryStore::deleteBed(int recordSN)
{
    // The check and the delete in one write transaction, so that an admission
    // on another workstation cannot slip in between.
    return runAll([&] {
        if (bedHeld(recordSN))
            return refuse(QStringLiteral("该床位上有在院病人,不能删除!"));
        QString why;
        int affected = 0;
        if (!execBound(m_db, QStringLiteral("DELETE FROM \"ZYBL_WardBedLibrary\" WHERE \"RecordSN\" = :SQLKey"),
                       {{QStringLiteral(":SQLKey"), recordSN}}, &why, &affected))
            return failed(QStringLiteral("删除失败"), why);
        return affected == 1 ? true : refuse(QStringLiteral("该床位已不存在"));
    });
}
