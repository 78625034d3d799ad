// The prescription printout: the body of one and of several prescriptions,
// the merge fields, the advice rule, the fee sum, the title on every page of
// a long printout, the stop when the text printer cannot advance; the dialog's
// list, ticking, merge panel and refusals.
#include "common/modal.h"
#include "common/pdftext.h"
#include "common/recordingdevice.h"
#include "common/scriptedprompter.h"
#include "common/tempmodule.h"
#include "case/caseobject.h"
#include "core/settings.h"
#include "core/staffstore.h"
#include "recipe/recipeprintdlg.h"
#include "recipe/recipestore.h"
#include "ui/printjob.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Expected texts end each line with CR LF; the advice text below carries its own "\r\n" and is
// printed unchanged.
const QString kCrLf = QStringLiteral("\r\n");
// The patient line that patient() and options() are expected to yield, in the order name, sex,
// age, case number, address and telephone; the diagnosis is not on it and is appended only in the
// advice section.
const QString kLine = QStringLiteral("姓名:王小明 性别:男 年龄:45岁 病案号:301 地址:东街1号 电话:5551234");

// Supplies every field of kLine; mainDiagnose shows up only in the advice section, as " 诊断:肺炎"
// after the patient line.
RecipePatient patient()
{
    RecipePatient p;
    p.name = QStringLiteral("王小明");
    p.sex = QStringLiteral("男");
    p.age = QStringLiteral("45岁");
    p.caseNumber = 301;
    p.address = QStringLiteral("东街1号");
    p.telephone = QStringLiteral("5551234");
    p.mainDiagnose = QStringLiteral("肺炎");
    return p;
}

// Only the unit name is set; the expected text of oneSinglePrescription shows that the other
// options default to printing both the fee and the advice section.
RecipeTextOptions options()
{
    RecipeTextOptions o;
    o.unitName = QStringLiteral("澄岭市某诊所");
    return o;
}

// The record number also serves as a day offset from 2026-11-02, so recipe(5, ...) is dated
// 2026-11-07, the date the dialog test expects in its first row; the advice goes into inhibit.
RecipeStore::Recipe recipe(int sn, int type, int count, const QString &advice = QString())
{
    RecipeStore::Recipe r;
    r.recordSN = sn;
    r.patientID = 301;
    r.patientName = QStringLiteral("王小明");
    r.doctorSN = 1;
    // The trailing spaces are kept on purpose: the expected texts print "林医师" trimmed.
    r.doctorName = QStringLiteral("林医师  ");
    r.date = QDateTime(QDate(2026, 11, 2).addDays(sn), QTime(10, 0));
    r.typeFlag = type;
    r.count = count;
    r.inhibit = advice;
    return r;
}

// Every item gets drug number 1; group defaults to 0, and only the infusion items below pass 1.
RecipeStore::Item item(const QString &name, const QString &gg, int count, const QString &dw, double price,
                       const QString &usage, int group = 0)
{
    RecipeStore::Item i;
    i.drugSN = 1;
    i.drugName = name;
    i.gg = gg;
    i.count = count;
    i.dw = dw;
    i.price = price;
    i.usage = usage;
    i.groupFlag = group;
    return i;
}

// Fee 2 × 12.5 = 25, printed as "25" with no decimals in oneSinglePrescription.
const QList<RecipeStore::Item> kSingleItems = {
    item(QStringLiteral("阿莫西林"), QStringLiteral("0.25g"), 2, QStringLiteral("盒"), 12.5, QStringLiteral("2# Tid"))};
// One dose costs 10 × 0.1 + 6 × 0.2 = 1 + 1.2 = 2.2, and that is multiplied by the prescription's
// count in the fee sums.
const QList<RecipeStore::Item> kHerbItems = {
    item(QStringLiteral("麻黄"), QString(), 10, QStringLiteral("g"), 0.1, QStringLiteral("水煎服")),
    item(QStringLiteral("桂枝"), QString(), 6, QStringLiteral("g"), 0.2, QStringLiteral("水煎服"))};
// Costs 1 × 4.5 + 2 × 0.5 = 5.5, multiplied by the prescription's count, so 22 in
// severalPrescriptions where the count is 4.
const QList<RecipeStore::Item> kInfusionItems = {
    item(QStringLiteral("葡萄糖"), QStringLiteral("250ml"), 1, QStringLiteral("瓶"), 4.5, QStringLiteral("ivgtt Bid"), 1),
    item(QStringLiteral("维生素C"), QStringLiteral("1g"), 2, QStringLiteral("支"), 0.5, QStringLiteral("ivgtt Bid"), 1)};

} // namespace

