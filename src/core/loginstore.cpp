#include "core/loginstore.h"

#include "core/database.h"
#include "core/password.h"
#include "core/rights.h"
#include "core/shareddefs.h"
#include "core/staffstore.h"
#include "core/textutil.h"

#include <QDateTime>
#include <QSqlQuery>

QList<LoginStore::Candidate> LoginStore::moduleOperators(bool *ok)
{
    QList<Candidate> operators;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT \"RecordSN\", \"UserName\" FROM \"GLOBAL_UserLib\" "
                             "WHERE (\"GroupSN\" & :SQLModule) <> 0 ORDER BY \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLModule"), kThisModule);
    const bool done = q.exec();
    while (done && q.next())
        operators << Candidate{q.value(0).toInt(), TrimRight(q.value(1).toString())};
    if (ok)
        *ok = done;
    return operators;
}

LoginStore::Check LoginStore::checkLogin(int userSN, const QString &typed, CUserSecurityData *user,
                                         QDateTime *lockedUntil, const QDateTime &now)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT \"UserName\", \"Password\", \"Property\", \"GroupSN\", \"SectionSN\" "
                             "FROM \"GLOBAL_UserLib\" WHERE \"RecordSN\" = :SQLUserSN"));
    q.bindValue(QStringLiteral(":SQLUserSN"), userSN);
    if (!q.exec())
        return Check::Error;
    if (!q.next())
        return Check::Wrong;
    QString stored = q.value(1).toString();
    user->UserName = TrimRight(q.value(0).toString());
    user->UserSN = userSN;
    user->Password.clear();
    user->Rights = quint32(q.value(2).toLongLong());
    user->GroupSN = q.value(3).toInt();
    user->SectionSN = q.value(4).isNull() ? -1 : q.value(4).toInt();
    q.finish();

    QSqlQuery lock(m_db);
    lock.prepare(QStringLiteral("SELECT \"LockedUntil\" FROM \"ZYBL_LoginLockout\" WHERE \"UserSN\" = :SQLUserSN"));
    lock.bindValue(QStringLiteral(":SQLUserSN"), userSN);
    if (!lock.exec())
        return Check::Error;
    if (lock.next() && !lock.value(0).isNull()) {
        const QDateTime until = Db::dateTimeFromDb(lock.value(0));
        if (until > now) {
            if (lockedUntil)
                *lockedUntil = until;
            return Check::LockedOut;
        }
    }
    lock.finish();

    if (stored.trimmed().isEmpty())
        return Check::NoPassword;
    if (!Password::Matches(stored, typed)) {
        // One statement counts, so that workstations failing at once all count.
        QSqlQuery count(m_db);
        count.prepare(QStringLiteral(
            "INSERT INTO \"ZYBL_LoginLockout\" (\"UserSN\", \"FailedCount\") VALUES (:SQLUserSN, 1) "
            "ON CONFLICT (\"UserSN\") DO UPDATE SET \"FailedCount\" = COALESCE(\"ZYBL_LoginLockout\".\"FailedCount\", 0) + 1 "
            "RETURNING \"FailedCount\""));
        count.bindValue(QStringLiteral(":SQLUserSN"), userSN);
        if (!count.exec() || !count.next())
            return Check::Error;
        if (count.value(0).toInt() < kMaxFailures)
            return Check::Wrong;
        count.finish();
        const QDateTime until = now.addSecs(kLockoutMinutes * 60);
        QSqlQuery set(m_db);
        set.prepare(QStringLiteral("UPDATE \"ZYBL_LoginLockout\" SET \"FailedCount\" = 0, \"LockedUntil\" = :SQLUntil "
                                   "WHERE \"UserSN\" = :SQLUserSN"));
        set.bindValue(QStringLiteral(":SQLUntil"), Db::toDb(until));
        set.bindValue(QStringLiteral(":SQLUserSN"), userSN);
        if (!set.exec())
            return Check::Error;
        if (lockedUntil)
            *lockedUntil = until;
        return Check::LockedOut;
    }
    if (!Password::IsHash(stored)) {
        QString hash;
        if (setPassword(userSN, TrimRight(stored), &hash))
            stored = hash;
    }
    clearLockout(userSN);
    user->Password = stored;
    return Check::Ok;
}

