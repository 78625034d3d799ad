#pragma once

#include "core/usersecurity.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The statements behind logging in: the operators of this module, password
// checks and changes, the login log, and the first administrator.
class LoginStore
{
public:
    explicit LoginStore(const QSqlDatabase &db) : m_db(db) {}

    struct Candidate {
        int userSN;
        QString name; // trailing blanks removed
    };
    // Operators whose module number has this system's bit, in table order.
    QList<Candidate> moduleOperators(bool *ok = nullptr);

    // Wrong passwords in a row before an operator is locked out, and for how long.
    static constexpr int kMaxFailures = 5;
    static constexpr int kLockoutMinutes = 15;

    // Ok: `user` is filled. NoPassword: the operator has none yet and must set
    // one before logging in (`user` is filled, without password). LockedOut:
    // too many wrong passwords; `lockedUntil` says until when.
    enum class Check { Ok, Wrong, Error, NoPassword, LockedOut };
    // Checks `typed` (as typed) against the operator's stored password. A
    // password still kept in clear is replaced by its hash on the way. A wrong
    // password counts towards the lock-out, a right one clears the count; an
    // empty or missing stored password never matches.
    Check checkLogin(int userSN, const QString &typed, CUserSecurityData *user, QDateTime *lockedUntil = nullptr,
                     const QDateTime &now = QDateTime::currentDateTime());

    // The first password of an operator who has none: stored only while the
    // operator still has none (another workstation may have come first).
    bool setFirstPassword(int userSN, const QString &password, QString *storedHash = nullptr);

    // Forgets the wrong passwords and the lock-out of an operator.
    bool clearLockout(int userSN);

    // Appends a login (flag 1) or logout (flag 0) row for `user`, now on this
    // workstation unless told otherwise (the demo's history).
    bool writeLoginout(const CUserSecurityData &user, int flag, const QDateTime &when = QDateTime::currentDateTime(),
                       const QString &station = QStringLiteral("单机"), const QString &address = QStringLiteral("0.0.0.0"));

    // Stores the hash of `password` for the operator; false when there is no
    // such operator. `storedHash` receives what was stored.
    bool setPassword(int userSN, const QString &password, QString *storedHash = nullptr);

    // Whether `name` and `password` are those of an operator who holds the
    // administrator right.
    bool isAdministrator(const QString &name, const QString &password);

    // First start: a department and an operator of this module with every
    // right, in one transaction. The new operator's key in `userSN`.
    bool createFirstAdministrator(const QString &section, const QString &name, const QString &password,
                                  int *userSN, QString *error);

private:
    // The hash of `password`; with `onlyWhenNone` only while the operator has none.
    bool storePassword(int userSN, const QString &password, QString *storedHash, bool onlyWhenNone);

    QSqlDatabase m_db;
};