// The data-only tests call the static PrintText and RenderPrintout; the dialog tests work against
// a temporary module that init opens and cleanup closes around each test, so stored prescriptions
// never carry over.
class TestRecipePrint : public QObject
{
    Q_OBJECT

    TempModule m_temp;

    // Each doctor gets a section named after him, and the operator id is returned; errors only
    // land in error, so callers judge success by the id, as the dialog test does with lin > 0 &&
    // su > 0.
    int addDoctor(const QString &name)
    {
        StaffStore staff(m_temp.db());
        QString error;
        StaffStore::NewOperator op;
        op.name = name;
        op.sectionSN = staff.addSection(QStringLiteral("内科%1").arg(name), &error);
        return staff.addOperator(op, &error);
    }

    // ContactPersonAddress differs from Address so the dialog test can tell them apart: the
    // address label shows 西街2号 while the printout line keeps 东街1号; the diagnosis label reads
    // OutpatientDiagnoses[0][0].
    TCaseObject caseObject()
    {
        TCaseObject c;
        c.CaseNumber = 301;
        c.PatientName = QStringLiteral("王小明");
        c.PatientSex = QStringLiteral("男");
        c.AgeDisplay = QStringLiteral("45岁");
        c.Address = QStringLiteral("东街1号");
        c.ContactTel = QStringLiteral("5551234");
        c.ContactPersonAddress = QStringLiteral("西街2号");
        c.MainDiagnose = QStringLiteral("肺炎");
        c.OutpatientDiagnoses[0][0] = QStringLiteral("上呼吸道感染");
        return c;
    }

private slots:
    void init()
    {
        QString error;
        // A failed open stops the test with the module's own error text.
        QVERIFY2(m_temp.open(&error), qPrintable(error));
    }
    void cleanup() { m_temp.close(); }

    // One prescription: its own doctor and date, its fee, and its advice for the patient.
    void oneSinglePrescription()
    {
        // With one prescription, the recipe's own trimmed doctor and its date are printed and the
        // merge doctor and date are ignored; 47 dashes and a heading then start the patient's
        // advice copy.
        Tm_RecipePrintDlg::Printout p;
        p.recipes = {recipe(0, RecipeStore::Single, 1, QStringLiteral("忌辛辣\r\n多饮水"))};
        p.items.insert(0, kSingleItems);
        p.patient = patient();
        p.options = options();
        p.mergeDoctor = QStringLiteral("苏医师");
        p.mergeDate = QDate(2026, 11, 30);
        const QString expected = kLine + kCrLf + QStringLiteral("阿莫西林  0.25g × 2盒") + kCrLf
                                 + QStringLiteral("    Sig:2# Tid") + kCrLf + kCrLf + kCrLf
                                 + QStringLiteral("医师(签名有效):林医师 日期:2026-11-02 药费:25") + kCrLf + kCrLf
                                 + QString(47, QLatin1Char('-')) + kCrLf
                                 + QStringLiteral("------------药物使用医嘱 患者保存联------------") + kCrLf + kLine
                                 + QStringLiteral(" 诊断:肺炎") + kCrLf + QStringLiteral("忌辛辣\r\n多饮水");
        QCOMPARE(Tm_RecipePrintDlg::PrintText(p), expected);
        // An empty printout yields an empty string, not a bare patient line.
        QCOMPARE(Tm_RecipePrintDlg::PrintText(Tm_RecipePrintDlg::Printout()), QString());
    }

