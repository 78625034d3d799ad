#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>
#include <functional>

// The reference libraries: Western drugs, herbs and their categories, formulas
// and their herbs, prescription advice templates, wards and beds. Rows travel
// as records keyed by column name, so that the lists, the pickers, the
// maintenance pages and the library files share one set of statements.
//
// Every write checks what the columns can hold before it writes and reports a
// failure by its result and lastError(); nothing is cut or dropped silently.
class LibraryStore
{
public:
    using Record = QVariantHash;

    static constexpr const char *kDrugs = "RECIPE_YP_DrugLibrary";
    static constexpr const char *kHerbs = "RECIPE_YP_ZYLibrary";
    static constexpr const char *kHerbTypes = "RECIPE_YP_ZYTypeLibrary";
    static constexpr const char *kFormulas = "RECIPE_YP_FJLibrary";
    static constexpr const char *kComponents = "RECIPE_YP_FJZCItemLibrary";
    static constexpr const char *kTemplates = "ZYBL_CFYZTemplate";
    static constexpr const char *kBeds = "ZYBL_WardBedLibrary";

    explicit LibraryStore(const QSqlDatabase &db) : m_db(db) {}

    // Why the last write was refused or failed, in the operator's language.
    QString lastError() const { return m_error; }

    // --- Values as the operator types them ------------------------------

    // A price: a finite number above 0 ("inf", "nan", "-1", "0", "abc" are not).
    static bool parsePrice(const QString &text, double *price);
    // A component dose: a whole number from 1 to 65535 ("12.5", "abc", "-1" are not).
    static bool parseDose(const QString &text, int *dose);
    // `text` cut to what `table`.`column` holds: proposed codes (pinyin
    // initials, a herb's unit copied into a component) are cut to fit.
    static QString fitted(const char *table, const char *column, const QString &text);
    static int limit(const char *table, const char *column);
    // The first column of `record` whose text is longer than its column holds; empty when all fit.
    static QString tooLongColumn(const char *table, const Record &record);

    // --- Lists -------------------------------------------------------------

    // Rows of one table in (orderColumn, key) order, optionally narrowed to
    // rows whose searchColumn contains (or starts with) `text`, case-insensitive,
    // % and _ taken literally; and to rows whose equalColumn equals equalValue.
    struct List {
        const char *table = nullptr;
        QStringList columns; // read; the key is always read
        const char *orderColumn = nullptr;
        QString searchColumn; // empty: no search
        QString text;
        bool prefix = false;
        QString equalColumn; // empty: none
        QVariant equalValue;
    };
    static const char *keyColumn(const char *table);
    QList<Record> rows(const List &list, int offset, int limit);
    int count(const List &list);
    // Row index within `list` (its search ignored) of the first row whose
    // `column` starts with `prefix`; -1 when none does.
    int locate(const List &list, const QString &column, const QString &prefix);

    bool fetch(const char *table, int key, Record *record);
    // Key of the first row whose `column` equals `value`; -1 when none.
    int keyWhere(const char *table, const char *column, const QVariant &value);
    int count(const char *table);

    // --- Writes of whole rows (library files) ---------------------------------

    // Inserts `record` as it is (its key included); false with lastError().
    bool insert(const char *table, const Record &record);
    // Sets the record's columns (the key selects the row); false when no row changed.
    bool update(const char *table, const Record &record);
    // Raises serial counter `kind` to at least `next`.
    bool raiseCounter(int kind, int next);
    // Inside a write transaction: waits for any other workstation loading
    // libraries at the same moment (PostgreSQL; SQLite's write lock does it).
    bool lockForLoading();
    // Moves an autoincrement key past the keys written explicitly (PostgreSQL's identity).
    bool syncAutoKey(const char *table);

    // --- Drugs, herbs, categories, formulas ----------------------------------

    // New rows take their key from the serial counter (drugs 1, herbs 2,
    // formulas 3); -1 with lastError() when refused or failed.
    int addDrug(Record drug);
    int addHerb(Record herb);
    int addFormula(Record formula);
    int addHerbType(const QString &name, const QString &memo);

    // One column of one row; false when refused or no row changed.
    bool setValue(const char *table, int key, const char *column, const QVariant &value);
    bool setPrice(const char *table, int key, const QString &priceText);
    bool setHerbType(int herbSN, int typeSN, const QString &typeName);

    bool deleteDrug(int drugSN);
    // The herb and its place in every formula, at once.
    bool deleteHerb(int herbSN);
    // The formula, its components, and the advisor's patterns unlinked from it, at once.
    bool deleteFormula(int formulaSN);
    // The category, its herbs left without one, at once.
    bool deleteHerbType(int typeSN);
    QList<Record> herbTypes();

    // Components of a formula in the order they were added.
    QList<Record> components(int formulaSN);
    bool hasComponent(int formulaSN, int herbSN);
    // Adds `herb` with a dose typed as text; its unit is cut to the component's column.
    int addComponent(int formulaSN, const Record &herb, const QString &doseText);
    bool deleteComponent(int recordSN);
    // Replaces a formula's components in one go (library files).
    bool replaceComponents(int formulaSN, const QList<Record> &components);

    // --- Templates -----------------------------------------------------------

    QList<Record> templates(); // in table order
    bool addTemplate(const QString &name, const QString &usage, const QString &advice);
    bool deleteTemplate(int recordSN);

    // --- Departments, wards and beds ----------------------------------------

    struct Section {
        int sectionSN;
        QString name;
    };
    QList<Section> sections();
    // The beds of a department, or of every department for -1.
    QList<Record> beds(int sectionSN);
    int addBed(int sectionSN, const QString &bedName, const QString &wardName, const QString &memo);
    // Refused while a patient in hospital holds the bed.
    bool deleteBed(int recordSN);
    bool bedHeld(int recordSN);

private:
    bool refuse(const QString &text);
    bool failed(const QString &what, const QString &driverText);
    int addKeyed(const char *table, int serialKind, Record record);
    bool checkFits(const char *table, const Record &record);
    bool runAll(const std::function<bool()> &steps);

    QSqlDatabase m_db;
    QString m_error;
};
