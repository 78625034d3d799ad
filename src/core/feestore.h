#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The two-level catalogue of inpatient charges: fee categories
// (ZYBL_Fee1LevelLibrary) and the items charged under them (ZYBL_Fee2LevelLibrary).
class FeeStore
{
public:
    explicit FeeStore(const QSqlDatabase &db) : m_db(db) {}

    struct Category {
        int sn = -1;
        QString name;
        QString pinYin;
    };
    struct Item {
        int sn = -1;
        int categorySN = -1;
        QString name;
        QString pinYin;
        double fee = 0;
        QString unit;
        int insureLevel = 1; // 1 保险甲, 2 保险乙, 3 保险丙
    };

    // The herbal and Western drug fee categories, kept for charging drugs.
    static bool isReserved(int categorySN);
    // "保险甲", "保险乙", "保险丙"; empty for any other class.
    static QString insureName(int level);
    // Pinyin codes are kept upper case and cut to their column (fee entry searches them in upper case).
    static QString pinYinCode(const QString &text);

    QList<Category> categories(bool *ok = nullptr);
    QList<Item> items(int categorySN, bool *ok = nullptr);

    // The new key, or -1 with the reason in `error` (a name too long for its column, a database failure).
    int addCategory(const QString &name, const QString &pinYin, QString *error);
    // Refused under a reserved category and for a price that is not a positive finite number.
    int addItem(const Item &item, QString *error);

    // Changes an item's code, price, unit and class (the catalogue file); false on failure.
    bool updateItem(const Item &item, QString *error);

    enum class Result { Done, Reserved, InUse, Failed };
    // A category goes with its items, in one transaction; refused while charges name it or one of its items.
    Result deleteCategory(int categorySN, QString *error);
    // Refused while charges name the item.
    Result deleteItem(int itemSN, QString *error);

private:
    QSqlDatabase m_db;
};
