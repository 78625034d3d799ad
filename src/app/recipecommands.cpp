/*
 * Produces prescription output for zyblctl. This covers CSV listings of prescriptions over a
 * period and of a drug ranking, a merged PDF of several prescriptions for one patient, and the
 * plain text of one prescription or of every prescription in a case. Each command validates its
 * words with readOptions and the small readers, then opens the main database under kConnection.
 * After a successful open, a Connection guard closes the connection on return. RecipeStore and
 * RecipeStatsStore supply the data, and the static helpers of the recipe dialogs and recipe text
 * format it. CSV rows go to stdout through out, raw text through write, and messages to stderr
 * through say.
 */
#include "app/recipecommands.h"

#include "app/staffcommands.h"
#include "case/caseobject.h"
#include "case/casestore.h"
#include "core/corestore.h"
#include "core/csv.h"
#include "core/database.h"
#include "core/fieldtext.h"
#include "core/textutil.h"
#include "recipe/recipeprintdlg.h"
#include "recipe/recipestatsstore.h"
#include "recipe/recipestore.h"
#include "recipe/recipetext.h"
#include "recipe/recipetotaldlg.h"
#include "ui/printjob.h"

#include <QDir>
#include <QHash>
#include <algorithm>
#include <QSqlDatabase>
#include <cstdio>

