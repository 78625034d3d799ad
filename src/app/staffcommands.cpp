#include "app/staffcommands.h"

#include "core/casedatamodule.h"
#include "core/csv.h"
#include "core/database.h"
#include "core/loginstore.h"
#include "core/oledate.h"
#include "core/password.h"
#include "core/shareddefs.h"
#include "core/staffstore.h"

#include <QDir>
#include <QSqlDatabase>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

#if defined(Q_OS_UNIX)
#include <termios.h>
#include <unistd.h>
#endif

namespace {

const QString kConnection = QStringLiteral("zyblctl_staff");

void say(const QString &text)
{
    std::fprintf(stderr, "zyblctl: %s\n", text.toUtf8().constData());
}

void out(const QStringList &fields)
{
    std::fprintf(stdout, "%s\n", Csv::line(fields).toUtf8().constData());
}

// Closes the connection however the command ends.
struct Connection {
    ~Connection() { Db::close(kConnection); }
    QSqlDatabase db() const { return QSqlDatabase::database(kConnection, false); }
};

// One line of standard input, not echoed when it comes from a terminal.
bool readSecretLine(const char *prompt, QString *line)
{
#if defined(Q_OS_UNIX)
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
#endif
    std::string text;
    const bool got = bool(std::getline(std::cin, text));
#if defined(Q_OS_UNIX)
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
#endif
    if (!got)
        return false;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    *line = QString::fromStdString(text);
    return true;
}

} // namespace

bool openMainForCommand(const QString &udlPath, const QString &connection)
{
    const DataLink link = Tm_CaseDataModule::resolveMain(QDir::currentPath(), udlPath);
    if (!link.ok) {
        say(link.error);
        return false;
    }
    QString error;
    if (!Tm_CaseDataModule::openMain(link.config, connection, false, &error)) {
        say(error);
        return false;
    }
    return true;
}

int operatorsCommand(const QString &udlPath)
{
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    bool ok = false;
    const QList<StaffStore::Operator> operators = StaffStore(c.db()).operators(&ok);
    if (!ok) {
        say(QStringLiteral("cannot read the operators"));
        return 1;
    }
    out({QStringLiteral("序号"), QStringLiteral("操作人员名称"), QStringLiteral("所属科室"), QStringLiteral("操作员职别"),
         QStringLiteral("操作员可操作模块"), QStringLiteral("权限"), QStringLiteral("已设密码")});
    for (const StaffStore::Operator &o : operators)
        out({QString::number(o.sn), o.name, o.sectionName, RoleName(o.role), ModuleName(o.module),
             QString::number(o.rights), o.hasPassword ? QStringLiteral("是") : QStringLiteral("否")});
    return 0;
}

int sectionsCommand(const QString &udlPath)
{
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    bool ok = false;
    const QList<StaffStore::Section> sections = StaffStore(c.db()).sections(&ok);
    if (!ok) {
        say(QStringLiteral("cannot read the departments"));
        return 1;
    }
    out({QStringLiteral("序号"), QStringLiteral("科室部门名称")});
    for (const StaffStore::Section &s : sections)
        out({QString::number(s.sn), s.name.trimmed()});
    return 0;
}

int loginLogCommand(const QString &udlPath, const QStringList &args)
{
    QDate from, to;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QDate date = QDate::fromString(args.at(i + 1), Qt::ISODate);
        if (args.at(i) == QLatin1String("--from"))
            from = date;
        else if (args.at(i) == QLatin1String("--to"))
            to = date;
    }
    if (args.size() != 4 || !from.isValid() || !to.isValid()) {
        say(QStringLiteral("usage: zyblctl loginlog --from YYYY-MM-DD --to YYYY-MM-DD"));
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    bool ok = false;
    const QList<StaffStore::LoginRow> rows = StaffStore(c.db()).loginRows(
        OleDate::DayBound(false, from.startOfDay()), OleDate::DayBound(true, to.startOfDay()), &ok);
    if (!ok) {
        say(QStringLiteral("cannot read the login log"));
        return 1;
    }
    out({QStringLiteral("操作类别"), QStringLiteral("操作者"), QStringLiteral("使用系统模块"), QStringLiteral("动作日期时间"),
         QStringLiteral("工作站名称"), QStringLiteral("工作站IP")});
    for (const StaffStore::LoginRow &r : rows)
        out(StaffStore::loginRowTexts(r));
    return 0;
}

int resetPasswordCommand(const QString &udlPath, const QStringList &args)
{
    if (args.size() != 1 || args.first().trimmed().isEmpty()) {
        say(QStringLiteral("usage: zyblctl reset-password NAME"));
        return 1;
    }
    const QString name = args.first().trimmed();
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    StaffStore staff(c.db());
    bool ok = false;
    QList<int> matches;
    for (const StaffStore::Operator &o : staff.operators(&ok)) {
        if (o.name == name)
            matches << o.sn;
    }
    if (!ok) {
        say(QStringLiteral("cannot read the operators"));
        return 1;
    }
    if (matches.size() != 1) {
        say(matches.isEmpty() ? QStringLiteral("no operator is named %1").arg(name)
                              : QStringLiteral("%1 operators are named %2; rename one first").arg(matches.size()).arg(name));
        return 1;
    }
    QString first, second;
    if (!readSecretLine("new password: ", &first) || !readSecretLine("new password again: ", &second)) {
        say(QStringLiteral("no password was given; nothing changed"));
        return 1;
    }
    if (first != second) {
        say(QStringLiteral("the two passwords differ; nothing changed"));
        return 1;
    }
    if (!Password::IsAcceptable(first)) {
        say(QStringLiteral("a password has 1 to 20 characters and no blanks at either end; nothing changed"));
        return 1;
    }
    LoginStore login(c.db());
    if (!login.setPassword(matches.first(), first) || !login.clearLockout(matches.first())) {
        say(QStringLiteral("the password could not be stored"));
        return 1;
    }
    std::fprintf(stdout, "password of %s (%d) reset\n", name.toUtf8().constData(), matches.first());
    return 0;
}
