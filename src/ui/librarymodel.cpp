#include "ui/librarymodel.h"

#include "core/database.h"
#include "core/fieldtext.h"
#include "core/textutil.h"

LibraryModel::LibraryModel(const QSqlDatabase &db, const char *table, const char *orderColumn, QList<Column> columns,
                           QObject *parent)
    : QAbstractTableModel(parent), m_store(db), m_columns(std::move(columns))
{
    m_list.table = table;
    m_list.orderColumn = orderColumn;
    m_keyColumn = QString::fromLatin1(LibraryStore::keyColumn(table));
    for (const Column &c : std::as_const(m_columns))
        m_list.columns << c.name;
    restart();
}

void LibraryModel::setSearch(const QString &column, const QString &text, bool prefix)
{
    m_list.searchColumn = column;
    m_list.text = text;
    m_list.prefix = prefix;
    restart();
}

void LibraryModel::setEqual(const QString &column, const QVariant &value)
{
    m_list.equalColumn = column;
    m_list.equalValue = value;
    restart();
}

void LibraryModel::reload()
{
    restart();
}

void LibraryModel::restart()
{
    beginResetModel();
    m_pages.clear();
    m_count = m_store.count(m_list);
    endResetModel();
}

int LibraryModel::locate(const QString &column, const QString &prefix)
{
    return m_store.locate(m_list, column, prefix);
}

const LibraryStore::Record *LibraryModel::record(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const int page = row / kPage;
    auto it = m_pages.constFind(page);
    if (it == m_pages.constEnd()) {
        if (m_pages.size() > 64) // a long scroll keeps only the pages around it
            m_pages.clear();
        it = m_pages.insert(page, m_store.rows(m_list, page * kPage, kPage));
    }
    const int inPage = row % kPage;
    return inPage < it->size() ? &it->at(inPage) : nullptr;
}

int LibraryModel::key(int row) const
{
    const LibraryStore::Record *r = record(row);
    return r ? r->value(m_keyColumn).toInt() : -1;
}

int LibraryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int LibraryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant LibraryModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || index.column() < 0 || index.column() >= m_columns.size())
        return QVariant();
    const LibraryStore::Record *r = record(index.row());
    if (!r)
        return QVariant();
    const Column &c = m_columns.at(index.column());
    const QVariant value = r->value(c.name);
    switch (c.format) {
    case Format::Price:
        return value.isNull() ? QString() : FieldText::Price(value.toDouble());
    case Format::DateTimeMinutes: {
        const QDateTime when = Db::dateTimeFromDb(value);
        return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
    }
    case Format::Dispensed:
        return value.toInt() != 0 ? QStringLiteral("划价取药") : QStringLiteral("未取药");
    case Format::RecipeType:
        return FieldText::RecipeType(value.isNull() ? -1 : value.toInt());
    case Format::Text:
        break;
    }
    // Memos show their first line; the whole text is in the record.
    QString text = TrimRight(value.toString());
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    return nl < 0 ? text : text.left(nl) + QStringLiteral(" ...");
}

QVariant LibraryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns.at(section).title;
}
