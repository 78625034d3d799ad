#pragma once

#include "core/librarystore.h"

#include <QAbstractTableModel>
#include <QHash>

// One library table in a grid, read a page at a time where the view looks, so
// that a list of tens of thousands of drugs opens and narrows at once.
class LibraryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Format {
        Text,
        Price,
        DateTimeMinutes, // "yyyy-MM-dd hh:mm"
        Dispensed,       // HasExecuted as "划价取药" / "未取药"
        RecipeType,      // TypeFlag as "单项处方", "组合处方", "中药处方", else "不详"
    };
    struct Column {
        QString name;  // column of the table
        QString title; // header
        Format format = Format::Text;
    };

    LibraryModel(const QSqlDatabase &db, const char *table, const char *orderColumn, QList<Column> columns,
                 QObject *parent = nullptr);

    // Narrows to rows whose `column` contains (or starts with) `text`; an empty
    // column lists every row.
    void setSearch(const QString &column, const QString &text, bool prefix);
    // Only rows whose `column` equals `value` (a formula's components, a department's beds).
    void setEqual(const QString &column, const QVariant &value);
    // Reads everything again (after a change).
    void reload();
    // Row index of the first row whose `column` starts with `prefix`, -1 when none.
    int locate(const QString &column, const QString &prefix);

    // The whole record of a row (every column listed, and the key); nullptr outside.
    const LibraryStore::Record *record(int row) const;
    int key(int row) const;
    QString keyColumn() const { return m_keyColumn; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static constexpr int kPage = 100;

private:
    void restart();

    mutable LibraryStore m_store;
    LibraryStore::List m_list;
    QList<Column> m_columns;
    QString m_keyColumn;
    int m_count = 0;
    mutable QHash<int, QList<LibraryStore::Record>> m_pages;
};
