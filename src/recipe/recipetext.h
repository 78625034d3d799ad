#pragma once

#include "recipe/recipestore.h"

#include <QString>

class TCaseObject;

// The plain text of a prescription, shared by the prescription page, the
// editors' previews, the print dialog and `zyblctl recipe-text`. Line ends
// are CR LF; widths are counted in GBK bytes, as the printed form lines up.

// What the heading and the advice section say about the patient.
struct RecipePatient {
    QString name;
    QString sex;
    QString age;        // AgeDisplay
    int caseNumber = 0;
    QString address;    // home address
    QString telephone;
    QString mainDiagnose;

    static RecipePatient fromCase(const TCaseObject &caseObject);
};

// The print settings that shape the text; fromSettings() reads this workstation's.
struct RecipeTextOptions {
    QString unitName;
    bool patientID = true;  // RecipeHead_PatientID
    bool address = true;    // RecipeHead_Address
    bool telephone = true;  // RecipeHead_Telephone
    bool fee = true;        // RecipePrintYF
    bool advice = true;     // RecipePrintYZ

    static RecipeTextOptions fromSettings();
};

// Each layout also adds Count × Price of the items it shows to `itemTotal` when given.
QString SingleItemText(const QList<RecipeStore::Item> &items, double *itemTotal = nullptr);
QString CombinationItemText(const QList<RecipeStore::Item> &items, double *itemTotal = nullptr);
QString HerbalItemText(const QList<RecipeStore::Item> &items, double *itemTotal = nullptr);
// The editors' herbal preview: `perLine` herbs a line, no usage line, trimmed.
QString HerbalPreviewText(const QList<RecipeStore::Item> &items, int perLine);

// The fee of a prescription: the item total, times the header's Count for
// combination and herbal prescriptions; 0 for an unknown kind.
double RecipeFee(const RecipeStore::Recipe &recipe, const QList<RecipeStore::Item> &items);

// The patient line without its line end.
QString RecipePatientLine(const RecipePatient &patient, const RecipeTextOptions &options);

// The whole text of one prescription with the items given in the page's order.
QString BuildRecipeText(const RecipeStore::Recipe &recipe, const QList<RecipeStore::Item> &items,
                        const RecipePatient &patient, const RecipeTextOptions &options);

// "预览所有处方": each prescription's text followed by LF LF, in list order.
QString AllRecipesText(const QList<RecipeStore::Recipe> &recipes, const QHash<int, QList<RecipeStore::Item>> &items,
                       const RecipePatient &patient, const RecipeTextOptions &options);

// Heading text that the preview highlights: unit name + "处方单".
QString RecipeHeading(const RecipeTextOptions &options);

// Money as the prescriptions show it: rounded half to even, shortest form.
QString RecipeMoney(double value, int decimals = 2);

// GBK byte length, the width the layouts pad to.
int GbkWidth(const QString &text);
