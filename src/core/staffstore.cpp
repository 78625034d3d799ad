#include "core/staffstore.h"

#include "core/database.h"
#include "core/rights.h"
#include "core/schema.h"
#include "core/shareddefs.h"
#include "core/textutil.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

using ColumnList = QList<QPair<const char *, const char *>>;

// Everything that names an operator by key; the login log keeps its own copy
// of the name and is left out.
const ColumnList kOperatorReferences = {
    {"ZYBL_CaseLibrary", "OwnDoctorSN"},        {"ZYBL_CaseLibrary", "OwnNurseSN"},
    {"ZYBL_CaseLibrary", "IntroduceDoctorSN"},  {"ZYBL_CaseLibrary", "LockOwnerSN"},
    {"ZYBL_RecipeLibrary", "DoctorSN"},         {"ZYBL_BCJLLibrary", "UpperWriterSN"},
    {"ZYBL_BCJLLibrary", "LowerWriterSN"},      {"ZYBL_JKJCLibrary", "OperatorSN"},
    {"ZYBL_FeeMemo", "UserSN"},                 {"ZYBL_FeeMemo", "OwnDoctorSN"},
    {"ZYBL_PatientPayFeeLibrary", "UserSN"},    {"ZYBL_FavoriteRecipe", "OwnerDoctorSN"},
    {"ZYBL_FavoriteRecipeGroup", "OwnerDoctorSN"}, {"GLOBAL_UserWokeNote", "OwnerSN"},
    {"GLOBAL_UserSMS", "SenderSN"},             {"GLOBAL_UserSMS", "ReceiverSN"},
};

const ColumnList kSectionReferences = {
    {"GLOBAL_UserLib", "SectionSN"},
    {"ZYBL_CaseLibrary", "SectionSN"},
    {"ZYBL_FeeMemo", "SectionSN"},
    {"ZYBL_WardBedLibrary", "SectionSN"},
};

QString tooLong(const char *what, int limit)
{
    return QStringLiteral("%1不能超过%2个字符!").arg(QString::fromUtf8(what)).arg(limit);
}

QString databaseError(const QString &detail)
{
    return QStringLiteral("数据库写入失败: ") + detail;
}

} // namespace

QList<StaffStore::Section> StaffStore::sections(bool *ok)
{
    QList<Section> list;
    QSqlQuery q(m_db);
    const bool done = q.exec(QStringLiteral("SELECT \"RecordSN\", \"SectionName\" FROM \"GLOBAL_SectionLib\" "
                                            "ORDER BY \"RecordSN\""));
    while (done && q.next())
        list << Section{q.value(0).toInt(), q.value(1).toString()};
    if (ok)
        *ok = done;
    return list;
}

QList<StaffStore::Operator> StaffStore::operators(bool *ok)
{
    QList<Operator> list;
    QSqlQuery q(m_db);
    const bool done = q.exec(QStringLiteral(
        "SELECT u.\"RecordSN\", u.\"UserName\", u.\"SectionSN\", s.\"SectionName\", u.\"UserTypeID\", u.\"GroupSN\", "
        "u.\"Property\", u.\"Password\" FROM \"GLOBAL_UserLib\" u "
        "LEFT JOIN \"GLOBAL_SectionLib\" s ON s.\"RecordSN\" = u.\"SectionSN\" ORDER BY u.\"RecordSN\""));
    while (done && q.next()) {
        Operator o;
        o.sn = q.value(0).toInt();
        o.name = TrimRight(q.value(1).toString());
        o.sectionSN = q.value(2).isNull() ? -1 : q.value(2).toInt();
        o.sectionName = q.value(3).toString().trimmed();
        o.role = q.value(4).toInt();
        o.module = q.value(5).toInt();
        o.rights = quint32(q.value(6).toLongLong());
        o.hasPassword = !q.value(7).toString().trimmed().isEmpty();
        list << o;
    }
    if (ok)
        *ok = done;
    return list;
}

StaffStore::Operator StaffStore::operatorBySN(int userSN, bool *ok)
{
    bool done = false;
    const QList<Operator> all = operators(&done);
    if (ok)
        *ok = done;
    for (const Operator &o : all) {
        if (o.sn == userSN)
            return o;
    }
    return Operator();
}

