// Fee entry, deposits and the fee statement, offscreen: the code search and
// its keys, charging and deleting with the totals refreshed, the refusals, the
// discharged patient, payments, the statement's switch of patient, the column
// marks and the printed bill.
#include "case/caseobject.h"
#include "case/caselistdlg.h"
#include "case/democases.h"
#include "case/casestore.h"
#include "case/launchers.h"
#include "common/modal.h"
#include "common/pdftext.h"
#include "common/scriptedprompter.h"
#include "core/casedatamodule.h"
#include "core/chargestore.h"
#include "core/demodata.h"
#include "core/demolibrary.h"
#include "core/feestore.h"
#include "core/staffstore.h"
#include "ui/columnmark.h"
#include "ui/printjob.h"
#include "ward/demofees.h"
#include "ward/demoward.h"
#include "ward/feecommoninputdlg.h"
#include "ward/feepatientpanel.h"
#include "ward/patientfeequerydlg.h"
#include "ward/patientpayfeedlg.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestFeeScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Tm_CaseDataModule> m_module;
    int m_section = -1;
    int m_bed = -1;  // 测试床位 12.3 / 天, code ZZCW
    int m_care = -1; // 测试护理 20 / 日, code ZZHL
    CUserSecurityData m_user;

    QSqlDatabase db() const { return m_module->mainDb(); }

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
        n.payFeeType = 1;
        return CaseStore(db()).AddCase(n, TCaseObject()) ? n.caseSN : -1;
    }

    double stored(int caseSN, const char *column)
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT \"%1\" FROM \"ZYBL_CaseLibrary\" WHERE \"CaseSN\" = %2").arg(QLatin1String(column)).arg(caseSN));
        return q.next() ? q.value(0).toDouble() : -99;
    }

    static QStringList titles(QTableView *grid)
    {
        QStringList list;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            list << grid->model()->headerData(c, Qt::Horizontal).toString();
        return list;
    }