    // Several: merged under the chosen doctor and date, fees summed with each
    // prescription's own multiplier, an unknown kind an empty line, never advice.
    void severalPrescriptions()
    {
        Tm_RecipePrintDlg::Printout p;
        // Kind 7 matches none of the known kinds and prints as an empty line; its items are left
        // out of the fee, since the 53.6 below has no share from recipe 3.
        p.recipes = {recipe(0, RecipeStore::Single, 1, QStringLiteral("忌辛辣")), recipe(1, RecipeStore::Herbal, 3),
                     recipe(2, RecipeStore::Combination, 4), recipe(3, 7, 2)};
        p.items.insert(0, kSingleItems);
        p.items.insert(1, kHerbItems);
        p.items.insert(2, kInfusionItems);
        p.items.insert(3, kSingleItems);
        p.patient = patient();
        p.options = options();
        // The trailing spaces are trimmed in the signature line, just as with the recipe doctor.
        p.mergeDoctor = QStringLiteral("苏医师   ");
        p.mergeDate = QDate(2026, 11, 30);
        // A herbal block is its item text followed by a line with the dose count, here 3.
        const QString herbal = HerbalItemText(kHerbItems) + kCrLf + QStringLiteral("共 3 副");
        // 25 + (1 + 1.2) × 3 + (4.5 + 1) × 4 = 53.6
        const QString expected = kLine + kCrLf + SingleItemText(kSingleItems) + kCrLf + herbal + kCrLf
                                 + CombinationItemText(kInfusionItems) + kCrLf + kCrLf + kCrLf
                                 + QStringLiteral("医师(签名有效):苏医师 日期:2026-11-30 药费:53.6");
        QCOMPARE(Tm_RecipePrintDlg::PrintText(p), expected);
        // The herbal text opens with CR LF, lays names and amounts out in padded cells, then puts
        // the usage on its own line.
        QVERIFY(herbal.startsWith(QStringLiteral("\r\n麻黄 10g    桂枝  6g    \r\n水煎服")));
    }

    // The advice section: exactly one prescription, with advice, and the setting on.
    void adviceRule_data()
    {
        // Columns: prescription count, advice text, the advice setting, the fee setting, and
        // whether the advice section is expected.
        QTest::addColumn<int>("prescriptions");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("fee");
        QTest::addColumn<bool>("shown");
        QTest::newRow("one with advice") << 1 << "多饮水" << true << true << true;
        QTest::newRow("setting off") << 1 << "多饮水" << false << true << false;
        // Advice of spaces only counts as none.
        QTest::newRow("no advice") << 1 << "  " << true << true << false;
        QTest::newRow("two") << 2 << "多饮水" << true << true << false;
        // Turning the fee off does not hide the advice section; the two options are independent.
        QTest::newRow("no fee line") << 1 << "多饮水" << true << false << true;
    }
    void adviceRule()
    {
        QFETCH(int, prescriptions);
        QFETCH(QString, advice);
        QFETCH(bool, setting);
        QFETCH(bool, fee);
        QFETCH(bool, shown);
        Tm_RecipePrintDlg::Printout p;
        // Each prescription carries the same advice, so the "two" row fails only because of the
        // count.
        for (int i = 0; i < prescriptions; ++i) {
            p.recipes << recipe(i, RecipeStore::Single, 1, advice);
            p.items.insert(i, kSingleItems);
        }
        p.patient = patient();
        p.options = options();
        p.options.advice = setting;
        p.options.fee = fee;
        const QString text = Tm_RecipePrintDlg::PrintText(p);
        QCOMPARE(text.contains(QStringLiteral("药物使用医嘱 患者保存联")), shown);
        // The diagnosis only ever appears inside the advice section, so its presence follows the
        // same rule.
        QCOMPARE(text.contains(QStringLiteral(" 诊断:肺炎")), shown);
        QCOMPARE(text.contains(QStringLiteral(" 药费:")), fee);
    }