int StaffStore::operatorByName(const QString &name)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT \"RecordSN\", \"UserName\" FROM \"GLOBAL_UserLib\" ORDER BY \"RecordSN\""));
    if (!q.exec())
        return -1;
    while (q.next()) {
        if (TrimRight(q.value(1).toString()) == TrimRight(name))
            return q.value(0).toInt();
    }
    return -1;
}

int StaffStore::addSection(const QString &name, QString *error)
{
    const int limit = Schema::maxLength(QStringLiteral("GLOBAL_SectionLib"), QStringLiteral("SectionName"));
    if (name.size() > limit) {
        if (error)
            *error = tooLong("科室名称", limit);
        return -1;
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO \"GLOBAL_SectionLib\" (\"SectionName\", \"SectionAddress\", \"SectionFlag\", "
                             "\"SectionType\") VALUES (:SQLName, '', 0, 0) RETURNING \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLName"), name);
    QString why;
    if (!Db::exec(q, &why) || !q.next()) {
        if (error)
            *error = databaseError(why);
        return -1;
    }
    return q.value(0).toInt();
}

QStringList StaffStore::referencesTo(const ColumnList &columns, int key, bool *ok)
{
    QStringList found;
    *ok = true;
    for (const auto &[table, column] : columns) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = :SQLKey")
                      .arg(Db::quoted(QString::fromLatin1(table)), Db::quoted(QString::fromLatin1(column))));
        q.bindValue(QStringLiteral(":SQLKey"), key);
        if (!q.exec() || !q.next()) {
            *ok = false;
            return found;
        }
        if (q.value(0).toLongLong() > 0)
            found << QString::fromLatin1(table);
    }
    found.removeDuplicates();
    return found;
}

bool StaffStore::deleteSection(int sectionSN, QString *error)
{
    QString why;
    if (!Db::beginWrite(m_db, &why)) {
        if (error)
            *error = databaseError(why);
        return false;
    }
    bool ok = false;
    const QStringList refs = referencesTo(kSectionReferences, sectionSN, &ok);
    if (!ok || !refs.isEmpty()) {
        Db::rollback(m_db);
        if (error)
            *error = ok ? QStringLiteral("该科室仍有操作员、病案、费用或床位记录,不能删除!\n请先将这些人员转到其他科室。")
                        : QStringLiteral("无法读取科室的使用情况,科室未删除!");
        return false;
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM \"GLOBAL_SectionLib\" WHERE \"RecordSN\" = :SQLKey"));
    q.bindValue(QStringLiteral(":SQLKey"), sectionSN);
    if (!Db::exec(q, &why) || !Db::commit(m_db, &why)) {
        Db::rollback(m_db);
        if (error)
            *error = databaseError(why);
        return false;
    }
    return true;
}

