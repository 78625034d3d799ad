/*
 * Reads prescription headers and their items into Recipe and Item values, and writes them back
 * under the rule that a booked prescription (HasExecuted nonzero) is not changed. The readers
 * build one SELECT from the shared column lists and map each row with readRecipe or readItem. The
 * writers clear m_error, check lengths and ranges with checkFits where they insert, and record any
 * refusal or driver failure through refuse or fail for lastError. addRecipe and deleteRecipe run
 * inside a Db::beginWrite transaction. Each item change is a single guarded statement, and when it
 * touches no row a follow-up read classifies the result as Booked, Refused or Failed.
 */
#include "recipe/recipestore.h"

#include "core/corestore.h"
#include "core/database.h"
#include "core/librarystore.h"
#include "core/schema.h"

#include <QSqlError>
#include <cmath>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Serial kind handed to CoreStore::nextSN by nextRecipeSN.
constexpr int kRecipeSerial = 4;

// Gives every bound text column a string: a null QString becomes an empty literal, and any other
// text passes unchanged.
QString stored(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// readItem reads these columns by position 0 to 9, so their order and readItem's indexes must
// change together. Every query that uses this list must alias the item table as i.
const QString kItemColumns = QStringLiteral(
    "i.\"RecordSN\", i.\"RecipeSN\", i.\"DrugSN\", i.\"DrugName\", i.\"GG\", i.\"DW\", i.\"Count\", i.\"Price\", "
    "i.\"Usuage\", i.\"GroupFlag\"");
// Items with an empty GroupFlag sort as group 0, then by key. For example, keys 5, 3 and 7 with
// GroupFlags NULL, 1 and 0 come out as 5, 7, 3.
const QString kPageOrder = QStringLiteral("COALESCE(i.\"GroupFlag\", 0), i.\"RecordSN\"");

// Maps one row laid out as kItemColumns. A NULL GroupFlag becomes kNoGroup, which insertItem
// writes back as NULL.
RecipeStore::Item readItem(const QSqlQuery &q)
{
    RecipeStore::Item item;
    item.recordSN = q.value(0).toInt();
    item.recipeSN = q.value(1).toInt();
    item.drugSN = q.value(2).toInt();
    item.drugName = q.value(3).toString();
    item.gg = q.value(4).toString();
    item.dw = q.value(5).toString();
    item.count = q.value(6).toInt();
    item.price = q.value(7).toDouble();
    item.usage = q.value(8).toString();
    item.groupFlag = q.value(9).isNull() ? RecipeStore::kNoGroup : q.value(9).toInt();
    return item;
}

// Serves both as the SELECT list and as addRecipe's INSERT column list, so readRecipe's indexes
// and the VALUES placeholders follow this order.
const QString kRecipeColumns = QStringLiteral(
    "\"RecordSN\", \"PatientID\", \"PatientName\", \"DoctorSN\", \"DoctorName\", \"Date\", \"Inhibit\", "
    "\"TypeFlag\", \"Count\", \"HasExecuted\"");

// NULL DoctorSN and TypeFlag become -1, and any nonzero HasExecuted counts as executed.
RecipeStore::Recipe readRecipe(const QSqlQuery &q)
{
    RecipeStore::Recipe r;
    r.recordSN = q.value(0).toInt();
    r.patientID = q.value(1).toInt();
    r.patientName = q.value(2).toString();
    r.doctorSN = q.value(3).isNull() ? -1 : q.value(3).toInt();
    r.doctorName = q.value(4).toString();
    r.date = Db::dateTimeFromDb(q.value(5));
    r.inhibit = q.value(6).toString();
    r.typeFlag = q.value(7).isNull() ? -1 : q.value(7).toInt();
    r.count = q.value(8).toInt();
    r.executed = q.value(9).toInt() != 0;
    return r;
}

// The prescription's items may change only while it exists and is not booked.
const QString kNotBooked = QStringLiteral(
    "EXISTS (SELECT 1 FROM \"ZYBL_RecipeLibrary\" r WHERE r.\"RecordSN\" = %1 AND r.\"HasExecuted\" = 0)");

} // namespace

bool RecipeStore::parseCount(const QString &text, int *count)
{
    return LibraryStore::parseDose(text, count);
}

bool RecipeStore::parsePrice(const QString &text, double *price)
{
    return LibraryStore::parsePrice(text, price);
}

