/*
 * Builds the plain text of a prescription and its fee from a header record, its items, the patient
 * and the print options. BuildRecipeText joins the heading, the patient line, an item block picked
 * by the private itemsText according to the prescription's kind, the doctor and date, and the
 * optional fee and advice section; AllRecipesText repeats it for each prescription. Each item
 * layout can add count × price to a running total. RecipeFee calls itemsText only to get that
 * total and drops the text, so the fee and the printed items come from the same path. Padding is
 * measured with GbkWidth, so a Chinese character counts as two columns and an ASCII letter as one.
 */
#include "recipe/recipetext.h"

#include "case/caseobject.h"
#include "core/gbk.h"
#include "core/numfmt.h"
#include "core/settings.h"
#include "core/textutil.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Gives an empty string for zero or a negative count, so callers can pass a width difference that
// goes below zero when a name or line is already wider than the target.
QString spaces(int n)
{
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

// A null total means the caller wants only the text. Otherwise each item adds its count times its
// price: count 3 at price 2.5 adds 7.5.
void addTotal(double *itemTotal, const RecipeStore::Item &item)
{
    if (itemTotal)
        *itemTotal += double(item.count) * item.price;
}

// One herb: name, one space before a two-digit dose or two before a one-digit
// one, dose and unit, then blanks that line up names of up to eight bytes.
QString herbEntry(const RecipeStore::Item &item)
{
    // Example: a two-character Chinese name is 4 GBK bytes. With count 12 and unit "g", it gets
    // one space, "12g", then 8 − 4 = 4 blanks. A name of eight bytes or more gets no blanks.
    const QString name = item.drugName.trimmed();
    return name + (item.count > 9 ? QStringLiteral(" ") : QStringLiteral("  ")) + QString::number(item.count)
           + item.dw.trimmed() + spaces(8 - GbkWidth(name));
}

} // namespace

// Chinese characters are two bytes in GBK and ASCII characters one, so "A片" has width 3.
int GbkWidth(const QString &text)
{
    return int(Gbk::fromUnicode(text).size());
}

// The statistics dialog passes 3 decimals here; the prescription text uses the default of 2.
QString RecipeMoney(double value, int decimals)
{
    return NumFmt::Shortest(value, decimals);
}

// Copies the seven patient fields as they are, with no trimming or conversion.
RecipePatient RecipePatient::fromCase(const TCaseObject &caseObject)
{
    RecipePatient p;
    p.name = caseObject.PatientName;
    p.sex = caseObject.PatientSex;
    p.age = caseObject.AgeDisplay;
    p.caseNumber = caseObject.CaseNumber;
    p.address = caseObject.Address;
    p.telephone = caseObject.ContactTel;
    p.mainDiagnose = caseObject.MainDiagnose;
    return p;
}

// Reads the settings on every call, so each text reflects the current settings. The struct's
// defaults of true apply only when it is built without this call.
RecipeTextOptions RecipeTextOptions::fromSettings()
{
    RecipeTextOptions o;
    o.unitName = Settings::text(Setting::UnitName);
    o.patientID = Settings::flag(Setting::RecipeHead_PatientID);
    o.address = Settings::flag(Setting::RecipeHead_Address);
    o.telephone = Settings::flag(Setting::RecipeHead_Telephone);
    o.fee = Settings::flag(Setting::RecipePrintYF);
    o.advice = Settings::flag(Setting::RecipePrintYZ);
    return o;
}

// Each item takes two lines, "name  spec × countunit" and an indented "Sig:" line with the usage.
// For example, count 2 with unit 片 prints "× 2片".
QString SingleItemText(const QList<RecipeStore::Item> &items, double *itemTotal)
{
    QString text;
    for (const RecipeStore::Item &item : items) {
        text += item.drugName.trimmed() + QStringLiteral("  ") + item.gg.trimmed() + QStringLiteral(" × ")
                + QString::number(item.count) + item.dw.trimmed() + kCrLf + QStringLiteral("    Sig:")
                + item.usage.trimmed() + kCrLf;
        addTotal(itemTotal, item);
    }
    return text;
}

QString CombinationItemText(const QList<RecipeStore::Item> &items, double *itemTotal)
{
    // Every item of a combination prescription carries the same usage.
    const QString usage = items.isEmpty() ? QString() : items.first().usage.trimmed();
    QString text;
    // Only group flags 1 to 5 are printed, in that order. An item with any other flag appears in
    // neither the text nor the total.
    for (int group = 1; group <= 5; ++group) {
        QStringList lines;
        int width = 0;
        for (const RecipeStore::Item &item : items) {
            if (item.groupFlag != group)
                continue;
            const QString line = item.drugName.trimmed() + QStringLiteral(" ") + item.gg.trimmed()
                                 + QStringLiteral(" × ") + QString::number(item.count) + item.dw.trimmed();
            lines.append(line);
            width = qMax(width, GbkWidth(line));
            addTotal(itemTotal, item);
        }
        if (lines.isEmpty())
            continue;
        // Padding each line to the widest one keeps the bars in one column. With widths 14 and 10,
        // the shorter line gets four extra spaces before " │".
        for (QString &line : lines)
            line += spaces(width - GbkWidth(line)) + QStringLiteral(" │");
        // size/2 picks the middle line, or the lower of the two middle lines when the count is
        // even: 1 line gives index 0, and 4 lines give index 2.
        lines[lines.size() / 2] += usage;
        for (const QString &line : std::as_const(lines))
            text += line + kCrLf;
        text += kCrLf;
    }
    return text;
}