int StaffStore::addOperator(const NewOperator &op, QString *error, bool ownTransaction)
{
    const QString name = op.name.trimmed();
    const int limit = Schema::maxLength(QStringLiteral("GLOBAL_UserLib"), QStringLiteral("UserName"));
    if (name.isEmpty() || name.size() > limit) {
        if (error)
            *error = name.isEmpty() ? QStringLiteral("操作员名称不能为空!") : tooLong("操作员名称", limit);
        return -1;
    }
    QString why;
    if (ownTransaction && !Db::beginWrite(m_db, &why)) {
        if (error)
            *error = databaseError(why);
        return -1;
    }
    auto fail = [&](const QString &reason) {
        if (ownTransaction)
            Db::rollback(m_db);
        if (error)
            *error = databaseError(reason);
        return -1;
    };
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "INSERT INTO \"GLOBAL_UserLib\" (\"UserName\", \"Password\", \"Property\", \"SectionSN\", \"GroupSN\", "
        "\"UserTypeID\", \"UserClassName\", \"UserClassID\", \"Sex\", \"BirthDay\", \"Address\", \"MobilPhone\", "
        "\"TelePhone\") VALUES (:SQLName, :SQLPassword, :SQLRights, :SQLSectionSN, :SQLModule, :SQLRole, :SQLClass, "
        ":SQLClassID, :SQLSex, :SQLBirthDay, '', '', '') RETURNING \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLName"), name);
    // No password is NULL, never an empty text that an empty typed password could match.
    q.bindValue(QStringLiteral(":SQLPassword"),
                op.passwordHash.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(op.passwordHash));
    q.bindValue(QStringLiteral(":SQLRights"), qint32(op.rights));
    q.bindValue(QStringLiteral(":SQLSectionSN"), op.sectionSN);
    q.bindValue(QStringLiteral(":SQLModule"), op.module);
    q.bindValue(QStringLiteral(":SQLRole"), op.role);
    q.bindValue(QStringLiteral(":SQLClass"), op.className);
    q.bindValue(QStringLiteral(":SQLClassID"), op.classID);
    q.bindValue(QStringLiteral(":SQLSex"), op.sex);
    q.bindValue(QStringLiteral(":SQLBirthDay"), Db::toDb(QDateTime::currentDateTime()));
    // At most two rounds: the key after 32768 is free.
    int key = -1;
    for (int round = 0; round < 2; ++round) {
        if (!Db::exec(q, &why) || !q.next())
            return fail(why);
        key = q.value(0).toInt();
        q.finish();
        if (key != kAdministratorSN)
            break;
        QSqlQuery drop(m_db);
        drop.prepare(QStringLiteral("DELETE FROM \"GLOBAL_UserLib\" WHERE \"RecordSN\" = :SQLKey"));
        drop.bindValue(QStringLiteral(":SQLKey"), key);
        if (!Db::exec(drop, &why))
            return fail(why);
    }
    if (key == kAdministratorSN)
        return fail(QStringLiteral("无法取得操作员序号"));
    if (ownTransaction && !Db::commit(m_db, &why))
        return fail(why);
    return key;
}

bool StaffStore::isLastAdministrator(int userSN, bool *ok)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT \"RecordSN\" FROM \"GLOBAL_UserLib\" "
                             "WHERE (\"GroupSN\" & :SQLModule) <> 0 AND (\"Property\" & :SQLRight) <> 0"));
    q.bindValue(QStringLiteral(":SQLModule"), kThisModule);
    q.bindValue(QStringLiteral(":SQLRight"), qint32(Rights::SystemAdmin));
    *ok = q.exec();
    QList<int> admins;
    while (*ok && q.next())
        admins << q.value(0).toInt();
    return admins == QList<int>{userSN};
}

bool StaffStore::deleteOperator(int userSN, QString *error)
{
    QString why;
    if (!Db::beginWrite(m_db, &why)) {
        if (error)
            *error = databaseError(why);
        return false;
    }
    auto refuse = [&](const QString &reason) {
        Db::rollback(m_db);
        if (error)
            *error = reason;
        return false;
    };
    bool ok = false;
    if (isLastAdministrator(userSN, &ok))
        return refuse(QStringLiteral("该操作员是本系统仅有的系统管理员,不能删除!\n否则将没有人能够进入系统维护。"));
    if (!ok)
        return refuse(QStringLiteral("无法读取操作员资料,操作员未删除!"));
    const QStringList refs = referencesTo(kOperatorReferences, userSN, &ok);
    if (!ok)
        return refuse(QStringLiteral("无法读取操作员的使用情况,操作员未删除!"));
    if (!refs.isEmpty())
        return refuse(QStringLiteral("该操作员已有病案、处方、记录或费用等资料,删除后这些资料将无法查到书写人,不能删除!\n"
                                     "如该人员不再使用本系统,请取消其全部操作权限。"));
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM \"GLOBAL_UserLib\" WHERE \"RecordSN\" = :SQLKey"));
    q.bindValue(QStringLiteral(":SQLKey"), userSN);
    QSqlQuery lockout(m_db);
    lockout.prepare(QStringLiteral("DELETE FROM \"ZYBL_LoginLockout\" WHERE \"UserSN\" = :SQLKey"));
    lockout.bindValue(QStringLiteral(":SQLKey"), userSN);
    if (!Db::exec(q, &why) || !Db::exec(lockout, &why) || !Db::commit(m_db, &why))
        return refuse(databaseError(why));
    return true;
}

