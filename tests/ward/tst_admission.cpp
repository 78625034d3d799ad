// The admission desk offscreen: registering (refusals, stored row and case
// object, the first number 0), correcting (panel, department rule, birthday in
// the stored object, refusals), discharging, and the seal given back on every
// way out of the screen.
#include "case/caseobject.h"
#include "case/casestore.h"
#include "case/launchers.h"
#include "common/scriptedprompter.h"
#include "common/tempmodule.h"
#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/oledate.h"
#include "ward/inouthospitalregisterdlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QVariantMap row(const QSqlDatabase &db, int number)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = :n"));
    q.bindValue(QStringLiteral(":n"), number);
    QVariantMap values;
    if (q.exec() && q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            values.insert(r.fieldName(i), q.value(i));
    }
    return values;
}

} // namespace

class TestAdmission : public QObject
{
    Q_OBJECT

    TempModule m_temp;
    CUserSecurityData m_clerk;

    QSqlDatabase db() const { return m_temp.db(); }

    std::unique_ptr<Tm_InOutHospitalRegisterDlg> desk(int chosenCase = -1)
    {
        auto dialog = std::make_unique<Tm_InOutHospitalRegisterDlg>(m_clerk);
        dialog->setCaseFinder([chosenCase](const CUserSecurityData &, const QString &, quint8 discharged, int section,
                                           int &caseNumber) {
            caseNumber = chosenCase;
            return discharged == 0 && section == -1 && chosenCase >= 0 ? 1 : 2;
        });
        return dialog;
    }

    // A patient in hospital, registered through the store.
    int admitted(const QString &name, int section, bool discharged = false, const QString &sex = QStringLiteral("女"))
    {
        NewCase n;
        n.caseSN = m_temp.module()->GetNextSN(0);
        n.patientName = name;
        n.patientSex = sex;
        n.birthday = QDateTime(QDate(1980, 5, 1), QTime(0, 0));
        n.inHospitalDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        n.sectionSN = section;
        n.ownDoctorSN = 5;
        TCaseObject c;
        c.PatientName = name;
        c.MainDiagnoseICD10 = QStringLiteral("I10");
        CaseStore store(db());
        if (!store.AddCase(n, c) || (discharged && !store.DischargeCase(n.caseSN, QDateTime::currentDateTime())))
            return -1;
        return n.caseSN;
    }

private slots:
    void init()
    {
        QString error;
        QVERIFY2(m_temp.open(&error), qPrintable(error));
        m_clerk = CUserSecurityData{QStringLiteral("沈佳宁"), 17, QString(), 2, 8, 1, 0};
        Launchers::Hooks hooks;
        hooks.selectSectionOrUser = [](const QString &prompt, int mode, QString &name, int &sn) {
            if (prompt == QStringLiteral("请选择病人收入科室") && mode == 1) {
                name = QStringLiteral("外科                 ");
                sn = 2;
                return 1;
            }
            if (prompt == QStringLiteral("请选择病人主管医生") && mode == 0) {
                name = QStringLiteral("赵明远");
                sn = 8;
                return 1;
            }
            return 2;
        };
        Launchers::install(hooks);
    }
    void cleanup()
    {
        Launchers::install({});
        m_temp.close();
    }