// A non-positive limit from Schema::maxLength means checkFits does not check that column.
int RecipeStore::advisoryLimit()
{
    return Schema::maxLength(QStringLiteral("ZYBL_RecipeLibrary"), QStringLiteral("Inhibit"));
}

int RecipeStore::usageLimit()
{
    return Schema::maxLength(QStringLiteral("ZYBL_RecipeItem"), QStringLiteral("Usuage"));
}

// addRecipe refuses a negative recordSN, so a failed draw here reaches the operator as that
// refusal rather than as a failed insert.
int RecipeStore::nextRecipeSN()
{
    return CoreStore(m_db).nextSN(kRecipeSerial);
}

// On a failed exec the list is empty and ok is false; only ok tells an unreadable case from one
// without prescriptions.
QList<RecipeStore::Recipe> RecipeStore::recipesOfCase(int caseNumber, bool *ok)
{
    QList<Recipe> list;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kRecipeColumns
              + QStringLiteral(" FROM \"ZYBL_RecipeLibrary\" WHERE \"PatientID\" = :SQLPatientID "
                               "ORDER BY \"Date\", \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLPatientID"), caseNumber);
    const bool read = q.exec();
    while (read && q.next())
        list.append(readRecipe(q));
    if (ok)
        *ok = read;
    return list;
}

// Returns false both when the query fails and when no row matches. Passing a null recipe only
// tests for existence. deleteRecipe relies on this inside its transaction, and addItem relies on
// it before and after its insert.
bool RecipeStore::fetch(int recipeSN, Recipe *recipe)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kRecipeColumns
              + QStringLiteral(" FROM \"ZYBL_RecipeLibrary\" WHERE \"RecordSN\" = :SQLRecipeSN"));
    q.bindValue(QStringLiteral(":SQLRecipeSN"), recipeSN);
    if (!q.exec() || !q.next())
        return false;
    if (recipe)
        *recipe = readRecipe(q);
    return true;
}

QList<RecipeStore::Item> RecipeStore::items(int recipeSN, bool *ok)
{
    QList<Item> list;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kItemColumns
              + QStringLiteral(" FROM \"ZYBL_RecipeItem\" i WHERE i.\"RecipeSN\" = :SQLRecipeSN ORDER BY ")
              + kPageOrder);
    q.bindValue(QStringLiteral(":SQLRecipeSN"), recipeSN);
    const bool read = q.exec();
    while (read && q.next())
        list.append(readItem(q));
    if (ok)
        *ok = read;
    return list;
}

// Orders by key alone, so GroupFlag plays no part here, unlike items().
QList<RecipeStore::Item> RecipeStore::itemsInTableOrder(int recipeSN, bool *ok)
{
    QList<Item> list;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kItemColumns
              + QStringLiteral(" FROM \"ZYBL_RecipeItem\" i WHERE i.\"RecipeSN\" = :SQLRecipeSN "
                               "ORDER BY i.\"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLRecipeSN"), recipeSN);
    const bool read = q.exec();
    while (read && q.next())
        list.append(readItem(q));
    if (ok)
        *ok = read;
    return list;
}

// Rows arrive sorted by RecipeSN and then in page order, and each is appended in arrival order, so
// every list keeps page order. A prescription without items gets no entry in the hash.
QHash<int, QList<RecipeStore::Item>> RecipeStore::itemsOfCase(int caseNumber, bool *ok)
{
    QHash<int, QList<Item>> byRecipe;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kItemColumns
              + QStringLiteral(" FROM \"ZYBL_RecipeItem\" i JOIN \"ZYBL_RecipeLibrary\" r "
                               "ON r.\"RecordSN\" = i.\"RecipeSN\" WHERE r.\"PatientID\" = :SQLPatientID "
                               "ORDER BY i.\"RecipeSN\", ")
              + kPageOrder);
    q.bindValue(QStringLiteral(":SQLPatientID"), caseNumber);
    const bool read = q.exec();
    while (read && q.next()) {
        Item item = readItem(q);
        byRecipe[item.recipeSN].append(item);
    }
    if (ok)
        *ok = read;
    return byRecipe;
}

