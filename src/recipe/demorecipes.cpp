#include "recipe/demorecipes.h"

#include "case/casestore.h"
#include "core/casedatamodule.h"
#include "core/librarystore.h"
#include "core/loginstore.h"
#include "core/textutil.h"
#include "recipe/favoritestore.h"
#include "recipe/recipestore.h"

#include <algorithm>

namespace {

struct Line {
    int drugSN;
    int count;
    int group;
};

// A Western drug of the starter library as an item; false when it is missing.
bool drugItem(LibraryStore &library, const Line &line, const QString &usage, RecipeStore::Item *item)
{
    LibraryStore::Record drug;
    if (!library.fetch(LibraryStore::kDrugs, line.drugSN, &drug))
        return false;
    item->drugSN = line.drugSN;
    item->drugName = TrimRight(drug.value(QStringLiteral("DrugName")).toString());
    item->gg = TrimRight(drug.value(QStringLiteral("GG")).toString());
    item->dw = TrimRight(drug.value(QStringLiteral("DW")).toString());
    item->price = drug.value(QStringLiteral("UnitPrice")).toDouble();
    item->count = line.count;
    item->usage = usage;
    item->groupFlag = line.group;
    return true;
}

QList<RecipeStore::Item> drugItems(LibraryStore &library, const QList<Line> &lines, const QStringList &usages)
{
    QList<RecipeStore::Item> items;
    for (int i = 0; i < lines.size(); ++i) {
        RecipeStore::Item item;
        if (drugItem(library, lines.at(i), usages.at(qMin(i, int(usages.size()) - 1)), &item))
            items.append(item);
    }
    return items;
}

// The herbs of a starter formula at their library prices.
QList<RecipeStore::Item> formulaItems(LibraryStore &library, int formulaSN, const QString &usage)
{
    QList<RecipeStore::Item> items;
    for (const LibraryStore::Record &c : library.components(formulaSN)) {
        RecipeStore::Item item;
        item.drugSN = c.value(QStringLiteral("ZYSN")).toInt();
        item.drugName = TrimRight(c.value(QStringLiteral("ZYName")).toString());
        item.count = qBound(1, c.value(QStringLiteral("ZYValue")).toInt(), 65535);
        item.dw = TrimRight(c.value(QStringLiteral("ZYUnit")).toString());
        LibraryStore::Record herb;
        if (library.fetch(LibraryStore::kHerbs, item.drugSN, &herb)) {
            item.price = herb.value(QStringLiteral("DJ")).toDouble();
            item.gg = TrimRight(herb.value(QStringLiteral("GG")).toString());
        }
        item.usage = usage;
        item.groupFlag = 0;
        items.append(item);
    }
    return items;
}

} // namespace

