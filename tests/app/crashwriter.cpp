// Child process of the crash test: writes in a loop until it is killed. Each
// round saves the case as its next generation (every field that it sets names
// that generation), books a charge and writes a prescription of three items.
//   crashwriter sqlite FILE CASE ITEM
//   crashwriter postgresql HOST PORT DATABASE DBUSER CASE ITEM
#include "case/casestore.h"
#include "case/caseobject.h"
#include "common/testdb.h"
#include "core/chargestore.h"
#include "core/corestore.h"
#include "recipe/recipestore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList rest;
    if (!TestDb::openFromArguments(app.arguments().mid(1), 2, QStringLiteral("crash"),
                                   "crashwriter sqlite FILE CASE ITEM | "
                                   "crashwriter postgresql HOST PORT DB DBUSER CASE ITEM",
                                   &rest))
        return 1;
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("crash"));
    const int caseSN = rest.at(0).toInt();
    const int item = rest.at(1).toInt();
    const QString number = QString::number(caseSN);
    CaseStore cases(db);
    ChargeStore charges(db);
    RecipeStore recipes(db);
    TCaseObject c;
    if (!cases.ReadCase(number, c)) {
        std::fprintf(stderr, "case %d does not read\n", caseSN);
        return 2;
    }
    int generation = c.Address.section(QLatin1Char(' '), 1).toInt();
    std::puts("writing");
    std::fflush(stdout);
    for (;;) {
        ++generation;
        const QString g = QString::number(generation);
        c.Address = QStringLiteral("地址 ") + g;
        c.WorkUnit = QStringLiteral("单位 ") + g;
        c.MainDiagnose = QStringLiteral("诊断 ") + g;
        c.OlderSickness = QString(200, QLatin1Char('x')) + g;
        if (!cases.SaveCase(number, c))
            return 3;
        ChargeStore::BatchHeader h;
        h.batchSN = CoreStore(db).nextSN(8);
        h.caseSN = caseSN;
        h.at = QDateTime::currentDateTime();
        h.userSN = 1;
        if (charges.charge(h, {{item, 1.0}}) != ChargeStore::Result::Done)
            return 4;
        RecipeStore::Recipe r;
        r.recordSN = recipes.nextRecipeSN();
        r.patientID = caseSN;
        r.patientName = QStringLiteral("病人");
        r.doctorSN = 1;
        r.date = QDateTime::currentDateTime();
        r.typeFlag = RecipeStore::Combination;
        QList<RecipeStore::Item> items;
        for (int i = 1; i <= 3; ++i) {
            RecipeStore::Item it;
            it.drugSN = i;
            it.drugName = QStringLiteral("药%1").arg(i);
            it.count = i;
            it.price = 1.5 * i;
            it.groupFlag = 1;
            items << it;
        }
        if (!recipes.addRecipe(r, items)) {
            std::fprintf(stderr, "%s\n", qPrintable(recipes.lastError()));
            return 5;
        }
    }
}
