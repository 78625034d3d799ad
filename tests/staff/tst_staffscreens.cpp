// The staff screens offscreen: the picker in both modes and empty, the setup
// screen's messages and what it stores, photographs with a real and a broken
// JPEG, the rights dialog's boxes and warning, the login history's rows.
#include "common/scriptedprompter.h"
#include "common/tempmodule.h"
#include "core/casedatamodule.h"
#include "core/jpegcodec.h"
#include "core/loginstore.h"
#include "core/rights.h"
#include "core/staffstore.h"
#include "staff/sectionanduserseldlg.h"
#include "staff/sectionandusersetup.h"
#include "staff/userloginoutdatadlg.h"
#include "staff/userrightsetdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestStaffScreens : public QObject
{
    Q_OBJECT

    TempModule m_temp;
    int m_admin = -1;
    int m_internal = -1;

    QSqlDatabase db() const { return m_temp.db(); }

    int addOperator(const QString &name, int role = 2, quint32 rights = 0)
    {
        StaffStore::NewOperator op;
        op.name = name;
        op.sectionSN = m_internal;
        op.role = role;
        op.rights = rights;
        return StaffStore(db()).addOperator(op, nullptr);
    }

    CUserSecurityData adminUser() const
    {
        CUserSecurityData user;
        user.UserName = QStringLiteral("管理员");
        user.UserSN = m_admin;
        user.Rights = Rights::allRights();
        return user;
    }

private slots:
    void init()
    {
        QString error;
        QVERIFY2(m_temp.open(&error), qPrintable(error));
        m_internal = StaffStore(db()).addSection(QStringLiteral("内科"), &error);
        m_admin = addOperator(QStringLiteral("管理员"), 1, Rights::allRights());
        QVERIFY(m_admin > 0);
    }
    void cleanup()
    {
        m_temp.close();
    }

    void pickerInBothModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("operators") << 0 << "操作人员列表(&L):" << "护士长";
        QTest::newRow("departments") << 1 << "科室部门列表(&L):" << "外科";
    }
    void pickerInBothModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, label);
        QFETCH(QString, name);
        const int nurse = addOperator(QStringLiteral("护士长"), 3);
        QString error;
        const int surgery = StaffStore(db()).addSection(QStringLiteral("外科"), &error);
        Tm_SectionAndUserSelDlg dialog(QStringLiteral("选择当前病人的主管医师"), mode);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("选择窗口"));
        QCOMPARE(dialog.m_Panel_Wizard->text(), QStringLiteral("选择当前病人的主管医师"));
        QCOMPARE(dialog.m_Label_List->text(), label);
        QCOMPARE(dialog.rowCount(), 2);
        if (mode == 0)
            QCOMPARE(dialog.m_DBGrid_List->model()->index(1, 2).data().toString(), QStringLiteral("护理人员"));
        dialog.m_DBGrid_List->selectRow(1);
        QTest::mouseClick(dialog.m_BitBtn_Ok, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenName().trimmed(), name);
        QCOMPARE(dialog.chosenSN(), mode == 0 ? nurse : surgery);
    }

    void pickerStaysOpenOnAnEmptyList()
    {
        QVERIFY(StaffStore(db()).deleteOperator(m_admin, nullptr) == false); // the only administrator stays
        QSqlQuery q(db());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM \"GLOBAL_SectionLib\"")));
        Tm_SectionAndUserSelDlg dialog(QStringLiteral("请选择"), 1);
        dialog.show();
        QCOMPARE(dialog.rowCount(), 0);
        QTest::mouseClick(dialog.m_BitBtn_Ok, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.chosenSN(), -1);
        QTest::mouseClick(dialog.m_BitBtn_Cancel, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void addingOperators()
    {
        Tm_SectionAndUserSetup screen(adminUser());
        QCOMPARE(screen.windowTitle(), QStringLiteral("人员及科室设置"));
        QCOMPARE(screen.m_Edit_Name->maxLength(), 10);
        QVERIFY(!screen.m_ComboBox_UserType->isEnabled());
        QCOMPARE(screen.m_ComboBox_UserGroup->currentText(), QStringLiteral("住院病房模块"));
        ScriptedPrompter script;
        script.acknowledge().acknowledge().acknowledge().acknowledge();
        screen.m_Edit_Name->setText(QStringLiteral("  "));
        QTest::mouseClick(screen.m_BitBtn_AddUser, Qt::LeftButton);
        screen.m_Edit_Name->setText(QStringLiteral("苏若兰"));
        screen.m_Edit_SectionSN->setText(QStringLiteral("-1"));
        QTest::mouseClick(screen.m_BitBtn_AddUser, Qt::LeftButton);
        screen.m_Edit_SectionSN->setText(QStringLiteral("x"));
        QTest::mouseClick(screen.m_BitBtn_AddUser, Qt::LeftButton);
        screen.m_Edit_SectionSN->setText(QString::number(m_internal));
        screen.m_ComboBox_Sex->setCurrentIndex(1);
        QTest::mouseClick(screen.m_BitBtn_AddUser, Qt::LeftButton);
        QCOMPARE(script.asked.size(), 4);
        QCOMPARE(script.asked.at(0).text, QStringLiteral("操作员名称输入不合理!新增失败"));
        QCOMPARE(script.asked.at(1).text, QStringLiteral("科室序号输入错误,请参照右边科室设置选择该新增人员科室序号!"));
        QCOMPARE(script.asked.at(2).text, script.asked.at(1).text);
        QVERIFY(script.asked.at(3).text.startsWith(QStringLiteral("操作员增加成功!\r\n\r\n赋予其适当的操作权限")));
        QCOMPARE(script.asked.at(3).icon, Prompter::Icon::Information);
        QCOMPARE(script.asked.at(0).caption, QStringLiteral("提示"));
        QCOMPARE(script.asked.at(0).icon, Prompter::Icon::Error);

        const int added = screen.currentUserSN();
        const StaffStore::Operator op = StaffStore(db()).operatorBySN(added);
        QCOMPARE(op.name, QStringLiteral("苏若兰"));
        QCOMPARE(op.role, 2);
        QCOMPARE(op.module, 8);
        QCOMPARE(op.rights, 0u);
        QVERIFY(!op.hasPassword);
        QCOMPARE(screen.m_DBGrid_SU_Doctor->model()->index(1, 2).data().toString(), QStringLiteral("内科"));
        QCOMPARE(screen.m_DBGrid_SU_Doctor->model()->index(1, 3).data().toString(), QStringLiteral("临床医生"));
        QCOMPARE(screen.m_DBGrid_SU_Doctor->model()->index(1, 4).data().toString(), QStringLiteral("住院病历系统"));
    }

    void departmentsAddAndDelete()
    {
        Tm_SectionAndUserSetup screen(adminUser());
        ScriptedPrompter script;
        script.answerText(QStringLiteral("   ")).acknowledge();
        QTest::mouseClick(screen.m_BitBtn_SU_AppendSection, Qt::LeftButton);
        QCOMPARE(script.lastText(), QStringLiteral("科室名称输入不合理!新增科室失败"));
        script.answerText(QStringLiteral(" 儿科 "));
        QTest::mouseClick(screen.m_BitBtn_SU_AppendSection, Qt::LeftButton);
        QCOMPARE(script.asked.last().text, QStringLiteral("输入新增临床科室的名称"));
        QCOMPARE(screen.m_DBGrid_Section->model()->rowCount(), 2);
        const int children = screen.currentSectionSN();
        script.answerYes();
        QTest::mouseClick(screen.m_BitBtn_SU_DeleteSection, Qt::LeftButton);
        QCOMPARE(script.lastText(), QStringLiteral("确认要删除以下科室吗?\r\n\r\n儿科"));
        QCOMPARE(StaffStore(db()).sections().size(), 1);
        QVERIFY(children > 0);
        // The administrator's department is in use: refused, nothing changes.
        QVERIFY(screen.selectSection(m_internal));
        script.answerYes().acknowledge();
        QTest::mouseClick(screen.m_BitBtn_SU_DeleteSection, Qt::LeftButton);
        QVERIFY(script.lastText().contains(QStringLiteral("不能删除")));
        QCOMPARE(StaffStore(db()).sections().size(), 1);
    }

    void operatorButtons()
    {
        const int nurse = addOperator(QStringLiteral("何晓梅"), 3);
        const int doctor = addOperator(QStringLiteral("林景川"), 2, Rights::ReadRecipe | 1024u);
        Tm_SectionAndUserSetup screen(adminUser());
        quint32 shown = 0;
        screen.setRightsEditor([&](CUserSecurityData &record) {
            shown = record.Rights;
            record.Rights = Rights::WriteRecipe | Rights::ReadRecipe;
            return true;
        });
        ScriptedPrompter script;
        script.acknowledge();
        QVERIFY(screen.selectUser(nurse));
        QTest::mouseClick(screen.m_BitBtn_UserProperty, Qt::LeftButton);
        QCOMPARE(script.lastText(), QStringLiteral("你仅能设置临床医师人员的操作权限!其他职别人员你不能设置其操作权限."));

        script.acknowledge();
        QVERIFY(screen.selectUser(doctor));
        QTest::mouseClick(screen.m_BitBtn_UserProperty, Qt::LeftButton);
        QCOMPARE(shown, Rights::ReadRecipe | 1024u);
        QCOMPARE(script.lastText(), QStringLiteral("所选择的操作员的系统操作权限已修改,该操作员在下次登陆系统时自动生效!"));
        QCOMPARE(StaffStore(db()).operatorBySN(doctor).rights, Rights::WriteRecipe | Rights::ReadRecipe);

        // Oneself: neither rights nor deletion.
        Tm_SectionAndUserSetup own(CUserSecurityData{QStringLiteral("林景川"), doctor, QString(), 0, 8, m_internal, 0});
        own.setRightsEditor([](CUserSecurityData &) { return true; });
        QVERIFY(own.selectUser(doctor));
        script.acknowledge().acknowledge();
        QTest::mouseClick(own.m_BitBtn_UserProperty, Qt::LeftButton);
        QVERIFY(script.lastText().startsWith(QStringLiteral("你不能设置当前登陆人员的权限!")));
        QTest::mouseClick(own.m_BitBtn_DeleteUser, Qt::LeftButton);
        QVERIFY(script.lastText().startsWith(QStringLiteral("不允许删除当前正登陆的操作员!")));

        // Moving to another department: "12a" refused, 99 kept although there is no such department.
        script.answerText(QStringLiteral("12a")).acknowledge();
        QTest::mouseClick(screen.m_BitBtn_ChangeUserSection, Qt::LeftButton);
        QCOMPARE(script.lastText(), QStringLiteral("你输入的科室序号无效,科室序号请参阅科室设置内容!"));
        QCOMPARE(script.asked.at(script.asked.size() - 2).text, QStringLiteral("请输入当前操作员新的科室序号"));
        script.answerText(QStringLiteral("99"));
        QTest::mouseClick(screen.m_BitBtn_ChangeUserSection, Qt::LeftButton);
        QCOMPARE(StaffStore(db()).operatorBySN(doctor).sectionSN, 99);

        script.answerYes();
        QVERIFY(screen.selectUser(nurse));
        QTest::mouseClick(screen.m_BitBtn_DeleteUser, Qt::LeftButton);
        QCOMPARE(script.lastText(), QStringLiteral("确认要删除以下操作员吗?\r\n\r\n何晓梅"));
        QCOMPARE(StaffStore(db()).operatorBySN(nurse).sn, -1);
    }

    void photographs()
    {
        const int doctor = addOperator(QStringLiteral("林景川"));
        QTemporaryDir files;
        QImage face(60, 80, QImage::Format_RGB32);
        face.fill(QColor(0x4080c0));
        const QString good = files.filePath(QStringLiteral("face.JPG"));
        QVERIFY(JpegCodec::encodeFile(face, good));
        const QString broken = files.filePath(QStringLiteral("broken.jpg"));
        QFile out(broken);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("\xFF\xD8\xFF\xE0 not a picture"));
        out.close();

        Tm_SectionAndUserSetup screen(adminUser());
        QVERIFY(screen.selectUser(doctor));
        ScriptedPrompter script;
        script.acknowledge();
        screen.m_MenuItem_ExportPicture->trigger();
        QCOMPARE(script.lastText(), QStringLiteral("该操作员尚未设置照片!"));
        script.answerFile(broken).acknowledge();
        screen.m_MenuItem_ImportPicture->trigger();
        QCOMPARE(script.asked.at(1).text, QStringLiteral("选择检验员 林景川 的照片"));
        QCOMPARE(script.lastText(), QStringLiteral("你选择的图片格式不能识别,只支持JPG文件格式!"));
        script.answerFile(good);
        screen.m_MenuItem_ImportPicture->trigger();
        QVERIFY(screen.m_Image_UserPicture->pixmap().width() > 0);
        QFile stored(good);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QByteArray bytes;
        QSqlQuery q(db());
        QVERIFY(q.exec(QStringLiteral("SELECT \"UserPicture\" FROM \"GLOBAL_UserLib\" WHERE \"RecordSN\" = %1").arg(doctor)) && q.next());
        QCOMPARE(q.value(0).toByteArray(), stored.readAll()); // the file's own bytes

        for (const auto &[chosen, written] : {std::pair{"photo", "photo.JPG"}, std::pair{"photo.jpg", "photo.jpg"}}) {
            script.answerFile(files.filePath(QString::fromLatin1(chosen)), ScriptedPrompter::Kind::SaveFile);
            screen.m_MenuItem_ExportPicture->trigger();
            QVERIFY2(QFile::exists(files.filePath(QString::fromLatin1(written))), written);
        }
        QCOMPARE(script.asked.last().text, QStringLiteral("选择检验员 林景川 照片导出文件名"));

        script.answerYes();
        screen.m_MenuItem_DeletePicture->trigger();
        QCOMPARE(script.lastText(), QStringLiteral("确认删除照片吗?"));
        QVERIFY(screen.m_Image_UserPicture->pixmap().isNull());
        QVERIFY(q.exec(QStringLiteral("SELECT \"UserPicture\" FROM \"GLOBAL_UserLib\" WHERE \"RecordSN\" = %1").arg(doctor)) && q.next());
        QVERIFY(q.value(0).toByteArray().isEmpty());
    }

    void rightsDialog_data()
    {
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<quint32>("stored");
        QTest::newRow("none") << 0u << 0u;
        QTest::newRow("only the system right") << 1u << 1u;
        QTest::newRow("bits without a right") << (1024u | 65536u | 4194304u | 512u) << 512u;
        QTest::newRow("all") << 0xFFFFFFFFu << Rights::allRights();
    }
    void rightsDialog()
    {
        QFETCH(quint32, mask);
        QFETCH(quint32, stored);
        CUserSecurityData record;
        record.UserName = QStringLiteral("林景川");
        record.Rights = mask;
        ScriptedPrompter script; // opening with the system right shows no warning
        Tm_UserRightSetDlg dialog(record);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("用户权限设置窗口"));
        QCOMPARE(dialog.m_Label_Prompt->text(), QStringLiteral("请设置< 林景川 >的操作权限"));
        QCOMPARE(dialog.m_CheckBoxes.size(), 20);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(dialog.m_CheckBoxes.at(i)->isChecked(), Rights::has(mask, Rights::all().at(i).bit));
        QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("m_CheckBox_ZYFYJZ"))->text(), QStringLiteral("住院费用记帐权限"));
        QTest::mouseClick(dialog.m_BitBtn_Ok, Qt::LeftButton);
        QCOMPARE(record.Rights, stored);
        QVERIFY(script.asked.isEmpty());
    }

    void systemRightWarnsWhenTicked()
    {
        CUserSecurityData record;
        record.Rights = Rights::ReadRecipe;
        Tm_UserRightSetDlg dialog(record);
        dialog.show();
        ScriptedPrompter script;
        script.acknowledge();
        QTest::mouseClick(dialog.m_CheckBox_SystemRight, Qt::LeftButton);
        QCOMPARE(script.asked.size(), 1);
        QCOMPARE(script.asked.at(0).caption, QStringLiteral("警告"));
        QCOMPARE(script.asked.at(0).icon, Prompter::Icon::Warning);
        QVERIFY(script.asked.at(0).text.startsWith(QStringLiteral("特别提醒:\n你赋予该医师 <系统管理权限> ,意味着其可以:\n\n1.")));
        QVERIFY(script.asked.at(0).text.endsWith(QStringLiteral("\n\n一般应该仅给系统管理员该权限.")));
        QVERIFY(dialog.m_CheckBox_SystemRight->isChecked());
        QTest::mouseClick(dialog.m_CheckBox_SystemRight, Qt::LeftButton); // unticking says nothing
        QCOMPARE(script.asked.size(), 1);
        QTest::mouseClick(dialog.m_BitBtn_Cancel, Qt::LeftButton);
        QCOMPARE(record.Rights, Rights::ReadRecipe);
    }

    void loginHistory()
    {
        CUserSecurityData user;
        user.UserName = QStringLiteral("林景川");
        user.UserSN = m_admin;
        LoginStore log(db());
        const QDate today = QDate::currentDate();
        QVERIFY(log.writeLoginout(user, 1, QDateTime(today, QTime(8, 0))));
        QVERIFY(log.writeLoginout(user, 0, QDateTime(today, QTime(11, 30))));
        QVERIFY(log.writeLoginout(user, 1, QDateTime(today.addDays(-2), QTime(8, 0))));
        Tm_UserLoginoutDataDlg dialog;
        QCOMPARE(dialog.m_DateTimePicker_Begin->date(), today);
        QCOMPARE(dialog.m_DateTimePicker_End->date(), today);
        QCOMPARE(dialog.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("√操作类别"));
        QTest::mouseClick(dialog.m_BitBtn_Query, Qt::LeftButton);
        QCOMPARE(dialog.model()->rowCount(), 2);
        QCOMPARE(dialog.model()->item(0, 0)->text(), QStringLiteral("退出系统"));
        QCOMPARE(dialog.model()->item(0, 0)->foreground().color(), QColor(Qt::blue));
        QCOMPARE(dialog.model()->item(1, 3)->foreground().color(), QColor(Qt::red));
        QCOMPARE(dialog.model()->item(1, 3)->text(), today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 08:00"));
        dialog.m_DateTimePicker_Begin->setDate(today.addDays(-3));
        QTest::mouseClick(dialog.m_BitBtn_Query, Qt::LeftButton);
        QCOMPARE(dialog.model()->rowCount(), 3);
    }
};

QTEST_MAIN(TestStaffScreens)
#include "tst_staffscreens.moc"
