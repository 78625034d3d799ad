#include "core/feestore.h"

#include "core/database.h"
#include "core/schema.h"
#include "core/shareddefs.h"

#include <QSqlQuery>
#include <cmath>

namespace {

QString databaseError(const QString &detail)
{
    return QStringLiteral("数据库写入失败: ") + detail;
}

int limit(const char *table, const char *column)
{
    return Schema::maxLength(QString::fromLatin1(table), QString::fromLatin1(column));
}

} // namespace

bool FeeStore::isReserved(int categorySN)
{
    return categorySN == kFeeCategoryHerbal || categorySN == kFeeCategoryWestern;
}

QString FeeStore::insureName(int level)
{
    switch (level) {
    case 1: return QStringLiteral("保险甲");
    case 2: return QStringLiteral("保险乙");
    case 3: return QStringLiteral("保险丙");
    default: return QString();
    }
}

QString FeeStore::pinYinCode(const QString &text)
{
    return text.trimmed().toUpper().left(limit("ZYBL_Fee2LevelLibrary", "PinYin"));
}

QList<FeeStore::Category> FeeStore::categories(bool *ok)
{
    QList<Category> list;
    QSqlQuery q(m_db);
    const bool done = q.exec(QStringLiteral("SELECT \"RecordSN\", \"Name\", \"PinYin\" FROM \"ZYBL_Fee1LevelLibrary\" "
                                            "ORDER BY \"RecordSN\""));
    while (done && q.next())
        list << Category{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    if (ok)
        *ok = done;
    return list;
}

QList<FeeStore::Item> FeeStore::items(int categorySN, bool *ok)
{
    QList<Item> list;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT \"RecordSN\", \"To1LibSN\", \"Name\", \"PinYin\", \"Fee\", \"Unit\", \"InsureLevel\" "
                             "FROM \"ZYBL_Fee2LevelLibrary\" WHERE \"To1LibSN\" = :SQLTo1LibSN ORDER BY \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLTo1LibSN"), categorySN);
    const bool done = q.exec();
    while (done && q.next())
        list << Item{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toDouble(), q.value(5).toString(), q.value(6).toInt()};
    if (ok)
        *ok = done;
    return list;
}

int FeeStore::addCategory(const QString &name, const QString &pinYin, QString *error)
{
    if (name.trimmed().isEmpty() || name.size() > limit("ZYBL_Fee1LevelLibrary", "Name")) {
        if (error)
            *error = QStringLiteral("输入的一级收费类别无效!");
        return -1;
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_Fee1LevelLibrary\" (\"Name\", \"PinYin\") VALUES (:SQLName, :SQLPinYin) "
                             "RETURNING \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLName"), name);
    q.bindValue(QStringLiteral(":SQLPinYin"), pinYinCode(pinYin));
    QString why;
    if (!Db::exec(q, &why) || !q.next()) {
        if (error)
            *error = databaseError(why);
        return -1;
    }
    return q.value(0).toInt();
}

int FeeStore::addItem(const Item &item, QString *error)
{
    auto refuse = [&](const QString &reason) {
        if (error)
            *error = reason;
        return -1;
    };
    if (isReserved(item.categorySN))
        return refuse(QStringLiteral("系统设置中药费，西药费用来住院费用记帐专用，你不能在它下面设置二级收费!"));
    const QString name = item.name.trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("你必须输入二级收费项目名称才能新增它!"));
    if (name.size() > limit("ZYBL_Fee2LevelLibrary", "Name"))
        return refuse(QStringLiteral("二级收费项目名称无效,不能超过%1个字符!").arg(limit("ZYBL_Fee2LevelLibrary", "Name")));
    const QString unit = item.unit.trimmed();
    if (unit.isEmpty())
        return refuse(QStringLiteral("你必须输入二级收费项目单位才能新增它!"));
    if (unit.size() > limit("ZYBL_Fee2LevelLibrary", "Unit"))
        return refuse(QStringLiteral("二级收费项目单位无效,不能超过%1个字符!").arg(limit("ZYBL_Fee2LevelLibrary", "Unit")));
    if (!std::isfinite(item.fee) || item.fee <= 0)
        return refuse(QStringLiteral("你输入二级收费金额必须大于0!"));
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_Fee2LevelLibrary\" (\"To1LibSN\", \"Name\", \"PinYin\", \"Unit\", \"Fee\", "
                             "\"InsureLevel\") VALUES (:SQLTo1LibSN, :SQLName, :SQLPinYin, :SQLUnit, :SQLFee, :SQLInsure) "
                             "RETURNING \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLTo1LibSN"), item.categorySN);
    q.bindValue(QStringLiteral(":SQLName"), name);
    q.bindValue(QStringLiteral(":SQLPinYin"), pinYinCode(item.pinYin));
    q.bindValue(QStringLiteral(":SQLUnit"), unit);
    q.bindValue(QStringLiteral(":SQLFee"), item.fee);
    q.bindValue(QStringLiteral(":SQLInsure"), item.insureLevel);
    QString why;
    if (!Db::exec(q, &why) || !q.next())
        return refuse(databaseError(why));
    return q.value(0).toInt();
}