// A failed query also yields false, so this cannot tell an absent drug from an unreadable table.
bool RecipeStore::hasDrug(int recipeSN, int drugSN)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM \"ZYBL_RecipeItem\" WHERE \"RecipeSN\" = :SQLRecipeSN "
                             "AND \"DrugSN\" = :SQLDrugSN"));
    q.bindValue(QStringLiteral(":SQLRecipeSN"), recipeSN);
    q.bindValue(QStringLiteral(":SQLDrugSN"), drugSN);
    return q.exec() && q.next();
}

// Joins the step with the driver text, giving "what: driverText", or just "what" when the driver
// gave nothing. It returns false so that bool writers can return its result directly.
bool RecipeStore::fail(const QString &what, const QString &driverText)
{
    m_error = driverText.isEmpty() ? what : what + QStringLiteral(": ") + driverText;
    return false;
}

bool RecipeStore::refuse(const QString &text)
{
    m_error = text;
    return false;
}

// Stops at the first breach and leaves that breach's message in m_error. A price of 0 passes here,
// because only a negative or non-finite price is refused.
bool RecipeStore::checkFits(const Recipe &recipe, const QList<Item> &items)
{
    // Lengths are counted in QString characters. For example, with a limit of 50, a 51-character
    // name is too long, while with a limit of 0 nothing is.
    const auto tooLong = [](const char *table, const char *column, const QString &text) {
        const int n = Schema::maxLength(QString::fromLatin1(table), QString::fromLatin1(column));
        return n > 0 && text.size() > n;
    };
    if (tooLong("ZYBL_RecipeLibrary", "Inhibit", recipe.inhibit))
        return refuse(QStringLiteral("处方医嘱不能超过%1个字!").arg(advisoryLimit()));
    if (tooLong("ZYBL_RecipeLibrary", "PatientName", recipe.patientName)
        || tooLong("ZYBL_RecipeLibrary", "DoctorName", recipe.doctorName))
        return refuse(QStringLiteral("病人或医师姓名过长,无法保存处方!"));
    // Counts must lie between 1 and 65535; 0 and 65536 are both refused.
    if (recipe.count < 1 || recipe.count > 65535)
        return refuse(QStringLiteral("处方的次数或副数无效!"));
    for (const Item &item : items) {
        if (tooLong("ZYBL_RecipeItem", "Usuage", item.usage))
            return refuse(QStringLiteral("药物用法不能超过%1个字!").arg(usageLimit()));
        if (tooLong("ZYBL_RecipeItem", "DrugName", item.drugName) || tooLong("ZYBL_RecipeItem", "GG", item.gg)
            || tooLong("ZYBL_RecipeItem", "DW", item.dw))
            return refuse(QStringLiteral("药物 %1 的名称、规格或单位过长!").arg(item.drugName.trimmed()));
        if (item.count < 1 || item.count > 65535)
            return refuse(QStringLiteral("药物 %1 的用量无效!").arg(item.drugName.trimmed()));
        if (!std::isfinite(item.price) || item.price < 0)
            return refuse(QStringLiteral("药物 %1 的单价无效!").arg(item.drugName.trimmed()));
    }
    return true;
}

namespace {

// RecordSN is not bound, so the database assigns each item's key. The recipeSN argument, not
// item.recipeSN, ties the row to the new header.
bool insertItem(QSqlDatabase &db, const RecipeStore::Item &item, int recipeSN, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_RecipeItem\" (\"RecipeSN\", \"DrugSN\", \"DrugName\", \"GG\", \"DW\", "
                             "\"Count\", \"Price\", \"Usuage\", \"GroupFlag\") VALUES (:SQLRecipeSN, :SQLDrugSN, "
                             ":SQLDrugName, :SQLGG, :SQLDW, :SQLCount, :SQLPrice, :SQLUsage, :SQLGroupFlag)"));
    q.bindValue(QStringLiteral(":SQLRecipeSN"), recipeSN);
    q.bindValue(QStringLiteral(":SQLDrugSN"), item.drugSN);
    q.bindValue(QStringLiteral(":SQLDrugName"), stored(item.drugName));
    q.bindValue(QStringLiteral(":SQLGG"), stored(item.gg));
    q.bindValue(QStringLiteral(":SQLDW"), stored(item.dw));
    q.bindValue(QStringLiteral(":SQLCount"), item.count);
    q.bindValue(QStringLiteral(":SQLPrice"), item.price);
    q.bindValue(QStringLiteral(":SQLUsage"), stored(item.usage));
    // A null QVariant of int type writes NULL for kNoGroup, and any other flag is stored as given.
    q.bindValue(QStringLiteral(":SQLGroupFlag"),
                item.groupFlag == RecipeStore::kNoGroup ? QVariant(QMetaType::fromType<int>()) : QVariant(item.groupFlag));
    return Db::exec(q, error);
}

} // namespace

