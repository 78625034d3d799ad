/*
 * Reads and changes doctors' favourite prescriptions and the folder tree that holds them, over one
 * QSqlDatabase. All favourite reads go through the favorites helper, which adds a WHERE clause to
 * one column list, maps each row with readFavorite and reports a failed read through ok. Every
 * change first clears m_error, and on a refusal or a database failure leaves the reason there
 * through refuse or fail. Ownership is checked by ownsFolder beforehand and again by the
 * OwnerDoctorSN condition in each statement, whose affected-row count then tells success from
 * refusal. Deleting and moving folders run between Db::beginWrite and Db::commit or Db::rollback.
 */
#include "recipe/favoritestore.h"

#include "core/database.h"
#include "core/schema.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// readFavorite reads these columns by position, so a change to this order must be matched there.
const QString kFavoriteColumns = QStringLiteral(
    "\"RecordSN\", \"Name\", \"RecipeSN\", \"OwnerDoctorSN\", \"ShareFlag\", \"Comment\", \"GroupSN\"");

// Maps one row selected with kFavoriteColumns. Only a ShareFlag of exactly 1 counts as shared, and
// a NULL GroupSN is read as kRoot, the same -1 that root favourites are written with.
FavoriteStore::Favorite readFavorite(const QSqlQuery &q)
{
    FavoriteStore::Favorite f;
    f.recordSN = q.value(0).toInt();
    f.name = q.value(1).toString();
    f.recipeSN = q.value(2).toInt();
    f.ownerSN = q.value(3).toInt();
    f.shared = q.value(4).toInt() == 1;
    f.comment = q.value(5).toString();
    f.groupSN = q.value(6).isNull() ? FavoriteStore::kRoot : q.value(6).toInt();
    return f;
}

// A null text becomes an empty one before binding, so the Comment column is given an empty string
// rather than whatever the driver makes of a null QString.
QString stored(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The refusal shown when a folder or favourite named in a change is not the caller's own.
const QString kNotOwn = QStringLiteral("只能处理你自己的收藏资料!");

} // namespace

// The limits are the schema's column lengths, so the checks in addFolder and addFavorite follow
// the table definitions.
int FavoriteStore::nameLimit()
{
    return Schema::maxLength(QStringLiteral("ZYBL_FavoriteRecipe"), QStringLiteral("Name"));
}

int FavoriteStore::commentLimit()
{
    return Schema::maxLength(QStringLiteral("ZYBL_FavoriteRecipe"), QStringLiteral("Comment"));
}

int FavoriteStore::folderNameLimit()
{
    return Schema::maxLength(QStringLiteral("ZYBL_FavoriteRecipeGroup"), QStringLiteral("Name"));
}

// Joins the action and the driver's text. For example, "数据库操作失败" and "X" give "数据库操作失败: X", and
// with no driver text only the action is kept. It always returns false, so callers can return it
// directly.
bool FavoriteStore::fail(const QString &what, const QString &driverText)
{
    m_error = driverText.isEmpty() ? what : what + QStringLiteral(": ") + driverText;
    return false;
}

// Keeps the text unchanged, for rule violations that have no driver text.
bool FavoriteStore::refuse(const QString &text)
{
    m_error = text;
    return false;
}

// Prepares sql, binds each name/value pair and runs it through Db::exec. On failure m_error gets
// the driver's text and affected is left untouched. On success affected receives the row count,
// which callers use to tell one matched own row (1) from none (0).
bool FavoriteStore::exec(const QString &sql, const QList<QPair<QString, QVariant>> &values, int *affected)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const auto &[name, value] : values)
        q.bindValue(name, value);
    QString error;
    if (!Db::exec(q, &error))
        return fail(QStringLiteral("数据库操作失败"), error);
    if (affected)
        *affected = q.numRowsAffected();
    return true;
}

// Returns one owner's sub-folders under one parent, oldest key first. Folders that addFolder
// created at the top carry kRoot as their parent. A failed query gives an empty list with ok
// false.
QList<FavoriteStore::Folder> FavoriteStore::folders(int ownerSN, int fatherSN, bool *ok)
{
    QList<Folder> list;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"RecordSN\", \"OwnerDoctorSN\", \"Name\", \"FatherGroupSN\" FROM "
                             "\"ZYBL_FavoriteRecipeGroup\" WHERE \"OwnerDoctorSN\" = :SQLOwner AND "
                             "\"FatherGroupSN\" = :SQLFather ORDER BY \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLOwner"), ownerSN);
    q.bindValue(QStringLiteral(":SQLFather"), fatherSN);
    const bool read = q.exec();
    while (read && q.next())
        list.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toInt()});
    if (ok)
        *ok = read;
    return list;
}

