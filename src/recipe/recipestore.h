#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Prescriptions (ZYBL_RecipeLibrary) and their items (ZYBL_RecipeItem).
//
// A prescription and its items are written together in one transaction, so no
// item is ever left without its prescription; every change of a saved
// prescription is made only while it is not booked, checked in the statement
// itself so that a booking from another workstation cannot slip in between.
class RecipeStore
{
public:
    // TypeFlag
    enum Kind { Single = 0, Combination = 1, Herbal = 2 };

    struct Recipe {
        int recordSN = -1;
        int patientID = -1;    // the case's CaseNumber
        QString patientName;
        int doctorSN = -1;
        QString doctorName;
        QDateTime date;
        QString inhibit;       // the advice
        int typeFlag = Single;
        int count = 1;         // administrations or doses; 1 for a single-item prescription
        bool executed = false; // HasExecuted: booked to the inpatient account
    };

    struct Item {
        int recordSN = -1;
        int recipeSN = -1;
        int drugSN = -1;
        QString drugName;
        QString gg;            // specification
        QString dw;            // unit
        int count = 1;
        double price = 0;
        QString usage;         // Usuage
        int groupFlag = kNoGroup;
    };
    // GroupFlag of items added to a saved prescription through the page's menu:
    // stored empty and sorted as 0.
    static constexpr int kNoGroup = -1;

    explicit RecipeStore(const QSqlDatabase &db) : m_db(db) {}

    // Why the last write was refused or failed, in the operator's language.
    QString lastError() const { return m_error; }

    // --- Values as the operator types them and the columns hold them ---------

    // A quantity or dose: a whole number from 1 to 65535.
    static bool parseCount(const QString &text, int *count);
    // A price: a finite number above 0.
    static bool parsePrice(const QString &text, double *price);
    static int advisoryLimit(); // Inhibit
    static int usageLimit();    // Usuage

    // The next prescription number (serial kind 4); -1 when none can be drawn.
    int nextRecipeSN();

    // --- Reading ---------------------------------------------------------------

    // The case's prescriptions by date, then number; `ok` false when unreadable.
    QList<Recipe> recipesOfCase(int caseNumber, bool *ok = nullptr);
    bool fetch(int recipeSN, Recipe *recipe);
    // Items in the page's order: GroupFlag (empty as 0), then key.
    QList<Item> items(int recipeSN, bool *ok = nullptr);
    // Items in table order (key): the herbal editor's, the printout's and the statistics' order.
    QList<Item> itemsInTableOrder(int recipeSN, bool *ok = nullptr);
    // Every item of the case's prescriptions in the page's order, by prescription, in one query.
    QHash<int, QList<Item>> itemsOfCase(int caseNumber, bool *ok = nullptr);
    bool hasDrug(int recipeSN, int drugSN);

    // --- Writing -----------------------------------------------------------------

    // Writes the header and its items in one transaction (the editors' save,
    // copying a favourite); false with lastError(), nothing written.
    bool addRecipe(const Recipe &recipe, const QList<Item> &items);

    enum class Change { Done, Booked, Refused, Failed };
    // Deletes the items, the favourites pointing at it and the header, in one
    // transaction, only while the prescription is not booked.
    Change deleteRecipe(int recipeSN);
    // Item menu: each only while the prescription is not booked.
    Change addItem(const Item &item);
    Change setItemCount(int itemSN, int count);
    Change setItemPrice(int itemSN, double price);
    // Refused (Refused) when it is the prescription's last item.
    Change deleteItem(int itemSN);

    // Booking is not done by these screens; the demo and tests set it.
    bool setExecuted(int recipeSN, bool executed);

private:
    bool fail(const QString &what, const QString &driverText);
    bool refuse(const QString &text);
    bool checkFits(const Recipe &recipe, const QList<Item> &items);
    Change changeItem(const QString &sql, const QString &condition, int itemSN, const QVariant &value);

    QSqlDatabase m_db;
    QString m_error;
};
