#include "app/recipecommands.h"

#include "app/staffcommands.h"
#include "case/caseobject.h"
#include "case/casestore.h"
#include "core/database.h"
#include "recipe/recipestore.h"
#include "recipe/recipetext.h"

#include <QSqlDatabase>
#include <cstdio>

namespace {

const QString kConnection = QStringLiteral("zyblctl-recipes");

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

struct Connection {
    ~Connection() { Db::close(kConnection); }
    QSqlDatabase db() const { return QSqlDatabase::database(kConnection); }
};

// The patient as the case tells it; a prescription whose case cannot be read
// still prints under the name it was written for.
RecipePatient patientOf(QSqlDatabase db, int caseNumber, const QString &fallbackName)
{
    TCaseObject caseObject;
    if (CaseStore(db).LoadCase(QString::number(caseNumber), caseObject))
        return RecipePatient::fromCase(caseObject);
    RecipePatient patient;
    patient.name = fallbackName;
    patient.caseNumber = caseNumber;
    return patient;
}

void write(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

int recipeTextCommand(const QString &udlPath, const QStringList &args)
{
    const char *usage = "usage: zyblctl recipe-text NUMBER | recipe-text --case CASENUMBER";
    const bool wholeCase = args.size() == 2 && args.first() == QLatin1String("--case");
    if (!(args.size() == 1 || wholeCase)) {
        say(QString::fromLatin1(usage));
        return 1;
    }
    bool ok = false;
    const int number = args.last().trimmed().toInt(&ok);
    if (!ok) {
        say(QString::fromLatin1(usage));
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    RecipeStore store(c.db());
    const RecipeTextOptions options = RecipeTextOptions::fromSettings();
    if (wholeCase) {
        const QList<RecipeStore::Recipe> recipes = store.recipesOfCase(number, &ok);
        bool itemsOk = false;
        const QHash<int, QList<RecipeStore::Item>> items = store.itemsOfCase(number, &itemsOk);
        if (!ok || !itemsOk) {
            say(QStringLiteral("cannot read the prescriptions of case %1").arg(number));
            return 1;
        }
        if (recipes.isEmpty()) {
            say(QStringLiteral("case %1 has no prescriptions").arg(number));
            return 1;
        }
        write(AllRecipesText(recipes, items, patientOf(c.db(), number, recipes.first().patientName), options));
        return 0;
    }
    RecipeStore::Recipe recipe;
    if (!store.fetch(number, &recipe)) {
        say(QStringLiteral("no prescription %1").arg(number));
        return 1;
    }
    const QList<RecipeStore::Item> items = store.items(number, &ok);
    if (!ok) {
        say(QStringLiteral("cannot read the items of prescription %1").arg(number));
        return 1;
    }
    write(BuildRecipeText(recipe, items, patientOf(c.db(), recipe.patientID, recipe.patientName), options));
    return 0;
}