namespace {

// The where text is spliced into the statement and its placeholders are bound from values; rows
// come ordered by key. A failed exec gives an empty list with ok false, while a query with no rows
// gives an empty list with ok true.
QList<FavoriteStore::Favorite> favorites(const QSqlDatabase &db, const QString &where,
                                         const QList<QPair<QString, QVariant>> &values, bool *ok)
{
    QList<FavoriteStore::Favorite> list;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kFavoriteColumns + QStringLiteral(" FROM \"ZYBL_FavoriteRecipe\" WHERE ")
              + where + QStringLiteral(" ORDER BY \"RecordSN\""));
    for (const auto &[name, value] : values)
        q.bindValue(name, value);
    const bool read = q.exec();
    while (read && q.next())
        list.append(readFavorite(q));
    if (ok)
        *ok = read;
    return list;
}

} // namespace

// Each occurrence of the owner has its own placeholder, and both are bound to ownerSN. The second
// branch excludes the owner, so the owner's own shared favourites appear here only when they sit
// in the root.
QList<FavoriteStore::Favorite> FavoriteStore::rootFavorites(int ownerSN, bool *ok)
{
    return favorites(m_db,
                     QStringLiteral("(\"OwnerDoctorSN\" = :SQLOwner AND \"GroupSN\" = -1) OR "
                                    "(\"OwnerDoctorSN\" <> :SQLOwner2 AND \"ShareFlag\" = 1)"),
                     {{QStringLiteral(":SQLOwner"), ownerSN}, {QStringLiteral(":SQLOwner2"), ownerSN}}, ok);
}

QList<FavoriteStore::Favorite> FavoriteStore::favoritesIn(int ownerSN, int folderSN, bool *ok)
{
    return favorites(m_db, QStringLiteral("\"OwnerDoctorSN\" = :SQLOwner AND \"GroupSN\" = :SQLGroup"),
                     {{QStringLiteral(":SQLOwner"), ownerSN}, {QStringLiteral(":SQLGroup"), folderSN}}, ok);
}

QList<FavoriteStore::Favorite> FavoriteStore::ownFavorites(int ownerSN, bool *ok)
{
    return favorites(m_db, QStringLiteral("\"OwnerDoctorSN\" = :SQLOwner"), {{QStringLiteral(":SQLOwner"), ownerSN}},
                     ok);
}

// Returns false both when the read fails and when no row has this key. favorite is written only on
// success, and it may be null to test existence alone.
bool FavoriteStore::fetch(int favoriteSN, Favorite *favorite)
{
    bool ok = false;
    const QList<Favorite> list = favorites(m_db, QStringLiteral("\"RecordSN\" = :SQLRecordSN"),
                                           {{QStringLiteral(":SQLRecordSN"), favoriteSN}}, &ok);
    if (!ok || list.isEmpty())
        return false;
    if (favorite)
        *favorite = list.first();
    return true;
}

// True only when the query runs and returns a row, so a database error counts as not owned.
bool FavoriteStore::ownsFolder(int ownerSN, int folderSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 1 FROM \"ZYBL_FavoriteRecipeGroup\" WHERE \"RecordSN\" = :SQLRecordSN "
                             "AND \"OwnerDoctorSN\" = :SQLOwner"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), folderSN);
    q.bindValue(QStringLiteral(":SQLOwner"), ownerSN);
    return q.exec() && q.next();
}