// The number and field checks run before the transaction opens, so a refusal leaves nothing to
// roll back. The header is inserted before its items.
bool RecipeStore::addRecipe(const Recipe &recipe, const QList<Item> &items)
{
    m_error.clear();
    if (recipe.recordSN < 0)
        return refuse(QStringLiteral("无法取得新的处方号!"));
    if (!checkFits(recipe, items))
        return false;
    QString error;
    if (!Db::beginWrite(m_db, &error))
        return fail(QStringLiteral("无法保存处方"), error);
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_RecipeLibrary\" (") + kRecipeColumns
              + QStringLiteral(") VALUES (:SQLRecordSN, :SQLPatientID, :SQLPatientName, :SQLDoctorSN, :SQLDoctorName, "
                               ":SQLDate, :SQLInhibit, :SQLTypeFlag, :SQLCount, :SQLExecuted)"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recipe.recordSN);
    q.bindValue(QStringLiteral(":SQLPatientID"), recipe.patientID);
    q.bindValue(QStringLiteral(":SQLPatientName"), stored(recipe.patientName));
    q.bindValue(QStringLiteral(":SQLDoctorSN"), recipe.doctorSN);
    q.bindValue(QStringLiteral(":SQLDoctorName"), stored(recipe.doctorName));
    q.bindValue(QStringLiteral(":SQLDate"), Db::toDb(recipe.date));
    q.bindValue(QStringLiteral(":SQLInhibit"), stored(recipe.inhibit));
    q.bindValue(QStringLiteral(":SQLTypeFlag"), recipe.typeFlag);
    q.bindValue(QStringLiteral(":SQLCount"), recipe.count);
    q.bindValue(QStringLiteral(":SQLExecuted"), recipe.executed ? 1 : 0);
    bool ok = Db::exec(q, &error);
    // Stops at the first failed item. error then holds that insert's driver text, and the rollback
    // below discards the header and the items already written.
    for (int i = 0; ok && i < items.size(); ++i)
        ok = insertItem(m_db, items.at(i), recipe.recordSN, &error);
    if (ok)
        ok = Db::commit(m_db, &error);
    if (!ok) {
        Db::rollback(m_db);
        return fail(QStringLiteral("无法保存处方"), error);
    }
    return true;
}

// Reads the header inside the transaction, so the booked check and the deletes see the same state
// as far as the transaction isolates them.
RecipeStore::Change RecipeStore::deleteRecipe(int recipeSN)
{
    m_error.clear();
    QString error;
    if (!Db::beginWrite(m_db, &error)) {
        fail(QStringLiteral("无法删除处方"), error);
        return Change::Failed;
    }
    Recipe recipe;
    if (!fetch(recipeSN, &recipe)) {
        Db::rollback(m_db);
        refuse(QStringLiteral("该处方已不存在!"));
        return Change::Failed;
    }
    if (recipe.executed) {
        Db::rollback(m_db);
        refuse(QStringLiteral("该处方已住院记帐,你不能做任何改动!"));
        return Change::Booked;
    }
    const QStringList statements = {
        QStringLiteral("DELETE FROM \"ZYBL_RecipeItem\" WHERE \"RecipeSN\" = :SQLRecipeSN"),
        QStringLiteral("DELETE FROM \"ZYBL_FavoriteRecipe\" WHERE \"RecipeSN\" = :SQLRecipeSN"),
        QStringLiteral("DELETE FROM \"ZYBL_RecipeLibrary\" WHERE \"RecordSN\" = :SQLRecipeSN AND \"HasExecuted\" = 0"),
    };
    bool ok = true;
    // Overwritten after each statement, so after the loop it holds the affected-row count of the
    // last statement, the header delete.
    int headers = 0;
    for (const QString &sql : statements) {
        QSqlQuery q(m_db);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":SQLRecipeSN"), recipeSN);
        ok = Db::exec(q, &error);
        if (!ok)
            break;
        headers = q.numRowsAffected();
    }
    // The header delete also requires HasExecuted = 0. If a booking came in after the fetch, it
    // removes no row, and the rollback restores the items and favourites already deleted.
    if (ok && headers != 1) {
        Db::rollback(m_db);
        refuse(QStringLiteral("该处方已住院记帐,你不能做任何改动!"));
        return Change::Booked;
    }
    if (ok)
        ok = Db::commit(m_db, &error);
    if (!ok) {
        Db::rollback(m_db);
        fail(QStringLiteral("无法删除处方"), error);
        return Change::Failed;
    }
    return Change::Done;
}

