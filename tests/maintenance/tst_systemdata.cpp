// The options, print settings and case administration pages of the
// maintenance dialog: settings written on OK only and read back with their
// defaults, colours kept the Windows way, the file choices, the preview and
// the page size; forced sealing, unsealing and deletion with every row of a
// case, on both databases, and their messages on the page.
#include "common/scriptedprompter.h"
#include "common/tempmodule.h"
#include "common/testdb.h"
#include "case/caseobject.h"
#include "case/launchers.h"
#include "case/casestore.h"
#include "core/database.h"
#include "core/jpegcodec.h"
#include "core/settings.h"
#include "core/staffstore.h"
#include "maintenance/caseadminmodel.h"
#include "maintenance/caseadminpage.h"
#include "maintenance/caseadminstore.h"
#include "maintenance/datalibmanagedlg.h"
#include "maintenance/framemzcasesetup.h"
#include "maintenance/optionspage.h"
#include "maintenance/printsetuppage.h"
#include "ui/printjob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// Builds a parameterised INSERT from the map. Both loops walk the same QVariantMap in its key
// order, so the quoted column list and the positional bindings line up. A failed exec logs the
// table and the driver's error and returns false, which callers feed to QVERIFY.
bool insertRow(const QSqlDatabase &db, const char *table, const QVariantMap &values)
{
    QStringList columns, marks;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << Db::quoted(it.key());
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Db::quoted(QString::fromLatin1(table)), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    int i = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(i++, it.value());
    if (!q.exec()) {
        qWarning() << table << q.lastError().text();
        return false;
    }
    return true;
}

// Inserts one ZYBL_CaseLibrary row with PatientID set to the number as text. A lockOwner of -1
// stores a free case (IsLocked 0, LockOwnerSN -1); any other value stores it sealed by that owner.
// The birthday is fixed at 1960-05-04, which caseAdministration later expects to see formatted in
// the grid.
bool addCase(const QSqlDatabase &db, int sn, const QString &name, const QString &pinyin, int lockOwner = -1)
{
    return insertRow(db, "ZYBL_CaseLibrary",
                     {{"CaseSN", sn}, {"PatientID", QString::number(sn)}, {"PatientName", name}, {"PinYinName", pinyin},
                      {"PatientSex", QStringLiteral("男")}, {"IsLocked", lockOwner == -1 ? 0 : 1}, {"LockOwnerSN", lockOwner},
                      {"HasOuted", 0}, {"CaseData", TCaseObject().toBytes()},
                      {"Birthday", Db::toDb(QDateTime(QDate(1960, 5, 4), QTime(0, 0)))}});
}

// One row in every table that holds a case's rows; prescription `recipe` with an item and a favourite.
bool addCaseRows(const QSqlDatabase &db, int sn, int recipe)
{
    // Ten inserts, stopping at the first failure. Rows reach the case either by CaseSN, by
    // PatientID equal to sn, or only through the prescription: ZYBL_RecipeItem and
    // ZYBL_FavoriteRecipe carry just RecipeSN, so deleting the case must follow `recipe` to remove
    // them.
    return insertRow(db, "ZYBL_BCJLLibrary", {{"CaseSN", sn}, {"Title", QStringLiteral("病程")}})
           && insertRow(db, "ZYBL_JKJCLibrary", {{"PatientID", sn}, {"ItemType", 1}})
           && insertRow(db, "ZYBL_FZJCLibrary", {{"RecordSN", recipe}, {"CaseSN", sn}})
           && insertRow(db, "ZYBL_LCZDLibrary", {{"CaseSN", sn}, {"ZDName", QStringLiteral("诊断")}})
           && insertRow(db, "ZYBL_MedicalNote", {{"CaseSN", sn}, {"Title", QStringLiteral("证明")}})
           && insertRow(db, "ZYBL_RecipeLibrary", {{"RecordSN", recipe}, {"PatientID", sn}})
           && insertRow(db, "ZYBL_RecipeItem", {{"RecipeSN", recipe}, {"DrugName", QStringLiteral("药")}})
           && insertRow(db, "ZYBL_FavoriteRecipe", {{"RecipeSN", recipe}, {"Name", QStringLiteral("常用")}})
           && insertRow(db, "ZYBL_FeeMemo", {{"CaseSN", sn}, {"HJ", 1.5}})
           && insertRow(db, "ZYBL_PatientPayFeeLibrary", {{"CaseSN", sn}, {"Fee", 100.0}});
}