    void admitsANewPatient()
    {
        auto d = desk();
        QCOMPARE(d->windowTitle(), QStringLiteral("病人出入院登记及资料修改窗口"));
        QCOMPARE(d->m_PageControl->currentWidget(), d->m_TabSheet_ZLXG);
        QVERIFY(!d->m_Panel_CaseData->isEnabled());
        QVERIFY(!d->m_BitBtn_SaveCase->isEnabled());
        d->m_BitBtn_NewPatient->click();
        QVERIFY(d->m_Panel_CaseData->isEnabled());
        QVERIFY(!d->m_PageControl->isTabVisible(d->m_PageControl->indexOf(d->m_TabSheet_ZLXG)));

        ScriptedPrompter script;
        script.acknowledge();
        d->m_Edit_Name->setText(QStringLiteral("   "));
        d->m_BitBtn_SaveCase->click();
        QCOMPARE(script.lastText(), QStringLiteral("你必须输入病人姓名才能建立新病案!"));

        script.answerOption(1);
        d->choosePayFeeType();
        QCOMPARE(d->m_Edit_PayFeeType->text(), QStringLiteral("社保"));
        QCOMPARE(script.asked.last().items, QStringList({"&1. 全自费", "&2. 社保", "&3. 商业保险"}));
        d->chooseSection();
        QCOMPARE(d->m_Edit_Section->text(), QStringLiteral("外科"));
        QCOMPARE(d->m_Edit_SectionSN->text(), QStringLiteral("2"));
        d->chooseIntroducePerson(); // cancelled
        QCOMPARE(d->m_Edit_IntroducePersonSN->text(), QStringLiteral("-1"));
        script.answerText(QStringLiteral("2026-12-11 08:45:00"));
        d->chooseInDate();
        d->m_Edit_Name->setText(QStringLiteral(" 刘晓红 "));
        d->m_ComboBox_Sex->setCurrentIndex(1);
        d->m_DateTimePicker_CSRQ->setDate(QDate(1990, 3, 15));
        QCOMPARE(d->m_Edit_Age->text(), TCaseObject::AgeText(OleDate::fromDateTime(QDate(1990, 3, 15).startOfDay())));
        QTest::keyClicks(d->m_Edit_PinYin, QStringLiteral("lxh"));
        d->m_Edit_MainDiagnose->setText(QStringLiteral("急性阑尾炎"));

        script.answerNo();
        d->m_BitBtn_SaveCase->click();
        QCOMPARE(script.lastText(), QStringLiteral("确认将以下病人录入系统吗?\r\n\r\n病人姓名:刘晓红\t性别:女\r\n\r\n"
                                                   "入院时间:2026-12-11 08:45"));
        script.answerYes().acknowledge();
        d->m_BitBtn_SaveCase->click();
        // A fresh counter hands out 0 first, and 0 is a valid inpatient number.
        QCOMPARE(script.lastText(), QStringLiteral("新病人登记成功,其住院号: 0"));
        QCOMPARE(script.asked.last().icon, Prompter::Icon::Warning);
        QVERIFY(!d->m_Panel_CaseData->isEnabled());

        const QVariantMap r = row(db(), 0);
        QCOMPARE(r.value(QStringLiteral("PatientName")).toString(), QStringLiteral("刘晓红"));
        QCOMPARE(r.value(QStringLiteral("PatientID")).toString(), QStringLiteral("0"));
        QCOMPARE(r.value(QStringLiteral("PinYinName")).toString(), QStringLiteral("LXH"));
        QCOMPARE(r.value(QStringLiteral("PayFeeType")).toInt(), 2);
        QCOMPARE(r.value(QStringLiteral("SectionSN")).toInt(), 2);
        QCOMPARE(r.value(QStringLiteral("IntroduceDoctorSN")).toInt(), -1);
        QCOMPARE(r.value(QStringLiteral("OwnDoctorSN")).toInt(), -1);
        QCOMPARE(r.value(QStringLiteral("OwnNurseSN")).toInt(), -1);
        QCOMPARE(r.value(QStringLiteral("BedNoSN")).toInt(), -1);
        QCOMPARE(Db::dateTimeFromDb(r.value(QStringLiteral("InHospitalDate"))),
                 QDateTime(QDate(2026, 12, 11), QTime(8, 45)));
        TCaseObject stored;
        QVERIFY(CaseStore(db()).LoadCase(QStringLiteral("0"), stored));
        QCOMPARE(stored.PatientName, QStringLiteral("刘晓红"));
        QCOMPARE(stored.PatientSex, QStringLiteral("女"));
        QCOMPARE(stored.MainDiagnose, QStringLiteral("急性阑尾炎"));
        QCOMPARE(stored.AgeDisplay, d->m_Edit_Age->text());
    }

    void correctsUnderTheSeal()
    {
        const int sn = admitted(QStringLiteral("王秀兰"), 1);
        auto d = desk(sn);
        ScriptedPrompter script;
        d->m_BitBtn_SelChange->click();
        QCOMPARE(row(db(), sn).value(QStringLiteral("LockOwnerSN")).toInt(), 17);
        QCOMPARE(d->m_Edit_Name->text(), QStringLiteral("王秀兰"));
        QCOMPARE(d->m_ComboBox_Sex->currentIndex(), 1);
        QCOMPARE(d->m_Edit_CaseSN->text(), QString::number(sn));
        QVERIFY(d->m_BitBtn_SaveChange->isEnabled());

        script.acknowledge();
        d->m_BitBtn_SelChange->click(); // one at a time
        QCOMPARE(script.lastText(), QStringLiteral("你当前正在修改病案的住院号为: %1\r\n\r\n"
                                                   "你必须确认当前病案修改放弃当前病案修改才能修改其他病案!").arg(sn));

        // A new birthday reaches the stored object; a new department the doctor, nurse and bed.
        d->m_DateTimePicker_CSRQ->setDate(QDate(1975, 1, 20));
        d->chooseSection();
        d->chooseOwnDoctor();
        script.answerYes().acknowledge();
        d->m_BitBtn_SaveChange->click();
        QCOMPARE(script.lastText(), QStringLiteral("病案修改成功,其住院号: %1").arg(sn));
        const QVariantMap r = row(db(), sn);
        QCOMPARE(r.value(QStringLiteral("IsLocked")).toInt(), 0);
        QCOMPARE(r.value(QStringLiteral("SectionSN")).toInt(), 2);
        QCOMPARE(r.value(QStringLiteral("OwnDoctorSN")).toInt(), 8);
        QCOMPARE(Db::dateTimeFromDb(r.value(QStringLiteral("Birthday"))).date(), QDate(1975, 1, 20));
        TCaseObject stored;
        QVERIFY(CaseStore(db()).LoadCase(QString::number(sn), stored));
        QCOMPARE(stored.Birthday, OleDate::fromDateTime(QDate(1975, 1, 20).startOfDay()));
        QCOMPARE(stored.MainDiagnoseICD10, QStringLiteral("I10"));
        QCOMPARE(d->m_Edit_CaseSN->text(), QStringLiteral("-1"));
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("discharged");
        QTest::addColumn<int>("sealedBy");
        QTest::addColumn<QString>("message");
        QTest::newRow("discharged") << true << -1 << "该病人已出院!";
        QTest::newRow("sealed by another") << false << 23 << "你选择的病案正被他人使用,请稍后再试!";
        QTest::newRow("sealed by oneself elsewhere") << false << 17 << "你选择的病案正被他人使用,请稍后再试!";
    }
    void refusals()
    {
        QFETCH(bool, discharged);
        QFETCH(int, sealedBy);
        QFETCH(QString, message);
        const int sn = admitted(QStringLiteral("李建国"), 1, discharged);
        if (sealedBy >= 0)
            QVERIFY(CaseStore(db()).LockCase(sealedBy, QString::number(sn)));
        for (int pass = 0; pass < 2; ++pass) {
            auto d = desk(sn);
            ScriptedPrompter script;
            script.acknowledge();
            (pass == 0 ? d->m_BitBtn_SelChange : d->m_BitBtn_SelOut)->click();
            QCOMPARE(script.lastText(), message);
            QCOMPARE(d->m_Edit_CaseSN->text(), QStringLiteral("-1"));
            QCOMPARE(d->m_Edit_OutCaseSN->text(), QStringLiteral("-1"));
            QVERIFY(!d->m_Panel_CaseData->isEnabled());
            QCOMPARE(row(db(), sn).value(QStringLiteral("LockOwnerSN")).toInt(), sealedBy);
        }
    }