QString HerbalItemText(const QList<RecipeStore::Item> &items, double *itemTotal)
{
    const QString usage = items.isEmpty() ? QString() : items.first().usage.trimmed();
    QString text;
    for (int i = 0; i < items.size(); ++i) {
        // The break comes before every fourth herb, so the text starts with CR LF. Each line holds
        // four padded entries, and no trailing blanks are removed.
        if (i % 4 == 0)
            text += kCrLf;
        text += herbEntry(items.at(i));
        addTotal(itemTotal, items.at(i));
    }
    return text + kCrLf + usage;
}

// perLine is used as a modulus, so it must be above zero. trimmed() removes the leading CR LF and
// the last entry's padding.
QString HerbalPreviewText(const QList<RecipeStore::Item> &items, int perLine)
{
    QString text;
    for (int i = 0; i < items.size(); ++i) {
        if (i % perLine == 0)
            text += kCrLf;
        text += herbEntry(items.at(i));
    }
    return text.trimmed();
}

namespace {

// The items in the layout of the prescription's kind, and its fee.
QString itemsText(const RecipeStore::Recipe &recipe, const QList<RecipeStore::Item> &items, double *fee)
{
    double total = 0;
    QString text;
    // fee is written in every branch, so it must not be null. A combination or herbal total is
    // multiplied by the header's count: an item total of 12.5 with count 3 gives 37.5. An unknown
    // kind gives empty text and a fee of 0.
    switch (recipe.typeFlag) {
    case RecipeStore::Single:
        text = SingleItemText(items, &total);
        *fee = total;
        break;
    case RecipeStore::Combination:
        text = CombinationItemText(items, &total);
        *fee = total * recipe.count;
        break;
    case RecipeStore::Herbal:
        // Herbal prescriptions end with a line giving the number of doses in recipe.count.
        text = HerbalItemText(items, &total) + kCrLf + QStringLiteral("共 ") + QString::number(recipe.count)
               + QStringLiteral(" 副");
        *fee = total * recipe.count;
        break;
    default:
        *fee = 0;
        break;
    }
    return text;
}

} // namespace

// Builds the whole item text and discards it. This way the fee always matches what BuildRecipeText
// would print.
double RecipeFee(const RecipeStore::Recipe &recipe, const QList<RecipeStore::Item> &items)
{
    double fee = 0;
    itemsText(recipe, items, &fee);
    return fee;
}

// Name, sex and age always appear. The optional fields follow in a fixed order, and the case
// number prints as an integer, so an unset number shows as 0.
QString RecipePatientLine(const RecipePatient &patient, const RecipeTextOptions &options)
{
    QString line = QStringLiteral("姓名:") + patient.name + QStringLiteral(" 性别:") + patient.sex
                   + QStringLiteral(" 年龄:") + patient.age;
    if (options.patientID)
        line += QStringLiteral(" 病案号:") + QString::number(patient.caseNumber);
    if (options.address)
        line += QStringLiteral(" 地址:") + patient.address;
    if (options.telephone)
        line += QStringLiteral(" 电话:") + patient.telephone;
    return line;
}

QString RecipeHeading(const RecipeTextOptions &options)
{
    return options.unitName + QStringLiteral("处方单");
}

QString BuildRecipeText(const RecipeStore::Recipe &recipe, const QList<RecipeStore::Item> &items,
                        const RecipePatient &patient, const RecipeTextOptions &options)
{
    // Built once and reused in the advice section, so the heading part and the patient's copy show
    // the same fields.
    const QString patientLine = RecipePatientLine(patient, options);
    QString text = QStringLiteral("    ") + RecipeHeading(options) + QStringLiteral("\n\r") + patientLine + kCrLf;
    double fee = 0;
    // The fee filled in here is shown only when options.fee is set.
    text += itemsText(recipe, items, &fee);
    // Only the date part of recipe.date is printed. The doctor's name and the inhibit text lose
    // only their trailing blanks.
    text += kCrLf + kCrLf + QStringLiteral("医师(签名有效):") + TrimRight(recipe.doctorName) + QStringLiteral(" 日期:")
            + recipe.date.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (options.fee)
        text += QStringLiteral(" 药费:") + RecipeMoney(fee);
    if (options.advice)
        text += kCrLf + kCrLf + QStringLiteral("-----药物使用医嘱 患者保存联-----") + kCrLf + patientLine
                + QStringLiteral(" 诊断:") + patient.mainDiagnose + kCrLf + TrimRight(recipe.inhibit);
    return text;
}

QString AllRecipesText(const QList<RecipeStore::Recipe> &recipes, const QHash<int, QList<RecipeStore::Item>> &items,
                       const RecipePatient &patient, const RecipeTextOptions &options)
{
    QString text;
    // A recordSN missing from the hash gives an empty item list. That prescription then prints
    // with no items and a fee of 0.
    for (const RecipeStore::Recipe &recipe : recipes)
        text += BuildRecipeText(recipe, items.value(recipe.recordSN), patient, options) + QStringLiteral("\n\n");
    return text;
}