// The trimmed name is what gets checked against the limit and stored. An empty name, an over-long
// one, or a parent folder belonging to another doctor gives -1 before anything is written.
int FavoriteStore::addFolder(int ownerSN, const QString &name, int fatherSN)
{
    m_error.clear();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        refuse(QStringLiteral("录入名称无效!"));
        return -1;
    }
    if (trimmed.size() > folderNameLimit()) {
        refuse(QStringLiteral("子收藏夹名称不能超过%1个字!").arg(folderNameLimit()));
        return -1;
    }
    if (fatherSN != kRoot && !ownsFolder(ownerSN, fatherSN)) {
        refuse(kNotOwn);
        return -1;
    }
    QSqlQuery q(m_db);
    // New folders get GroupFlag 0. RETURNING hands back the generated key, which q.next() reads
    // below, so a missing returned row also counts as a failure.
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_FavoriteRecipeGroup\" (\"OwnerDoctorSN\", \"Name\", \"GroupFlag\", "
                             "\"FatherGroupSN\") VALUES (:SQLOwner, :SQLName, 0, :SQLFather) RETURNING \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLOwner"), ownerSN);
    q.bindValue(QStringLiteral(":SQLName"), trimmed);
    q.bindValue(QStringLiteral(":SQLFather"), fatherSN);
    QString error;
    if (!Db::exec(q, &error) || !q.next()) {
        fail(QStringLiteral("无法建立子收藏夹"), error);
        return -1;
    }
    return q.value(0).toInt();
}

bool FavoriteStore::deleteFolder(int ownerSN, int folderSN)
{
    m_error.clear();
    QString error;
    if (!Db::beginWrite(m_db, &error))
        return fail(QStringLiteral("无法删除子收藏夹"), error);
    QSqlQuery father(m_db);
    father.prepare(QStringLiteral("SELECT \"FatherGroupSN\" FROM \"ZYBL_FavoriteRecipeGroup\" WHERE "
                                  "\"RecordSN\" = :SQLRecordSN AND \"OwnerDoctorSN\" = :SQLOwner"));
    father.bindValue(QStringLiteral(":SQLRecordSN"), folderSN);
    father.bindValue(QStringLiteral(":SQLOwner"), ownerSN);
    // A missing row covers both an unknown folder and another doctor's folder; the transaction is
    // rolled back before refusing.
    if (!father.exec() || !father.next()) {
        Db::rollback(m_db);
        return refuse(kNotOwn);
    }
    // A NULL parent counts as the root, so the children of a top folder move to kRoot.
    const int up = father.value(0).isNull() ? kRoot : father.value(0).toInt();
    const QList<QPair<QString, QVariant>> values = {{QStringLiteral(":SQLUp"), up},
                                                    {QStringLiteral(":SQLFolder"), folderSN},
                                                    {QStringLiteral(":SQLOwner"), ownerSN}};
    int deleted = 0;
    // Sub-folders and favourites are re-parented before the folder row goes, so nothing is left
    // pointing at the deleted key. For example, deleting B in root > A > B > C puts C under A and
    // then removes B. The last statement binds only folder and owner, because it has no :SQLUp.
    const bool ok =
        exec(QStringLiteral("UPDATE \"ZYBL_FavoriteRecipeGroup\" SET \"FatherGroupSN\" = :SQLUp "
                            "WHERE \"FatherGroupSN\" = :SQLFolder AND \"OwnerDoctorSN\" = :SQLOwner"), values)
        && exec(QStringLiteral("UPDATE \"ZYBL_FavoriteRecipe\" SET \"GroupSN\" = :SQLUp "
                               "WHERE \"GroupSN\" = :SQLFolder AND \"OwnerDoctorSN\" = :SQLOwner"), values)
        && exec(QStringLiteral("DELETE FROM \"ZYBL_FavoriteRecipeGroup\" WHERE \"RecordSN\" = :SQLFolder "
                               "AND \"OwnerDoctorSN\" = :SQLOwner"),
                {values.at(1), values.at(2)}, &deleted);
    // Exactly one row must be deleted. When an exec already failed, m_error holds its text and is
    // kept; otherwise the commit's error or a general message is recorded.
    if (!ok || deleted != 1 || !Db::commit(m_db, &error)) {
        Db::rollback(m_db);
        return m_error.isEmpty() ? fail(QStringLiteral("无法删除子收藏夹"), error) : false;
    }
    return true;
}

