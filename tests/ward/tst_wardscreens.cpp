// Beds and attending staff, the bed picker, and the fee catalogue screen, offscreen.
#include "case/caseobject.h"
#include "case/casestore.h"
#include "case/launchers.h"
#include "common/scriptedprompter.h"
#include "common/tempmodule.h"
#include "case/democases.h"
#include "core/casedatamodule.h"
#include "core/demodata.h"
#include "core/demolibrary.h"
#include "core/feestore.h"
#include "core/librarystore.h"
#include "core/staffstore.h"
#include "ward/demoward.h"
#include "ward/patientgetbedanddoctor.h"
#include "ward/wardbedseldlg.h"
#include "ward/zyfeesetupdlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestWardScreens : public QObject
{
    Q_OBJECT

    TempModule m_temp;
    int m_internal = -1;
    int m_surgery = -1;

    QSqlDatabase db() const { return m_temp.db(); }

    int patient(const QString &name, int section)
    {
        NewCase n;
        n.caseSN = m_temp.module()->GetNextSN(0);
        n.patientName = name;
        n.sectionSN = section;
        n.inHospitalDate = QDateTime::currentDateTime();
        return CaseStore(db()).AddCase(n, TCaseObject()) ? n.caseSN : -1;
    }

    int column(int caseSN, const char *name)
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT \"%1\" FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = %2").arg(QLatin1String(name)).arg(caseSN));
        return q.next() ? q.value(0).toInt() : -99;
    }

