// Logging in: the login dialog, logging in again, password changes, the idle
// lock and its prompt, the login log, the first administrator.
#include "app/firstadmindlg.h"
#include "app/logindlg.h"
#include "app/loginsession.h"
#include "common/modal.h"
#include "common/scriptedprompter.h"
#include "core/adminlog.h"
#include "core/casedatamodule.h"
#include "core/demodata.h"
#include "core/loginstore.h"
#include "core/password.h"
#include "core/rights.h"
#include "core/singleinstance.h"
#include "core/staffstore.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One row of the login log as the tests compare it; the defaulted operator== compares all five
// fields, so QCOMPARE of lists checks every row and their order.
struct LogRow {
    QString name;
    int userSN;
    int rights;
    int flag;
    int module;
    bool operator==(const LogRow &) const = default;
};

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Rebuilt in init() for every test function, so each one starts from a freshly created
    // database file in m_dir.
    std::unique_ptr<Tm_CaseDataModule> m_module;

    QSqlDatabase db() const { return m_module->mainDb(); }

    // Inserts an operator straight into the user table in section 1, with the rights in Property.
    // With hash false the password is stored as typed, like a record kept in clear. Returns the
    // new RecordSN, or -1 when the insert fails.
    int addOperator(const QString &name, const QString &storedPassword, int rights, int group, bool hash = true)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO \"GLOBAL_UserLib\" (\"UserName\", \"Password\", \"Property\", \"GroupSN\", "
                                 "\"SectionSN\") VALUES (:n, :p, :r, :g, 1)"));
        q.bindValue(QStringLiteral(":n"), name);
        q.bindValue(QStringLiteral(":p"), hash ? Password::Hash(storedPassword) : storedPassword);
        q.bindValue(QStringLiteral(":r"), rights);
        q.bindValue(QStringLiteral(":g"), group);
        if (!q.exec())
            return -1;
        // The largest RecordSN is taken as the new record's number. In a fresh database the first
        // operator gets 1, which the login list shows as "(1)".
        q.exec(QStringLiteral("SELECT max(\"RecordSN\") FROM \"GLOBAL_UserLib\""));
        return q.next() ? q.value(0).toInt() : -1;
    }

    QList<LogRow> logRows() const
    {
        QList<LogRow> rows;
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT \"UserName\", \"UserSN\", \"LoginoutRights\", \"LoginoutFlag\", \"ModuleSN\", "
                              "\"LoginoutStationName\", \"LoginoutStationIP\" FROM \"GLOBAL_UserLoginoutLib\" ORDER BY \"RecordSN\""));
        while (q.next()) {
            rows << LogRow{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()};
            // A row whose station name or address is not the expected pair gets module -99, so the
            // row comparison also fails on the station fields.
            if (q.value(5).toString() != QStringLiteral("单机") || q.value(6).toString() != QStringLiteral("0.0.0.0"))
                rows.last().module = -99;
        }
        return rows;
    }

    // Logs in through the dialog as the operator at `index` with `password`.
    static void loginAs(int index, const QString &password)
    {
        // index and password are captured by value, because the lambda may run after this function
        // has returned.
        whenShown<TLoginDlg>([=](TLoginDlg *d) {
            d->m_ComboBoxEx_User->setCurrentIndex(index);
            d->m_PassWord->setText(password);
            QTest::mouseClick(d->m_XP_Button_Ok, Qt::LeftButton);
        });
    }