bool StaffStore::setOperatorSection(int userSN, int sectionSN, QString *error)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"GLOBAL_UserLib\" SET \"SectionSN\" = :SQLSectionSN WHERE \"RecordSN\" = :SQLKey"));
    q.bindValue(QStringLiteral(":SQLSectionSN"), sectionSN);
    q.bindValue(QStringLiteral(":SQLKey"), userSN);
    QString why;
    if (!Db::exec(q, &why) || q.numRowsAffected() != 1) {
        if (error)
            *error = databaseError(why.isEmpty() ? QStringLiteral("该操作员已不存在") : why);
        return false;
    }
    return true;
}

bool StaffStore::setRights(int userSN, quint32 mask, QString *error)
{
    QString why;
    if (!Db::beginWrite(m_db, &why)) {
        if (error)
            *error = databaseError(why);
        return false;
    }
    auto refuse = [&](const QString &reason) {
        Db::rollback(m_db);
        if (error)
            *error = reason;
        return false;
    };
    bool ok = false;
    if (!Rights::has(mask, Rights::SystemAdmin) && isLastAdministrator(userSN, &ok))
        return refuse(QStringLiteral("该操作员是本系统仅有的系统管理员,不能取消其系统管理员权限!\n否则将没有人能够进入系统维护。"));
    if (!Rights::has(mask, Rights::SystemAdmin) && !ok)
        return refuse(QStringLiteral("无法读取操作员资料,权限未修改!"));
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"GLOBAL_UserLib\" SET \"Property\" = :SQLRights WHERE \"RecordSN\" = :SQLKey"));
    q.bindValue(QStringLiteral(":SQLRights"), qint32(mask));
    q.bindValue(QStringLiteral(":SQLKey"), userSN);
    if (!Db::exec(q, &why))
        return refuse(databaseError(why));
    if (q.numRowsAffected() != 1)
        return refuse(databaseError(QStringLiteral("该操作员已不存在")));
    if (!Db::commit(m_db, &why))
        return refuse(databaseError(why));
    return true;
}

bool StaffStore::setPicture(int userSN, const QByteArray &jpeg, QString *error)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"GLOBAL_UserLib\" SET \"UserPicture\" = :SQLPicture WHERE \"RecordSN\" = :SQLKey"));
    q.bindValue(QStringLiteral(":SQLPicture"),
                jpeg.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(jpeg));
    q.bindValue(QStringLiteral(":SQLKey"), userSN);
    QString why;
    if (!Db::exec(q, &why) || q.numRowsAffected() != 1) {
        if (error)
            *error = databaseError(why.isEmpty() ? QStringLiteral("该操作员已不存在") : why);
        return false;
    }
    return true;
}

QList<StaffStore::LoginRow> StaffStore::loginRows(const QDateTime &from, const QDateTime &to, bool *ok)
{
    QList<LoginRow> rows;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT \"LoginoutFlag\", \"UserName\", \"ModuleSN\", \"LoginoutTime\", \"LoginoutStationName\", "
        "\"LoginoutStationIP\" FROM \"GLOBAL_UserLoginoutLib\" WHERE \"LoginoutTime\" >= :SQLBeginDate "
        "AND \"LoginoutTime\" <= :SQLEndDate ORDER BY \"LoginoutTime\" DESC, \"RecordSN\" DESC"));
    q.bindValue(QStringLiteral(":SQLBeginDate"), Db::toDb(from));
    q.bindValue(QStringLiteral(":SQLEndDate"), Db::toDb(to));
    const bool done = q.exec();
    while (done && q.next()) {
        LoginRow r;
        r.flag = q.value(0).toInt();
        r.userName = TrimRight(q.value(1).toString());
        r.module = q.value(2).toInt();
        r.time = Db::dateTimeFromDb(q.value(3));
        r.station = q.value(4).toString();
        r.address = q.value(5).toString();
        rows << r;
    }
    if (ok)
        *ok = done;
    return rows;
}

QStringList StaffStore::loginRowTexts(const LoginRow &row)
{
    const QString kind = row.flag == 1   ? QStringLiteral("登陆系统")
                         : row.flag == 0 ? QStringLiteral("退出系统")
                                         : QStringLiteral("不详");
    return {kind, row.userName, ModuleName(row.module), row.time.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
            row.station, row.address};
}