    // A long printout: every page headed by the centred title, nothing below the bottom margin.
    void titleOnEveryPage()
    {
        Tm_RecipePrintDlg::Printout p;
        // Forty herbal prescriptions of six items each give enough lines to fill at least three
        // pages.
        for (int i = 0; i < 40; ++i) {
            p.recipes << recipe(i, RecipeStore::Herbal, 2);
            p.items.insert(i, kHerbItems + kHerbItems + kHerbItems);
        }
        p.patient = patient();
        p.options = options();
        p.mergeDoctor = QStringLiteral("苏医师");
        p.mergeDate = QDate(2026, 11, 30);
        const QString text = Tm_RecipePrintDlg::PrintText(p);

        RecordingDevice device;
        // The job calls back into the recording device to open each new page, so device.page()
        // counts the pages the render asked for.
        PrintJob job(&device, [&] { return device.newPage(); });
        QVERIFY(job.begin(Tm_RecipePrintDlg::kJobTitle));
        QVERIFY(Tm_RecipePrintDlg::RenderPrintout(job, QStringLiteral("澄岭市某诊所处方单"), text));
        job.end();
        QVERIFY(device.page() >= 3);
        const PrintJob::Margins m = job.margins();
        // Each page must carry the title at least once, set bold and underlined in a family whose
        // name starts with 楷体.
        for (int page = 1; page <= device.page(); ++page) {
            bool titled = false;
            for (const RecordingDevice::Text &t : device.texts) {
                if (t.page == page && t.text == QStringLiteral("澄岭市某诊所处方单")) {
                    titled = true;
                    QVERIFY(t.font.bold() && t.font.underline());
                    QVERIFY(t.font.family().startsWith(QStringLiteral("楷体")));
                }
            }
            QVERIFY2(titled, qPrintable(QString::number(page)));
        }
        // Every line drawn, the titles included, has its baseline at or above the bottom margin.
        for (const RecordingDevice::Text &t : device.texts)
            QVERIFY(t.baseline.y() <= device.height() - m.bottom);
        // The signature line ends the text, so it must land on the last page.
        QVERIFY(device.joinedText(device.page()).contains(QStringLiteral("医师(签名有效):苏医师 日期:2026-11-30")));

        // The same as PDF: the title on every page.
        const QString pdf = QDir(m_temp.dir()).filePath(QStringLiteral("long.pdf"));
        QString error;
        QVERIFY2(PrintToPdf(pdf, Tm_RecipePrintDlg::kJobTitle,
                            [&](PrintJob &j) { Tm_RecipePrintDlg::RenderPrintout(j, QStringLiteral("澄岭市某诊所处方单"), text); },
                            &error),
                 qPrintable(error));
        // The PDF text marks page breaks with form feeds; trailing blank pieces are dropped before
        // the pages are counted.
        QStringList pages = PdfText(pdf).split(QLatin1Char('\f'));
        while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        QVERIFY(pages.size() >= 3);
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY2(pages.at(i).contains(QStringLiteral("澄岭市某诊所处方单")), qPrintable(QString::number(i + 1)));
        QVERIFY2(pages.last().contains(QStringLiteral("医师(签名有效):苏医师 日期:2026-11-30")), qPrintable(pages.last()));
    }

    // A body font too tall for the space under the title: the pages stop at once.
    void printerThatCannotAdvanceStops()
    {
        // A 400-point body font over a 250 bottom margin leaves no room for a line under the
        // title, so RenderPrintout must return false.
        Settings::setText(Setting::FixedFontSize, QStringLiteral("400"));
        Settings::setText(Setting::Bottom, QStringLiteral("250"));
        RecordingDevice device;
        PrintJob job(&device, [&] { return device.newPage(); });
        QVERIFY(job.begin(Tm_RecipePrintDlg::kJobTitle));
        QVERIFY(!Tm_RecipePrintDlg::RenderPrintout(job, QStringLiteral("澄岭市某诊所处方单"), QStringLiteral("内容\r\n").repeated(50)));
        job.end();
        // At most two pages shows the render gave up rather than opening page after page.
        QVERIFY(device.page() <= 2);
        // The normal sizes are restored so the tests that follow print with them.
        Settings::setText(Setting::FixedFontSize, QStringLiteral("12"));
        Settings::setText(Setting::Bottom, QStringLiteral("10"));
        QVERIFY(Tm_RecipePrintDlg::StoppedMessage().contains(QStringLiteral("打印已停止")));
    }