bool FeeStore::updateItem(const Item &item, QString *error)
{
    if (!std::isfinite(item.fee) || item.fee <= 0) {
        if (error)
            *error = QStringLiteral("你输入二级收费金额必须大于0!");
        return false;
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"ZYBL_Fee2LevelLibrary\" SET \"PinYin\" = :SQLPinYin, \"Fee\" = :SQLFee, \"Unit\" = :SQLUnit, "
                             "\"InsureLevel\" = :SQLInsure WHERE \"RecordSN\" = :SQLKey"));
    q.bindValue(QStringLiteral(":SQLPinYin"), pinYinCode(item.pinYin));
    q.bindValue(QStringLiteral(":SQLFee"), item.fee);
    q.bindValue(QStringLiteral(":SQLUnit"), item.unit.trimmed());
    q.bindValue(QStringLiteral(":SQLInsure"), item.insureLevel);
    q.bindValue(QStringLiteral(":SQLKey"), item.sn);
    QString why;
    if (!Db::exec(q, &why) || q.numRowsAffected() != 1) {
        if (error)
            *error = databaseError(why);
        return false;
    }
    return true;
}

FeeStore::Result FeeStore::deleteCategory(int categorySN, QString *error)
{
    if (isReserved(categorySN)) {
        if (error)
            *error = QStringLiteral("系统设置中药费，西药费用来住院费用记帐专用，你不能删除!");
        return Result::Reserved;
    }
    QString why;
    if (!Db::beginWrite(m_db, &why)) {
        if (error)
            *error = databaseError(why);
        return Result::Failed;
    }
    auto end = [&](Result result, const QString &reason) {
        Db::rollback(m_db);
        if (error)
            *error = reason;
        return result;
    };
    // Charges keep the keys of their category and item; the statement names them through these rows.
    QSqlQuery used(m_db);
    used.prepare(QStringLiteral("SELECT count(*) FROM \"ZYBL_FeeMemo\" WHERE \"Fee1SN\" = :SQLKey OR \"Fee2SN\" IN "
                                "(SELECT \"RecordSN\" FROM \"ZYBL_Fee2LevelLibrary\" WHERE \"To1LibSN\" = :SQLKey2)"));
    used.bindValue(QStringLiteral(":SQLKey"), categorySN);
    used.bindValue(QStringLiteral(":SQLKey2"), categorySN);
    if (!Db::exec(used, &why) || !used.next())
        return end(Result::Failed, databaseError(why));
    if (used.value(0).toLongLong() > 0)
        return end(Result::InUse, QStringLiteral("该收费类别或其下属项目已有病人的记帐记录,删除后费用帐单将无法列出其名称,不能删除!"));
    used.finish();
    QSqlQuery items(m_db);
    items.prepare(QStringLiteral("DELETE FROM \"ZYBL_Fee2LevelLibrary\" WHERE \"To1LibSN\" = :SQLKey"));
    items.bindValue(QStringLiteral(":SQLKey"), categorySN);
    QSqlQuery category(m_db);
    category.prepare(QStringLiteral("DELETE FROM \"ZYBL_Fee1LevelLibrary\" WHERE \"RecordSN\" = :SQLKey"));
    category.bindValue(QStringLiteral(":SQLKey"), categorySN);
    if (!Db::exec(items, &why) || !Db::exec(category, &why) || !Db::commit(m_db, &why))
        return end(Result::Failed, databaseError(why));
    return Result::Done;
}

FeeStore::Result FeeStore::deleteItem(int itemSN, QString *error)
{
    QSqlQuery q(m_db);
    // One conditional statement: a charge booked meanwhile on another workstation keeps the item.
    q.prepare(QStringLiteral("DELETE FROM \"ZYBL_Fee2LevelLibrary\" WHERE \"RecordSN\" = :SQLKey AND NOT EXISTS "
                             "(SELECT 1 FROM \"ZYBL_FeeMemo\" WHERE \"Fee2SN\" = :SQLKey2)"));
    q.bindValue(QStringLiteral(":SQLKey"), itemSN);
    q.bindValue(QStringLiteral(":SQLKey2"), itemSN);
    QString why;
    if (!Db::exec(q, &why)) {
        if (error)
            *error = databaseError(why);
        return Result::Failed;
    }
    if (q.numRowsAffected() != 1) {
        if (error)
            *error = QStringLiteral("该收费项目已有病人的记帐记录,删除后费用帐单将无法列出其名称,不能删除!");
        return Result::InUse;
    }
    return Result::Done;
}
