// Favourite prescriptions: the store on both databases (folders moving up on
// delete in one transaction, no cycles, changes only to one's own rows, copying
// into a case in one transaction from fresh items, prescription 0 accepted) and
// the tab (roots, shared favourites, empty folders, search, drops, rights).
#include "case/caseobject.h"
#include "case/launchers.h"
#include "common/scriptedprompter.h"
#include "common/tempmodule.h"
#include "common/testdb.h"
#include "core/rights.h"
#include "recipe/favoritestore.h"
#include "recipe/framecasecfjl.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

constexpr int kMe = 3;
constexpr int kOther = 4;

RecipeStore::Recipe header(int sn, int kind = RecipeStore::Combination)
{
    RecipeStore::Recipe r;
    r.recordSN = sn;
    r.patientID = 90;
    r.patientName = QStringLiteral("模板病人");
    r.doctorSN = kMe;
    r.doctorName = QStringLiteral("李医生");
    r.date = QDateTime(QDate(2026, 10, 1), QTime(9, 0));
    r.typeFlag = kind;
    r.count = 6;
    r.inhibit = QStringLiteral("慢滴");
    return r;
}

RecipeStore::Item line(int drugSN, int group)
{
    RecipeStore::Item i;
    i.drugSN = drugSN;
    i.drugName = QStringLiteral("药%1").arg(drugSN);
    i.count = 1;
    i.price = 2;
    i.usage = QStringLiteral("Ivgtt Bid × 3天");
    i.groupFlag = group;
    return i;
}

QList<int> keys(const QList<FavoriteStore::Favorite> &list)
{
    QList<int> k;
    for (const auto &f : list)
        k << f.recordSN;
    return k;
}

QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

} // namespace

