#include "core/feefiles.h"

#include "core/csv.h"
#include "core/database.h"
#include "core/feestore.h"
#include "core/pinyin.h"
#include "core/schema.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <cmath>

namespace FeeFiles {

namespace {

int limit(const char *table, const char *column)
{
    return Schema::maxLength(QString::fromLatin1(table), QString::fromLatin1(column));
}

QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QStringList header()
{
    return {QStringLiteral("Category"), QStringLiteral("CategoryPinYin"), QStringLiteral("Name"), QStringLiteral("PinYin"),
            QStringLiteral("Fee"), QStringLiteral("Unit"), QStringLiteral("InsureLevel")};
}

LibraryFiles::Report load(QSqlDatabase &db, const QByteArray &bytes, bool ownTransaction)
{
    LibraryFiles::Report report;
    const QList<Csv::Record> records = Csv::read(Csv::decode(bytes));
    if (records.isEmpty()) {
        report.error = QStringLiteral("the file is empty");
        return report;
    }
    QStringList head = records.first().fields;
    for (QString &h : head)
        h = h.trimmed();
    QHash<QString, int> column;
    for (int i = 0; i < head.size(); ++i)
        column.insert(head.at(i), i);
    for (const QString &h : header()) {
        if (!column.contains(h)) {
            report.error = QStringLiteral("the header row lacks the column %1").arg(h);
            return report;
        }
    }
    QString why;
    if (ownTransaction && !Db::beginWrite(db, &why)) {
        report.error = why;
        return report;
    }
    FeeStore store(db);
    QHash<QString, int> categories;
    QHash<QPair<int, QString>, FeeStore::Item> items;
    bool readOk = false;
    for (const FeeStore::Category &c : store.categories(&readOk)) {
        categories.insert(c.name.trimmed(), c.sn);
        for (const FeeStore::Item &i : store.items(c.sn))
            items.insert({c.sn, i.name.trimmed()}, i);
    }
    auto fail = [&](const QString &reason) {
        if (ownTransaction)
            Db::rollback(db);
        report.error = reason;
        report.added = report.updated = report.unchanged = 0;
        return report;
    };
    if (!readOk)
        return fail(QStringLiteral("the fee catalogue cannot be read"));

    for (qsizetype r = 1; r < records.size(); ++r) {
        const Csv::Record &record = records.at(r);
        auto value = [&](const char *name) {
            const int i = column.value(QString::fromLatin1(name));
            return i < record.fields.size() ? record.fields.at(i).trimmed() : QString();
        };
        auto skip = [&](const QString &reason) { report.skipped << LibraryFiles::Skip{record.line, reason}; };
        if (!record.ok) {
            skip(QStringLiteral("a quoted field is never closed"));
            continue;
        }
        const QString category = value("Category");
        if (category.isEmpty()) {
            skip(QStringLiteral("no category"));
            continue;
        }
        if (category.size() > limit("ZYBL_Fee1LevelLibrary", "Name")) {
            skip(QStringLiteral("Category is too long for its column"));
            continue;
        }
        const QString name = value("Name");
        // Check the item before a new category is written for it.
        FeeStore::Item item;
        bool isNumber = false;
        if (!name.isEmpty()) {
            item.name = name;
            item.pinYin = value("PinYin").isEmpty() ? GetPinYinInitials(name) : value("PinYin");
            item.fee = value("Fee").toDouble(&isNumber);
            item.unit = value("Unit");
            item.insureLevel = value("InsureLevel").isEmpty() ? 1 : value("InsureLevel").toInt(&isNumber);
            if (!isNumber && !value("InsureLevel").isEmpty()) {
                skip(QStringLiteral("InsureLevel is not 1, 2 or 3"));
                continue;
            }
            if (item.insureLevel < 1 || item.insureLevel > 3) {
                skip(QStringLiteral("InsureLevel is not 1, 2 or 3"));
                continue;
            }
            bool priceOk = false;
            item.fee = value("Fee").toDouble(&priceOk);
            if (!priceOk || !std::isfinite(item.fee) || item.fee <= 0) {
                skip(QStringLiteral("price is not a positive finite number"));
                continue;
            }
            if (name.size() > limit("ZYBL_Fee2LevelLibrary", "Name")) {
                skip(QStringLiteral("Name is too long for its column"));
                continue;
            }
            if (item.unit.isEmpty() || item.unit.size() > limit("ZYBL_Fee2LevelLibrary", "Unit")) {
                skip(item.unit.isEmpty() ? QStringLiteral("no unit") : QStringLiteral("Unit is too long for its column"));
                continue;
            }
        }
        int categorySN = categories.value(category, -1);
        if (categorySN < 0) {
            const QString code = value("CategoryPinYin").isEmpty() ? GetPinYinInitials(category) : value("CategoryPinYin");
            QString error;
            categorySN = store.addCategory(category, code, &error);
            if (categorySN < 0)
                return fail(error);
            categories.insert(category, categorySN);
            if (name.isEmpty()) {
                ++report.added;
                continue;
            }
        } else if (name.isEmpty()) {
            ++report.unchanged;
            continue;
        }
        if (FeeStore::isReserved(categorySN)) {
            skip(QStringLiteral("the drug fee categories take no items"));
            continue;
        }
        item.categorySN = categorySN;
        const auto found = items.constFind({categorySN, name});
        QString error;
        if (found == items.constEnd()) {
            item.sn = store.addItem(item, &error);
            if (item.sn < 0)
                return fail(error);
            items.insert({categorySN, name}, item);
            ++report.added;
            continue;
        }
        item.sn = found->sn;
        const FeeStore::Item &old = *found;
        if (FeeStore::pinYinCode(item.pinYin) == old.pinYin && item.fee == old.fee && item.unit == old.unit
            && item.insureLevel == old.insureLevel) {
            ++report.unchanged;
            continue;
        }
        if (!store.updateItem(item, &error))
            return fail(error);
        ++report.updated;
    }
    if (report.usable() == 0)
        return fail(QString()); // nothing usable: nothing written
    if (ownTransaction && !Db::commit(db, &why))
        return fail(why);
    return report;
}

QByteArray exportCsv(const QSqlDatabase &db, QString *error)
{
    FeeStore store(db);
    bool ok = false;
    const QList<FeeStore::Category> categories = store.categories(&ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("the fee catalogue cannot be read");
        return QByteArray();
    }
    QStringList lines{Csv::line(header())};
    for (const FeeStore::Category &c : categories) {
        const QList<FeeStore::Item> items = store.items(c.sn, &ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("the fee catalogue cannot be read");
            return QByteArray();
        }
        if (items.isEmpty())
            lines << Csv::line({c.name.trimmed(), c.pinYin, QString(), QString(), QString(), QString(), QString()});
        for (const FeeStore::Item &i : items)
            lines << Csv::line({c.name.trimmed(), c.pinYin, i.name, i.pinYin, numberText(i.fee), i.unit,
                                QString::number(i.insureLevel)});
    }
    // Line ends as the other library exports write them (RFC 4180).
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QByteArray embedded()
{
    QFile file(QStringLiteral(":/data/fees.csv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace FeeFiles