private slots:
    void init()
    {
        QString error;
        // The module is released before its file is removed, so the database is no longer open
        // when the file is deleted.
        m_module.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("zybl.db")));
        m_module = Tm_CaseDataModule::create(m_dir.path(), &error);
        QVERIFY2(m_module, qPrintable(error));
    }
    void cleanup()
    {
        m_module.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("zybl.db")));
        // Also removes the write-ahead log and shared-memory files that SQLite can leave next to
        // the database.
        QFile::remove(m_dir.filePath(QStringLiteral("zybl.db-wal")));
        QFile::remove(m_dir.filePath(QStringLiteral("zybl.db-shm")));
    }

    void passwords()
    {
        const QString hash = Password::Hash(QStringLiteral("abc"));
        QVERIFY(Password::IsHash(hash));
        QVERIFY(!hash.contains(QStringLiteral("abc")));
        QVERIFY(Password::Matches(hash, QStringLiteral("abc")));
        QVERIFY(!Password::Matches(hash, QStringLiteral("abc ")));
        QVERIFY(!Password::Matches(hash, QStringLiteral("ABC")));
        QVERIFY(Password::Hash(QStringLiteral("abc")) != hash); // salted
        // A password still kept in clear by an older program: its trailing blanks do not count.
        QVERIFY(Password::Matches(QStringLiteral("abc   "), QStringLiteral("abc")));
        // Trailing blanks are ignored only on the stored clear side; a typed trailing blank still
        // fails.
        QVERIFY(!Password::Matches(QStringLiteral("abc"), QStringLiteral("abc ")));
        // Acceptable means 1 to 20 characters with no blank at either end: 20 passes, 21, empty
        // and a leading or trailing blank fail.
        QVERIFY(Password::IsAcceptable(QStringLiteral("a")));
        QVERIFY(Password::IsAcceptable(QString(20, QLatin1Char('x'))));
        QVERIFY(!Password::IsAcceptable(QString(21, QLatin1Char('x'))));
        QVERIFY(!Password::IsAcceptable(QString()));
        QVERIFY(!Password::IsAcceptable(QStringLiteral(" a")));
        QVERIFY(!Password::IsAcceptable(QStringLiteral("a ")));
    }

    void loginDialogListsThisModuleOnly()
    {
        // Groups 8, 2, 1 and 10 are stored; the dialog must list only the two operators with
        // groups 8 and 10.
        addOperator(QStringLiteral("王医生  "), QStringLiteral("w1"), 4, 8);
        addOperator(QStringLiteral("门诊李"), QStringLiteral("x"), 4, 2);
        addOperator(QStringLiteral("检验赵"), QStringLiteral("x"), 4, 1);
        const int both = addOperator(QStringLiteral("刘护士"), QStringLiteral("x"), 4, 10);
        TLoginDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("系统登陆"));
        QCOMPARE(dialog.m_ComboBoxEx_User->count(), 2);
        // The name stored with trailing blanks is shown trimmed, followed by its record number.
        QCOMPARE(dialog.m_ComboBoxEx_User->itemText(0), QStringLiteral("王医生(1)"));
        QCOMPARE(dialog.m_ComboBoxEx_User->itemText(1), QStringLiteral("刘护士(%1)").arg(both));
        QCOMPARE(dialog.m_ComboBoxEx_User->currentIndex(), 0);
        QCOMPARE(dialog.m_PassWord->maxLength(), 20);
        QCOMPARE(dialog.m_PassWord->echoMode(), QLineEdit::Password);
        // The style must report '#' as the password mask character for this field.
        QCOMPARE(dialog.m_PassWord->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, dialog.m_PassWord),
                 int('#'));
        QCOMPARE(dialog.m_XP_Button_Ok->text(), QStringLiteral("登陆(&O)"));
        QCOMPARE(dialog.m_XP_Button_Exit->text(), QStringLiteral("退出(&X)"));
    }

    void loginDialogChecksThePassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hashed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << "secret" << true << "secret" << true;
        QTest::newRow("wrong case") << "secret" << true << "Secret" << false;
        QTest::newRow("typed with a trailing blank") << "secret" << true << "secret " << false;
        QTest::newRow("empty") << "secret" << true << "" << false;
        QTest::newRow("clear, stored with blanks") << "old  " << false << "old" << true;
        QTest::newRow("clear, typed with blanks") << "old" << false << "old " << false;
    }
    void loginDialogChecksThePassword()
    {
        QFETCH(QString, stored);
        QFETCH(bool, hashed);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // Rights 0x7FFF and group 9 are stored; the dialog's first entry is current by default, so
        // no operator needs choosing.
        const int sn = addOperator(QStringLiteral("王医生"), stored, 0x7FFF, 9, hashed);
        ScriptedPrompter script;
        // Only a refusal shows a message, so one acknowledgment is queued just for the refused
        // rows.
        if (!accepted)
            script.acknowledge();
        TLoginDlg dialog;
        dialog.show();
        dialog.m_PassWord->setText(typed);
        QTest::keyClick(dialog.m_PassWord, Qt::Key_Return); // Enter in the password logs in
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        if (!accepted) {
            QCOMPARE(script.lastText(), QStringLiteral("密码不正确,登陆失败!"));
            QCOMPARE(script.asked.last().icon, Prompter::Icon::Error);
            // A refused login leaves the dialog open for another try.
            QVERIFY(dialog.isVisible());
            return;
        }
        QCOMPARE(dialog.user().UserName, QStringLiteral("王医生"));
        QCOMPARE(dialog.user().UserSN, sn);
        QCOMPARE(dialog.user().Rights, 0x7FFFu);
        QCOMPARE(dialog.user().GroupSN, 9);
        QCOMPARE(dialog.user().SectionSN, 1);
        // Whatever was stored, a hash is stored now and kept in the record.
        QVERIFY(Password::IsHash(dialog.user().Password));
        QSqlQuery q(db());
        // The table holds only this operator, so its first row is the record that was logged in.
        QVERIFY(q.exec(QStringLiteral("SELECT \"Password\" FROM \"GLOBAL_UserLib\"")) && q.next());
        QCOMPARE(q.value(0).toString(), dialog.user().Password);
    }

    // An operator added without a password sets one at the first login; an
    // empty typed password never logs in as that operator.
    void firstLoginSetsThePassword_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message"); // empty: the step was cancelled
        QTest::addColumn<bool>("accepted");
        QTest::newRow("set") << "abc123" << "abc123" << "登陆密码已设置,以后请用该密码登陆系统!" << true;
        QTest::newRow("typed differently") << "abc123" << "abc124" << "两次输入的密码不一致,密码未设置!" << false;
        QTest::newRow("blank at the end") << "abc " << "abc " << "密码须为1到20个字符,且首尾不能是空格,密码未设置!" << false;
        QTest::newRow("too long") << QString(21, QLatin1Char('a')) << QString(21, QLatin1Char('a'))
                                  << "密码须为1到20个字符,且首尾不能是空格,密码未设置!" << false;
        QTest::newRow("cancelled") << "" << "" << "" << false;
    }
    void firstLoginSetsThePassword()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        QFETCH(bool, accepted);
        StaffStore::NewOperator op;
        op.name = QStringLiteral("苏若兰");
        op.rights = Rights::ReadRecipe;
        // An operator added through StaffStore gets no password.
        const int sn = StaffStore(db()).addOperator(op, nullptr);
        QVERIFY(sn > 0);
        ScriptedPrompter script;
        if (message.isEmpty()) {
            // An empty message column means the first prompt is cancelled; otherwise two typed
            // answers are given and the closing message is acknowledged.
            script.cancelInput();
        } else {
            script.answerText(first).answerText(second).acknowledge();
        }
        TLoginDlg dialog;
        dialog.show();
        // The empty password is what starts the first-login prompt.
        dialog.m_PassWord->setText(QString());
        QTest::mouseClick(dialog.m_XP_Button_Ok, Qt::LeftButton);
        QCOMPARE(script.asked.first().text, QStringLiteral("操作员<苏若兰>第一次登陆系统,请设置登陆密码:"));
        // The first-login prompt must hide what is typed.
        QVERIFY(script.asked.first().masked);
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        if (!message.isEmpty())
            QCOMPARE(script.lastText(), message);
        LoginStore store(db());
        CUserSecurityData user;
        if (!accepted) {
            QVERIFY(dialog.isVisible());
            // After any failed or cancelled try the operator is still without a password.
            QCOMPARE(store.checkLogin(sn, QString(), &user), LoginStore::Check::NoPassword);
            return;
        }
        QCOMPARE(dialog.user().UserSN, sn);
        QCOMPARE(dialog.user().Rights, Rights::ReadRecipe);
        QVERIFY(Password::Matches(dialog.user().Password, first)); // unlocks the workstation
        QCOMPARE(store.checkLogin(sn, first, &user), LoginStore::Check::Ok);
        // Once a password is set, the empty password no longer logs in.
        QCOMPARE(store.checkLogin(sn, QString(), &user), LoginStore::Check::Wrong);
    }

    void lockedOutOperatorIsToldUntilWhen()
    {
        QTemporaryDir logDir;
        // The admin log is sent to a temporary directory; the scope guard puts the old value back
        // however the test function exits, even through a failed check.
        const QByteArray oldLogDir = qgetenv("ZYBL_LOG_DIR");
        qputenv("ZYBL_LOG_DIR", logDir.path().toUtf8());
        const auto restoreLogDir = qScopeGuard([&] { qputenv("ZYBL_LOG_DIR", oldLogDir); });
        const int sn = addOperator(QStringLiteral("王医生"), QStringLiteral("secret"), 4, 8);
        ScriptedPrompter script;
        TLoginDlg dialog;
        dialog.show();
        // Five wrong passwords, each answered by acknowledging its message.
        for (int i = 0; i < 5; ++i) {
            script.acknowledge();
            dialog.m_PassWord->setText(QStringLiteral("guess%1").arg(i));
            QTest::mouseClick(dialog.m_XP_Button_Ok, Qt::LeftButton);
        }
        QVERIFY(script.lastText().startsWith(QStringLiteral("该操作员已连续5次输入错误的密码,在")));
        // The lock's end is checked to the minute, 15 minutes ahead, and 14 minutes is also
        // accepted. A lock at 10:29:59 reads until 10:44, while a check at 10:30:00 computes
        // 10:45.
        const QString until = QDateTime::currentDateTime().addSecs(15 * 60).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        QVERIFY2(script.lastText().contains(until) || script.lastText().contains(
                     QDateTime::currentDateTime().addSecs(14 * 60).toString(QStringLiteral("yyyy-MM-dd hh:mm"))),
                 qPrintable(script.lastText()));
        // While locked out, even the right password is refused.
        script.acknowledge();
        dialog.m_PassWord->setText(QStringLiteral("secret"));
        QTest::mouseClick(dialog.m_XP_Button_Ok, Qt::LeftButton);
        QVERIFY(dialog.result() != QDialog::Accepted);
        // Each refusal is in the administrator's log (the fifth wrong password locks the operator out),
        // the typed passwords are not.
        QFile log(AdminLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logText = QString::fromUtf8(log.readAll());
        // Of six refused tries, the first four are for a wrong password. The fifth, which locks
        // the operator out, and the sixth, with the right password, are both refused as locked
        // out: 4 plus 2.
        QCOMPARE(logText.count(QStringLiteral("\tlogin-refused\tlogin of operator %1 refused: wrong password").arg(sn)), 4);
        QCOMPARE(logText.count(QStringLiteral("\tlogin-refused\tlogin of operator %1 refused: locked out until ").arg(sn)), 2);
        QVERIFY2(!logText.contains(QStringLiteral("guess")) && !logText.contains(QStringLiteral("secret")),
                 qPrintable(logText));
        // With the lockout cleared the right password logs in, and no message is queued since a
        // success asks nothing.
        QVERIFY(LoginStore(db()).clearLockout(sn));
        dialog.m_PassWord->setText(QStringLiteral("secret"));
        QTest::mouseClick(dialog.m_XP_Button_Ok, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void loginDialogKeysAndEmptyList()
    {
        addOperator(QStringLiteral("王医生"), QStringLiteral("w"), 0, 8);
        TLoginDlg dialog;
        dialog.show();
        // Making the dialog the active window lets setFocus take effect, so hasFocus() can be
        // checked.
        QApplication::setActiveWindow(&dialog);
        dialog.m_ComboBoxEx_User->setFocus();
        // Return in the operator list moves on to the password field.
        QTest::keyClick(dialog.m_ComboBoxEx_User, Qt::Key_Return);
        QVERIFY(dialog.m_PassWord->hasFocus());

        // Index -1 leaves no operator chosen.
        dialog.m_ComboBoxEx_User->setCurrentIndex(-1);
        ScriptedPrompter script;
        script.acknowledge();
        QTest::mouseClick(dialog.m_XP_Button_Ok, Qt::LeftButton);
        QCOMPARE(script.lastText(), QStringLiteral("请先选择一名医师"));
        QCOMPARE(script.asked.last().icon, Prompter::Icon::Information);
        QVERIFY(dialog.isVisible());
    }

    void firstLoginAndCancel()
    {
        addOperator(QStringLiteral("王医生"), QStringLiteral("w1"), 6, 8);
        {
            // Cancelling the first login: the program ends, nothing is logged.
            LoginSession session;
            whenShown<TLoginDlg>([](TLoginDlg *d) { QTest::mouseClick(d->m_XP_Button_Exit, Qt::LeftButton); });
            // Exit on the first login makes LoginAgain() return false.
            QVERIFY(!session.LoginAgain());
            QVERIFY(logRows().isEmpty());
        }
        // The first login asks nothing and writes one login row.
        LoginSession session;
        int changes = 0;
        connect(&session, &LoginSession::operatorChanged, this, [&] { ++changes; });
        loginAs(0, QStringLiteral("w1"));
        QVERIFY(session.LoginAgain());
        QCOMPARE(session.user().UserName, QStringLiteral("王医生"));
        QVERIFY(!session.isSuspended());
        QCOMPARE(changes, 2); // cleared, then the new operator
        // The row holds name, record 1, rights 6, flag 1 and module 8; the later tests show flag 1
        // for a login and 0 for a logout.
        QCOMPARE(logRows(), QList<LogRow>({{QStringLiteral("王医生"), 1, 6, 1, 8}}));
    }

    void loginAgainAsSomeoneElse()
    {
        addOperator(QStringLiteral("王医生"), QStringLiteral("w1"), 6, 8);
        addOperator(QStringLiteral("李护士"), QStringLiteral("l2"), 2048, 8);
        LoginSession session;
        loginAs(0, QStringLiteral("w1"));
        QVERIFY(session.LoginAgain());

        // Declining the question keeps everything.
        ScriptedPrompter script;
        script.answerNo();
        // Declining the question still returns true and changes neither the operator nor the log.
        QVERIFY(session.LoginAgain());
        QCOMPARE(script.lastText(), QStringLiteral("这将注销当前用户 <王医生> 的本次登陆操作!\n\n确认吗?"));
        QCOMPARE(script.asked.last().caption, QStringLiteral("注销..."));
        QCOMPARE(session.user().UserName, QStringLiteral("王医生"));
        QCOMPARE(logRows().size(), 1);

        script.answerYes();
        loginAs(1, QStringLiteral("l2"));
        QVERIFY(session.LoginAgain());
        QCOMPARE(session.user().UserName, QStringLiteral("李护士"));
        // Switching operator writes the first operator's logout row before the second one's login
        // row.
        QCOMPARE(logRows(), QList<LogRow>({{QStringLiteral("王医生"), 1, 6, 1, 8},
                                           {QStringLiteral("王医生"), 1, 6, 0, 8},
                                           {QStringLiteral("李护士"), 2, 2048, 1, 8}}));
        session.Logout();
        // Logout() appends a logout row with flag 0 for the current operator.
        QCOMPARE(logRows().last(), (LogRow{QStringLiteral("李护士"), 2, 2048, 0, 8}));
    }

    void changePassword_data()
    {
        QTest::addColumn<QStringList>("answers"); // old, new, again; "<cancel>" cancels
        QTest::addColumn<QString>("message");     // empty: none
        QTest::addColumn<bool>("changed");
        const QString mismatch = QStringLiteral("两次输入的新密码不一致,密码修改失败!\n旧的密码仍然有效!");
        QTest::newRow("wrong old") << QStringList{"nope"} << "旧密码输入不正确,你不能设置新密码!" << false;
        // The stored password is hashed, so an old password typed with a trailing blank is wrong.
        QTest::newRow("old with a blank") << QStringList{"w1 "} << "旧密码输入不正确,你不能设置新密码!" << false;
        QTest::newRow("cancel old") << QStringList{"<cancel>"} << "" << false;
        QTest::newRow("cancel second") << QStringList{"w1", "n", "<cancel>"} << "" << false;
        QTest::newRow("mismatch") << QStringList{"w1", "new1", "new2"} << mismatch << false;
        QTest::newRow("empty") << QStringList{"w1", "", ""} << "新密码须为1到20个字符,且首尾不能是空格,密码修改失败!\n旧的密码仍然有效!" << false;
        QTest::newRow("trailing blank") << QStringList{"w1", "new ", "new "} << "新密码须为1到20个字符,且首尾不能是空格,密码修改失败!\n旧的密码仍然有效!" << false;
        QTest::newRow("too long") << QStringList{"w1", QString(21, 'x'), QString(21, 'x')} << "新密码须为1到20个字符,且首尾不能是空格,密码修改失败!\n旧的密码仍然有效!" << false;
        QTest::newRow("changed") << QStringList{"w1", "新密码2026", "新密码2026"} << "密码修改成功,下次登陆请用新的密码!" << true;
    }
    void changePassword()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        addOperator(QStringLiteral("王医生"), QStringLiteral("w1"), 6, 8);
        LoginSession session;
        loginAs(0, QStringLiteral("w1"));
        QVERIFY(session.LoginAgain());

        {
            ScriptedPrompter script;
            for (const QString &a : answers)
                a == QLatin1String("<cancel>") ? script.cancelInput() : script.answerText(a);
            // Every listed message is one dialog to acknowledge.
            if (!message.isEmpty())
                script.acknowledge();
            session.ChangeLoginPwd();
            QCOMPARE(script.asked.first().text, QStringLiteral("请输入旧的密码:"));
            QVERIFY(script.asked.first().masked);
            // When no message is expected, both sides are empty and nothing more is checked.
            QCOMPARE(message.isEmpty() ? QString() : script.lastText(), message);
        }
        QSqlQuery q(db());
        QVERIFY(q.exec(QStringLiteral("SELECT \"Password\" FROM \"GLOBAL_UserLib\"")) && q.next());
        const QString stored = q.value(0).toString();
        // answers.value(1) is empty when the list is shorter, and an empty new password never
        // matches, so rows that never reached a new password expect no match.
        QCOMPARE(Password::Matches(stored, answers.value(1)), changed);
        QCOMPARE(Password::Matches(stored, QStringLiteral("w1")), !changed);

        // The lock takes the password valid now, and only that one.
        ScriptedPrompter lock;
        lock.answerText(QStringLiteral("w1"));
        if (changed)
            lock.answerText(answers.value(1));
        // After a change, the old password is refused first and the new one unlocks, which takes
        // two prompts; without a change the first answer unlocks.
        session.LockSystem();
        QCOMPARE(lock.asked.size(), changed ? 2 : 1);
    }

    void idleCountdown()
    {
        LoginSession session;
        qint64 now = 1000;
        // The session reads milliseconds from this lambda, so the test moves time by changing now.
        session.setClock([&] { return now; });
        session.setLockMinutes(1);
        // One minute is 60000 ms and is shown as minutes and seconds.
        QCOMPARE(session.countdownText(), QStringLiteral("锁定倒计时:1分0秒"));
        now += 30500;
        // 60000 - 30500 leaves 29500 ms, shown as 29 seconds: the seconds are rounded down.
        QCOMPARE(session.countdownText(), QStringLiteral("锁定倒计时:0分29秒"));
        QVERIFY(!session.lockDue());
        session.NoteInput(); // input starts the period again
        now += 59999;
        // After NoteInput, 59999 idle ms are not yet due; at exactly 60000 the lock is due and the
        // countdown shows zero.
        QVERIFY(!session.lockDue());
        now += 1;
        QVERIFY(session.lockDue());
        QCOMPARE(session.countdownText(), QStringLiteral("锁定倒计时:0分0秒"));

        session.setLockMinutes(1440);
        QCOMPARE(session.lockMinutes(), 1440);
        // 1440 is accepted; the 60000 idle ms already counted are kept, so 86400000 - 60000 =
        // 86340000 ms shows as 1439 minutes.
        QCOMPARE(session.countdownText(), QStringLiteral("锁定倒计时:1439分0秒"));
        for (int odd : {0, -5, 1441, 2147483647}) {
            session.setLockMinutes(odd);
            // Any value outside 1 to 1440, the largest int among them, falls back to 10 minutes.
            QCOMPARE(session.lockMinutes(), 10);
        }
    }

    void lockPromptRepeatsUntilThePassword()
    {
        addOperator(QStringLiteral("王医生"), QStringLiteral("w1"), 6, 8);
        LoginSession session;
        qint64 now = 0;
        session.setClock([&] { return now; });
        session.setLockMinutes(1);
        loginAs(0, QStringLiteral("w1"));
        QVERIFY(session.LoginAgain());
        QList<bool> states;
        // Inside the handler, 120000 ms and an input while locked must not make a new lock due.
        connect(&session, &LoginSession::suspendedChanged, this, [&](bool s) {
            states << s;
            if (s) { // no idle time counts while locked
                now += 120000;
                session.NoteInput();
                QVERIFY(!session.lockDue());
            }
        });
        // 60000 idle ms with a one-minute period make the lock due.
        now += 60000;
        QVERIFY(session.lockDue());

        ScriptedPrompter script;
        // A wrong password and a cancel both keep the lock; the third answer, the right password
        // padded with blanks, unlocks.
        script.answerText(QStringLiteral("wrong")).cancelInput().answerText(QStringLiteral("  w1  "));
        session.LockSystem();
        QCOMPARE(script.asked.size(), 3);
        QCOMPARE(script.asked.first().text, QStringLiteral("系统已被锁定,输入王医生的密码解除锁定"));
        QVERIFY(script.asked.first().masked);
        // Three prompts give one lock and one unlock signal, not one per prompt.
        QCOMPARE(states, QList<bool>({true, false}));
        QVERIFY(!session.lockDue()); // the period starts again at the unlock
        // The unlock starts a full period, whatever the clock did while locked.
        QCOMPARE(session.remainingMs(), 60000);
    }

    void administratorCheck()
    {
        addOperator(QStringLiteral("王医生"), QStringLiteral("w1"), int(Rights::allRights()), 8);
        addOperator(QStringLiteral("李护士"), QStringLiteral("l2"), 2048, 8);
        // Only an operator with all rights and the right password passes; a wrong password, fewer
        // rights, or an empty name and password all fail.
        QVERIFY(LoginSession::VerifyAdministrator(QStringLiteral("王医生"), QStringLiteral("w1")));
        QVERIFY(!LoginSession::VerifyAdministrator(QStringLiteral("王医生"), QStringLiteral("l2")));
        QVERIFY(!LoginSession::VerifyAdministrator(QStringLiteral("李护士"), QStringLiteral("l2")));
        QVERIFY(!LoginSession::VerifyAdministrator(QString(), QString()));
    }

    void firstAdministrator()
    {
        // Refusals keep the dialog open and create nothing.
        whenShown<Tm_FirstAdminDlg>([](Tm_FirstAdminDlg *d) {
            {
                ScriptedPrompter script;
                // Two refusals are expected, so two messages are acknowledged.
                script.acknowledge().acknowledge();
                d->m_Edit_SectionName->setText(QStringLiteral("内科"));
                d->m_Edit_UserName->setText(QStringLiteral("张主任"));
                // Both fields match but end in a blank, so the length and blank rule refuses
                // before the two are compared.
                d->m_Edit_Password->setText(QStringLiteral("pw 1 "));
                d->m_Edit_Password2->setText(QStringLiteral("pw 1 "));
                QTest::mouseClick(d->m_BitBtn_Ok, Qt::LeftButton);
                QCOMPARE(script.lastText(), QStringLiteral("密码须为1到20个字符,且首尾不能是空格!"));
                // Now the first field is valid while the second still differs, so the mismatch
                // message follows.
                d->m_Edit_Password->setText(QStringLiteral("pw1"));
                QTest::mouseClick(d->m_BitBtn_Ok, Qt::LeftButton);
                QCOMPARE(script.lastText(), QStringLiteral("两次输入的密码不一致!"));
                QVERIFY(d->isVisible());
            }
            // With both fields equal and valid, the click creates the administrator and closes the
            // dialog.
            d->m_Edit_Password2->setText(QStringLiteral("pw1"));
            QTest::mouseClick(d->m_BitBtn_Ok, Qt::LeftButton);
        });
        // RunIfNeeded() returns true once the administrator is created.
        QVERIFY(Tm_FirstAdminDlg::RunIfNeeded());

        QSqlQuery q(db());
        QVERIFY(q.exec(QStringLiteral("SELECT u.\"UserName\", u.\"Property\", u.\"GroupSN\", u.\"UserTypeID\", "
                                      "s.\"SectionName\", u.\"Password\" FROM \"GLOBAL_UserLib\" u JOIN \"GLOBAL_SectionLib\" s "
                                      "ON s.\"RecordSN\" = u.\"SectionSN\"")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("张主任"));
        // Property is read through toLongLong and narrowed, so it compares as an unsigned 32-bit
        // value.
        QCOMPARE(quint32(q.value(1).toLongLong()), Rights::allRights());
        QCOMPARE(q.value(2).toInt(), 8);
        QCOMPARE(q.value(3).toInt(), 1);
        // The section name is compared trimmed, so padding around the stored name is ignored.
        QCOMPARE(q.value(4).toString().trimmed(), QStringLiteral("内科"));
        QVERIFY(Password::IsHash(q.value(5).toString()));
        // Exactly one operator exists.
        QVERIFY(!q.next());

        // Now there is an operator: no dialog, and the login takes the new password.
        QVERIFY(Tm_FirstAdminDlg::RunIfNeeded());
        LoginSession session;
        loginAs(0, QStringLiteral("pw1"));
        QVERIFY(session.LoginAgain());
        QCOMPARE(session.user().UserName, QStringLiteral("张主任"));
    }

    void singleInstance()
    {
        // The process id in the title keeps separate test runs from sharing one lock.
        const QString title = QStringLiteral("住院病历测试%1").arg(QCoreApplication::applicationPid());
        auto first = std::make_unique<SingleInstance>(title);
        QVERIFY(first->acquire());
        SingleInstance second(title);
        QVERIFY(!second.acquire());
        first.reset(); // the first copy ends
        // The lock is free again once the first holder is destroyed.
        QVERIFY(second.acquire());
    }

    void demoAdministrator()
    {
        QString error;
        QVERIFY2(DemoData::Ensure(&error), qPrintable(error));
        QVERIFY2(DemoData::Ensure(&error), qPrintable(error)); // once only
        const auto operators = LoginStore(db()).moduleOperators();
        QCOMPARE(operators.size(), 18); // the administrator and the demo staff of this module
        QCOMPARE(operators.first().name, DemoData::kAdministrator);
        CUserSecurityData user;
        QCOMPARE(LoginStore(db()).checkLogin(operators.first().userSN, DemoData::kPassword, &user), LoginStore::Check::Ok);
        QCOMPARE(user.Rights, Rights::allRights());
        // Every demo operator has the demo password; a doctor has a doctor's rights.
        QCOMPARE(LoginStore(db()).checkLogin(operators.at(1).userSN, DemoData::kPassword, &user), LoginStore::Check::Ok);
        QVERIFY(Rights::has(user.Rights, Rights::WriteRecipe));
        QVERIFY(!Rights::has(user.Rights, Rights::SystemAdmin));
        // Five sections and 19 operators in all, one more than the 18 that this module's login
        // list holds.
        QCOMPARE(StaffStore(db()).sections().size(), 5);
        QCOMPARE(StaffStore(db()).operators().size(), 19);
        const QDate today = QDate::currentDate();
        // Between 14 days ago and the start of today there must be 14 * 4 * 2 = 112 login rows.
        QCOMPARE(StaffStore(db()).loginRows(today.addDays(-14).startOfDay(), today.startOfDay()).size(), 14 * 4 * 2);
        // The login hint shown to the user includes the demo password.
        QVERIFY(DemoData::LoginHint().contains(DemoData::kPassword));
    }

    void firstAdministratorCancelled()
    {
        whenShown<Tm_FirstAdminDlg>([](Tm_FirstAdminDlg *d) { QTest::mouseClick(d->m_BitBtn_Cancel, Qt::LeftButton); });
        // Cancelling the dialog makes RunIfNeeded() return false.
        QVERIFY(!Tm_FirstAdminDlg::RunIfNeeded());
        QSqlQuery q(db());
        // No section is created when the dialog is cancelled.
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM \"GLOBAL_SectionLib\"")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