// How many rows of each case table belong to case `sn` (prescription `recipe`).
QList<int> caseRows(const QSqlDatabase &db, int sn, int recipe)
{
    // Eleven table/column pairs: the case row written by addCase plus the ten written by
    // addCaseRows, in the same order. A fully populated case therefore gives eleven ones.
    const QList<QPair<const char *, const char *>> where = {
        {"ZYBL_CaseLibrary", "CaseSN"}, {"ZYBL_BCJLLibrary", "CaseSN"}, {"ZYBL_JKJCLibrary", "PatientID"},
        {"ZYBL_FZJCLibrary", "CaseSN"}, {"ZYBL_LCZDLibrary", "CaseSN"}, {"ZYBL_MedicalNote", "CaseSN"},
        {"ZYBL_RecipeLibrary", "PatientID"}, {"ZYBL_RecipeItem", "RecipeSN"}, {"ZYBL_FavoriteRecipe", "RecipeSN"},
        {"ZYBL_FeeMemo", "CaseSN"}, {"ZYBL_PatientPayFeeLibrary", "CaseSN"}};
    QList<int> counts;
    for (const auto &[table, column] : where) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                      .arg(Db::quoted(QString::fromLatin1(table)), Db::quoted(QString::fromLatin1(column))));
        // Columns named RecipeSN are matched against the prescription number and every other
        // column against the case number. For example, (5, 50) queries RecipeItem with 50 and
        // BCJLLibrary with 5.
        q.bindValue(0, QString::fromLatin1(column) == QLatin1String("RecipeSN") ? recipe : sn);
        // A query that fails to run counts as -1, so a broken table cannot pass for an emptied one
        // (0).
        counts << (q.exec() && q.next() ? q.value(0).toInt() : -1);
    }
    return counts;
}

// The prompt texts in the order the pages asked them, for comparing a whole sequence at once.
QStringList texts(const ScriptedPrompter &p)
{
    QStringList list;
    for (const ScriptedPrompter::Asked &a : p.asked)
        list << a.text;
    return list;
}

// Reads the raw stored string straight from the settings store that init clears. A key that was
// never written gives an empty string, which tells "not saved" apart from a saved default.
QString stored(const QString &section, const char *name)
{
    QSettings s(QStringLiteral("Corvane Software"), QStringLiteral("Halvern"));
    return s.value(section + QLatin1Char('/') + QString::fromLatin1(name)).toString();
}

} // namespace

// Each test slot gets a freshly opened m_module and a cleared settings store. The page tests work
// on m_module.db(), while the store tests build their own scratch database per dialect row.
class TestSystemData : public QObject
{
    Q_OBJECT

    TempModule m_module;

private slots:
    void init()
    {
        // Clearing first makes every dialog open on its defaults. writtenOnOkOnly depends on this
        // to see empty values after a rejected dialog.
        QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern")).clear();
        QString error;
        QVERIFY2(m_module.open(&error), qPrintable(error));
    }
    void cleanup() { m_module.close(); }

    // ---- the store, on both databases ----

    void forcedSealAndUnseal_data() { TestDb::addDialectRows(); }
    // Case 5 starts free and case 6 starts sealed by owner 7. Each result code is checked in turn,
    // on every database dialect supplied by the _data slot.
    void forcedSealAndUnseal()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        QVERIFY(addCase(db, 5, QStringLiteral("张三"), QStringLiteral("ZS")));
        QVERIFY(addCase(db, 6, QStringLiteral("李四"), QStringLiteral("LS"), 7));
        CaseAdminStore store(db);
        using R = CaseAdminStore::Result;
        QCOMPARE(store.ForceSeal(5), R::Done);
        CaseListRow row;
        QVERIFY(store.ReadCase(5, &row));
        QVERIFY(row.isLocked);
        // A forced seal records this owner number. caseAdministration shows the same owner under a
        // fixed sealer name, the one the page's own Lock button produces.
        QCOMPARE(row.lockOwnerSN, 32768);
        // A second seal is refused whoever holds the first. Case 6, sealed by owner 7, gives the
        // same answer.
        QCOMPARE(store.ForceSeal(5), R::AlreadySealed);
        QCOMPARE(store.ForceSeal(6), R::AlreadySealed);
        QCOMPARE(store.ForceSeal(404), R::Missing);
        // Two sealed cases: 5 by the forced seal and 6 from its insert.
        QCOMPARE(store.CountSealed(), 2);

        // Anyone's seal is lifted; a free case is said to be free.
        QCOMPARE(store.ForceUnseal(6), R::Done);
        QVERIFY(store.ReadCase(6, &row));
        QVERIFY(!row.isLocked);
        // Unsealing restores -1, the same free marker addCase writes.
        QCOMPARE(row.lockOwnerSN, -1);
        QCOMPARE(store.ForceUnseal(6), R::NotSealed);
        QCOMPARE(store.ForceUnseal(404), R::Missing);