// The header is fetched to confirm it exists and to give checkFits the names and advice to
// measure.
RecipeStore::Change RecipeStore::addItem(const Item &item)
{
    m_error.clear();
    Recipe header;
    if (!fetch(item.recipeSN, &header)) {
        refuse(QStringLiteral("该处方已不存在!"));
        return Change::Failed;
    }
    // Forced to 1 so the header's own count range never refuses an item being added.
    header.count = 1;
    if (!checkFits(header, {item}))
        return Change::Refused;
    // One statement: the prescription must still be unbooked and must not hold the drug yet.
    QSqlQuery q(m_db);
    // INSERT ... SELECT with a WHERE inserts no row when the prescription is booked or gone, or
    // when it already holds the drug. The placeholders are cast to column types in the select
    // list, and each repeated value gets its own placeholder name. GroupFlag is omitted, so it
    // stays NULL and reads back as kNoGroup.
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_RecipeItem\" (\"RecipeSN\", \"DrugSN\", \"DrugName\", \"GG\", \"DW\", "
                             "\"Count\", \"Price\", \"Usuage\") SELECT CAST(:SQLRecipeSN AS INTEGER), "
                             "CAST(:SQLDrugSN AS INTEGER), CAST(:SQLDrugName AS VARCHAR(50)), CAST(:SQLGG AS VARCHAR(50)), "
                             "CAST(:SQLDW AS VARCHAR(50)), CAST(:SQLCount AS INTEGER), CAST(:SQLPrice AS DOUBLE PRECISION), "
                             "CAST(:SQLUsage AS VARCHAR(250)) WHERE ")
              + kNotBooked.arg(QStringLiteral("CAST(:SQLRecipeSN2 AS INTEGER)"))
              + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM \"ZYBL_RecipeItem\" d WHERE d.\"RecipeSN\" = "
                               "CAST(:SQLRecipeSN3 AS INTEGER) AND d.\"DrugSN\" = CAST(:SQLDrugSN2 AS INTEGER))"));
    q.bindValue(QStringLiteral(":SQLRecipeSN"), item.recipeSN);
    q.bindValue(QStringLiteral(":SQLDrugSN"), item.drugSN);
    q.bindValue(QStringLiteral(":SQLDrugName"), stored(item.drugName));
    q.bindValue(QStringLiteral(":SQLGG"), stored(item.gg));
    q.bindValue(QStringLiteral(":SQLDW"), stored(item.dw));
    q.bindValue(QStringLiteral(":SQLCount"), item.count);
    q.bindValue(QStringLiteral(":SQLPrice"), item.price);
    q.bindValue(QStringLiteral(":SQLUsage"), stored(item.usage));
    q.bindValue(QStringLiteral(":SQLRecipeSN2"), item.recipeSN);
    q.bindValue(QStringLiteral(":SQLRecipeSN3"), item.recipeSN);
    q.bindValue(QStringLiteral(":SQLDrugSN2"), item.drugSN);
    QString error;
    if (!Db::exec(q, &error)) {
        fail(QStringLiteral("无法增加药物"), error);
        return Change::Failed;
    }
    // No row was added: a re-read header that shows the booking gives Booked; otherwise the drug
    // is taken as already present.
    if (q.numRowsAffected() == 1)
        return Change::Done;
    if (fetch(item.recipeSN, &header) && header.executed) {
        refuse(QStringLiteral("该处方已住院记帐,你不能做任何改动!"));
        return Change::Booked;
    }
    refuse(QStringLiteral("你选择增加的药物处方中已包含,你可以调整其用量!"));
    return Change::Refused;
}