private slots:
    void init()
    {
        QString error;
        QVERIFY2(m_temp.open(&error), qPrintable(error));
        StaffStore staff(db());
        m_internal = staff.addSection(QStringLiteral("内科"), &error);
        m_surgery = staff.addSection(QStringLiteral("外科"), &error);
    }
    void cleanup()
    {
        Launchers::install({});
        m_temp.close();
    }

    void bedPicker()
    {
        LibraryStore library(db());
        const int bed = library.addBed(m_internal, QStringLiteral("三号床"), QStringLiteral("一病房"), QStringLiteral("普通"));
        library.addBed(m_surgery, QStringLiteral("一号床"), QStringLiteral("二病房"), QString());
        Tm_WardBedSelDlg internal(m_internal);
        QCOMPARE(internal.windowTitle(), QStringLiteral("病房床位选择窗口"));
        QCOMPARE(internal.rowCount(), 1);
        QCOMPARE(internal.m_DBGrid_Bed->model()->index(0, 0).data().toString(), QStringLiteral("内科"));
        QCOMPARE(internal.m_DBGrid_Bed->model()->index(0, 2).data().toString(), QStringLiteral("一病房"));
        internal.m_BitBtn_Ok->click();
        QCOMPARE(internal.result(), int(QDialog::Accepted));
        QCOMPARE(internal.chosenBed(), bed);
        QCOMPARE(Tm_WardBedSelDlg(-1).rowCount(), 2);

        Tm_WardBedSelDlg none(99); // no bed in that department: OK does nothing
        none.show();
        none.m_BitBtn_Ok->click();
        QVERIFY(none.isVisible());
        QCOMPARE(none.chosenBed(), -1);
    }

    void assignsBedDoctorAndNurse()
    {
        const int bed = LibraryStore(db()).addBed(m_internal, QStringLiteral("二号床"), QStringLiteral("一病房"), QString());
        const int withBed = patient(QStringLiteral("甲"), m_internal);
        const int without = patient(QStringLiteral("乙"), m_internal);
        patient(QStringLiteral("丙"), m_surgery); // another department: not listed
        QVERIFY(CaseStore(db()).Assign(withBed, CaseStore::Assignment::Bed, bed));
        CUserSecurityData nurse{QStringLiteral("护士"), 3, QString(), 16384, 8, m_internal, 0};
        Tm_PatientGetBedAndDoctor screen(nurse);
        QCOMPARE(screen.windowTitle(), QStringLiteral("病人床位及主管人员分配"));
        QCOMPARE(screen.model()->rowCount(), 2);
        QCOMPARE(screen.model()->item(0, 1)->text(), QStringLiteral("乙")); // no bed sorts first
        QCOMPARE(screen.model()->item(0, 4)->text(), QString());
        QCOMPARE(screen.model()->item(1, 4)->text(), QStringLiteral("二号床"));

        int pickedSection = -2;
        screen.setBedPicker([&](int section, int &chosen) {
            pickedSection = section;
            chosen = bed;
            return 1;
        });
        Launchers::Hooks hooks;
        QStringList prompts;
        hooks.selectSectionOrUser = [&](const QString &prompt, int mode, QString &name, int &sn) {
            prompts << prompt;
            name = QStringLiteral("林景川");
            sn = mode == 0 ? 2 : -1;
            return 1;
        };
        Launchers::install(hooks);
        QVERIFY(screen.selectPatient(without));
        screen.m_BitBtn_SetBed->click(); // the same bed twice is accepted
        QCOMPARE(pickedSection, m_internal);
        QCOMPARE(column(without, "BedNoSN"), bed);
        QVERIFY(screen.selectPatient(without));
        screen.m_BitBtn_SetDoctor->click();
        screen.m_BitBtn_SetNurse->click();
        QCOMPARE(prompts, QStringList({"选择当前病人的主管医师", "选择当前病人的主管护士"}));
        QCOMPARE(column(without, "OwnDoctorSN"), 2);
        QCOMPARE(column(without, "OwnNurseSN"), 2);
        QCOMPARE(screen.model()->item(screen.m_DBGrid_Patient->currentIndex().row(), 1)->text(), QStringLiteral("乙"));

        // Discharged meanwhile on another workstation: nothing is written, the list drops him.
        QVERIFY(CaseStore(db()).DischargeCase(withBed, QDateTime::currentDateTime()));
        QVERIFY(screen.selectPatient(withBed));
        hooks.selectSectionOrUser = [](const QString &, int, QString &, int &sn) {
            sn = 7;
            return 1;
        };
        Launchers::install(hooks);
        screen.m_BitBtn_SetDoctor->click();
        QCOMPARE(column(withBed, "OwnDoctorSN"), -1);
        QCOMPARE(screen.model()->rowCount(), 1);
    }

    // The demo's patients in hospital lie in beds of their department with its doctors and nurses.
    void demoWard()
    {
        QString error;
        QVERIFY2(m_temp.open(&error), qPrintable(error));
        QVERIFY2(DemoData::Ensure(&error) && DemoCases::Ensure(&error) && DemoLibrary::Ensure(&error)
                     && DemoWard::Ensure(&error),
                 qPrintable(error));
        int patients = 0;
        for (const StaffStore::Section &section : StaffStore(db()).sections()) {
            for (const WardPatient &p : CaseStore(db()).WardPatients(section.sn)) {
                ++patients;
                QVERIFY(!p.bedName.isEmpty());
                QVERIFY(!p.doctorName.isEmpty());
                QVERIFY(!p.nurseName.isEmpty());
            }
        }
        QCOMPARE(patients, 30);
        QVERIFY2(DemoWard::Ensure(&error), qPrintable(error)); // again: nothing changes
    }

    void feeCatalogue()
    {
        Tm_ZYFeeSetupDlg screen;
        QCOMPARE(screen.windowTitle(), QStringLiteral("住院费用类别设置窗口"));
        ScriptedPrompter script;
        script.answerText(QStringLiteral("  ")).acknowledge();
        screen.m_BitBtn_Fee1Add->click();
        QCOMPARE(script.lastText(), QStringLiteral("输入的一级收费类别无效!"));
        script.answerText(QStringLiteral("护理费")).answerText(QStringLiteral("hlf")); // a second one beside the starter
        screen.m_BitBtn_Fee1Add->click();
        const int nursing = screen.currentCategorySN();
        QCOMPARE(FeeStore(db()).categories().last().pinYin, QStringLiteral("HLF"));

        // The checks of a new item, in their order.
        struct Step { const char *name; const char *unit; const char *fee; const char *message; };
        const Step steps[] = {
            {" ", "次", "10", "你必须输入二级收费项目名称才能新增它!"},
            {"一级护理", " ", "10", "你必须输入二级收费项目单位才能新增它!"},
            {"一级护理", "天", "abc", "你输入二级收费金额必须大于0!"},
            {"一级护理", "天", "-5", "你输入二级收费金额必须大于0!"},
        };
        for (const Step &s : steps) {
            script.acknowledge();
            screen.m_Edit_Fee2Name->setText(QString::fromUtf8(s.name));
            screen.m_ComboBox_Fee2Unit->setCurrentText(QString::fromUtf8(s.unit));
            screen.m_Edit_Fee2Fee->setText(QString::fromUtf8(s.fee));
            screen.m_BitBtn_Fee2Add->click();
            QCOMPARE(script.lastText(), QString::fromUtf8(s.message));
        }
        screen.m_Edit_Fee2Fee->setText(QStringLiteral("12.3"));
        screen.m_ComboBox_Fee2Insure->setCurrentIndex(2);
        screen.m_Edit_Fee2PinYin->setFocus();
        screen.m_BitBtn_Fee2Add->click();
        QCOMPARE(screen.m_DBGrid_Fee2->model()->rowCount(), 1);
        QCOMPARE(screen.m_DBGrid_Fee2->model()->index(0, 2).data().toString(), QStringLiteral("12.3"));
        QCOMPARE(screen.m_DBGrid_Fee2->model()->index(0, 4).data().toString(), QStringLiteral("保险丙"));
        QCOMPARE(screen.m_Edit_Fee2Name->text(), QStringLiteral("一级护理")); // the boxes keep their contents

        // The drug categories take no items and cannot go.
        QVERIFY(screen.selectCategory(9));
        script.acknowledge().acknowledge();
        screen.m_BitBtn_Fee2Add->click();
        QCOMPARE(script.lastText(), QStringLiteral("系统设置中药费，西药费用来住院费用记帐专用，你不能在它下面设置二级收费!"));
        screen.m_BitBtn_Fee1Delete->click();
        QCOMPARE(script.lastText(), QStringLiteral("系统设置中药费，西药费用来住院费用记帐专用，你不能删除!"));

        // "删除项目" deletes the item, after its own question; "删除类别" the category.
        QVERIFY(screen.selectCategory(nursing));
        screen.m_DBGrid_Fee2->selectRow(0);
        script.answerNo();
        screen.m_BitBtn_Fee2Delete->click();
        QCOMPARE(script.lastText(), QStringLiteral("的确要删除以下收费项目吗?\r\n\r\n收费项目名称: 一级护理"));
        QCOMPARE(FeeStore(db()).items(nursing).size(), 1);
        script.answerYes();
        screen.m_BitBtn_Fee2Delete->click();
        QCOMPARE(FeeStore(db()).items(nursing).size(), 0);
        const auto before = FeeStore(db()).categories().size(); // with the starter catalogue
        script.answerYes();
        screen.m_BitBtn_Fee1Delete->click();
        QVERIFY(script.lastText().startsWith(QStringLiteral("的确要删除以下收费类别吗?\r\n\r\n收费类别名称: 护理费\r\n\r\n")));
        QCOMPARE(FeeStore(db()).categories().size(), before - 1);
    }
};

QTEST_MAIN(TestWardScreens)
#include "tst_wardscreens.moc"