    // The seal taken for a correction goes back however the screen is left.
    void everyWayOutGivesTheSealBack_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("exit button") << 0;
        QTest::newRow("escape") << 1;
        QTest::newRow("close box") << 2;
        QTest::newRow("destroyed") << 3;
    }
    void everyWayOutGivesTheSealBack()
    {
        QFETCH(int, way);
        const int sn = admitted(QStringLiteral("赵四"), 1);
        auto d = desk(sn);
        d->show();
        ScriptedPrompter script;
        d->m_BitBtn_SelOut->click();
        QCOMPARE(row(db(), sn).value(QStringLiteral("IsLocked")).toInt(), 1);
        if (way < 3) {
            script.answerNo();
            d->m_BitBtn_Exit->click(); // declined: stays, still sealed
            QVERIFY(d->isVisible());
            QCOMPARE(row(db(), sn).value(QStringLiteral("IsLocked")).toInt(), 1);
            QVERIFY(script.lastText().endsWith(QStringLiteral("确认要退出吗?")));
            script.answerYes();
            if (way == 0)
                d->m_BitBtn_Exit->click();
            else if (way == 1)
                QTest::keyClick(d.get(), Qt::Key_Escape);
            else
                d->close();
            QVERIFY(!d->isVisible());
        } else {
            d.reset();
        }
        QCOMPARE(row(db(), sn).value(QStringLiteral("IsLocked")).toInt(), 0);
        QCOMPARE(row(db(), sn).value(QStringLiteral("LockOwnerSN")).toInt(), -1);
    }

    void discharges()
    {
        const int sn = admitted(QStringLiteral("孙大伟"), 1, false, QStringLiteral("男"));
        auto d = desk(sn);
        ScriptedPrompter script;
        script.acknowledge();
        d->m_BitBtn_SaveOut->click(); // disabled: nothing asked
        QVERIFY(script.pending());
        script.asked.clear();
        d->m_BitBtn_SaveOut->setEnabled(true);
        d->m_BitBtn_SaveOut->click();
        QCOMPARE(script.lastText(), QStringLiteral("你还未选择需要办理出院的病人!"));
        d->m_BitBtn_SaveOut->setEnabled(false);

        d->m_BitBtn_SelOut->click();
        QCOMPARE(d->m_ComboBox_Sex->currentIndex(), 0);
        d->m_Edit_Name->setText(QStringLiteral("改了也不存"));
        script.answerText(QStringLiteral("2026-12-12 10:30:00"));
        d->chooseOutDateTime();
        script.answerYes().acknowledge();
        d->m_BitBtn_SaveOut->click();
        QVERIFY(script.asked.at(script.asked.size() - 2).text.endsWith(QStringLiteral("\r\n出院时间:2026-12-12 10:30")));
        QCOMPARE(script.lastText(), QStringLiteral("病人办理出院成功,其住院号: %1").arg(sn));
        const QVariantMap r = row(db(), sn);
        QCOMPARE(r.value(QStringLiteral("HasOuted")).toInt(), 1);
        QCOMPARE(r.value(QStringLiteral("IsLocked")).toInt(), 0);
        QCOMPARE(r.value(QStringLiteral("PatientName")).toString(), QStringLiteral("孙大伟"));
        QCOMPARE(Db::dateTimeFromDb(r.value(QStringLiteral("OutHospitalDate"))),
                 QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
    }
};

QTEST_MAIN(TestAdmission)
#include "tst_admission.moc"
