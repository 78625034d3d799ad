#pragma once

#include "recipe/recipestore.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// A doctor's favourite prescriptions (ZYBL_FavoriteRecipe) and their folders
// (ZYBL_FavoriteRecipeGroup). Every change names the doctor making it and
// touches only that doctor's rows, checked in the statement itself.
class FavoriteStore
{
public:
    static constexpr int kRoot = -1; // the owner's root folder

    struct Folder {
        int recordSN = -1;
        int ownerSN = -1;
        QString name;
        int fatherSN = kRoot;
    };

    struct Favorite {
        int recordSN = -1;
        QString name;
        int recipeSN = -1;
        int ownerSN = -1;
        bool shared = false;
        QString comment;
        int groupSN = kRoot;
    };

    explicit FavoriteStore(const QSqlDatabase &db) : m_db(db) {}

    // Why the last call was refused or failed, in the operator's language.
    QString lastError() const { return m_error; }

    static int nameLimit();        // Name of a favourite
    static int commentLimit();     // Comment
    static int folderNameLimit();  // Name of a folder

    // --- Reading (each false / empty with `ok` false when unreadable) ---------

    QList<Folder> folders(int ownerSN, int fatherSN, bool *ok = nullptr);
    // The owner's favourites in the root folder, and every other doctor's shared ones.
    QList<Favorite> rootFavorites(int ownerSN, bool *ok = nullptr);
    QList<Favorite> favoritesIn(int ownerSN, int folderSN, bool *ok = nullptr);
    // All of the owner's favourites, in every folder.
    QList<Favorite> ownFavorites(int ownerSN, bool *ok = nullptr);
    bool fetch(int favoriteSN, Favorite *favorite);

    // --- Changes of one's own folders and favourites ------------------------------

    // The new folder's key; -1 with lastError().
    int addFolder(int ownerSN, const QString &name, int fatherSN);
    // Its sub-folders and favourites move up to its parent first; all in one transaction.
    bool deleteFolder(int ownerSN, int folderSN);
    // Into another of the owner's folders or the root; never under itself or one of its descendants.
    bool moveFolder(int ownerSN, int folderSN, int targetSN);
    bool moveFavorite(int ownerSN, int favoriteSN, int targetSN);
    // The new favourite's key; -1 with lastError(). The prescription must exist.
    int addFavorite(int ownerSN, const QString &name, const QString &comment, int recipeSN, int groupSN);
    bool deleteFavorite(int ownerSN, int favoriteSN);
    bool setShared(int ownerSN, int favoriteSN, bool shared);

    // A new prescription of the case from the favourite's template, header and
    // items read now and written in one transaction under `recipeSN`. A template
    // whose header is gone gives a single-item prescription of the items still found.
    bool copyToCase(int favoriteSN, int recipeSN, int caseNumber, const QString &patientName, int doctorSN,
                    const QString &doctorName, const QDateTime &at);

private:
    bool fail(const QString &what, const QString &driverText);
    bool refuse(const QString &text);
    bool ownsFolder(int ownerSN, int folderSN);
    bool exec(const QString &sql, const QList<QPair<QString, QVariant>> &values, int *affected = nullptr);

    QSqlDatabase m_db;
    QString m_error;
};