    // The dialog: the case's prescriptions by date, the patient, ticking and the
    // merge panel, the body built from the database, the two refusals.
    void dialog()
    {
        const int lin = addDoctor(QStringLiteral("林医师"));
        const int su = addDoctor(QStringLiteral("苏医师"));
        QVERIFY(lin > 0 && su > 0);
        RecipeStore store(m_temp.db());
        // Dated 2026-11-20 and marked executed, so it sorts after recipe 5 (2026-11-07) and shows
        // "已取药".
        RecipeStore::Recipe later = recipe(0, RecipeStore::Herbal, 3, QStringLiteral("早晚分服"));
        later.date = QDateTime(QDate(2026, 11, 20), QTime(9, 0));
        later.executed = true;
        QVERIFY(store.addRecipe(later, kHerbItems));
        QVERIFY(store.addRecipe(recipe(5, RecipeStore::Single, 1, QStringLiteral("忌辛辣")), kSingleItems));
        RecipeStore::Recipe other = recipe(6, RecipeStore::Single, 1);
        // Belongs to another patient, so the list shows only the two rows of case 301.
        other.patientID = 999;
        QVERIFY(store.addRecipe(other, kSingleItems));

        // The prompter records each message box the dialog raises; acknowledge() readies an answer
        // for the next one.
        ScriptedPrompter prompter;
        TCaseObject c = caseObject();
        Tm_RecipePrintDlg dlg(nullptr, c, CUserSecurityData());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("处方打印窗口"));
        QTreeWidget *list = dlg.m_ListView_Recipe;
        QCOMPARE(list->topLevelItemCount(), 2);
        QStringList header;
        for (int col = 0; col < list->columnCount(); ++col)
            header << list->headerItem()->text(col);
        QCOMPARE(header, (QStringList{"处方号", "处方日期", "取药标志", "处方医师", "处方类别", "数量", "医嘱"}));
        // The count and advice columns exist but are hidden.
        QVERIFY(list->isColumnHidden(5) && list->isColumnHidden(6));
        QStringList first;
        for (int col = 0; col < 5; ++col)
            first << list->topLevelItem(0)->text(col);
        // The earlier prescription comes first: record number 5, dated 2026-11-07, not yet
        // collected, a single-item prescription.
        QCOMPARE(first, (QStringList{"5", "2026-11-07", "未取药", "林医师", "单项处方"}));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("已取药"));
        QCOMPARE(list->topLevelItem(1)->text(4), QStringLiteral("中药处方"));
        QCOMPARE(dlg.m_Label_PatientAddress->text(), QStringLiteral("西街2号"));
        QCOMPARE(dlg.m_Label_Diagnose->text(), QStringLiteral("上呼吸道感染"));
        // The merge doctor starts at 林医师 with both doctors listed, and the merge date starts at
        // today.
        QCOMPARE(dlg.m_ComboBoxEx_Doctor->currentText(), QStringLiteral("林医师"));
        QCOMPARE(dlg.m_ComboBoxEx_Doctor->count(), 2);
        QCOMPARE(dlg.m_DateTimePicker_RecipeDate->date(), QDate::currentDate());

        // Nothing ticked.
        dlg.show();
        // The merge panel stays hidden while fewer than two rows are ticked.
        QVERIFY(!dlg.m_Panel_Combine->isVisible());
        prompter.acknowledge();
        QTest::mouseClick(dlg.m_BitBtn_Print, Qt::LeftButton);
        QCOMPARE(prompter.lastText(), QStringLiteral("请先在处方列表选择一张或多张处方用于打印!"));
        QCOMPARE(prompter.asked.last().icon, Prompter::Icon::Error);
        QCOMPARE(prompter.asked.last().caption, QStringLiteral("提示"));
        // With nothing ticked, the body is empty.
        QVERIFY(dlg.BuildPrintText().isEmpty());

        // A click on a row ticks it; two ticked show the merge panel.
        const QRect row0 = list->visualItemRect(list->topLevelItem(0));
        // A click on the middle of the row toggles the check box in column 0.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0.center());
        QCOMPARE(list->topLevelItem(0)->checkState(0), Qt::Checked);
        QVERIFY(!dlg.m_Panel_Combine->isVisible());
        // One ticked row prints with its own doctor and date, plus its advice.
        QVERIFY(dlg.BuildPrintText().contains(QStringLiteral("医师(签名有效):林医师 日期:2026-11-07 药费:25")));
        QVERIFY(dlg.BuildPrintText().contains(QStringLiteral("忌辛辣")));
        dlg.setTicked(1, true);
        QVERIFY(dlg.m_Panel_Combine->isVisible());
        // Index 1 is 苏医师, the second doctor added.
        dlg.m_ComboBoxEx_Doctor->setCurrentIndex(1);
        dlg.m_DateTimePicker_RecipeDate->setDate(QDate(2026, 11, 30));
        const QString merged = dlg.BuildPrintText();
        // Prescriptions are merged in list order, so the single prescription from 2026-11-07 comes
        // before the herbal one.
        QVERIFY(merged.startsWith(QStringLiteral("姓名:王小明 性别:男 年龄:45岁 病案号:301 地址:东街1号 电话:5551234\r\n阿莫西林")));
        // 25 + (1 + 1.2) × 3
        QVERIFY(merged.endsWith(QStringLiteral("医师(签名有效):苏医师 日期:2026-11-30 药费:31.6")));
        // A second click unticks row 0, leaving one ticked row and hiding the panel again.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0.center());
        QVERIFY(!dlg.m_Panel_Combine->isVisible());
        // The space bar ticks the current row.
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->topLevelItem(0)->checkState(0), Qt::Checked);
        QVERIFY(dlg.m_Panel_Combine->isVisible());

        // A case without prescriptions.
        TCaseObject empty = caseObject();
        // Case 302 has no prescriptions, so Print refuses with a different message from the
        // nothing-ticked one.
        empty.CaseNumber = 302;
        Tm_RecipePrintDlg none(nullptr, empty, CUserSecurityData());
        prompter.acknowledge();
        QTest::mouseClick(none.m_BitBtn_Print, Qt::LeftButton);
        QCOMPARE(prompter.lastText(), QStringLiteral("当前没有选定处方,不能打印"));
    }

    // The print button shows the preview; a print area that cannot take a
    // line stops the pages and tells the operator why.
    void printButton_data()
    {
        QTest::addColumn<bool>("fits");
        QTest::newRow("fits") << true;
        QTest::newRow("does not fit") << false;
    }
    void printButton()
    {
        QFETCH(bool, fits);
        // The oversized font and margin are set before the dialog is built and Print is clicked.
        if (!fits) {
            Settings::setText(Setting::FixedFontSize, QStringLiteral("400"));
            Settings::setText(Setting::Bottom, QStringLiteral("250"));
        }
        addDoctor(QStringLiteral("林医师"));
        QVERIFY(RecipeStore(m_temp.db()).addRecipe(recipe(0, RecipeStore::Single, 1), kSingleItems));
        TCaseObject c = caseObject();
        Tm_RecipePrintDlg dlg(nullptr, c, CUserSecurityData());
        dlg.setTicked(0, true);
        ScriptedPrompter prompter;
        // An answer is readied only when the stop message is expected.
        if (!fits)
            prompter.acknowledge();
        bool previewed = false;
        // When the preview opens, its title is checked and the preview is rejected so that the
        // click returns.
        whenShown<QPrintPreviewDialog>([&previewed](QPrintPreviewDialog *preview) {
            previewed = preview->windowTitle().endsWith(Tm_RecipePrintDlg::kJobTitle);
            preview->reject();
        });
        QTest::mouseClick(dlg.m_BitBtn_Print, Qt::LeftButton);
        // The settings go back to normal right after the click, before any check can end the test
        // early.
        Settings::setText(Setting::FixedFontSize, QStringLiteral("12"));
        Settings::setText(Setting::Bottom, QStringLiteral("10"));
        QVERIFY(previewed);
        if (fits) {
            QVERIFY(prompter.asked.isEmpty());
        } else {
            // Even when the lines do not fit, the preview still opens, and exactly one error
            // prompt follows.
            QCOMPARE(prompter.asked.size(), 1);
            QCOMPARE(prompter.lastText(), Tm_RecipePrintDlg::StoppedMessage());
            QCOMPARE(prompter.asked.last().icon, Prompter::Icon::Error);
        }
    }

    // ZYBL_SCREENSHOTS=DIR keeps a picture of the dialog there to be looked at.
    void renders()
    {
        addDoctor(QStringLiteral("林医师"));
        RecipeStore store(m_temp.db());
        QVERIFY(store.addRecipe(recipe(0, RecipeStore::Herbal, 3), kHerbItems));
        QVERIFY(store.addRecipe(recipe(1, RecipeStore::Single, 1), kSingleItems));
        QVERIFY(store.addRecipe(recipe(2, RecipeStore::Combination, 2), kInfusionItems));
        TCaseObject c = caseObject();
        Tm_RecipePrintDlg dlg(nullptr, c, CUserSecurityData());
        // The rows are sorted by date (2026-11-02, -03, -04), so rows 0 and 2 are the herbal and
        // the infusion prescriptions, which shows the merge panel.
        dlg.setTicked(0, true);
        dlg.setTicked(2, true);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QImage shot = dlg.grab().toImage();
        QVERIFY(!shot.isNull());
        // Files are written only when the variable names a directory; otherwise the test only
        // checks that the grab produced an image.
        if (const QString keep = qEnvironmentVariable("ZYBL_SCREENSHOTS"); !keep.isEmpty()) {
            shot.save(QDir(keep).filePath(QStringLiteral("recipe-print.png")));
            const QString text = dlg.BuildPrintText();
            PrintToPdf(QDir(keep).filePath(QStringLiteral("recipe-print.pdf")), Tm_RecipePrintDlg::kJobTitle,
                       [&](PrintJob &j) { Tm_RecipePrintDlg::RenderPrintout(j, QStringLiteral("澄岭市某诊所处方单"), text); });
        }
    }
};

// Builds the application and runs each private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestRecipePrint)
#include "tst_recipeprint.moc"