namespace {

// The one connection name used by every command in this file.
const QString kConnection = QStringLiteral("zyblctl-recipes");

void say(const QString &text)
{
    std::fprintf(stderr, "zyblctl: %s\n", text.toLocal8Bit().constData());
}

// Each row is encoded by Csv::line and written as UTF-8. Messages from say use the local encoding
// instead.
void out(const QStringList &fields)
{
    std::fprintf(stdout, "%s\n", Csv::line(fields).toUtf8().constData());
}

// Created only after the open succeeds. Its destructor closes kConnection on each later return.
struct Connection {
    ~Connection() { Db::close(kConnection); }
    QSqlDatabase db() const { return QSqlDatabase::database(kConnection, false); }
};

// Options as pairs "--name value"; false on an unknown name or a missing value.
bool readOptions(const QStringList &args, const QStringList &names, QHash<QString, QString> *values)
{
    // An odd count means a name without a value. Each name may appear once, so "--kind all --kind
    // western" fails, as does any name not in names.
    if (args.size() % 2 != 0)
        return false;
    for (int i = 0; i < args.size(); i += 2) {
        if (!names.contains(args.at(i)) || values->contains(args.at(i)))
            return false;
        values->insert(args.at(i), args.at(i + 1));
    }
    return true;
}

bool readKinds(const QString &text, RecipeStatsStore::Kinds *kinds)
{
    // Only these three lowercase words are accepted. On failure, kinds keeps whatever it held.
    if (text == QLatin1String("herbal"))
        *kinds = RecipeStatsStore::Kinds::Herbal;
    else if (text == QLatin1String("western"))
        *kinds = RecipeStatsStore::Kinds::Western;
    else if (text == QLatin1String("all"))
        *kinds = RecipeStatsStore::Kinds::All;
    else
        return false;
    return true;
}

bool readNumber(const QString &text, int *number)
{
    // *number is written even on failure. Surrounding whitespace is allowed and negatives are
    // refused, so " 12 " gives 12 and "-3" fails, which keeps -1 free to mean no doctor.
    bool ok = false;
    *number = text.trimmed().toInt(&ok);
    return ok && *number >= 0;
}

// The doctor of --doctor must be an operator.
bool knownDoctor(const QSqlDatabase &db, int doctorSN)
{
    // A doctor counts as known when userName gives a non-empty text. Otherwise the message is
    // printed here, so callers only return 1.
    if (!CoreStore(db).userName(doctorSN).isEmpty())
        return true;
    say(QStringLiteral("unknown doctor %1").arg(doctorSN));
    return false;
}

// The patient as the case tells it; a prescription whose case cannot be read
// still prints under the name it was written for.
RecipePatient patientOf(QSqlDatabase db, int caseNumber, const QString &fallbackName)
{
    TCaseObject caseObject;
    // If the case cannot be read, the name stored with the prescription and the case number are
    // used, and the other particulars stay at their defaults.
    if (CaseStore(db).ReadCase(QString::number(caseNumber), caseObject))
        return RecipePatient::fromCase(caseObject);
    RecipePatient patient;
    patient.name = fallbackName;
    patient.caseNumber = caseNumber;
    return patient;
}

void write(const QString &text)
{
    // The text is written as is, with no newline added, unlike out and say.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

int recipeStatsCommand(const QString &udlPath, const QStringList &args)
{
    const QString usage = QStringLiteral("usage: zyblctl recipe-stats --from YYYY-MM-DD --to YYYY-MM-DD "
                                         "[--kind herbal|western|all] [--doctor SN] [--order number|name]");
    QHash<QString, QString> o;
    RecipeStatsStore::Filter filter;
    // The chain stops at the first failure. --kind defaults to all. Without --doctor,
    // filter.doctorSN keeps Filter's default, and the doctor is looked up below only when that
    // value is zero or more.
    const bool parsed = readOptions(args, {"--from", "--to", "--kind", "--doctor", "--order"}, &o)
                        && readKinds(o.value(QStringLiteral("--kind"), QStringLiteral("all")), &filter.kinds)
                        && (!o.contains(QStringLiteral("--doctor")) || readNumber(o.value(QStringLiteral("--doctor")), &filter.doctorSN));
    // Dates are read even when parsing failed. A missing or malformed date is invalid and is
    // refused by the check below.
    filter.from = QDate::fromString(o.value(QStringLiteral("--from")), Qt::ISODate);
    filter.to = QDate::fromString(o.value(QStringLiteral("--to")), Qt::ISODate);
    const QString order = o.value(QStringLiteral("--order"), QStringLiteral("number"));
    // Any word but "name" maps to Number here. An unknown word is still refused below by comparing
    // the text itself.
    filter.order = order == QLatin1String("name") ? RecipeStatsStore::Order::PatientName : RecipeStatsStore::Order::Number;
    if (!parsed || !filter.from.isValid() || !filter.to.isValid()
        || (order != QLatin1String("number") && order != QLatin1String("name"))) {
        say(usage);
        return 1;
    }
    // Equal dates are allowed and give a one-day period.
    if (filter.from > filter.to) {
        say(QStringLiteral("the period ends before it begins"));
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    // The doctor is checked before the query, so an unknown number is reported rather than
    // yielding an empty list.
    if (filter.doctorSN >= 0 && !knownDoctor(c.db(), filter.doctorSN))
        return 1;
    bool ok = false;
    const RecipeStatsStore::Period period = RecipeStatsStore(c.db()).period(filter, &ok);
    if (!ok) {
        say(QStringLiteral("cannot read the prescriptions"));
        return 1;
    }
    // Header row. Each prescription row below follows the same column order.
    out({"number", "doctor", "patient", "date", "booked", "kind", "count", "fee"});
    for (const RecipeStatsStore::Prescription &p : period.prescriptions)
        out({QString::number(p.recordSN), TrimRight(p.doctorName), TrimRight(p.patientName),
             p.date.toString(QStringLiteral("yyyy-MM-dd")), FieldText::RecipeExecuted(p.executed),
             FieldText::RecipeType(p.typeFlag), QString::number(p.count), Tm_RecipeTotalDlg::Money(p.fee())});
    // The closing row holds "total", the number of prescriptions, and TotalText's summary of the
    // period as one field.
    out({QStringLiteral("total"), QString::number(period.prescriptions.size()), Tm_RecipeTotalDlg::TotalText(period)});
    return 0;
}

int drugRankingCommand(const QString &udlPath, const QStringList &args)
{
    const QString usage =
        QStringLiteral("usage: zyblctl drug-ranking [--kind herbal|western|all] [--doctor SN] [--by quantity|value]");
    QHash<QString, QString> o;
    // The ranking defaults to western drugs, unlike recipe-stats, which defaults to all kinds.
    RecipeStatsStore::Kinds kinds = RecipeStatsStore::Kinds::Western;
    int doctorSN = -1;
    const bool parsed = readOptions(args, {"--kind", "--doctor", "--by"}, &o)
                        && readKinds(o.value(QStringLiteral("--kind"), QStringLiteral("western")), &kinds)
                        && (!o.contains(QStringLiteral("--doctor")) || readNumber(o.value(QStringLiteral("--doctor")), &doctorSN));
    // The ranking defaults to quantity. Only "quantity" and "value" pass the check below.
    const QString rank = o.value(QStringLiteral("--by"), QStringLiteral("quantity"));
    if (!parsed || (rank != QLatin1String("quantity") && rank != QLatin1String("value"))) {
        say(usage);
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    if (doctorSN >= 0 && !knownDoctor(c.db(), doctorSN))
        return 1;
    bool ok = false;
    // Any text other than "value" reaching here is "quantity", because of the check above.
    const QList<RecipeStatsStore::Drug> drugs = RecipeStatsStore(c.db()).ranking(
        kinds, doctorSN, rank == QLatin1String("value") ? RecipeStatsStore::RankBy::Value : RecipeStatsStore::RankBy::Quantity,
        &ok);
    if (!ok) {
        say(QStringLiteral("cannot read the prescriptions"));
        return 1;
    }
    out({"kind", "number", "name", "specification", "unit", "average price", "quantity", "value"});
    for (const RecipeStatsStore::Drug &d : drugs) {
        // The grid's texts: kind, name, specification, average price, quantity, unit, value.
        const QStringList t = Tm_RecipeTotalDlg::DrugTexts(d);
        // Reorders the grid texts to match the header. The drug number goes after the kind, and
        // the unit (t[5]) comes before average price (t[3]) and quantity (t[4]).
        out({t.at(0), QString::number(d.drugSN), t.at(1), t.at(2), t.at(5), t.at(3), t.at(4), t.at(6)});
    }
    return 0;
}

int printRecipeCommand(const QString &udlPath, const QStringList &argsIn)
{
    const QString usage =
        QStringLiteral("usage: zyblctl print recipe NUMBER... [--doctor SN] [--date YYYY-MM-DD] --pdf FILE");
    QStringList args = argsIn;
    QList<int> numbers;
    // The leading words up to the first option are prescription numbers. Duplicates are dropped
    // and the first order is kept, so "12 7 12 --pdf a.pdf" gives 12 and 7.
    while (!args.isEmpty() && !args.first().startsWith(QLatin1String("--"))) {
        int number = -1;
        if (!readNumber(args.takeFirst(), &number)) {
            say(usage);
            return 1;
        }
        if (!numbers.contains(number))
            numbers.append(number);
    }
    QHash<QString, QString> o;
    int doctorSN = -1;
    const bool parsed = readOptions(args, {"--doctor", "--date", "--pdf"}, &o)
                        && (!o.contains(QStringLiteral("--doctor")) || readNumber(o.value(QStringLiteral("--doctor")), &doctorSN));
    // --date defaults to today. An unparsable date fails the check below.
    const QDate date = o.contains(QStringLiteral("--date")) ? QDate::fromString(o.value(QStringLiteral("--date")), Qt::ISODate)
                                                            : QDate::currentDate();
    const QString pdf = o.value(QStringLiteral("--pdf"));
    // At least one number and a --pdf file are required.
    if (!parsed || numbers.isEmpty() || pdf.isEmpty() || !date.isValid()) {
        say(usage);
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    RecipeStore store(c.db());
    Tm_RecipePrintDlg::Printout printout;
    for (const int number : std::as_const(numbers)) {
        RecipeStore::Recipe recipe;
        // Stops at the first number that has no prescription. Nothing is written in that case.
        if (!store.fetch(number, &recipe)) {
            say(QStringLiteral("no prescription %1").arg(number));
            return 1;
        }
        // Every prescription must share the first one's patientID. The first mismatch is reported
        // alongside the first prescription's number.
        if (!printout.recipes.isEmpty() && recipe.patientID != printout.recipes.first().patientID) {
            say(QStringLiteral("prescriptions %1 and %2 belong to different patients")
                    .arg(printout.recipes.first().recordSN)
                    .arg(number));
            return 1;
        }
        bool ok = false;
        // Items are kept per prescription number, in table order, for PrintText to look up.
        printout.items.insert(number, store.itemsInTableOrder(number, &ok));
        if (!ok) {
            say(QStringLiteral("cannot read the items of prescription %1").arg(number));
            return 1;
        }
        printout.recipes.append(recipe);
    }
    // The dialog lists them by date; the merged print follows that order.
    std::stable_sort(printout.recipes.begin(), printout.recipes.end(),
                     [](const RecipeStore::Recipe &a, const RecipeStore::Recipe &b) {
                         // Equal dates fall back to the record number, so 12 and 7 written on the
                         // same day print 7 first.
                         return a.date != b.date ? a.date < b.date : a.recordSN < b.recordSN;
                     });
    RecipeStatsStore stats(c.db());
    // With --doctor, the named operator signs the merged print. Otherwise the first entry of
    // stats.doctors() signs, or an empty name when the list is empty.
    if (doctorSN >= 0) {
        if (!knownDoctor(c.db(), doctorSN))
            return 1;
        printout.mergeDoctor = CoreStore(c.db()).userName(doctorSN);
    } else {
        const QList<RecipeStatsStore::Doctor> doctors = stats.doctors();
        printout.mergeDoctor = doctors.isEmpty() ? QString() : doctors.first().name;
    }
    printout.mergeDate = date;
    TCaseObject caseObject;
    // All prescriptions share one patientID, so the first one after sorting names the case.
    const int caseNumber = printout.recipes.first().patientID;
    // Unlike patientOf, an unreadable case is refused here instead of falling back to a stored
    // name.
    if (!CaseStore(c.db()).ReadCase(QString::number(caseNumber), caseObject)) {
        say(QStringLiteral("no readable case %1 for prescription %2").arg(caseNumber).arg(printout.recipes.first().recordSN));
        return 1;
    }
    printout.patient = RecipePatient::fromCase(caseObject);
    // Text options come from the saved settings, as for recipe-text. The heading is built from the
    // same options.
    printout.options = RecipeTextOptions::fromSettings();
    const QString text = Tm_RecipePrintDlg::PrintText(printout);
    const QString heading = RecipeHeading(printout.options);
    bool fits = true;
    QString error;
    // The PDF path is resolved against the working directory. The render callback reports overflow
    // through fits.
    if (!PrintToPdf(QDir::current().absoluteFilePath(pdf), Tm_RecipePrintDlg::kJobTitle,
                    [&](PrintJob &job) { fits = Tm_RecipePrintDlg::RenderPrintout(job, heading, text); }, &error)) {
        say(pdf + QStringLiteral(": ") + error);
        return 1;
    }
    if (!fits) {
        say(QStringLiteral("the prescriptions do not fit the page's print area; printing stopped (check the margins "
                           "and font sizes)"));
        return 1;
    }
    return 0;
}

int recipeTextCommand(const QString &udlPath, const QStringList &args)
{
    const char *usage = "usage: zyblctl recipe-text NUMBER | recipe-text --case CASENUMBER";
    // Accepts a single NUMBER or exactly "--case CASENUMBER". "--case" alone has size 1, is read
    // as a number, and fails.
    const bool wholeCase = args.size() == 2 && args.first() == QLatin1String("--case");
    if (!(args.size() == 1 || wholeCase)) {
        say(QString::fromLatin1(usage));
        return 1;
    }
    bool ok = false;
    // last() is the number in both forms. Negative numbers are not refused here.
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
        // Both the prescriptions and their items are read before checking, and either failure
        // gives the same message.
        const QList<RecipeStore::Recipe> recipes = store.recipesOfCase(number, &ok);
        bool itemsOk = false;
        const QHash<int, QList<RecipeStore::Item>> items = store.itemsOfCase(number, &itemsOk);
        if (!ok || !itemsOk) {
            say(QStringLiteral("cannot read the prescriptions of case %1").arg(number));
            return 1;
        }
        // A readable case with no prescriptions is refused rather than printing empty text.
        if (recipes.isEmpty()) {
            say(QStringLiteral("case %1 has no prescriptions").arg(number));
            return 1;
        }
        // If the case cannot be read, the patient falls back to the first prescription's stored
        // name.
        write(AllRecipesText(recipes, items, patientOf(c.db(), number, recipes.first().patientName), options));
        return 0;
    }
    RecipeStore::Recipe recipe;
    if (!store.fetch(number, &recipe)) {
        say(QStringLiteral("no prescription %1").arg(number));
        return 1;
    }
    // Uses items() here, whereas the PDF print uses itemsInTableOrder.
    const QList<RecipeStore::Item> items = store.items(number, &ok);
    if (!ok) {
        say(QStringLiteral("cannot read the items of prescription %1").arg(number));
        return 1;
    }
    // The patient comes from the prescription's own patientID and stored name.
    write(BuildRecipeText(recipe, items, patientOf(c.db(), recipe.patientID, recipe.patientName), options));
    return 0;
}