        // The workstation whose seal was lifted saves: the case is its own again ...
        CaseStore cases(db);
        TCaseObject c;
        c.PatientName = QStringLiteral("李四");
        // After the forced unseal, workstation 7's save on the now free case succeeds and seals it
        // to 7 again.
        QVERIFY(cases.SaveSealedCase(7, QStringLiteral("6"), c));
        QVERIFY(store.ReadCase(6, &row));
        QVERIFY(row.isLocked);
        QCOMPARE(row.lockOwnerSN, 7);
        // ... unless another one sealed it in between.
        QCOMPARE(store.ForceUnseal(6), R::Done);
        // Owner 8 takes the free case first. Workstation 7's save is then refused and owner 8
        // keeps the seal.
        QVERIFY(cases.LockCase(8, QStringLiteral("6")));
        QVERIFY(!cases.SaveSealedCase(7, QStringLiteral("6"), c));
        QVERIFY(store.ReadCase(6, &row));
        QCOMPARE(row.lockOwnerSN, 8);
    }

    void deletionTakesEveryRow_data() { TestDb::addDialectRows(); }
    void deletionTakesEveryRow()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        QVERIFY(addCase(db, 5, QStringLiteral("张三"), QStringLiteral("ZS")));
        QVERIFY(addCase(db, 6, QStringLiteral("李四"), QStringLiteral("LS")));
        QVERIFY(addCaseRows(db, 5, 50));
        QVERIFY(addCaseRows(db, 6, 60));
        // One row in each of the eleven tables that caseRows counts.
        const QList<int> one(11, 1);
        QCOMPARE(caseRows(db, 5, 50), one);

        CaseAdminStore store(db);
        // Sealed: refused, nothing deleted.
        QCOMPARE(store.ForceSeal(5), CaseAdminStore::Result::Done);
        // While the case is sealed, DeleteCase answers Sealed and all eleven counts stay at 1.
        QCOMPARE(store.DeleteCase(5), CaseAdminStore::Result::Sealed);
        QCOMPARE(caseRows(db, 5, 50), one);
        QCOMPARE(store.ForceUnseal(5), CaseAdminStore::Result::Done);

        QCOMPARE(store.DeleteCase(5), CaseAdminStore::Result::Done);
        // Every count drops to 0, including the item and favourite reached only through
        // prescription 50.
        QCOMPARE(caseRows(db, 5, 50), QList<int>(11, 0));
        QCOMPARE(caseRows(db, 6, 60), one); // the other patient keeps everything
        // Deleting again finds no case, and one case (6) remains.
        QCOMPARE(store.DeleteCase(5), CaseAdminStore::Result::Missing);
        QCOMPARE(store.CountCases(), 1);
    }

    void listAndJump_data() { TestDb::addDialectRows(); }
    // Cases are inserted out of name order so the listing must sort by name (A1, A2, B, C_D),
    // while the pinyins run in a different order so a jump cannot pass by matching the sort.
    void listAndJump()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QVERIFY2(scratch.ok(), qPrintable(scratch.error()));
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        // Names in order: A1 A2 B C_D; their pinyins out of that order.
        QVERIFY(addCase(db, 9, QStringLiteral("B"), QStringLiteral("ZZ")));
        QVERIFY(addCase(db, 3, QStringLiteral("A2"), QStringLiteral("MB")));
        QVERIFY(addCase(db, 4, QStringLiteral("A1"), QStringLiteral("MA")));
        QVERIFY(addCase(db, 2, QStringLiteral("C_D"), QStringLiteral("M_X")));
        CaseAdminStore store(db);
        QCOMPARE(store.CountCases(), 4);
        bool ok = false;
        // With arguments 1 and 2 the page holds the second and third names in name order, A2 and
        // B.
        const QList<CaseListRow> page = store.ListCases(1, 2, &ok);
        QVERIFY(ok);
        QCOMPARE(page.size(), 2);
        QCOMPARE(page.at(0).patientName, QStringLiteral("A2"));
        QCOMPARE(page.at(1).patientName, QStringLiteral("B"));
        // Rows are positions in name order. "M" lands on A1 (MA) at row 0, and lowercase "mb"
        // still finds MB at row 1, so matching ignores case.
        QCOMPARE(store.RowOfPinYin(QStringLiteral("M")), 0);
        QCOMPARE(store.RowOfPinYin(QStringLiteral("mb")), 1);
        QCOMPARE(store.RowOfPinYin(QStringLiteral("Z")), 2);
        // If "_" were treated as a LIKE wildcard, "M_" would match MA at row 0. Only the literal
        // prefix of M_X, at row 3, is accepted.
        QCOMPARE(store.RowOfPinYin(QStringLiteral("M_")), 3); // "_" is no wildcard
        QCOMPARE(store.RowOfPinYin(QStringLiteral("Q")), -1);
    }

    // ---- the pages ----

    void defaultsShown()
    {
        // Opens with the options page as tab 0 and the case page as tab 2.
        Tm_DataLibManageDlg dialog;
        QTabWidget *tabs = dialog.m_Frame_MZCaseSetup->m_PageControl_Manage;
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->widget(0), dialog.m_optionsPage);
        QCOMPARE(tabs->widget(2), dialog.m_casePage);
        OptionsPage *o = dialog.m_optionsPage;
        QCOMPARE(o->m_Edit_Unit_Name->text(), QStringLiteral("澄岭市某诊所"));
        QVERIFY(o->m_CheckBox_BLSY->isChecked());
        // The BLSY box is checked and cannot be changed.
        QVERIFY(!o->m_CheckBox_BLSY->isEnabled());
        // Every check box on the options page defaults to checked. Its object name is reported if
        // one is not.
        for (QCheckBox *box : o->findChildren<QCheckBox *>())
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        QCOMPARE(o->m_SpinEdit_SystemLockMinute->value(), 10);
        QCOMPARE(o->m_Edit_FlagImageFileName->text(), QString());
        PrintSetupPage *p = dialog.m_printPage;
        for (QSpinBox *box : {p->m_SpinEdit_Left, p->m_SpinEdit_Top, p->m_SpinEdit_Right, p->m_SpinEdit_Bottom})
            QCOMPARE(box->value(), 10);
        QCOMPARE(p->m_SpinEdit_Print_ContentFontSize->value(), 12);
        QCOMPARE(p->m_SpinEdit_Print_MainTitleFontSize->value(), 12);
        QCOMPARE(p->m_ColorBox_MainTitle->currentText(), QStringLiteral("红色"));
        QCOMPARE(p->m_ColorBox_Content->currentText(), QStringLiteral("黑色"));
        for (QCheckBox *box : p->findChildren<QCheckBox *>())
            QVERIFY(box->isChecked());
    }

    // The first dialog changes values and is rejected. The second changes values and is accepted
    // with the OK button. The stored keys are then compared, and a third dialog reads them back.
    void writtenOnOkOnly()
    {
        {
            Tm_DataLibManageDlg dialog;
            dialog.m_optionsPage->m_SpinEdit_SystemLockMinute->setValue(25);
            dialog.m_optionsPage->m_Edit_Unit_Name->setText(QStringLiteral("青岚镇卫生院"));
            dialog.m_printPage->m_SpinEdit_Left->setValue(20);
            dialog.reject();
        }
        // Rejecting writes nothing at all, so each key is still absent.
        QCOMPARE(stored(Settings::kGeneralSection, "SystemLockMinute"), QString());
        QCOMPARE(stored(Settings::kGeneralSection, "UnitName"), QString());
        QCOMPARE(stored(Settings::kPrintSection, "Left"), QString());
        {
            Tm_DataLibManageDlg dialog;
            // The new dialog shows the default again, confirming the rejected edit left no trace.
            QCOMPARE(dialog.m_optionsPage->m_SpinEdit_SystemLockMinute->value(), 10);
            dialog.m_optionsPage->m_SpinEdit_SystemLockMinute->setValue(25);
            dialog.m_optionsPage->m_Edit_Unit_Name->setText(QStringLiteral("青岚镇卫生院"));
            dialog.m_optionsPage->m_CheckBox_FZJC->setChecked(false);
            dialog.m_optionsPage->m_CheckBox_SaveHintCaseClose->setChecked(false);
            dialog.m_printPage->m_SpinEdit_Left->setValue(20);
            dialog.m_printPage->m_CheckBox_RecipePrintYF->setChecked(false);
            // 0xFF0000 is given in Windows layout. Stored as decimal it is 16711680, and the test
            // below expects it to come back as blue, so blue occupies the high byte.
            PrintSetupPage::SelectColor(dialog.m_printPage->m_ColorBox_MainTitle, 0xFF0000);
            QTest::mouseClick(dialog.m_BitBtn_Ok, Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(stored(Settings::kGeneralSection, "SystemLockMinute"), QStringLiteral("25"));
        QCOMPARE(stored(Settings::kGeneralSection, "UnitName"), QStringLiteral("青岚镇卫生院"));
        QCOMPARE(stored(Settings::kGeneralSection, "FZJC"), QStringLiteral("0"));
        // BCJL was never touched yet is written as "1": OK stores every option, not only the
        // edited ones.
        QCOMPARE(stored(Settings::kGeneralSection, "BCJL"), QStringLiteral("1"));
        QCOMPARE(stored(Settings::kGeneralSection, "SaveHintCloseCase"), QStringLiteral("0"));
        QCOMPARE(stored(Settings::kPrintSection, "Left"), QStringLiteral("20"));
        QCOMPARE(stored(Settings::kPrintSection, "RecipePrintYF"), QStringLiteral("0"));
        QCOMPARE(stored(Settings::kPrintSection, "MainTitleFontColor"), QStringLiteral("16711680"));
        // The accepted colour takes effect for printing without reopening anything.
        QCOMPARE(PrintJob::titleColor(), QColor(Qt::blue));
        // Read back as stored.
        Tm_DataLibManageDlg again;
        QCOMPARE(again.m_optionsPage->m_Edit_Unit_Name->text(), QStringLiteral("青岚镇卫生院"));
        QVERIFY(!again.m_optionsPage->m_CheckBox_FZJC->isChecked());
        QCOMPARE(again.m_printPage->m_ColorBox_MainTitle->currentText(), QStringLiteral("蓝色"));
        // The print preview heading is built from the unit name saved on the options page.
        QVERIFY(again.m_printPage->previewHeading().startsWith(QStringLiteral("青岚镇卫生院")));
    }

    // Values are in Windows byte order, so 0x0000FF is the red entry. A value with no named entry
    // falls to the custom item.
    void colourRoundTrip_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("name");
        QTest::newRow("black") << 0 << "黑色";
        QTest::newRow("red") << 0x0000FF << "红色";
        QTest::newRow("navy") << 0x800000 << "深蓝色";
        QTest::newRow("sky blue") << 0xF0CAA6 << "天蓝色";
        QTest::newRow("custom") << 0x123456 << "自定义";
    }
    void colourRoundTrip()
    {
        QFETCH(int, value);
        QFETCH(QString, name);
        // Stored before the dialog opens, so the combo box shows the stored value. The accepted
        // dialog writes it back.
        Settings::setInteger(Setting::FixedFontColor, value);
        {
            Tm_DataLibManageDlg dialog;
            QCOMPARE(dialog.m_printPage->m_ColorBox_Content->currentText(), name);
            dialog.accept();
        }
        // Opening and accepting the dialog must not change a colour, even one with no named entry.
        QCOMPARE(Settings::integer(Setting::FixedFontColor), value);
        // Converting to a QColor and back gives the original value for each row.
        QCOMPARE(ColorToWindows(ColorFromWindows(value)), value);
    }

    void fileChoices()
    {
        // Three files are prepared: one named .jpg that is not a JPEG, a real JPEG, and a script
        // made executable for the owner.
        QTemporaryDir dir;
        const QString notJpeg = dir.filePath(QStringLiteral("cover.jpg"));
        QFile f(notJpeg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        const QString jpeg = dir.filePath(QStringLiteral("good.jpg"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(JpegCodec::encodeFile(picture, jpeg));
        const QString program = dir.filePath(QStringLiteral("viewer"));
        QFile exe(program);
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write("#!/bin/sh\n");
        exe.close();
        exe.setPermissions(exe.permissions() | QFileDevice::ExeOwner);

        OptionsPage page;
        ScriptedPrompter p;
        // The prompter answers the file question and then acknowledges the error message that
        // follows, in that order.
        p.answerFile(notJpeg).acknowledge();
        QTest::mouseClick(page.m_Button_FlagImage, Qt::LeftButton);
        QCOMPARE(p.asked.at(0).text, QStringLiteral("选择软件封面的标志图片"));
        QCOMPARE(p.asked.at(1).text, QStringLiteral("你选择的图片格式不能识别,只支持JPG文件格式!"));
        QCOMPARE(p.asked.at(1).icon, Prompter::Icon::Error);
        // The undecodable file is refused and the field stays empty.
        QCOMPARE(page.m_Edit_FlagImageFileName->text(), QString());
        p.answerFile(jpeg);
        QTest::mouseClick(page.m_Button_FlagImage, Qt::LeftButton);
        QCOMPARE(page.m_Edit_FlagImageFileName->text(), jpeg);
        // The accepted cover is decoded and kept.
        QVERIFY(!page.flagImage().isNull());

        p.answerFile(program);
        QTest::mouseClick(page.m_Button_PictureViewer, Qt::LeftButton);
        QCOMPARE(page.m_Edit_ExternalPictureViewer->text(), program);
        // The fake JPEG has no execute permission. It is refused after an acknowledged message,
        // and the earlier viewer stays.
        p.answerFile(notJpeg).acknowledge(); // not executable: refused, the old choice stays
        QTest::mouseClick(page.m_Button_PictureViewer, Qt::LeftButton);
        QCOMPARE(page.m_Edit_ExternalPictureViewer->text(), program);
        // Cancelling the picker (an empty answer) clears the viewer choice instead of keeping it.
        p.answerFile(QString()); // cancelled: cleared
        QTest::mouseClick(page.m_Button_PictureViewer, Qt::LeftButton);
        QCOMPARE(page.m_Edit_ExternalPictureViewer->text(), QString());
        p.answerFile(jpeg);
        // The music field takes any file without a format check, and a cancel clears it likewise.
        QTest::mouseClick(page.m_Button_BackMidiMusic, Qt::LeftButton);
        QCOMPARE(page.m_Edit_BackMidiMusic->text(), jpeg);
        p.answerFile(QString());
        QTest::mouseClick(page.m_Button_BackMidiMusic, Qt::LeftButton);
        QCOMPARE(page.m_Edit_BackMidiMusic->text(), QString());

        // A stored cover that does not decode is cleared when the page opens.
        Settings::setText(Setting::FlagImageFileName, notJpeg);
        OptionsPage reopened;
        QCOMPARE(reopened.m_Edit_FlagImageFileName->text(), QString());
        Settings::setText(Setting::FlagImageFileName, jpeg);
        OptionsPage withCover;
        QCOMPARE(withCover.m_Edit_FlagImageFileName->text(), jpeg);
    }

    void previewAndPage()
    {
        // The preview is built from the current settings and the unit name on the options page.
        Tm_DataLibManageDlg dialog;
        PrintSetupPage *p = dialog.m_printPage;
        QString text = p->m_RichEdit_Print_Example->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("澄岭市某诊所处方单")), qPrintable(text));
        for (const char *part : {" 病案号:2195", " 地址:澄岭市北街70#", " 电话:23456789", "Vit C 0.2 ×18#", "Sig:0.2 Tid",
                                 " 药费:0.8元", "请按照以下医嘱服用:", "饭前服用,1日3次,1次2片"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // Both boxes start checked, so each click turns its part of the preview off.
        QTest::mouseClick(p->m_CheckBox_RecipeHead_Address, Qt::LeftButton);
        QTest::mouseClick(p->m_CheckBox_RecipePrintYZ, Qt::LeftButton);
        text = p->m_RichEdit_Print_Example->toPlainText();
        QVERIFY(!text.contains(QStringLiteral("地址:")));
        QVERIFY(!text.contains(QStringLiteral("请按照以下医嘱服用:")));
        // Editing the unit name on the other page refreshes this preview straight away.
        dialog.m_optionsPage->m_Edit_Unit_Name->setText(QStringLiteral("北山医院"));
        QVERIFY(p->m_RichEdit_Print_Example->toPlainText().contains(QStringLiteral("北山医院处方单")));

        // The preview box sits inside the page, inset by the margins.
        p->m_SpinEdit_Left->setValue(30);
        p->m_SpinEdit_Top->setValue(40);
        QCOMPARE(p->m_RichEdit_Print_Example->geometry().topLeft(), QPoint(30, 40));
        QCOMPARE(p->m_RichEdit_Print_Example->geometry().right(), p->m_Panel_PrintBJExample->width() - 10 - 1);

        // The label text is only fixed when no printer exists and none has been chosen.
        if (QPrinterInfo::availablePrinters().isEmpty() && !CurrentPrinterChoice().chosen)
            QCOMPARE(p->m_Label_PaperSize->text(), QStringLiteral("无默认打印机"));
        // "页面(&K)": the choice made there reaches the next printout.
        p->runPrintDialog = [](QPrinter &printer, QWidget *) {
            printer.setPageSize(QPageSize(QPageSize::A5));
            printer.setPageOrientation(QPageLayout::Landscape);
            return true;
        };
        QTest::mouseClick(p->m_Button_PageSetup, Qt::LeftButton);
        // A5 is 148 × 210 mm. Landscape swaps the sides, so the label reads 210 × 148.
        QCOMPARE(p->m_Label_PaperSize->text(), QStringLiteral("当前页面宽×高: 210 × 148(毫米)"));
        QTemporaryDir dir;
        QSize page;
        // A later PDF printout picks up the landscape choice, showing that it outlasts the button
        // click.
        QVERIFY(PrintToPdf(dir.filePath(QStringLiteral("a.pdf")), QStringLiteral("t"),
                           [&](PrintJob &job) { page = job.pageSize(); }));
        QVERIFY2(page.width() > page.height(), "landscape");
        // Back to A4 upright for whatever runs next.
        p->runPrintDialog = [](QPrinter &printer, QWidget *) {
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(QPageLayout::Portrait);
            return true;
        };
        QTest::mouseClick(p->m_Button_PageSetup, Qt::LeftButton);
        QCOMPARE(p->m_Label_PaperSize->text(), QStringLiteral("当前页面宽×高: 210 × 297(毫米)"));
    }

    void noPrintingArea()
    {
        // Margins this large are expected to leave no printable area.
        Settings::setInteger(Setting::Left, 150);
        Settings::setInteger(Setting::Right, 150);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("none.pdf"));
        QString error;
        bool drawn = false;
        // The printout fails with the fixed message, before any drawing and before creating the
        // file.
        QVERIFY(!PrintToPdf(file, QStringLiteral("t"), [&](PrintJob &) { drawn = true; }, &error));
        QCOMPARE(error, kNoPrintAreaMessage);
        QVERIFY(!drawn);
        QVERIFY(!QFile::exists(file));
        ScriptedPrompter p;
        p.acknowledge();
        // The preview reports the same message through the prompter and does not draw either.
        ShowPrintPreview(QStringLiteral("t"), [&](PrintJob &) { drawn = true; });
        QCOMPARE(p.lastText(), kNoPrintAreaMessage);
        QVERIFY(!drawn);
    }

    // "归档打印(&A)" asks for the file and hands the selected case to the
    // shell's archive printout, sealed or not; its failure is reported.
    void caseArchive_data()
    {
        // The rows cover three cases. "/tmp/a" is handed over with ".pdf" added, while
        // "/tmp/b.pdf" is used as given. The cancelled row never reaches the hook and asks one
        // question only.
        QTest::addColumn<QString>("file");     // answered to the file question; empty cancels
        QTest::addColumn<bool>("writes");      // the archive hook's answer
        QTest::addColumn<QString>("written");  // the file the hook was given
        QTest::addColumn<QString>("said");     // the message after; empty when none
        QTest::addColumn<int>("caseSN");
        QTest::newRow("written") << "/tmp/a" << true << "/tmp/a.pdf" << "病案已归档打印到文件 /tmp/a.pdf" << 41;
        QTest::newRow("failed") << "/tmp/b.pdf" << false << "/tmp/b.pdf" << "病案归档打印失败!\n磁盘已满" << 42;
        QTest::newRow("cancelled") << "" << true << "" << "" << 43;
    }
    void caseArchive()
    {
        QFETCH(QString, file);
        QFETCH(bool, writes);
        QFETCH(QString, written);
        QFETCH(QString, said);
        QFETCH(int, caseSN);
        QSqlDatabase db = m_module.db();
        // A sealed case is archived as it stands.
        const QString pinyin = QStringLiteral("GD") + QChar(u'A' + caseSN - 41);
        // Only case 41 is stored sealed, which checks that a sealed case is archived too.
        QVERIFY(addCase(db, caseSN, QStringLiteral("归档") + pinyin, pinyin, caseSN == 41 ? 32768 : -1));
        int givenCase = -1;
        QString givenFile;
        Launchers::Hooks hooks;
        // Records what the page passed in. The hook fails with a message when `writes` is false,
        // and the page must show that message.
        hooks.writeCaseArchive = [&](int caseSN, const QString &fileName, QString *error) {
            givenCase = caseSN;
            givenFile = fileName;
            if (!writes)
                *error = QStringLiteral("磁盘已满");
            return writes;
        };
        Launchers::install(hooks);
        CaseAdminPage page(db);
        // Typing the pinyin moves the grid onto the case, which is what the archive button acts
        // on.
        page.m_Edit_CasePinYin->setText(pinyin);
        ScriptedPrompter p;
        p.answerFile(file, ScriptedPrompter::Kind::SaveFile);
        // The message after archiving is only acknowledged in the rows that expect one.
        if (!said.isEmpty())
            p.acknowledge();
        QTest::mouseClick(page.m_BitBtn_CaseArchive, Qt::LeftButton);
        // The hooks are reset at once because the installed lambda captures locals of this test.
        Launchers::install({});
        QCOMPARE(givenFile, written);
        QCOMPARE(givenCase, written.isEmpty() ? -1 : caseSN);
        // One prompt for the file, plus one for the outcome whenever a message is expected.
        QCOMPARE(p.asked.size(), said.isEmpty() ? 1 : 2);
        if (!said.isEmpty())
            QCOMPARE(p.lastText(), said);
    }

    void caseAdministration()
    {
        QSqlDatabase db = m_module.db();
        StaffStore staff(db);
        QString error;
        StaffStore::NewOperator op;
        op.name = QStringLiteral("王医生");
        // A real operator is added so that a case sealed by that operator shows the operator's
        // name as sealer.
        const int doctor = staff.addOperator(op, &error);
        QVERIFY2(doctor > 0, qPrintable(error));
        QVERIFY(addCase(db, 11, QStringLiteral("丙"), QStringLiteral("B"), doctor));
        // Case 12 carries the owner number that forced seals write.
        QVERIFY(addCase(db, 12, QStringLiteral("甲"), QStringLiteral("J"), 32768));
        QVERIFY(addCase(db, 13, QStringLiteral("乙"), QStringLiteral("Y")));
        QVERIFY(addCaseRows(db, 13, 130));

        CaseAdminPage page(db);
        QCOMPARE(page.m_Label_CaseCount->text(), QStringLiteral("系统共 3 条病案"));
        QAbstractItemModel *m = page.m_DBGrid_CaseList->model();
        QStringList sealers, titles;
        // The test does not assume a row order. Rows are looked up by patient name below.
        for (int r = 0; r < 3; ++r)
            sealers << m->index(r, CaseAdminModel::Sealer).data().toString();
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"住院号码", "病人姓名", "拼音", "性别", "出生日期", "联系地址", "最近使用日期", "档案封存者"}));
        QStringList names;
        for (int r = 0; r < 3; ++r)
            names << m->index(r, CaseAdminModel::Name).data().toString();
        const int rowOf11 = int(names.indexOf(QStringLiteral("丙")));
        const int rowOf12 = int(names.indexOf(QStringLiteral("甲")));
        const int rowOf13 = int(names.indexOf(QStringLiteral("乙")));
        QCOMPARE(sealers.at(rowOf11), QStringLiteral("王医生"));
        QCOMPARE(sealers.at(rowOf12), QStringLiteral("管理员"));
        // A free case shows the fixed text for "no sealer".
        QCOMPARE(sealers.at(rowOf13), QStringLiteral("无"));
        QCOMPARE(m->index(rowOf13, CaseAdminModel::Birthday).data().toString(), QStringLiteral("1960-05-04"));

        // The pinyin jump.
        page.m_Edit_CasePinYin->setText(QStringLiteral("y"));
        QCOMPARE(page.m_DBGrid_CaseList->currentIndex().row(), rowOf13);
        page.m_Edit_CasePinYin->setText(QStringLiteral("B"));
        QCOMPARE(page.m_DBGrid_CaseList->currentIndex().row(), rowOf11);

        ScriptedPrompter p;
        // Sealed already; not sealed; sealed and not to be deleted.
        p.acknowledge();
        QTest::mouseClick(page.m_BitBtn_CaseLock, Qt::LeftButton);
        page.m_DBGrid_CaseList->selectRow(rowOf13);
        p.acknowledge();
        // Case 13 is free, so Unlock only informs.
        QTest::mouseClick(page.m_BitBtn_CaseUnlock, Qt::LeftButton);
        page.m_DBGrid_CaseList->selectRow(rowOf12);
        p.acknowledge();
        // Case 12 is sealed, so Delete refuses before asking anything.
        QTest::mouseClick(page.m_BitBtn_CaseDelete, Qt::LeftButton);
        QCOMPARE(texts(p), QStringList({"该病案已被封存!", "该病案并未被封存!",
                                        "当前病案已被封存,你不能删除一个正被封存的病案!"}));
        // Each of the three messages uses the same caption and the information icon.
        for (const ScriptedPrompter::Asked &a : p.asked) {
            QCOMPARE(a.caption, QStringLiteral("提示"));
            QCOMPARE(a.icon, Prompter::Icon::Information);
        }
        p.asked.clear();

        // A stale seal lifted after the question; "No" leaves it.
        page.m_DBGrid_CaseList->selectRow(rowOf11);
        // Unsealing another owner's case first asks a question. Answering No leaves the operator
        // as sealer.
        p.answerNo();
        QTest::mouseClick(page.m_BitBtn_CaseUnlock, Qt::LeftButton);
        QCOMPARE(m->index(rowOf11, CaseAdminModel::Sealer).data().toString(), QStringLiteral("王医生"));
        p.answerYes();
        QTest::mouseClick(page.m_BitBtn_CaseUnlock, Qt::LeftButton);
        QCOMPARE(p.lastText(), QStringLiteral("该病案正被封存,的确要强制解除封存吗?"));
        QCOMPARE(m->index(rowOf11, CaseAdminModel::Sealer).data().toString(), QStringLiteral("无"));
        // Lock on the freed case shows the same sealer text as the forced-seal owner on case 12.
        QTest::mouseClick(page.m_BitBtn_CaseLock, Qt::LeftButton);
        QCOMPARE(m->index(rowOf11, CaseAdminModel::Sealer).data().toString(), QStringLiteral("管理员"));

        // Deleting a free case takes its rows with it.
        page.m_DBGrid_CaseList->selectRow(rowOf13);
        // Delete asks with the patient's name. Answering No keeps all eleven rows.
        p.answerNo();
        QTest::mouseClick(page.m_BitBtn_CaseDelete, Qt::LeftButton);
        QCOMPARE(p.lastText(), QStringLiteral("待删除的病人是: 乙\n\n删除后该病人的数据将从数据库中永久删除,的确要删吗?"));
        QCOMPARE(caseRows(db, 13, 130), QList<int>(11, 1));
        p.answerYes();
        QTest::mouseClick(page.m_BitBtn_CaseDelete, Qt::LeftButton);
        QCOMPARE(caseRows(db, 13, 130), QList<int>(11, 0));
        // After a deletion the count label uses a different wording from the one shown on opening.
        QCOMPARE(page.m_Label_CaseCount->text(), QStringLiteral("共2个病案"));
        QCOMPARE(m->rowCount(), 2);

        // No cases at all.
        QVERIFY(Db::exec(db, QStringLiteral("DELETE FROM \"ZYBL_CaseLibrary\""), &error));
        page.m_model->reload();
        // With no case to select, each button gives the same message.
        for (QPushButton *b : {page.m_BitBtn_CaseLock, page.m_BitBtn_CaseUnlock, page.m_BitBtn_CaseDelete}) {
            p.acknowledge();
            QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(p.lastText(), QStringLiteral("未选择病案!"));
        }
    }

    // ZYBL_SCREENSHOTS=DIR keeps pictures of all seven pages there.
    void pagesRender()
    {
        QVERIFY(addCase(m_module.db(), 11, QStringLiteral("王建国"), QStringLiteral("WJG"), 32768));
        QVERIFY(addCase(m_module.db(), 12, QStringLiteral("李秀英"), QStringLiteral("LXY")));
        // Every tab is made current and grabbed while the dialog is shown. Pictures are written
        // only when the environment variable names a directory.
        Tm_DataLibManageDlg dialog;
        dialog.show();
        const QString keep = qEnvironmentVariable("ZYBL_SCREENSHOTS");
        QTabWidget *tabs = dialog.m_Frame_MZCaseSetup->m_PageControl_Manage;
        for (int t = 0; t < tabs->count(); ++t) {
            tabs->setCurrentIndex(t);
            const QImage shot = dialog.grab().toImage();
            QVERIFY(!shot.isNull());
            if (!keep.isEmpty())
                shot.save(QDir(keep).filePath(QStringLiteral("maintenance-page%1.png").arg(t + 1)));
        }
    }
};

// Creates the application object the dialogs need and runs every private slot, with init and
// cleanup around each one.
QTEST_MAIN(TestSystemData)
#include "tst_systemdata.moc"
