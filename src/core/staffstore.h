#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Departments, operators and the login log: the statements behind the staff
// screens, the operator picker and zyblctl's staff commands.
class StaffStore
{
public:
    explicit StaffStore(const QSqlDatabase &db) : m_db(db) {}

    struct Section {
        int sn = -1;
        QString name; // as stored in the fixed-length column
    };
    struct Operator {
        int sn = -1;
        QString name;        // trailing blanks removed
        int sectionSN = -1;
        QString sectionName; // trimmed; empty when no such department
        int role = 0;        // UserTypeID
        int module = 0;      // GroupSN
        quint32 rights = 0;  // Property
        bool hasPassword = false;
    };
    struct NewOperator {
        QString name;
        int sectionSN = -1;
        int sex = 1; // 1 male, 2 female
        int role = 2;
        int module = 8;
        quint32 rights = 0;
        QString passwordHash; // empty: none, set at the first login
        QString className = QStringLiteral("未定级");
        int classID = 1;
    };
    struct LoginRow {
        int flag = 0;
        QString userName;
        int module = 0;
        QDateTime time;
        QString station;
        QString address;
    };

    QList<Section> sections(bool *ok = nullptr);
    QList<Operator> operators(bool *ok = nullptr);
    // The operator with that key; sn stays -1 when there is none.
    Operator operatorBySN(int userSN, bool *ok = nullptr);
    // The key of the operator of that name (trailing blanks ignored), -1 when none.
    int operatorByName(const QString &name);

    // A new department; its key, or -1 with the reason in `error`.
    int addSection(const QString &name, QString *error);
    // Refused while operators, cases, charges or beds name the department.
    bool deleteSection(int sectionSN, QString *error);

    // The one way an operator is added (this screen, the first administrator,
    // the demo): the key 32768 stands for the administrator in the seal column,
    // so a row that draws it is given the next key instead. Returns the key, or
    // -1 with the reason in `error`. Runs inside the caller's transaction when
    // `ownTransaction` is false.
    int addOperator(const NewOperator &op, QString *error, bool ownTransaction = true);
    // Refused while records name the operator (the login log aside), and for the
    // last operator of this module holding the administrator right.
    bool deleteOperator(int userSN, QString *error);
    bool setOperatorSection(int userSN, int sectionSN, QString *error);
    // Refused when it takes the administrator right from the last operator of
    // this module who holds it.
    bool setRights(int userSN, quint32 mask, QString *error);

    bool setPicture(int userSN, const QByteArray &jpeg, QString *error);

    // Login and logout rows between the two moments, newest first.
    QList<LoginRow> loginRows(const QDateTime &from, const QDateTime &to, bool *ok = nullptr);
    // A row as the login history shows it: kind ("登陆系统", "退出系统", "不详"),
    // operator, module name, "yyyy-MM-dd hh:mm", station, address.
    static QStringList loginRowTexts(const LoginRow &row);

private:
    // Whether `userSN` is the only operator of this module with right 1.
    bool isLastAdministrator(int userSN, bool *ok);
    // "表 (列)" names of the records that still refer to the key, empty when none.
    QStringList referencesTo(const QList<QPair<const char *, const char *>> &columns, int key, bool *ok);

    QSqlDatabase m_db;
};