bool FavoriteStore::moveFolder(int ownerSN, int folderSN, int targetSN)
{
    m_error.clear();
    QString error;
    if (!Db::beginWrite(m_db, &error))
        return fail(QStringLiteral("无法移动子收藏夹"), error);
    // Every refusal after beginWrite must end the transaction, so this helper rolls back before
    // setting the text.
    const auto refuseAndRollBack = [this](const QString &text) {
        Db::rollback(m_db);
        return refuse(text);
    };
    if (!ownsFolder(ownerSN, folderSN) || (targetSN != kRoot && !ownsFolder(ownerSN, targetSN)))
        return refuseAndRollBack(kNotOwn);
    // Walk up from the target: meeting the folder itself means a cycle.
    QSet<int> seen;
    // For example, with root > A > B > C, moving A into C visits C, then B, then meets A and is
    // refused; a target equal to the folder itself is refused at the first step. A key seen twice
    // means the stored parents already loop, and the walk stops. A failed read or a missing row
    // also stops it, and the move then goes ahead.
    for (int at = targetSN; at != kRoot;) {
        if (at == folderSN)
            return refuseAndRollBack(QStringLiteral("不能将子收藏夹移到它自己或它的下级收藏夹中!"));
        if (seen.contains(at))
            break;
        seen.insert(at);
        QSqlQuery up(m_db);
        up.prepare(QStringLiteral("SELECT \"FatherGroupSN\" FROM \"ZYBL_FavoriteRecipeGroup\" "
                                  "WHERE \"RecordSN\" = :SQLRecordSN"));
        up.bindValue(QStringLiteral(":SQLRecordSN"), at);
        if (!up.exec() || !up.next())
            break;
        at = up.value(0).isNull() ? kRoot : up.value(0).toInt();
    }
    int moved = 0;
    // The update repeats the owner condition. Anything but exactly one updated row, or a failed
    // commit, rolls the whole move back.
    if (!exec(QStringLiteral("UPDATE \"ZYBL_FavoriteRecipeGroup\" SET \"FatherGroupSN\" = :SQLTarget "
                             "WHERE \"RecordSN\" = :SQLFolder AND \"OwnerDoctorSN\" = :SQLOwner"),
              {{QStringLiteral(":SQLTarget"), targetSN}, {QStringLiteral(":SQLFolder"), folderSN},
               {QStringLiteral(":SQLOwner"), ownerSN}},
              &moved)
        || moved != 1 || !Db::commit(m_db, &error)) {
        Db::rollback(m_db);
        return m_error.isEmpty() ? fail(QStringLiteral("无法移动子收藏夹"), error) : false;
    }
    return true;
}

bool FavoriteStore::moveFavorite(int ownerSN, int favoriteSN, int targetSN)
{
    m_error.clear();
    // Only the target folder's ownership is checked ahead of time; the favourite's owner is
    // checked by the UPDATE itself.
    if (targetSN != kRoot && !ownsFolder(ownerSN, targetSN))
        return refuse(kNotOwn);
    int moved = 0;
    if (!exec(QStringLiteral("UPDATE \"ZYBL_FavoriteRecipe\" SET \"GroupSN\" = :SQLTarget "
                             "WHERE \"RecordSN\" = :SQLRecordSN AND \"OwnerDoctorSN\" = :SQLOwner"),
              {{QStringLiteral(":SQLTarget"), targetSN}, {QStringLiteral(":SQLRecordSN"), favoriteSN},
               {QStringLiteral(":SQLOwner"), ownerSN}},
              &moved))
        return false;
    // Zero matched rows means the favourite is not the caller's, for example another doctor's
    // shared one listed by rootFavorites, or that it no longer exists.
    return moved == 1 || refuse(QStringLiteral("该条目是其它医师共享给你查阅的,你不能直接将其移动到你的私有收藏夹!"));
}

int FavoriteStore::addFavorite(int ownerSN, const QString &name, const QString &comment, int recipeSN, int groupSN)
{
    m_error.clear();
    if (name.trimmed().isEmpty()) {
        refuse(QStringLiteral("收藏条目名称输入无效!"));
        return -1;
    }
    // Emptiness is judged on the trimmed name, but the length is measured on the name as given,
    // and the name is stored as given. The order of these checks decides which message appears
    // when several fail.
    if (name.size() > nameLimit()) {
        refuse(QStringLiteral("收藏条目名称不能超过%1个字!").arg(nameLimit()));
        return -1;
    }
    if (comment.size() > commentLimit()) {
        refuse(QStringLiteral("收藏条目备注描述不能超过%1个字!").arg(commentLimit()));
        return -1;
    }
    // The prescription's existence is checked through RecipeStore on the same connection.
    if (!RecipeStore(m_db).fetch(recipeSN, nullptr)) {
        refuse(QStringLiteral("收藏的处方号无效!"));
        return -1;
    }
    if (groupSN != kRoot && !ownsFolder(ownerSN, groupSN)) {
        refuse(kNotOwn);
        return -1;
    }
    QSqlQuery q(m_db);
    // New favourites always start unshared, with ShareFlag 0.
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_FavoriteRecipe\" (\"Name\", \"RecipeSN\", \"OwnerDoctorSN\", "
                             "\"ShareFlag\", \"Comment\", \"GroupSN\") VALUES (:SQLName, :SQLRecipeSN, :SQLOwner, 0, "
                             ":SQLComment, :SQLGroup) RETURNING \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLName"), name);
    q.bindValue(QStringLiteral(":SQLRecipeSN"), recipeSN);
    q.bindValue(QStringLiteral(":SQLOwner"), ownerSN);
    q.bindValue(QStringLiteral(":SQLComment"), stored(comment));
    q.bindValue(QStringLiteral(":SQLGroup"), groupSN);
    QString error;
    if (!Db::exec(q, &error) || !q.next()) {
        fail(QStringLiteral("无法保存收藏条目"), error);
        return -1;
    }
    return q.value(0).toInt();
}