namespace DemoRecipes {

bool Ensure(QString *error)
{
    Tm_CaseDataModule *dm = Tm_CaseDataModule::instance();
    if (!dm)
        return false;
    QSqlDatabase db = dm->mainDb();
    const auto fail = [error](const QString &what) {
        if (error)
            *error = what;
        return false;
    };
    bool ok = false;
    QList<CaseListRow> patients = CaseStore(db).SearchCases(CaseStore::SearchKind::Name, QString(), 0, 200, &ok);
    if (!ok)
        return fail(QStringLiteral("无法读取病案资料"));
    patients.erase(std::remove_if(patients.begin(), patients.end(), [](const CaseListRow &r) { return r.hasOuted; }),
                   patients.end());
    std::sort(patients.begin(), patients.end(),
              [](const CaseListRow &a, const CaseListRow &b) { return a.caseSN < b.caseSN; });
    if (patients.isEmpty())
        return true;
    RecipeStore recipes(db);
    if (!recipes.recipesOfCase(patients.first().caseSN).isEmpty())
        return true;

    QList<LoginStore::Candidate> doctors;
    for (const LoginStore::Candidate &c : LoginStore(db).moduleOperators()) {
        if (c.name == QStringLiteral("林景川") || c.name == QStringLiteral("苏若兰") || c.name == QStringLiteral("赵明远"))
            doctors.append(c);
    }
    if (doctors.isEmpty())
        return true;

    LibraryStore library(db);
    const QDate today = QDate::currentDate();
    QList<int> firstPatientRecipes;
    for (int i = 0; i < patients.size() && i < 8; ++i) {
        const CaseListRow &p = patients.at(i);
        const LoginStore::Candidate &doctor = doctors.at(i % doctors.size());
        const auto header = [&](int kind, int count, int daysAgo, const QString &advice) {
            RecipeStore::Recipe r;
            r.recordSN = recipes.nextRecipeSN();
            r.patientID = p.caseSN;
            r.patientName = p.patientName;
            r.doctorSN = doctor.userSN;
            r.doctorName = doctor.name;
            r.date = QDateTime(today.addDays(-daysAgo), QTime(8 + i % 3, 30));
            r.typeFlag = kind;
            r.count = count;
            r.inhibit = advice;
            return r;
        };

        // Oral drugs: amoxicillin and potassium chloride sustained-release tablets.
        const RecipeStore::Recipe single = header(RecipeStore::Single, 1, 4, QStringLiteral("请遵照以下医嘱服用:\r\n饭后服用,多饮水。"));
        if (single.recordSN < 0 || !recipes.addRecipe(single, drugItems(library, {{20, 2, 0}, {12, 1, 0}},
                                                                          {QStringLiteral("0.5g Tid"), QStringLiteral("2# Bid")})))
            return fail(QStringLiteral("无法写入演示处方: ") + recipes.lastError());
        if (i == 0)
            firstPatientRecipes << single.recordSN;
        if (i == 0 && !recipes.setExecuted(single.recordSN, true))
            return fail(QStringLiteral("无法写入演示处方"));

        // Infusion: the first patient's in three groups, the others' in one.
        const QString infusion = QStringLiteral("Ivgtt Qd × 3天");
        const QList<Line> groups = i == 0 ? QList<Line>{{1, 1, 1}, {34, 2, 1}, {2, 1, 2}, {8, 1, 2}, {7, 1, 3}}
                                          : QList<Line>{{1, 1, 1}, {34, 2, 1}};
        const RecipeStore::Recipe combination = header(RecipeStore::Combination, 3, 3, QString());
        if (combination.recordSN < 0
            || !recipes.addRecipe(combination, drugItems(library, groups, {infusion})))
            return fail(QStringLiteral("无法写入演示处方: ") + recipes.lastError());
        if (i == 0)
            firstPatientRecipes << combination.recordSN;

        // A herbal prescription: Guizhi Tang (formula 2), three doses.
        const QString decoction = QStringLiteral("一日两剂,煎水服");
        const RecipeStore::Recipe herbal = header(RecipeStore::Herbal, 3, 2, QStringLiteral("请遵照以下医嘱服用:\r\n温服,服后啜热稀粥,避风寒。"));
        const QList<RecipeStore::Item> herbs = formulaItems(library, 2, decoction);
        if (!herbs.isEmpty() && (herbal.recordSN < 0 || !recipes.addRecipe(herbal, herbs)))
            return fail(QStringLiteral("无法写入演示处方: ") + recipes.lastError());
        if (i == 0 && !herbs.isEmpty())
            firstPatientRecipes << herbal.recordSN;
    }

    // Favourites: the first doctor's in a folder and at the root, one of them
    // shared; the second doctor's in a folder of her own.
    if (firstPatientRecipes.size() < 3)
        return true;
    FavoriteStore favorites(db);
    const int first = doctors.at(0).userSN;
    const int infusions = favorites.addFolder(first, QStringLiteral("输液方案"), FavoriteStore::kRoot);
    const int herbal = favorites.addFolder(first, QStringLiteral("中药经验方"), FavoriteStore::kRoot);
    if (infusions < 0 || herbal < 0
        || favorites.addFavorite(first, QStringLiteral("抗感染补液"), QStringLiteral("头孢曲松钠加补液,分三组"),
                                 firstPatientRecipes.at(1), infusions) < 0
        || favorites.addFavorite(first, QStringLiteral("口服抗感染"), QStringLiteral("阿莫西林胶囊配氯化钾缓释片"),
                                 firstPatientRecipes.at(0), FavoriteStore::kRoot) < 0)
        return fail(QStringLiteral("无法写入演示收藏处方: ") + favorites.lastError());
    const int shared = favorites.addFavorite(first, QStringLiteral("桂枝汤原方"), QStringLiteral("外感风寒表虚证,三副"),
                                             firstPatientRecipes.at(2), herbal);
    if (shared < 0 || !favorites.setShared(first, shared, true))
        return fail(QStringLiteral("无法写入演示收藏处方: ") + favorites.lastError());
    if (doctors.size() > 1) {
        const int second = doctors.at(1).userSN;
        const int own = favorites.addFolder(second, QStringLiteral("常用处方"), FavoriteStore::kRoot);
        if (own < 0 || favorites.addFavorite(second, QStringLiteral("单组补液"), QString(), firstPatientRecipes.at(1), own) < 0)
            return fail(QStringLiteral("无法写入演示收藏处方: ") + favorites.lastError());
    }
    return true;
}

} // namespace DemoRecipes