bool LoginStore::setFirstPassword(int userSN, const QString &password, QString *storedHash)
{
    return storePassword(userSN, password, storedHash, true);
}

bool LoginStore::clearLockout(int userSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM \"ZYBL_LoginLockout\" WHERE \"UserSN\" = :SQLUserSN"));
    q.bindValue(QStringLiteral(":SQLUserSN"), userSN);
    return q.exec();
}

bool LoginStore::writeLoginout(const CUserSecurityData &user, int flag, const QDateTime &when, const QString &station,
                               const QString &address)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO \"GLOBAL_UserLoginoutLib\" (\"UserName\", \"UserSN\", \"ModuleSN\", "
                             "\"LoginoutRights\", \"LoginoutTime\", \"LoginoutStationName\", \"LoginoutStationIP\", "
                             "\"LoginoutFlag\") VALUES (:SQLUserName, :SQLUserSN, :SQLModule, :SQLRights, :SQLTime, "
                             ":SQLStation, :SQLAddress, :SQLFlag)"));
    q.bindValue(QStringLiteral(":SQLUserName"), user.UserName);
    q.bindValue(QStringLiteral(":SQLUserSN"), user.UserSN);
    q.bindValue(QStringLiteral(":SQLModule"), kThisModule);
    q.bindValue(QStringLiteral(":SQLRights"), qint32(user.Rights));
    q.bindValue(QStringLiteral(":SQLTime"), Db::toDb(when));
    q.bindValue(QStringLiteral(":SQLStation"), station);
    q.bindValue(QStringLiteral(":SQLAddress"), address);
    q.bindValue(QStringLiteral(":SQLFlag"), flag);
    return q.exec();
}

bool LoginStore::setPassword(int userSN, const QString &password, QString *storedHash)
{
    return storePassword(userSN, password, storedHash, false);
}

bool LoginStore::storePassword(int userSN, const QString &password, QString *storedHash, bool onlyWhenNone)
{
    const QString hash = Password::Hash(password);
    if (hash.isEmpty())
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE \"GLOBAL_UserLib\" SET \"Password\" = :SQLPassword WHERE \"RecordSN\" = :SQLUserSN")
              + (onlyWhenNone ? QStringLiteral(" AND (\"Password\" IS NULL OR trim(\"Password\") = '')") : QString()));
    q.bindValue(QStringLiteral(":SQLPassword"), hash);
    q.bindValue(QStringLiteral(":SQLUserSN"), userSN);
    if (!q.exec() || q.numRowsAffected() != 1)
        return false;
    if (storedHash)
        *storedHash = hash;
    return true;
}

bool LoginStore::isAdministrator(const QString &name, const QString &password)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT \"UserName\", \"Password\" FROM \"GLOBAL_UserLib\" "
                             "WHERE (\"Property\" & :SQLRight) <> 0"));
    q.bindValue(QStringLiteral(":SQLRight"), qint32(Rights::SystemAdmin));
    if (!q.exec())
        return false;
    while (q.next()) {
        if (TrimRight(q.value(0).toString()) == name && Password::Matches(q.value(1).toString(), password))
            return true;
    }
    return false;
}

bool LoginStore::createFirstAdministrator(const QString &section, const QString &name, const QString &password,
                                          int *userSN, QString *error)
{
    const QString hash = Password::Hash(password);
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("无法计算口令的散列值");
        return false;
    }
    if (!Db::beginWrite(m_db, error))
        return false;
    auto fail = [&] {
        Db::rollback(m_db);
        return false;
    };
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO \"GLOBAL_SectionLib\" (\"SectionName\", \"SectionAddress\", \"SectionFlag\", "
                             "\"SectionType\") VALUES (:SQLName, '', 0, 0) RETURNING \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLName"), section);
    if (!Db::exec(q, error) || !q.next())
        return fail();
    StaffStore::NewOperator op;
    op.name = name;
    op.sectionSN = q.value(0).toInt();
    q.finish();
    op.role = 1;
    op.classID = 0;
    op.rights = Rights::allRights();
    op.passwordHash = hash;
    const int key = StaffStore(m_db).addOperator(op, error, false);
    if (key < 0)
        return fail();
    if (userSN)
        *userSN = key;
    if (!Db::commit(m_db, error))
        return fail();
    return true;
}