bool FavoriteStore::deleteFavorite(int ownerSN, int favoriteSN)
{
    m_error.clear();
    int deleted = 0;
    if (!exec(QStringLiteral("DELETE FROM \"ZYBL_FavoriteRecipe\" WHERE \"RecordSN\" = :SQLRecordSN "
                             "AND \"OwnerDoctorSN\" = :SQLOwner"),
              {{QStringLiteral(":SQLRecordSN"), favoriteSN}, {QStringLiteral(":SQLOwner"), ownerSN}}, &deleted))
        return false;
    // One deleted row is success; none means the row is another doctor's or gone, and that is
    // refused.
    return deleted == 1 || refuse(QStringLiteral("该条目是其它医师共享给你查阅,你无权删除!"));
}

// ShareFlag is written as 1 or 0, the values readFavorite tests for.
bool FavoriteStore::setShared(int ownerSN, int favoriteSN, bool shared)
{
    m_error.clear();
    int changed = 0;
    if (!exec(QStringLiteral("UPDATE \"ZYBL_FavoriteRecipe\" SET \"ShareFlag\" = :SQLShare "
                             "WHERE \"RecordSN\" = :SQLRecordSN AND \"OwnerDoctorSN\" = :SQLOwner"),
              {{QStringLiteral(":SQLShare"), shared ? 1 : 0}, {QStringLiteral(":SQLRecordSN"), favoriteSN},
               {QStringLiteral(":SQLOwner"), ownerSN}},
              &changed))
        return false;
    return changed == 1 || refuse(QStringLiteral("该条目是其它医师共享给你查阅,你无权再共享!"));
}

// Reads the favourite, then its template header and items. Only the new header's identity fields
// come from the arguments, and nothing is written before addRecipe.
bool FavoriteStore::copyToCase(int favoriteSN, int recipeSN, int caseNumber, const QString &patientName,
                               int doctorSN, const QString &doctorName, const QDateTime &at)
{
    m_error.clear();
    Favorite favorite;
    if (!fetch(favoriteSN, &favorite))
        return refuse(QStringLiteral("查找收藏资料出错！"));
    RecipeStore recipes(m_db);
    RecipeStore::Recipe recipe;
    // A template header that cannot be read is not an error: a default Recipe takes its place, and
    // only the items carry over.
    if (!recipes.fetch(favorite.recipeSN, &recipe)) {
        recipe = RecipeStore::Recipe(); // Count 1, single-item, no advice
    }
    bool ok = false;
    const QList<RecipeStore::Item> items = recipes.itemsInTableOrder(favorite.recipeSN, &ok);
    if (!ok)
        return refuse(QStringLiteral("无法读取收藏处方的内容!"));
    // An empty item list is refused rather than writing a prescription header with no drugs.
    if (items.isEmpty())
        return refuse(QStringLiteral("收藏处方已无任何药物,无法生成新处方!"));
    // The fields for the case, the author and the time replace the template's, and executed is
    // reset so the copy starts unbooked.
    recipe.recordSN = recipeSN;
    recipe.patientID = caseNumber;
    recipe.patientName = patientName;
    recipe.doctorSN = doctorSN;
    recipe.doctorName = doctorName;
    recipe.date = at;
    recipe.executed = false;
    // addRecipe's own error text becomes this store's lastError.
    if (!recipes.addRecipe(recipe, items))
        return refuse(recipes.lastError());
    return true;
}