// sql is an UPDATE or DELETE without a WHERE. The key match, the unbooked check on the item's own
// prescription and the optional condition are all appended. An invalid value binds nothing, as
// deleteItem passes.
RecipeStore::Change RecipeStore::changeItem(const QString &sql, const QString &condition, int itemSN,
                                            const QVariant &value)
{
    m_error.clear();
    QSqlQuery q(m_db);
    // kNotBooked is correlated on the table's full name because the UPDATE or DELETE target
    // carries no alias.
    q.prepare(sql + QStringLiteral(" WHERE \"RecordSN\" = :SQLItemSN AND ")
              + kNotBooked.arg(QStringLiteral("\"ZYBL_RecipeItem\".\"RecipeSN\"")) + condition);
    if (value.isValid())
        q.bindValue(QStringLiteral(":SQLValue"), value);
    q.bindValue(QStringLiteral(":SQLItemSN"), itemSN);
    QString error;
    if (!Db::exec(q, &error)) {
        fail(QStringLiteral("无法修改处方"), error);
        return Change::Failed;
    }
    if (q.numRowsAffected() == 1)
        return Change::Done;
    // Nothing changed: find out why.
    QSqlQuery why(m_db);
    why.prepare(QStringLiteral("SELECT r.\"HasExecuted\" FROM \"ZYBL_RecipeItem\" i JOIN \"ZYBL_RecipeLibrary\" r "
                               "ON r.\"RecordSN\" = i.\"RecipeSN\" WHERE i.\"RecordSN\" = :SQLItemSN"));
    why.bindValue(QStringLiteral(":SQLItemSN"), itemSN);
    // If the item row is missing or this read fails, control falls through to "no longer in the
    // prescription" with Failed.
    if (why.exec() && why.next()) {
        if (why.value(0).toInt() != 0) {
            refuse(QStringLiteral("该处方已住院记帐,你不能做任何改动!"));
            return Change::Booked;
        }
        // Only deleteItem passes a condition, so an unbooked item that still exists but was not
        // deleted must be the prescription's last.
        if (!condition.isEmpty()) {
            refuse(QStringLiteral("因这是已开处方,你不能将它完全删除,至少须保留一个药物!"));
            return Change::Refused;
        }
    }
    refuse(QStringLiteral("该药物已不在处方中!"));
    return Change::Failed;
}

RecipeStore::Change RecipeStore::setItemCount(int itemSN, int count)
{
    // Checked before any statement runs, so an out-of-range count never reaches the database.
    if (count < 1 || count > 65535) {
        refuse(QStringLiteral("输入的用量不合理!"));
        return Change::Refused;
    }
    return changeItem(QStringLiteral("UPDATE \"ZYBL_RecipeItem\" SET \"Count\" = :SQLValue"), QString(), itemSN,
                      count);
}

RecipeStore::Change RecipeStore::setItemPrice(int itemSN, double price)
{
    // Stricter than checkFits: a price of 0 is refused here.
    if (!std::isfinite(price) || price <= 0) {
        refuse(QStringLiteral("输入的单价不合理!"));
        return Change::Refused;
    }
    return changeItem(QStringLiteral("UPDATE \"ZYBL_RecipeItem\" SET \"Price\" = :SQLValue"), QString(), itemSN,
                      price);
}

// The subquery counts the items of the row's own prescription. With one item, COUNT(*) is 1, which
// is not above 1, so no row is deleted and changeItem returns Refused.
RecipeStore::Change RecipeStore::deleteItem(int itemSN)
{
    // The last item stays: a saved prescription is never left empty.
    return changeItem(QStringLiteral("DELETE FROM \"ZYBL_RecipeItem\""),
                      QStringLiteral(" AND (SELECT COUNT(*) FROM \"ZYBL_RecipeItem\" o "
                                     "WHERE o.\"RecipeSN\" = \"ZYBL_RecipeItem\".\"RecipeSN\") > 1"),
                      itemSN, QVariant());
}

// True only when exactly one header row changed; an unknown number or a failed exec gives false.
// m_error is left untouched, and the driver text is discarded.
bool RecipeStore::setExecuted(int recipeSN, bool executed)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"ZYBL_RecipeLibrary\" SET \"HasExecuted\" = :SQLExecuted "
                             "WHERE \"RecordSN\" = :SQLRecipeSN"));
    q.bindValue(QStringLiteral(":SQLExecuted"), executed ? 1 : 0);
    q.bindValue(QStringLiteral(":SQLRecipeSN"), recipeSN);
    QString error;
    return Db::exec(q, &error) && q.numRowsAffected() == 1;
}