private slots:
    void init()
    {
        m_module.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("zybl.db")));
        QString error;
        m_module = Tm_CaseDataModule::create(m_dir.path(), &error);
        QVERIFY2(m_module, qPrintable(error));
        m_section = StaffStore(db()).addSection(QStringLiteral("内科"), &error);
        FeeStore fees(db());
        const int category = fees.addCategory(QStringLiteral("测试费"), QStringLiteral("CSF"), &error);
        FeeStore::Item i;
        i.categorySN = category;
        i.name = QStringLiteral("测试床位");
        i.pinYin = QStringLiteral("ZZCW");
        i.fee = 12.3;
        i.unit = QStringLiteral("天");
        m_bed = fees.addItem(i, &error);
        i.name = QStringLiteral("测试护理");
        i.pinYin = QStringLiteral("ZZHL");
        i.fee = 20;
        i.unit = QStringLiteral("日");
        m_care = fees.addItem(i, &error);
        QVERIFY(m_bed > 0 && m_care > 0);
        m_user.UserName = QStringLiteral("收费员");
        m_user.UserSN = 7;
    }
    void cleanup()
    {
        Launchers::install({});
        m_module.reset();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(m_dir.filePath(QStringLiteral("zybl.db") + QLatin1String(suffix)));
    }

    void feeEntrySearchChargeDelete()
    {
        const int caseSN = patient(QStringLiteral("张三"));
        ScriptedPrompter prompter;
        Tm_FeeCommonInputDlg dialog(caseSN, m_user);
        QVERIFY(dialog.ready());
        QVERIFY(dialog.batchSN() >= 0);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("住院收费记帐窗口"));
        QCOMPARE(dialog.m_Panel_CaseData->m_Edit_PatientName->text(), QStringLiteral("张三"));
        QCOMPARE(dialog.m_Panel_CaseData->m_Edit_Section->text(), QStringLiteral("内科"));
        QVERIFY(!dialog.m_DBGrid_FeeType->isVisible());

        // Typing: upper case, contains, hidden when nothing matches.
        QTest::keyClicks(dialog.m_Edit_PinYin, QStringLiteral("zz"));
        QCOMPARE(dialog.m_Edit_PinYin->text(), QStringLiteral("ZZ"));
        QVERIFY(dialog.m_DBGrid_FeeType->isVisible());
        QVERIFY(dialog.m_DBGrid_FeeType->model()->rowCount() >= 2);
        dialog.m_Edit_PinYin->setText(QStringLiteral("Z%"));
        QVERIFY(!dialog.m_DBGrid_FeeType->isVisible());
        dialog.m_Edit_PinYin->setText(QStringLiteral("CW"));
        QCOMPARE(dialog.m_DBGrid_FeeType->model()->rowCount(), 1);

        // Down into the list, Escape hides it and keeps the dialog.
        dialog.m_Edit_PinYin->setFocus();
        QTest::keyClick(dialog.m_Edit_PinYin, Qt::Key_Down);
        QVERIFY(dialog.m_DBGrid_FeeType->hasFocus());
        QTest::keyClick(dialog.m_DBGrid_FeeType, Qt::Key_Escape);
        QVERIFY(!dialog.m_DBGrid_FeeType->isVisible());
        QVERIFY(dialog.isVisible());

        // Enter asks the quantity; a wrong one is refused, a good one booked.
        dialog.m_Edit_PinYin->setText(QStringLiteral("ZZCW"));
        QTest::keyClick(dialog.m_Edit_PinYin, Qt::Key_Return);
        prompter.answerText(QStringLiteral("0")).acknowledge();
        QTest::keyClick(dialog.m_DBGrid_FeeType, Qt::Key_Return);
        QCOMPARE(prompter.asked.at(0).text, QStringLiteral("请输入<测试床位>的收费数量"));
        QCOMPARE(prompter.lastText(), QStringLiteral("你输入的收费数量有误!"));
        QCOMPARE(dialog.m_DBGrid_ZY->model()->rowCount(), 0);
        prompter.answerText(QStringLiteral("2"));
        QTest::keyClick(dialog.m_DBGrid_FeeType, Qt::Key_Return);
        QCOMPARE(dialog.m_DBGrid_ZY->model()->rowCount(), 1);
        QCOMPARE(dialog.m_Edit_CurTotalFee->text(), QStringLiteral("24.60"));
        QVERIFY(!dialog.m_Label_SetFeeDateTime->isEnabled()); // frozen while the batch holds charges
        QCOMPARE(dialog.m_Panel_CaseData->m_Edit_UsedFeeTotal->text(), QStringLiteral("24.60"));
        QCOMPARE(dialog.m_Panel_CaseData->m_Edit_Balance->text(), QStringLiteral("-24.60"));
        QCOMPARE(dialog.m_Panel_CaseData->m_Edit_Balance->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(stored(caseSN, "UsedFeeTotal"), 24.6); // stored at once, not on closing
        QVERIFY(dialog.m_Edit_PinYin->hasFocus());

        // Double-click charges too.
        dialog.m_Edit_PinYin->setText(QStringLiteral("ZZHL"));
        prompter.answerText(QStringLiteral("0.5"));
        emit dialog.m_DBGrid_FeeType->doubleClicked(dialog.m_DBGrid_FeeType->model()->index(0, 1));
        QCOMPARE(dialog.m_DBGrid_ZY->model()->rowCount(), 2);
        QCOMPARE(stored(caseSN, "UsedFeeTotal"), 34.6);

        // Delete with its question; No keeps it.
        dialog.m_DBGrid_ZY->selectRow(0);
        prompter.answerNo();
        dialog.m_BitBtn_Delete->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("确认要删除该收费吗?\r\n\r\n项目名称:测试床位"));
        QCOMPARE(dialog.m_DBGrid_ZY->model()->rowCount(), 2);
        for (int i = 0; i < 2; ++i) {
            dialog.m_DBGrid_ZY->selectRow(0);
            prompter.answerYes();
            dialog.m_BitBtn_Delete->click();
        }
        QCOMPARE(dialog.m_DBGrid_ZY->model()->rowCount(), 0);
        QCOMPARE(dialog.m_Edit_CurTotalFee->text(), QStringLiteral("0.0"));
        QVERIFY(dialog.m_Label_SetFeeDateTime->isEnabled());
        QCOMPARE(stored(caseSN, "UsedFeeTotal"), 0.0);
        QVERIFY(!prompter.pending());
    }

    void feeEntryChargeTime()
    {
        const int caseSN = patient(QStringLiteral("李四"));
        ScriptedPrompter prompter;
        Tm_FeeCommonInputDlg dialog(caseSN, m_user);
        QVERIFY(dialog.ready());
        prompter.answerText(QStringLiteral("2026-12-05 07:30:00"));
        dialog.chooseFeeTime();
        QCOMPARE(prompter.asked.at(0).text, QStringLiteral("请输入收费时间:"));
        QCOMPARE(prompter.asked.at(0).mode, 3);
        QCOMPARE(dialog.m_DateTimePicker_FeeDateTime->dateTime(), QDateTime(QDate(2026, 12, 5), QTime(7, 30)));
        dialog.m_Edit_PinYin->setText(QStringLiteral("ZZCW"));
        prompter.answerText(QStringLiteral("1"));
        dialog.chargeRow(0);
        QCOMPARE(ChargeStore(db()).batch(dialog.batchSN()).first().at, QDateTime(QDate(2026, 12, 5), QTime(7, 30)));
    }

    void dischargedPatientIsRefused()
    {
        const int caseSN = patient(QStringLiteral("王五"));
        {
            // Discharged while the screen is open: the charge is refused.
            ScriptedPrompter prompter;
            Tm_FeeCommonInputDlg dialog(caseSN, m_user);
            QVERIFY(dialog.ready());
            QVERIFY(CaseStore(db()).DischargeCase(caseSN, QDateTime::currentDateTime()));
            dialog.m_Edit_PinYin->setText(QStringLiteral("ZZCW"));
            prompter.answerText(QStringLiteral("1")).acknowledge();
            dialog.chargeRow(0);
            QCOMPARE(prompter.lastText(), QStringLiteral("该病人已出院!"));
            QCOMPARE(dialog.m_DBGrid_ZY->model()->rowCount(), 0);
        }
        {
            ScriptedPrompter prompter;
            prompter.acknowledge();
            Tm_FeeCommonInputDlg dialog(caseSN, m_user);
            QVERIFY(!dialog.ready());
            QCOMPARE(prompter.lastText(), QStringLiteral("该病人已出院!"));
        }
        {
            ScriptedPrompter prompter;
            prompter.acknowledge();
            Tm_PatientPayFeeDlg dialog(m_user);
            QVERIFY(!dialog.chooseCase(caseSN));
            QCOMPARE(prompter.lastText(), QStringLiteral("该病人已出院!"));
            QVERIFY(!dialog.m_BitBtn_SaveFee->isEnabled());
        }
        QSqlQuery q(db());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM \"ZYBL_FeeMemo\"")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    void paymentsRecorded()
    {
        const int caseSN = patient(QStringLiteral("赵六"));
        ScriptedPrompter prompter;
        Tm_PatientPayFeeDlg dialog(m_user);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("住院病人交费处理窗口"));
        QVERIFY(!dialog.m_BitBtn_SaveFee->isEnabled());
        QVERIFY(dialog.chooseCase(caseSN));
        QVERIFY(!dialog.m_BitBtn_SelCase->isEnabled());
        QVERIFY(dialog.m_BitBtn_SaveFee->isEnabled());
        for (const char *bad : {"0", "-5", "abc"}) {
            dialog.m_Edit_Fee->setText(QString::fromLatin1(bad));
            prompter.acknowledge();
            dialog.m_BitBtn_SaveFee->click();
            QCOMPARE(prompter.lastText(), QStringLiteral("输入的交费金额有误!"));
        }
        dialog.m_Edit_Fee->setText(QStringLiteral("100"));
        dialog.m_Memo_Memo->setPlainText(QStringLiteral("预交款"));
        dialog.m_BitBtn_SaveFee->click();
        dialog.m_Edit_Fee->setText(QStringLiteral("50"));
        dialog.m_BitBtn_SaveFee->click();
        QCOMPARE(dialog.m_DBGrid_ZY->model()->rowCount(), 2);
        QCOMPARE(dialog.m_DBGrid_ZY->model()->index(0, 1).data().toString(), QStringLiteral("100.00"));
        QCOMPARE(dialog.m_DBGrid_ZY->model()->index(0, 3).data().toString(), QStringLiteral("预交款"));
        QCOMPARE(stored(caseSN, "PayFeeTotal"), 150.0);
        QCOMPARE(dialog.m_Panel_CaseData->m_Edit_PayFeeTotal->text(), QStringLiteral("150.00"));
        QCOMPARE(dialog.m_Panel_CaseData->m_Edit_Balance->text(), QStringLiteral("150.00"));
        QVERIFY(!prompter.pending());
    }

    void statementSwitchToggleAndPrint()
    {
        const int first = patient(QStringLiteral("钱七"));
        const int second = patient(QStringLiteral("孙八"));
        ChargeStore charges(db());
        ChargeStore::BatchHeader h;
        h.batchSN = 1;
        h.caseSN = first;
        h.at = QDateTime::currentDateTime();
        QCOMPARE(charges.charge(h, {{m_bed, 2}, {m_care, 1}}), ChargeStore::Result::Done);
        QCOMPARE(charges.pay(first, 100, QString(), 7, h.at), ChargeStore::Result::Done);

        ScriptedPrompter prompter;
        Tm_PatientFeeQueryDlg dialog(m_user);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("病人住院费用查询窗口"));
        prompter.acknowledge();
        dialog.m_BitBtn_QueryTotalFee->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("请先选择待查询费用的病人!"));
        prompter.acknowledge();
        dialog.m_BitBtn_PrintTotal->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("当前无病人费用清单!"));

        // A cancelled choice keeps the shown patient.
        QVERIFY(dialog.chooseCase(first));
        whenShown<Tm_CaseListDlg>([](Tm_CaseListDlg *finder) { finder->reject(); });
        dialog.selectCase();
        QCOMPARE(dialog.m_Panel_CaseData->m_Edit_PatientName->text(), QStringLiteral("钱七"));
        dialog.m_BitBtn_QueryTotalFee->click();
        QCOMPARE(dialog.m_DBGrid_Total->model()->rowCount(), 2);
        QCOMPARE(dialog.m_Label_FeeTotal->text(), QStringLiteral("44.60"));
        QCOMPARE(dialog.m_Panel_CaseData->m_Edit_Balance->text(), QStringLiteral("55.40"));
        QCOMPARE(titles(dialog.m_DBGrid_Total),
                 QStringList({"√费用类别", "√费用名称", "√单价", "√用量", "√单位", "√小计"}));

        // The toggle: × in grey, back to √ in black.
        auto *model = qobject_cast<QStandardItemModel *>(dialog.m_DBGrid_Total->model());
        emit dialog.m_DBGrid_Total->horizontalHeader()->sectionClicked(2);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("×单价"));
        QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));
        ToggleColumnMark(model, 2);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("√单价"));
        QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
        ToggleColumnMark(model, 2);

        // The bill: only √ columns print; particulars, total and footer.
        const QString pdf = m_dir.filePath(QStringLiteral("bill.pdf"));
        const FeeBillParticulars bill = dialog.particulars();
        QVERIFY(PrintToPdf(pdf, QStringLiteral("bill"), [&](PrintJob &job) { RenderFeeBill(job, bill, dialog.m_DBGrid_Total); }));
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("病人住院费用帐单")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("姓名:钱七")));
        QVERIFY(text.contains(QStringLiteral("总费用:44.60")));
        QVERIFY(text.contains(QStringLiteral("已交费用:100.00")));
        QVERIFY(text.contains(QStringLiteral("余额:55.40")));
        QVERIFY(text.contains(QStringLiteral("费用名称")));
        QVERIFY(text.contains(QStringLiteral("测试床位")));
        QVERIFY(!text.contains(QStringLiteral("单价")));
        QVERIFY(!text.contains(QStringLiteral("12.30")));
        QVERIFY(text.contains(QStringLiteral("操作员:收费员")));

        // Another patient: the previous lines and total go first.
        QVERIFY(dialog.chooseCase(second));
        QCOMPARE(dialog.m_DBGrid_Total->model()->rowCount(), 0);
        QCOMPARE(dialog.m_Label_FeeTotal->text(), QStringLiteral("0.0"));
        prompter.acknowledge();
        dialog.m_BitBtn_PrintTotal->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("当前无病人费用清单!"));
        QVERIFY(!prompter.pending());
    }

    // The demo: most patients in hospital have batches of charges and a
    // deposit, each total equal to its rows; a second run adds nothing.
    void demoFees()
    {
        cleanup();
        QString error;
        m_module = Tm_CaseDataModule::create(m_dir.path(), &error);
        QVERIFY2(DemoData::Ensure(&error) && DemoCases::Ensure(&error) && DemoLibrary::Ensure(&error)
                     && DemoWard::Ensure(&error) && DemoFees::Ensure(&error),
                 qPrintable(error));
        auto count = [this](const char *table) {
            QSqlQuery q(db());
            return q.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table))) && q.next() ? q.value(0).toInt() : -1;
        };
        const int charges = count("ZYBL_FeeMemo");
        const int payments = count("ZYBL_PatientPayFeeLibrary");
        int withFees = 0, patients = 0;
        ChargeStore store(db());
        for (const StaffStore::Section &section : StaffStore(db()).sections()) {
            for (const WardPatient &p : CaseStore(db()).WardPatients(section.sn)) {
                ++patients;
                const QList<ChargeStore::StatementLine> lines = store.statement(p.caseSN);
                if (lines.isEmpty())
                    continue;
                ++withFees;
                QVERIFY(!store.payments(p.caseSN).isEmpty());
                double sum = 0;
                for (const ChargeStore::StatementLine &l : lines)
                    sum += l.amount;
                QVERIFY(std::fabs(stored(p.caseSN, "UsedFeeTotal") - sum) < 1e-6);
            }
        }
        QVERIFY(withFees * 3 >= patients * 2);
        QVERIFY2(DemoFees::Ensure(&error), qPrintable(error));
        QCOMPARE(count("ZYBL_FeeMemo"), charges);
        QCOMPARE(count("ZYBL_PatientPayFeeLibrary"), payments);
    }

    // A table that ends at the bottom of a page pushes the footer to the next.
    void footerOnAFullPage()
    {
        const int caseSN = patient(QStringLiteral("周九"));
        FeeStore fees(db());
        QString error;
        const int category = fees.addCategory(QStringLiteral("多项费"), QStringLiteral("DXF"), &error);
        QList<ChargeStore::Line> lines;
        for (int i = 0; i < 120; ++i) {
            FeeStore::Item item;
            item.categorySN = category;
            item.name = QStringLiteral("项目%1").arg(i, 3, 10, QLatin1Char('0'));
            item.pinYin = QStringLiteral("XM");
            item.fee = 1;
            item.unit = QStringLiteral("次");
            lines.append({fees.addItem(item, &error), 1});
        }
        ChargeStore::BatchHeader h;
        h.batchSN = 1;
        h.caseSN = caseSN;
        h.at = QDateTime::currentDateTime();
        QCOMPARE(ChargeStore(db()).charge(h, lines), ChargeStore::Result::Done);
        Tm_PatientFeeQueryDlg dialog(m_user);
        QVERIFY(dialog.chooseCase(caseSN));
        dialog.buildStatement();
        const FeeBillParticulars bill = dialog.particulars();
        // Find a row count whose table ends on the last line of a page, by
        // trying the bill with fewer and fewer rows until the footer moves.
        auto *model = qobject_cast<QStandardItemModel *>(dialog.m_DBGrid_Total->model());
        const QString pdf = m_dir.filePath(QStringLiteral("full.pdf"));
        bool moved = false;
        while (model->rowCount() > 1 && !moved) {
            QVERIFY(PrintToPdf(pdf, QStringLiteral("bill"), [&](PrintJob &job) { RenderFeeBill(job, bill, dialog.m_DBGrid_Total); }));
            const QStringList pages = PdfText(pdf).split(QChar('\f'), Qt::SkipEmptyParts);
            const QString last = pages.last();
            QVERIFY2(PdfText(pdf).contains(QStringLiteral("打印日期:")), "the footer is on some page");
            if (!last.contains(QStringLiteral("项目")) && last.contains(QStringLiteral("打印日期:")))
                moved = true;
            else
                model->removeRow(model->rowCount() - 1);
        }
        QVERIFY2(moved, "some table length fills a page and moves the footer");
    }
};

QTEST_MAIN(TestFeeScreens)
#include "tst_feescreens.moc"