class TestFavorites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void folders_data() { TestDb::addDialectRows(); }
    void folders()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        QVERIFY(RecipeStore(db).addRecipe(header(0), {line(1, 1)}));
        FavoriteStore store(db);

        const int top = store.addFolder(kMe, QStringLiteral(" 呼吸科 "), FavoriteStore::kRoot);
        const int nested = store.addFolder(kMe, QStringLiteral("肺炎"), top);
        const int deep = store.addFolder(kMe, QStringLiteral("重症"), nested);
        QVERIFY(top > 0 && nested > 0 && deep > 0);
        QCOMPARE(store.folders(kMe, FavoriteStore::kRoot).first().name, QStringLiteral("呼吸科"));
        QCOMPARE(store.addFolder(kMe, QStringLiteral("  "), FavoriteStore::kRoot), -1);
        QCOMPARE(store.addFolder(kMe, QString(FavoriteStore::folderNameLimit() + 1, QLatin1Char('x')), -1), -1);
        QCOMPARE(store.addFolder(kOther, QStringLiteral("别人的"), top), -1); // not into my folder

        // Prescription 0 is a real one; a missing one is refused.
        const int inNested = store.addFavorite(kMe, QStringLiteral("输液一"), QString(), 0, nested);
        const int inDeep = store.addFavorite(kMe, QStringLiteral("输液二"), QString(), 0, deep);
        QVERIFY(inNested > 0 && inDeep > 0);
        QCOMPARE(store.addFavorite(kMe, QStringLiteral("无此处方"), QString(), 77, FavoriteStore::kRoot), -1);
        QCOMPARE(store.addFavorite(kMe, QStringLiteral("名称太长了超过十个字了"), QString(), 0, FavoriteStore::kRoot), -1);

        // No cycles: a folder never goes under itself or its descendants.
        QVERIFY(!store.moveFolder(kMe, top, deep));
        QVERIFY(!store.moveFolder(kMe, top, top));
        QCOMPARE(store.folders(kMe, FavoriteStore::kRoot).size(), 1);
        QVERIFY(!store.moveFolder(kOther, deep, FavoriteStore::kRoot)); // not his

        // A nested folder's children move to its parent, a top folder's to the root.
        QVERIFY(!store.deleteFolder(kOther, nested));
        QVERIFY2(store.deleteFolder(kMe, nested), qPrintable(store.lastError()));
        QCOMPARE(store.folders(kMe, top).first().recordSN, deep);
        QCOMPARE(keys(store.favoritesIn(kMe, top)), QList<int>{inNested});
        QVERIFY(store.deleteFolder(kMe, top));
        QCOMPARE(store.folders(kMe, FavoriteStore::kRoot).first().recordSN, deep);
        QCOMPARE(keys(store.rootFavorites(kMe)), QList<int>{inNested});
        QVERIFY(store.moveFolder(kMe, deep, FavoriteStore::kRoot));
    }

    void ownershipAndSharing_data() { TestDb::addDialectRows(); }
    void ownershipAndSharing()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        QVERIFY(RecipeStore(db).addRecipe(header(5), {line(1, 1)}));
        FavoriteStore store(db);
        const int mine = store.addFavorite(kMe, QStringLiteral("我的"), QStringLiteral("备注"), 5, -1);
        const int his = store.addFavorite(kOther, QStringLiteral("他的"), QString(), 5, -1);
        const int hisFolder = store.addFolder(kOther, QStringLiteral("他的夹"), -1);

        QVERIFY(!store.deleteFavorite(kMe, his));
        QVERIFY(!store.setShared(kMe, his, true));
        QVERIFY(!store.moveFavorite(kMe, his, -1));
        QVERIFY(!store.moveFavorite(kMe, mine, hisFolder));
        QCOMPARE(keys(store.rootFavorites(kMe)), QList<int>{mine}); // his is private

        QVERIFY(store.setShared(kOther, his, true));
        QCOMPARE(keys(store.rootFavorites(kMe)), (QList<int>{mine, his}));
        QCOMPARE(keys(store.ownFavorites(kMe)), QList<int>{mine});
        QVERIFY(store.deleteFavorite(kMe, mine));
        QVERIFY(!store.fetch(mine, nullptr));
    }

    void copyToCase_data() { TestDb::addDialectRows(); }
    void copyToCase()
    {
        ZYBL_FETCH_DIALECT(dialect);
        TestDb::Scratch scratch(dialect);
        QSqlDatabase db = TestDb::schemaConnection(scratch);
        RecipeStore recipes(db);
        QVERIFY(recipes.addRecipe(header(5), {line(1, 2), line(2, 1)}));
        FavoriteStore store(db);
        const int favorite = store.addFavorite(kOther, QStringLiteral("输液"), QString(), 5, -1);

        // Items read now: a dose changed after the favourite was saved is copied as it stands.
        QVERIFY(recipes.setItemCount(recipes.itemsInTableOrder(5).at(0).recordSN, 4) == RecipeStore::Change::Done);
        QVERIFY(store.copyToCase(favorite, 20, 33, QStringLiteral("新病人"), kMe, QStringLiteral("李医生"),
                                 QDateTime(QDate(2026, 12, 1), QTime(10, 0))));
        RecipeStore::Recipe copy;
        QVERIFY(recipes.fetch(20, &copy));
        QCOMPARE(copy.patientID, 33);
        QCOMPARE(copy.typeFlag, int(RecipeStore::Combination));
        QCOMPARE(copy.count, 6);
        QCOMPARE(copy.inhibit, QStringLiteral("慢滴"));
        QCOMPARE(copy.doctorSN, kMe);
        QVERIFY(!copy.executed);
        const QList<RecipeStore::Item> items = recipes.itemsInTableOrder(20);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).count, 4);
        QCOMPARE(items.at(0).groupFlag, 2);

        // The same number again fails as a whole: no second header, no stray items.
        QVERIFY(!store.copyToCase(favorite, 20, 33, QStringLiteral("新病人"), kMe, QStringLiteral("李医生"),
                                  QDateTime::currentDateTime()));
        QCOMPARE(recipes.itemsInTableOrder(20).size(), 2);

        // A template whose header is gone: a single-item prescription of the items left.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DELETE FROM \"ZYBL_RecipeLibrary\" WHERE \"RecordSN\" = 5")));
        QVERIFY(store.copyToCase(favorite, 21, 33, QStringLiteral("新病人"), kMe, QStringLiteral("李医生"),
                                 QDateTime::currentDateTime()));
        QVERIFY(recipes.fetch(21, &copy));
        QCOMPARE(copy.typeFlag, int(RecipeStore::Single));
        QCOMPARE(copy.count, 1);
        QVERIFY(copy.inhibit.isEmpty());
        QVERIFY(!store.copyToCase(9999, 22, 33, QString(), kMe, QString(), QDateTime::currentDateTime()));
    }

    // The tab on the data module's database.
    void tree()
    {
        QSettings(QStringLiteral("Corvane Software"), QStringLiteral("Halvern")).clear();
        TempModule temp;
        QString error;
        QVERIFY2(temp.open(&error), qPrintable(error));
        QVERIFY(RecipeStore(temp.db()).addRecipe(header(5), {line(1, 1)}));
        FavoriteStore store(temp.db());
        const int folder = store.addFolder(kMe, QStringLiteral("空夹"), -1);
        store.addFavorite(kMe, QStringLiteral("我的输液"), QStringLiteral("肺炎常用"), 5, -1);
        const int his = store.addFavorite(kOther, QStringLiteral("他的"), QString(), 5, -1);
        store.setShared(kOther, his, true);
        QVERIFY(folder > 0);

        TCaseObject patient;
        patient.CaseNumber = 33;
        patient.PatientName = QStringLiteral("新病人");
        CUserSecurityData user;
        user.UserName = QStringLiteral("李医生");
        user.UserSN = kMe;
        user.Rights = Rights::ReadRecipe | Rights::WriteRecipe;
        Tm_FrameCaseCFJL page;
        page.AttachCase(patient, user);
        page.ActivatePage();
        page.m_PageControl_CFJL->setCurrentIndex(1);
        QTreeWidget *tree = page.m_TreeView_FavoriteRecipe;
        QCOMPARE(tree->topLevelItemCount(), 3);
        QTreeWidgetItem *own = page.rootNode(Tm_FrameCaseCFJL::kOwnRoot);
        QTreeWidgetItem *shared = page.rootNode(Tm_FrameCaseCFJL::kSharedRoot);
        QCOMPARE(childTexts(own), (QStringList{QStringLiteral("空夹"), QStringLiteral("我的输液")}));
        QCOMPARE(childTexts(shared), QStringList{QStringLiteral("他的")});

        // An empty folder does not open and keeps its placeholder.
        QTreeWidgetItem *empty = own->child(0);
        empty->setExpanded(true);
        QVERIFY(!empty->isExpanded());
        QCOMPARE(childTexts(empty), QStringList{QStringLiteral("该分组无条目")});

        // Selecting a favourite shows it; the share label in blue for a private one.
        tree->setCurrentItem(own->child(1));
        QCOMPARE(page.m_Label_FavoriteRecipeSN->text(), QStringLiteral("本收藏条目对应的处方号:5"));
        QCOMPARE(page.m_Label_Favorite_ShareFlag->text(), QStringLiteral("(收藏处方仅供私人查阅)"));
        QCOMPARE(page.m_DBGrid_FavoriteRecipe->model()->rowCount(), 1);

        // Search: own favourites by name and remark; nothing found says so.
        ScriptedPrompter prompter;
        prompter.answerText(QStringLiteral("肺炎"));
        page.m_SpeedButton_Favorite_FintClick();
        QTreeWidgetItem *results = page.rootNode(Tm_FrameCaseCFJL::kSearchRoot);
        QCOMPARE(results->text(0), QStringLiteral("最近检索结果(关键词:肺炎)"));
        QCOMPARE(childTexts(results), QStringList{QStringLiteral("我的输液")});
        prompter.answerText(QStringLiteral("他的"));
        page.m_SpeedButton_Favorite_FintClick();
        QCOMPARE(results->text(0), QStringLiteral("最近检索结果(无)"));
        QCOMPARE(results->childCount(), 0);

        // A shared favourite cannot be moved into one's folders.
        tree->setCurrentItem(shared->child(0));
        QVERIFY(page.canDropOn(own->child(0)));
        prompter.acknowledge();
        page.dropOn(own->child(0));
        QCOMPARE(prompter.lastText(), QStringLiteral("该条目是其它医师共享给你查阅的,你不能直接将其移动到你的私有收藏夹!"));
        QVERIFY(!page.canDropOn(page.rootNode(Tm_FrameCaseCFJL::kSharedRoot)));

        // Copying the shared one into the case: listed on the first tab.
        page.NewRecipeFromFavorite();
        QCOMPARE(page.m_PageControl_CFJL->currentIndex(), 0);
        QCOMPARE(page.recipes().size(), 1);
        QCOMPARE(page.recipes().first().patientID, 33);

        // Without the write right nothing is written.
        user.Rights = Rights::ReadRecipe;
        page.AttachCase(patient, user);
        page.m_PageControl_CFJL->setCurrentIndex(1);
        tree->setCurrentItem(page.rootNode(Tm_FrameCaseCFJL::kSharedRoot)->child(0));
        prompter.acknowledge();
        page.NewRecipeFromFavorite();
        QCOMPARE(prompter.lastText(), QStringLiteral("你没有书写处方的权限!"));
        QCOMPARE(RecipeStore(temp.db()).recipesOfCase(33).size(), 1);

        // Deleting a folder: asked, then gone.
        tree->setCurrentItem(page.rootNode(Tm_FrameCaseCFJL::kOwnRoot)->child(0));
        prompter.answerYes();
        page.m_SpeedButton_Favorite_DelteGroupClick();
        QCOMPARE(childTexts(page.rootNode(Tm_FrameCaseCFJL::kOwnRoot)), QStringList{QStringLiteral("我的输液")});
        QVERIFY(!prompter.pending());
        temp.close();
    }
};

QTEST_MAIN(TestFavorites)
#include "tst_favorites.moc"
