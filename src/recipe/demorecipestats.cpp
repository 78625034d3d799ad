#include "recipe/demorecipestats.h"

#include "case/casestore.h"
#include "core/casedatamodule.h"
#include "core/librarystore.h"
#include "core/rights.h"
#include "core/shareddefs.h"
#include "core/staffstore.h"
#include "recipe/recipestatsstore.h"
#include "recipe/recipestore.h"

namespace DemoRecipeStats {

namespace {

constexpr int kDays = 30;
constexpr int kPerDay = 6;

// A fixed sequence, so every demo database gets the same month.
struct Dice {
    quint32 state = 20261201;
    int operator()(int n)
    {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(n));
    }
};

const char *const kSingleUsages[] = {"1# Tid", "2# Bid", "1# Qd", "1# Tid 饭后", "2# Tid 饭前"};
const char *const kCombinationUsages[] = {"ivgtt Qd", "ivgtt Bid", "ivgtt St"};
const char *const kHerbalUsages[] = {"水煎服,日一剂,分两次温服", "水煎服,日一剂,早晚分服"};
const char *const kAdvice[] = {"忌辛辣油腻,注意休息", "多饮水,按时服药", "服药期间忌烟酒,如有不适及时复诊"};

} // namespace

bool Ensure(QString *error)
{
    Tm_CaseDataModule *dm = Tm_CaseDataModule::instance();
    if (!dm)
        return false;
    QSqlDatabase db = dm->mainDb();
    const QDate today = QDate::currentDate();
    RecipeStatsStore stats(db);
    RecipeStatsStore::Filter window;
    window.from = today.addDays(-kDays);
    window.to = today;
    bool ok = false;
    const qsizetype present = stats.period(window, &ok).prescriptions.size();
    if (!ok) {
        if (error)
            *error = QStringLiteral("无法读取处方资料");
        return false;
    }
    if (present >= kDays * kPerDay / 2)
        return true;

    QList<StaffStore::Operator> doctors;
    for (const StaffStore::Operator &o : StaffStore(db).operators()) {
        if ((o.rights & Rights::WriteRecipe) && o.rights != Rights::allRights() && (o.module & kThisModule))
            doctors << o;
    }
    QList<WardPatient> patients;
    for (const StaffStore::Section &section : StaffStore(db).sections())
        patients << CaseStore(db).WardPatients(section.sn);
    LibraryStore library(db);
    LibraryStore::List drugList{LibraryStore::kDrugs, {"DrugName", "GG", "DW", "UnitPrice"}, "DrugSN"};
    // Injections go into infusion groups, the rest onto single-item prescriptions.
    QList<LibraryStore::Record> injections, oral;
    for (const LibraryStore::Record &drug : library.rows(drugList, 0, 120))
        (drug.value(QStringLiteral("DrugName")).toString().contains(QStringLiteral("注射")) ? injections : oral) << drug;
    // Herbal prescriptions are formulas of the formulary at their written doses,
    // never a random handful of herbs.
    QList<QList<LibraryStore::Record>> formulas;
    for (const LibraryStore::Record &formula :
         library.rows(LibraryStore::List{LibraryStore::kFormulas, {"MC"}, "RecordSN"}, 0, 40)) {
        QList<LibraryStore::Record> components = library.components(formula.value(QStringLiteral("RecordSN")).toInt());
        if (components.size() >= 3)
            formulas << components;
    }
    if (doctors.isEmpty() || patients.isEmpty() || injections.size() < 6 || oral.size() < 6 || formulas.size() < 5)
        return true; // nothing to write prescriptions with

    RecipeStore store(db);
    Dice dice;
    const QDateTime now = QDateTime::currentDateTime();
    for (int day = kDays - 1; day >= 0; --day) {
        for (int n = 0; n < kPerDay; ++n) {
            const StaffStore::Operator &doctor = doctors.at(dice(int(doctors.size())));
            const WardPatient &patient = patients.at(dice(int(patients.size())));
            RecipeStore::Recipe recipe;
            recipe.recordSN = store.nextRecipeSN();
            recipe.patientID = patient.caseSN;
            recipe.patientName = patient.patientName;
            recipe.doctorSN = doctor.sn;
            recipe.doctorName = doctor.name;
            recipe.date = qMin(QDateTime(today.addDays(-day), QTime(8 + n, dice(60))), now.addSecs(-60 * (kPerDay - n)));
            recipe.typeFlag = dice(10) < 4 ? RecipeStore::Single : dice(2) == 0 ? RecipeStore::Combination
                                                                                 : RecipeStore::Herbal;
            if (dice(3) == 0)
                recipe.inhibit = QString::fromUtf8(kAdvice[dice(3)]);
            QList<RecipeStore::Item> items;
            QList<int> used;
            const auto pick = [&](const QList<LibraryStore::Record> &from) {
                int index = dice(int(from.size()));
                while (used.contains(index))
                    index = (index + 1) % int(from.size());
                used << index;
                return from.at(index);
            };
            if (recipe.typeFlag == RecipeStore::Herbal) {
                recipe.count = 3 + dice(5);
                const QString usage = QString::fromUtf8(kHerbalUsages[dice(2)]);
                for (const LibraryStore::Record &component : formulas.at(dice(int(formulas.size())))) {
                    RecipeStore::Item item;
                    item.drugSN = component.value(QStringLiteral("ZYSN")).toInt();
                    item.drugName = component.value(QStringLiteral("ZYName")).toString().trimmed();
                    item.dw = component.value(QStringLiteral("ZYUnit")).toString().trimmed();
                    item.count = qBound(1, component.value(QStringLiteral("ZYValue")).toInt(), 65535);
                    LibraryStore::Record herb;
                    if (library.fetch(LibraryStore::kHerbs, item.drugSN, &herb)) {
                        item.gg = herb.value(QStringLiteral("GG")).toString();
                        item.price = herb.value(QStringLiteral("DJ")).toDouble();
                    }
                    item.usage = usage;
                    item.groupFlag = 0;
                    items << item;
                }
            } else {
                const bool combination = recipe.typeFlag == RecipeStore::Combination;
                const QString usage = QString::fromUtf8(kCombinationUsages[dice(3)]);
                const int days = 2 + dice(4);
                recipe.count = !combination ? 1 : usage.endsWith(QLatin1String("St")) ? 1
                                              : usage.endsWith(QLatin1String("Bid")) ? 2 * days
                                                                                      : days;
                const QList<LibraryStore::Record> &drugs = combination ? injections : oral;
                const int count = combination ? 2 + dice(3) : 1 + dice(3);
                for (int i = 0; i < count; ++i) {
                    const LibraryStore::Record drug = pick(drugs);
                    RecipeStore::Item item;
                    item.drugSN = drug.value(QStringLiteral("DrugSN")).toInt();
                    item.drugName = drug.value(QStringLiteral("DrugName")).toString().trimmed();
                    item.gg = drug.value(QStringLiteral("GG")).toString();
                    item.dw = drug.value(QStringLiteral("DW")).toString();
                    item.price = drug.value(QStringLiteral("UnitPrice")).toDouble();
                    item.count = combination ? 1 + dice(2) : 1 + dice(3);
                    item.usage = combination ? usage : QString::fromUtf8(kSingleUsages[dice(5)]);
                    item.groupFlag = combination ? 1 + i / 2 : 0;
                    items << item;
                }
            }
            if (!store.addRecipe(recipe, items)) {
                if (error)
                    *error = store.lastError();
                return false;
            }
            // The older ones are mostly booked already.
            if (day > 7 && dice(3) != 0)
                store.setExecuted(recipe.recordSN, true);
        }
    }
    return true;
}

} // namespace DemoRecipeStats
