// The practice aids' screens, offscreen on an embedded database with the
// starter libraries: the certificate screen (its checks, phrase menus,
// fetching particulars, search, printout), the knowledge advisor (jumps,
// hints, edits posted on close, additions and deletions, rights) and the
// work notes and messages.
#include "aids/medicalnote.h"
#include "aids/medicalnoteprint.h"
#include "aids/medicalnotestore.h"
#include "aids/studycampus.h"
#include "aids/userworknote.h"
#include "aids/worknotestore.h"
#include "case/caselistdlg.h"
#include "case/caselistmodel.h"
#include "case/caseobject.h"
#include "case/casestore.h"
#include "case/launchers.h"
#include "common/modal.h"
#include "common/recordingdevice.h"
#include "common/scriptedprompter.h"
#include "core/casedatamodule.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/staffstore.h"
#include "ui/librarymodel.h"
#include "ui/printjob.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

class TestAidsScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Tm_CaseDataModule> m_module;
    int m_section = -1;
    CUserSecurityData m_user;

    QSqlDatabase db() const { return m_module->mainDb(); }

    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }

    bool run(const QString &sql)
    {
        QSqlQuery q(db());
        return q.exec(sql);
    }

    int patient(const QString &name)
    {
        NewCase n;
        n.caseSN = m_module->GetNextSN(0);
        n.patientName = name;
        n.patientSex = QStringLiteral("女");
        n.address = QStringLiteral("澄岭市河西路1号");
        n.sectionSN = m_section;
        n.birthday = QDateTime(QDate(1980, 5, 1), QTime(0, 0));
        n.inHospitalDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        TCaseObject c;
        c.PatientName = name;
        c.PatientSex = QStringLiteral("女");
        c.AgeDisplay = QStringLiteral("46岁");
        c.Address = n.address;
        c.WorkUnit = QStringLiteral("河西小学");
        c.Identity = QStringLiteral("110101198005010022");
        return CaseStore(db()).AddCase(n, c) ? n.caseSN : -1;
    }

    // Picks case `caseSN` in the case list that the screen shows next.
    static void pickCase(int caseSN)
    {
        whenShown<Tm_CaseListDlg>([caseSN](Tm_CaseListDlg *dialog) {
            for (int r = 0; r < dialog->model()->rowCount(); ++r) {
                if (dialog->model()->row(r)->caseSN == caseSN)
                    dialog->m_DBGrid_CaseList->setCurrentIndex(dialog->model()->index(r, 0));
            }
            dialog->accept();
        });
    }

    static void grab(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("ZYBL_SCREENSHOTS");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    int addCertificate(const QString &name, const QString &address)
    {
        MedicalNoteStore::Note n;
        n.date = QDate(2026, 12, 2);
        n.title = QStringLiteral("疾病诊断医学证明书");
        n.patientName = name;
        n.sex = QStringLiteral("男");
        n.age = QStringLiteral("40岁");
        n.xzz = address;
        n.jbzd = QStringLiteral("高血压病");
        n.jgmc = QStringLiteral("澄岭市某诊所");
        n.doctorName = QStringLiteral("林医生");
        return MedicalNoteStore(db()).Add(n);
    }

private slots:
    void init()
    {
        m_module.reset();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(m_dir.filePath(QStringLiteral("zybl.db") + QLatin1String(suffix)));
        QString error;
        m_module = Tm_CaseDataModule::create(m_dir.path(), &error);
        QVERIFY2(m_module, qPrintable(error));
        m_section = StaffStore(db()).addSection(QStringLiteral("内科"), &error);
        m_user = CUserSecurityData();
        m_user.UserName = QStringLiteral("林医生");
        m_user.UserSN = 41;
        m_user.SectionSN = m_section;
        m_user.Rights = Rights::SystemAdmin;
    }
    void cleanup()
    {
        Launchers::install({});
        m_module.reset();
    }

    // --- Certificates ---------------------------------------------------------

    void certificateChecks_data()
    {
        QTest::addColumn<QString>("empty"); // the box left empty
        QTest::addColumn<QString>("message");
        QTest::newRow("title") << "title" << "必须输入标题!";
        QTest::newRow("diagnosis") << "diagnosis" << "必须输入疾病诊断!";
        QTest::newRow("name") << "name" << "必须输入病人姓名!";
        QTest::newRow("sex") << "sex" << "必须输入病人性别!";
        QTest::newRow("age") << "age" << "必须输入病人年龄!";
        QTest::newRow("institution") << "institution" << "必须输入诊所机构名称!";
        // Only the first missing one is named.
        QTest::newRow("name and age") << "name age" << "必须输入病人姓名!";
        QTest::newRow("blanks only") << "diagnosis-blank" << "必须输入疾病诊断!";
    }
    void certificateChecks()
    {
        QFETCH(QString, empty);
        QFETCH(QString, message);
        ScriptedPrompter prompter;
        Tm_MedicalNote dialog(nullptr, m_user);
        dialog.m_Edit_PatientName->setText(QStringLiteral("张三"));
        dialog.m_Edit_PatientSex->setText(QStringLiteral("男"));
        dialog.m_Edit_PatientAge->setText(QStringLiteral("30岁"));
        dialog.m_Memo_JBZD->setPlainText(QStringLiteral("上感"));
        const QStringList names = empty.split(QLatin1Char(' '));
        if (names.contains(QStringLiteral("title")))
            dialog.m_ComboBox_Title->setEditText(QStringLiteral("  "));
        if (names.contains(QStringLiteral("diagnosis")))
            dialog.m_Memo_JBZD->clear();
        if (names.contains(QStringLiteral("diagnosis-blank")))
            dialog.m_Memo_JBZD->setPlainText(QStringLiteral(" \n "));
        if (names.contains(QStringLiteral("name")))
            dialog.m_Edit_PatientName->clear();
        if (names.contains(QStringLiteral("sex")))
            dialog.m_Edit_PatientSex->clear();
        if (names.contains(QStringLiteral("age")))
            dialog.m_Edit_PatientAge->clear();
        if (names.contains(QStringLiteral("institution")))
            dialog.m_Edit_ClinicalName->clear();
        prompter.acknowledge();
        dialog.m_SpeedButton_Save->click();
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.lastText(), message);
        QCOMPARE(prompter.asked.first().icon, Prompter::Icon::Information);
        QCOMPARE(MedicalNoteStore(db()).Count(), 0);
    }

    void certificateSaved()
    {
        ScriptedPrompter prompter;
        Tm_MedicalNote dialog(nullptr, m_user);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("医学证明文书处理窗口"));
        QCOMPARE(dialog.m_PageControl->currentIndex(), 1);
        QCOMPARE(dialog.m_Edit_ClinicalName->text(), Settings::kClinicUnitName);
        QCOMPARE(dialog.m_Edit_DoctorName->text(), QStringLiteral("林医生"));
        QCOMPARE(dialog.m_ComboBox_ZJLB->currentText(), QStringLiteral("未出示"));
        QVERIFY(dialog.m_SpeedButton_AutoGetPatientData->isEnabled());
        QStringList headers;
        for (int c = 0; c < dialog.m_DBGrid->model()->columnCount(); ++c)
            headers << dialog.m_DBGrid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers.join(QLatin1Char(',')), QStringLiteral("文书编号,文书标题,给证日期,给证医师,病人名,年龄,性别,工作单位,现住地址"));

        dialog.m_Edit_PatientName->setText(QStringLiteral("张三"));
        dialog.m_Edit_PatientSex->setText(QStringLiteral("男"));
        dialog.m_Edit_PatientAge->setText(QStringLiteral("30岁"));
        dialog.m_DateTimePicker_GZSJ->setDate(QDate(2026, 12, 5));
        // Phrase items append a line break and their caption.
        QAction *pneumonia = nullptr;
        for (QAction *a : dialog.m_PopupMenu_JBZD->actions()) {
            if (a->menu() && a->text() == QStringLiteral("呼吸内科常见病"))
                pneumonia = a->menu()->actions().first();
        }
        QVERIFY(pneumonia);
        QCOMPARE(pneumonia->text(), QStringLiteral("肺炎"));
        pneumonia->trigger();
        QCOMPARE(dialog.m_Memo_JBZD->toPlainText(), QStringLiteral("\n肺炎"));
        dialog.m_PopupMenu_YSJY->actions().first()->trigger();
        QCOMPARE(dialog.m_Memo_YSJY->toPlainText(), QStringLiteral("\n建议休息"));
        // The diagnosis takes no more than its column holds.
        dialog.m_Memo_YSJY->setPlainText(QString(300, QChar(0x4F11)));
        QCOMPARE(dialog.m_Memo_YSJY->toPlainText().size(), 250);
        dialog.m_Memo_YSJY->setPlainText(QStringLiteral("建议休息"));

        prompter.acknowledge();
        dialog.m_SpeedButton_Save->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("当前医学证明文书已保存!"));
        QCOMPARE(dialog.m_PageControl->currentIndex(), 1);
        QCOMPARE(dialog.m_DBGrid->model()->rowCount(), 1);
        QCOMPARE(dialog.m_Edit_PatientName->text(), QStringLiteral("张三")); // the boxes keep their text
        MedicalNoteStore::Note stored;
        QVERIFY(MedicalNoteStore(db()).Fetch(dialog.currentRecordSN(), &stored));
        QCOMPARE(stored.jbzd, QStringLiteral("肺炎"));
        QCOMPARE(stored.caseSN, -1);
        QCOMPARE(stored.date, QDate(2026, 12, 5));
        QVERIFY(dialog.m_Memo_Browse->toPlainText().startsWith(QStringLiteral("      疾病诊断医学证明书")));
        QCOMPARE(dialog.m_DBGrid->model()->index(0, 2).data().toString(), QStringLiteral("2026-12-05"));

        // A print switch rebuilds the preview.
        QVERIFY(dialog.m_Memo_Browse->toPlainText().contains(QStringLiteral("医生建议:")));
        dialog.m_Pop_YSJY->trigger();
        QVERIFY(!dialog.m_Memo_Browse->toPlainText().contains(QStringLiteral("医生建议:")));

        grab(&dialog, QStringLiteral("certificate-stored"));
        // Deleting asks with the certificate's particulars.
        prompter.answerYes();
        dialog.m_SpeedButton_Delete->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("该文书是出具给< 张三 >的 < 疾病诊断医学证明书 >\r\n\r\n出证医师: 林医生\r\n\r\n"
                                                     "出证日期: 2026-12-05\r\n\r\n的要删除该医学文书吗?"));
        QCOMPARE(dialog.m_DBGrid->model()->rowCount(), 0);
        QCOMPARE(dialog.m_Memo_Browse->toPlainText(), QString());
    }

    void certificateFromCase()
    {
        const int caseSN = patient(QStringLiteral("李四"));
        TCaseObject c;
        QVERIFY(CaseStore(db()).LoadCase(QString::number(caseSN), c));
        ScriptedPrompter prompter;
        Tm_MedicalNote dialog(&c, m_user);
        QCOMPARE(dialog.m_Edit_CaseSN->text(), QString::number(caseSN));
        QCOMPARE(dialog.m_Edit_PatientName->text(), QStringLiteral("李四"));
        QCOMPARE(dialog.m_Edit_PatientAge->text(), QStringLiteral("46岁"));
        QCOMPARE(dialog.m_Edit_PatientUnit->text(), QStringLiteral("河西小学"));
        QCOMPARE(dialog.m_Edit_ZJHM->text(), QStringLiteral("110101198005010022"));
        QCOMPARE(dialog.m_ComboBox_ZJLB->currentText(), QStringLiteral("身份证"));
        QVERIFY(!dialog.m_Panel_PatientData->isEnabled());
        QVERIFY(!dialog.m_SpeedButton_AutoGetPatientData->isEnabled());
        dialog.m_Memo_JBZD->setPlainText(QStringLiteral("上感"));
        prompter.acknowledge();
        dialog.m_SpeedButton_Save->click();
        QCOMPARE(scalar(QStringLiteral("SELECT \"CaseSN\" FROM \"ZYBL_MedicalNote\"")).toInt(), caseSN);
        dialog.m_PageControl->setCurrentIndex(0);
        dialog.resize(900, 620);
        grab(&dialog, QStringLiteral("certificate-new"));
    }

    // A failed second fetch leaves no particulars of the first patient behind.
    void certificateFailedFetch()
    {
        const int first = patient(QStringLiteral("王五"));
        const int sealed = patient(QStringLiteral("赵六"));
        QVERIFY(run(QStringLiteral("UPDATE \"ZYBL_CaseLibrary\" SET \"IsLocked\" = 1, \"LockOwnerSN\" = 99 WHERE \"CaseSN\" = %1")
                        .arg(sealed)));
        ScriptedPrompter prompter;
        Tm_MedicalNote dialog(nullptr, m_user);
        pickCase(first);
        dialog.m_SpeedButton_AutoGetPatientData->click();
        QCOMPARE(dialog.m_Edit_PatientName->text(), QStringLiteral("王五"));
        QCOMPARE(dialog.m_Edit_CaseSN->text(), QString::number(first));
        QVERIFY(!dialog.m_Panel_PatientData->isEnabled());

        prompter.acknowledge();
        pickCase(sealed);
        dialog.m_SpeedButton_AutoGetPatientData->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("病人档案提取失败,该当前可能正被他人封存!"));
        QCOMPARE(prompter.asked.last().icon, Prompter::Icon::Error);
        QCOMPARE(dialog.m_Edit_CaseSN->text(), QStringLiteral("-1"));
        QVERIFY(dialog.m_Panel_PatientData->isEnabled());
        for (QLineEdit *e : {dialog.m_Edit_PatientName, dialog.m_Edit_PatientAge, dialog.m_Edit_PatientSex,
                             dialog.m_Edit_PatientAddress, dialog.m_Edit_PatientUnit, dialog.m_Edit_ZJHM})
            QCOMPARE(e->text(), QString());

        // Choosing nobody writes a free certificate.
        pickCase(first);
        dialog.m_SpeedButton_AutoGetPatientData->click();
        whenShown<Tm_CaseListDlg>([](Tm_CaseListDlg *d) { d->reject(); });
        dialog.m_SpeedButton_AutoGetPatientData->click();
        QCOMPARE(dialog.m_Edit_CaseSN->text(), QStringLiteral("-1"));
        QVERIFY(dialog.m_Panel_PatientData->isEnabled());
    }

    void certificateSearch_data()
    {
        QTest::addColumn<int>("item"); // search menu item
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("name with %") << 0 << "50%" << 1;
        QTest::newRow("name with _") << 0 << "A_B" << 1;
        QTest::newRow("name") << 0 << "张" << 2;
        QTest::newRow("address") << 1 << "河西" << 1;
        QTest::newRow("title") << 2 << "诊断" << 4;
        QTest::newRow("doctor") << 3 << "王" << 0;
        QTest::newRow("empty lists all") << 0 << "  " << 4;
    }
    void certificateSearch()
    {
        QFETCH(int, item);
        QFETCH(QString, typed);
        QFETCH(int, rows);
        QVERIFY(addCertificate(QStringLiteral("张50%"), QStringLiteral("河西路")) > 0);
        QVERIFY(addCertificate(QStringLiteral("张500"), QStringLiteral("东城路")) > 0);
        QVERIFY(addCertificate(QStringLiteral("A_B"), QString()) > 0);
        QVERIFY(addCertificate(QStringLiteral("AXB"), QString()) > 0);
        ScriptedPrompter prompter;
        Tm_MedicalNote dialog(nullptr, m_user);
        const QList<QAction *> items = {dialog.m_Pop_QueryName, dialog.m_Pop_QueryAddress, dialog.m_Pop_QueryTitle,
                                        dialog.m_Pop_QueryDoctor};
        items.at(item)->trigger();
        prompter.answerText(QStringLiteral("张")); // first narrow, so that the empty search shows it lists all again
        dialog.m_SpeedButton_Query->click();
        prompter.answerText(typed);
        dialog.m_SpeedButton_Query->click();
        QCOMPARE(prompter.asked.last().text, QStringLiteral("请输入查询条件包含内容"));
        QCOMPARE(dialog.m_DBGrid->model()->rowCount(), rows);
        // Cancelling changes nothing.
        prompter.cancelInput();
        dialog.m_SpeedButton_Query->click();
        QCOMPARE(dialog.m_DBGrid->model()->rowCount(), rows);
    }

    void certificatePrintsPageByPage()
    {
        MedicalNoteStore::Note n;
        n.recordSN = 3;
        n.date = QDate(2026, 12, 2);
        n.title = QStringLiteral("病假证明书");
        n.patientName = QStringLiteral("张三");
        QStringList lines;
        for (int i = 1; i <= 120; ++i)
            lines << QStringLiteral("第%1行诊断").arg(i);
        n.jbzd = lines.join(QStringLiteral("\r\n"));
        n.doctorName = QStringLiteral("林医生");
        RecordingDevice device;
        PrintJob job(&device, [&] { return device.newPage(); });
        QVERIFY(job.begin(kCertificateJobTitle));
        QVERIFY(RenderCertificate(job, n, CertificateOptions()));
        job.end();
        QVERIFY(device.page() >= 2);
        for (int p = 1; p <= device.page(); ++p)
            QVERIFY2(device.joinedText(p).startsWith(QStringLiteral("病假证明书")), qPrintable(device.joinedText(p).left(40)));
        QVERIFY(device.joinedText(device.page()).contains(QStringLiteral("(盖章有效)")));
        QVERIFY(device.joinedText().contains(QStringLiteral("         第120行诊断")));

        // A text area that holds nothing stops the job instead of looping.
        Settings::setText(Setting::FixedFontSize, QStringLiteral("400"));
        Settings::setText(Setting::Bottom, QStringLiteral("250"));
        RecordingDevice small;
        PrintJob stuck(&small, [&] { return small.newPage(); });
        QVERIFY(stuck.begin(kCertificateJobTitle));
        QVERIFY(!RenderCertificate(stuck, n, CertificateOptions()));
        stuck.end();
        QVERIFY(small.page() <= 2);
        Settings::setText(Setting::FixedFontSize, QStringLiteral("12"));
        Settings::setText(Setting::Bottom, QStringLiteral("10"));
    }

    // --- The advisor ------------------------------------------------------------

    void advisorTabsAndJumps()
    {
        ScriptedPrompter prompter;
        Tm_StudyCampus dialog(m_user);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("医疗业务顾问窗口"));
        QStringList tabs;
        for (int i = 0; i < dialog.m_PageControl->count(); ++i)
            tabs << dialog.m_PageControl->tabText(i);
        QCOMPARE(tabs.join(QLatin1Char(',')),
                 QStringLiteral("中医征候顾问(&1),西医疾病顾问(&2),西医用药顾问(&3),中医方剂顾问(&4),中医中药顾问(&5)"));
        // Herbs: typed in lower case, shown in upper case, the first match current; cleared, the first row.
        QTest::keyClicks(dialog.m_Edit_ZYPinYin, QStringLiteral("gc"));
        QCOMPARE(dialog.m_Edit_ZYPinYin->text(), QStringLiteral("GC"));
        QVERIFY(dialog.m_DBGrid_ZY->currentIndex().row() > 0);
        QVERIFY(dialog.m_DBGrid_ZY->currentIndex().siblingAtColumn(1).data().toString().startsWith(QStringLiteral("GC")));
        dialog.m_Edit_ZYPinYin->clear();
        QCOMPARE(dialog.m_DBGrid_ZY->currentIndex().row(), 0);
        // Drugs: a cleared box leaves the list where it is.
        QTest::keyClicks(dialog.m_Edit_XYDrugPinYin, QStringLiteral("Q"));
        const int drugRow = dialog.m_DBGrid_Drug->currentIndex().row();
        QVERIFY(drugRow > 0);
        dialog.m_Edit_XYDrugPinYin->clear();
        QCOMPARE(dialog.m_DBGrid_Drug->currentIndex().row(), drugRow);
        QCOMPARE(dialog.m_Edit_XYDrugPinYin->maxLength(), 10);
        // Formulas: 麻黄汤 with its herbs.
        dialog.m_Edit_FJPinYin->setText(QStringLiteral("MHT"));
        QCOMPARE(dialog.m_DBGrid_FJ->currentIndex().data().toString(), QStringLiteral("麻黄汤"));
        QCOMPARE(dialog.m_DBGrid_FJZC->model()->rowCount(), 4);
        QCOMPARE(dialog.m_DBGrid_FJZC->model()->index(0, 0).data().toString(), QStringLiteral("麻黄"));
        auto *gx = dialog.findChild<QTextEdit *>(QStringLiteral("m_DBMemo_FJ_GX"));
        QVERIFY(gx);
        QVERIFY(gx->toPlainText().startsWith(QStringLiteral("外感风寒表实证")));
        // Western diseases: 高血压病.
        dialog.m_Edit_ZDXYPinYinSearch->setText(QStringLiteral("GXY"));
        QCOMPARE(dialog.m_DBGrid_ZD_XYDesease->currentIndex().data().toString(), QStringLiteral("高血压病"));
        auto *lcbx = dialog.findChild<QTextEdit *>(QStringLiteral("m_DBMemo_XY_LCBX"));
        QVERIFY(lcbx && !lcbx->toPlainText().isEmpty());
        // A Chinese-medicine disease jump and its hints.
        dialog.m_Edit_PinYinZYZD->setText(QStringLiteral("GM"));
        QCOMPARE(dialog.m_DBGrid_ZD_ZYDesease->currentIndex().data().toString(), QStringLiteral("感冒"));
        QVERIFY(dialog.m_DBGrid_ZD_ZYDesease->toolTip().startsWith(QStringLiteral("  <中医诊断名:> 感冒\r\n  <病因病机:>\r\n外感六淫")));
        QCOMPARE(dialog.m_DBGrid_ZD_BZSZ->model()->rowCount(), 4);
        const QString hint = dialog.m_DBGrid_ZD_BZSZ->toolTip();
        QVERIFY2(hint.startsWith(QStringLiteral("  <辨证名称:> 风寒表实证\r\n  <表现症候:>\r\n恶寒发热")), qPrintable(hint));
        QVERIFY(hint.endsWith(QStringLiteral("\r\n  <参考方剂:>\r\n麻黄汤")));
        QVERIFY(hint.contains(QStringLiteral("\r\n  <症候分析:>\r\n")) && hint.contains(QStringLiteral("\r\n  <中医治法:>\r\n")));

        for (int i = 0; i < dialog.m_PageControl->count(); ++i) {
            dialog.m_PageControl->setCurrentIndex(i);
            dialog.resize(1000, 700);
            grab(&dialog, QStringLiteral("advisor-tab%1").arg(i + 1));
        }
    }

    // What is typed is written on close, and only the columns typed into.
    void advisorPostsEditsOnClose()
    {
        ScriptedPrompter prompter;
        auto *dialog = new Tm_StudyCampus(m_user);
        dialog->m_Edit_ZDXYPinYinSearch->setText(QStringLiteral("GXY"));
        const int key = scalar(QStringLiteral("SELECT \"RecordSN\" FROM \"ZYBL_ZD_XYDesease\" WHERE \"MC\" = '高血压病'")).toInt();
        auto *memo = dialog->findChild<QTextEdit *>(QStringLiteral("m_DBMemo_XY_BookMark"));
        QVERIFY(memo && !memo->isReadOnly());
        const int before = memo->height();
        auto *below = dialog->findChild<QTextEdit *>(QStringLiteral("m_DBMemo_XY_CKSM"));
        const int belowTop = below->y();
        memo->setPlainText(QStringLiteral("心得一\n心得二\n心得三\n心得四"));
        // The memo grows and moves what lies under it.
        QVERIFY(memo->height() > before);
        QCOMPARE(below->y() - belowTop, memo->height() - before);
        // Meanwhile another workstation changes another column.
        QVERIFY(run(QStringLiteral("UPDATE \"ZYBL_ZD_XYDesease\" SET \"CKSM\" = '他处' WHERE \"RecordSN\" = %1").arg(key)));
        dialog->reject();
        delete dialog;
        QCOMPARE(scalar(QStringLiteral("SELECT \"BookMark\" FROM \"ZYBL_ZD_XYDesease\" WHERE \"RecordSN\" = %1").arg(key)).toString(),
                 QStringLiteral("心得一\n心得二\n心得三\n心得四"));
        QCOMPARE(scalar(QStringLiteral("SELECT \"CKSM\" FROM \"ZYBL_ZD_XYDesease\" WHERE \"RecordSN\" = %1").arg(key)).toString(),
                 QStringLiteral("他处"));
    }

    void advisorPostsEditsOnTabAndRowChange()
    {
        ScriptedPrompter prompter;
        Tm_StudyCampus dialog(m_user);
        dialog.m_PageControl->setCurrentIndex(3);
        dialog.m_Edit_FJPinYin->setText(QStringLiteral("MHT"));
        auto *memo = dialog.findChild<QTextEdit *>(QStringLiteral("m_DBMemo_FJ_BookMark"));
        memo->setPlainText(QStringLiteral("换页即存"));
        dialog.m_PageControl->setCurrentIndex(4);
        QCOMPARE(scalar(QStringLiteral("SELECT \"BookMark\" FROM \"RECIPE_YP_FJLibrary\" WHERE \"MC\" = '麻黄汤'")).toString(),
                 QStringLiteral("换页即存"));
        dialog.m_PageControl->setCurrentIndex(3);
        memo->setPlainText(QStringLiteral("换行即存"));
        dialog.m_Edit_FJPinYin->setText(QStringLiteral("GZT"));
        QCOMPARE(dialog.m_DBGrid_FJ->currentIndex().data().toString(), QStringLiteral("桂枝汤"));
        QCOMPARE(scalar(QStringLiteral("SELECT \"BookMark\" FROM \"RECIPE_YP_FJLibrary\" WHERE \"MC\" = '麻黄汤'")).toString(),
                 QStringLiteral("换行即存"));
        QVERIFY(!prompter.pending());
    }

    void advisorReadOnlyWithoutRight()
    {
        m_user.Rights = Rights::ReadFrontPage;
        Tm_StudyCampus dialog(m_user);
        for (QPushButton *b : {dialog.m_BitBtnt_ZD_ZYD_Append, dialog.m_BitBtnt_ZD_ZYD_Delete, dialog.m_BitBtnt_ZD_ZYBZSZ_Append,
                               dialog.m_BitBtnt_ZD_ZYBZSZ_Delete, dialog.m_BitBtnt_ZD_ZYBZSZ_SetFJ,
                               dialog.m_BitBtn_ZDXYDeseaseAppend, dialog.m_BitBtn_ZDXYDeseaseDelete})
            QVERIFY(!b->isEnabled());
        for (const char *name : {"m_DBMemo_XY_BYBJ", "m_DBMemo_Drug_Usuage", "m_DBMemo_FJ_GX", "m_DBMemo_ZY_GX"})
            QVERIFY(dialog.findChild<QTextEdit *>(QString::fromLatin1(name))->isReadOnly());
        QVERIFY(dialog.findChild<QLineEdit *>(QStringLiteral("m_DBEdit_ZY_QTMC"))->isReadOnly());
    }

    void advisorDiseasesAndPatterns()
    {
        ScriptedPrompter prompter;
        Tm_StudyCampus dialog(m_user);
        // A new Chinese-medicine disease; its pinyin comes from the name on entering the box.
        prompter.acknowledge();
        dialog.m_BitBtnt_ZD_ZYD_Append->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("必须输入疾病名称!"));
        dialog.m_Edit_ZD_ZYD_Name->setText(QStringLiteral("头痛"));
        dialog.m_Edit_ZD_ZYD_PinYin->setText(QStringLiteral("XX"));
        QFocusEvent focus(QEvent::FocusIn);
        QCoreApplication::sendEvent(dialog.m_Edit_ZD_ZYD_PinYin, &focus);
        QCOMPARE(dialog.m_Edit_ZD_ZYD_PinYin->text(), QStringLiteral("TT"));
        prompter.answerYes();
        dialog.m_BitBtnt_ZD_ZYD_Append->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("的确要将: 头痛 作为新的中医诊断加入吗?"));
        QCOMPARE(dialog.m_Edit_ZD_ZYD_Name->text(), QStringLiteral("头痛")); // kept
        dialog.m_Edit_PinYinZYZD->setText(QStringLiteral("TT"));
        QCOMPARE(dialog.m_DBGrid_ZD_ZYDesease->currentIndex().data().toString(), QStringLiteral("头痛"));
        QCOMPARE(dialog.m_DBGrid_ZD_BZSZ->toolTip(), QStringLiteral("无内容"));

        // A pattern, then its formula through the picker.
        prompter.acknowledge();
        dialog.m_BitBtnt_ZD_ZYBZSZ_Append->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("必须输入征候名称!"));
        dialog.m_Edit_ZD_BZSZ_MC->setText(QStringLiteral("风寒头痛证"));
        prompter.answerYes();
        dialog.m_BitBtnt_ZD_ZYBZSZ_Append->click();
        QCOMPARE(dialog.m_DBGrid_ZD_BZSZ->model()->rowCount(), 1);
        QCOMPARE(dialog.m_DBGrid_ZD_BZSZ->model()->index(0, 4).data().toString(), QStringLiteral("未设置"));
        const int formula = scalar(QStringLiteral("SELECT \"RecordSN\" FROM \"RECIPE_YP_FJLibrary\" WHERE \"MC\" = '九味羌活汤'")).toInt();
        QString pickerPrompt;
        Launchers::Hooks hooks;
        hooks.selectFormula = [&](const QString &p, int &sn, QString &name) {
            pickerPrompt = p;
            sn = formula;
            name = QStringLiteral("九味羌活汤");
            return Launchers::kOk;
        };
        Launchers::install(hooks);
        dialog.m_BitBtnt_ZD_ZYBZSZ_SetFJ->click();
        QCOMPARE(pickerPrompt, QStringLiteral("选择风寒头痛证对症用方剂"));
        QCOMPARE(dialog.m_DBGrid_ZD_BZSZ->model()->index(0, 4).data().toString(), QStringLiteral("九味羌活汤"));
        QCOMPARE(scalar(QStringLiteral("SELECT \"FJSN\" FROM \"ZYBL_ZD_ZYBZSZ\" WHERE \"Name\" = '风寒头痛证'")).toInt(), formula);

        // Deleting the disease takes its patterns with it.
        const int patterns = scalar(QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_ZYBZSZ\"")).toInt();
        prompter.answerYes();
        dialog.m_BitBtnt_ZD_ZYD_Delete->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("的确要删除该疾病吗?\r\n\r\n疾病名称:头痛\r\n\r\n删除该疾病后原属于该疾病的辨证论治资料将一同被删除!"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_ZYBZSZ\"")).toInt(), patterns - 1);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_ZYDesease\" WHERE \"Name\" = '头痛'")).toInt(), 0);

        // A Western disease: the entry boxes are emptied.
        dialog.m_Edit_ZDXYDeseaseMC->setText(QStringLiteral("痛风"));
        QCoreApplication::sendEvent(dialog.m_Edit_ZDXYDeseasePY, &focus);
        QCOMPARE(dialog.m_Edit_ZDXYDeseasePY->text(), QStringLiteral("TF"));
        prompter.answerYes();
        dialog.m_BitBtn_ZDXYDeseaseAppend->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("的确要将: 痛风 作为新的西医疾病加入吗?"));
        QVERIFY(dialog.m_Edit_ZDXYDeseaseMC->text().isEmpty() && dialog.m_Edit_ZDXYDeseasePY->text().isEmpty());
        dialog.m_Edit_ZDXYPinYinSearch->setText(QStringLiteral("TF"));
        QCOMPARE(dialog.m_DBGrid_ZD_XYDesease->currentIndex().data().toString(), QStringLiteral("痛风"));
        prompter.answerYes();
        dialog.m_BitBtn_ZDXYDeseaseDelete->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("的确要删除该疾病吗?\r\n\r\n疾病名称:痛风"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM \"ZYBL_ZD_XYDesease\" WHERE \"MC\" = '痛风'")).toInt(), 0);
    }

    // --- Work notes and messages ------------------------------------------------

    void workNotes()
    {
        WorkNoteStore store(db());
        WorkNoteStore::Note other;
        other.ownerSN = 77;
        other.ownerName = QStringLiteral("苏医生");
        other.title = QStringLiteral("共享的");
        other.content = QStringLiteral("大家看");
        other.shared = true;
        other.dateTime = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
        QVERIFY(store.AddNote(other) > 0);
        ScriptedPrompter prompter;
        Tm_UserWorkNote dialog(m_user);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("工作日志及短消息处理窗口"));
        QCOMPARE(dialog.m_PageControl->currentIndex(), 2);
        QCOMPARE(dialog.m_DBGrid_RZ->rowCount(), 1);
        QCOMPARE(dialog.m_DBGrid_RZ->item(0, 3)->text(), QStringLiteral("共享查阅"));
        QCOMPARE(dialog.m_DBGrid_RZ->item(0, 3)->foreground().color(), QColor(Qt::red));
        QCOMPARE(dialog.m_Memo_Browse->toPlainText().remove(QLatin1Char('\r')),
                 QStringLiteral("───共享的───\n大家看\n\n书写者:苏医生\n书写时间:2026-12-01 08:00"));
        // Another's note: neither deleted nor re-flagged.
        prompter.acknowledge();
        dialog.m_BitBtn_Delete->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("你要删除的日志是他人共享给你查阅的,你无权删除!"));
        prompter.acknowledge();
        dialog.m_BitBtn_ShareFlag->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("你要共享的日志是他人共享给你查阅的,你无权更改!"));
        QCOMPARE(store.Notes(77).size(), 1);

        prompter.acknowledge();
        dialog.m_BitBtn_Save->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("你必须输入日志的标题!"));
        dialog.m_Edit_Title->setText(QStringLiteral("我的"));
        prompter.acknowledge();
        dialog.m_BitBtn_Save->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("你必须输入日志的内容!"));
        dialog.m_Memo_Content->setPlainText(QStringLiteral("今天查房"));
        dialog.m_RadioButton_Shared->setChecked(true);
        prompter.acknowledge();
        dialog.m_BitBtn_Save->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("当前日志已成功保存!"));
        QCOMPARE(dialog.m_PageControl->currentIndex(), 1);
        QCOMPARE(dialog.m_DBGrid_RZ->rowCount(), 2);
        QCOMPARE(dialog.m_DBGrid_RZ->currentRow(), 1);
        QCOMPARE(store.Notes(77).size(), 2); // shared: the other operator sees it

        // Yes to the sharing question makes it private.
        prompter.answerYes();
        dialog.m_BitBtn_ShareFlag->click();
        QVERIFY(prompter.lastText().endsWith(QStringLiteral("1.要将该日志设为私人查阅请选择<是>.\r\n2.要将该日志设为他人查阅请选择<否>.")));
        QCOMPARE(dialog.m_DBGrid_RZ->item(1, 3)->text(), QStringLiteral("私人查阅"));
        QCOMPARE(store.Notes(77).size(), 1);
        prompter.answerNo();
        dialog.m_BitBtn_ShareFlag->click();
        QCOMPARE(dialog.m_DBGrid_RZ->item(1, 3)->text(), QStringLiteral("共享查阅"));
        prompter.answerYes();
        dialog.m_BitBtn_Delete->click();
        QVERIFY(prompter.lastText().startsWith(QStringLiteral("的确要删除该日志吗?\r\n\r\n日志标题:我的\r\n书写时间:")));
        QCOMPARE(dialog.m_DBGrid_RZ->rowCount(), 1);
        dialog.m_PageControl->setCurrentIndex(1);
        grab(&dialog, QStringLiteral("worknotes-notes"));
    }

    void messages()
    {
        ScriptedPrompter prompter;
        Tm_UserWorkNote dialog(m_user);
        QCOMPARE(dialog.m_DBGrid_SMS->rowCount(), 0);
        dialog.m_Edit_SMS_Title->setText(QStringLiteral("开会"));
        prompter.acknowledge();
        dialog.m_BitBtn_SendSMS->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("你必须输入该消息的标题或内容才能发送!"));
        dialog.m_Memo_SMS_Content->setPlainText(QStringLiteral("下午三点"));
        prompter.acknowledge();
        dialog.m_BitBtn_SendSMS->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("请选择接收者，再发送该短消息!"));

        // The receiver through the operator picker: oneself.
        QString pickerPrompt;
        int pickerMode = -1;
        Launchers::Hooks hooks;
        hooks.selectSectionOrUser = [&](const QString &p, int mode, QString &name, int &sn) {
            pickerPrompt = p;
            pickerMode = mode;
            name = QStringLiteral("林医生");
            sn = 41;
            return Launchers::kOk;
        };
        Launchers::install(hooks);
        emit dialog.m_Label_SMSReceiver->linkActivated(QString());
        QCOMPARE(pickerPrompt, QStringLiteral("请选择接收短消息的人员"));
        QCOMPARE(pickerMode, 0);
        QCOMPARE(dialog.m_Edit_SMS_ReceiverSN->text(), QStringLiteral("41"));
        dialog.m_BitBtn_SendSMS->click();
        QCOMPARE(dialog.m_DBGrid_SMS->rowCount(), 1);
        QCOMPARE(dialog.m_DBGrid_SMS->item(0, 3)->text(), QStringLiteral("未读"));
        QCOMPARE(dialog.m_DBGrid_SMS->item(0, 3)->foreground().color(), QColor(Qt::red));
        QCOMPARE(dialog.m_DBMemo_SMSContent->toPlainText(), QStringLiteral("下午三点"));
        dialog.m_BitBtn_SMS_ReadFlag->click();
        QCOMPARE(dialog.m_DBGrid_SMS->item(0, 3)->text(), QStringLiteral("已读"));
        prompter.acknowledge();
        dialog.m_BitBtn_SMS_ReadFlag->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("本条消息已处于已读状态!"));

        // Sent to another: not in one's own inbox.
        hooks.selectSectionOrUser = [](const QString &, int, QString &name, int &sn) {
            name = QStringLiteral("苏医生");
            sn = 77;
            return Launchers::kOk;
        };
        Launchers::install(hooks);
        emit dialog.m_Label_SMSReceiver->linkActivated(QString());
        dialog.m_BitBtn_SendSMS->click();
        QCOMPARE(dialog.m_DBGrid_SMS->rowCount(), 1);
        QCOMPARE(WorkNoteStore(db()).Inbox(77).size(), 1);
        // A cancelled pick clears the receiver.
        Launchers::install({});
        emit dialog.m_Label_SMSReceiver->linkActivated(QString());
        QCOMPARE(dialog.m_Edit_SMS_ReceiverSN->text(), QStringLiteral("-1"));
        QVERIFY(dialog.m_Edit_SMS_ReceiverName->text().isEmpty());
        grab(&dialog, QStringLiteral("worknotes-messages"));

        prompter.answerYes();
        dialog.m_BitBtn_DeleteSMS->click();
        QVERIFY(prompter.lastText().startsWith(QStringLiteral("的确要删除本条短消息吗?\r\n\r\n短消息标题:开会\r\n书写时间:")));
        QCOMPARE(dialog.m_DBGrid_SMS->rowCount(), 0);
    }
};

QTEST_MAIN(TestAidsScreens)
#include "tst_aidsscreens.moc"
