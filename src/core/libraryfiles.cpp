#include "core/libraryfiles.h"

#include "core/corestore.h"
#include "core/csv.h"
#include "core/database.h"
#include "core/feefiles.h"
#include "core/feestore.h"
#include "core/knowledgefiles.h"
#include "core/librarystore.h"
#include "core/pinyin.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <cmath>

namespace LibraryFiles {

namespace {

using Record = LibraryStore::Record;

struct KindInfo {
    Kind kind;
    const char *name;
    const char *table;
    const char *file; // in data/
    QStringList header;
    const char *nameColumn;   // identifies a row when the key is missing
    const char *pinyinColumn; // computed from the name when empty
    const char *priceColumn;
    int serialKind; // -1: autoincrement key
};

const QList<KindInfo> &kinds()
{
    static const QList<KindInfo> list = {
        {Kind::Drugs, "drugs", LibraryStore::kDrugs, "drugs.csv",
         {"DrugSN", "DrugName", "PinYin", "WuBi", "Latin", "GG", "DW", "UnitPrice", "Usuage", "Inhibit", "Memo"},
         "DrugName", "PinYin", "UnitPrice", 1},
        {Kind::Herbs, "herbs", LibraryStore::kHerbs, "herbs.csv",
         {"DrugSN", "MC", "PY", "WuBi", "DJ", "DW", "GG", "TypeName", "QTMC", "XWGJ", "GX", "XYSYZ", "YF", "ZYSX", "CKSM"},
         "MC", "PY", "DJ", 2},
        {Kind::HerbTypes, "herb-types", LibraryStore::kHerbTypes, "herb-types.csv", {"RecordSN", "Name", "Memo"}, "Name",
         nullptr, nullptr, -1},
        {Kind::Formulas, "formulas", LibraryStore::kFormulas, "formulas.csv",
         {"RecordSN", "MC", "PY", "WuBi", "GY", "GX", "XYSYZ", "YF", "ZYSX", "CKSM", "Components"}, "MC", "PY", nullptr, 3},
        {Kind::Templates, "templates", LibraryStore::kTemplates, "templates.csv", {"RecordSN", "Name", "Usuage", "Inhibit"},
         "Name", nullptr, nullptr, -1},
        {Kind::Beds, "beds", LibraryStore::kBeds, nullptr, {"RecordSN", "SectionName", "WardName", "BedName", "Memo"},
         nullptr, nullptr, nullptr, -1},
    };
    return list;
}

const KindInfo &info(Kind kind)
{
    for (const KindInfo &k : kinds()) {
        if (k.kind == kind)
            return k;
    }
    Q_UNREACHABLE();
}

QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool sameValue(const QVariant &stored, const QVariant &wanted)
{
    if (wanted.metaType().id() == QMetaType::Double)
        return !stored.isNull() && stored.toDouble() == wanted.toDouble();
    if (wanted.metaType().id() == QMetaType::Int)
        return !stored.isNull() && stored.toInt() == wanted.toInt();
    return stored.toString() == wanted.toString();
}

struct Component {
    int herbSN;
    QString name;
    int dose;
    QString unit;
};

// Loads the records of one file; the caller holds the transaction.
class Loader
{
public:
    Loader(QSqlDatabase &db, Kind kind) : m_db(db), m_store(db), m_info(info(kind)) {}

    Report run(const QByteArray &bytes)
    {
        Report report;
        const QList<Csv::Record> records = Csv::read(Csv::decode(bytes));
        if (records.isEmpty()) {
            report.error = QStringLiteral("the file is empty");
            return report;
        }
        // The header names the columns; their order is free.
        QHash<QString, int> column;
        const Csv::Record &head = records.first();
        for (int i = 0; i < head.fields.size(); ++i)
            column.insert(head.fields.at(i).trimmed(), i);
        QStringList missing;
        for (const QString &c : m_info.header) {
            if (!column.contains(c))
                missing << c;
        }
        if (!missing.isEmpty()) {
            report.error = QStringLiteral("the header row lacks %1 (expected: %2)")
                               .arg(missing.join(QStringLiteral(", ")), m_info.header.join(QLatin1Char(',')));
            return report;
        }
        if (m_info.kind == Kind::Herbs) {
            for (const Record &t : m_store.herbTypes())
                m_types.insert(t.value(QStringLiteral("Name")).toString().trimmed(), t.value(QStringLiteral("RecordSN")).toInt());
        }
        if (m_info.kind == Kind::Beds) {
            for (const LibraryStore::Section &s : m_store.sections())
                m_sections.insert(s.name, s.sectionSN);
        }
        const char *key = LibraryStore::keyColumn(m_info.table);
        // Numbers drawn for lines without a key come after every key the file gives.
        if (m_info.serialKind >= 0) {
            int maxGiven = -1;
            for (qsizetype r = 1; r < records.size(); ++r) {
                bool ok = false;
                const int k = records.at(r).fields.value(column.value(QString::fromLatin1(key))).trimmed().toInt(&ok);
                if (ok)
                    maxGiven = qMax(maxGiven, k);
            }
            if (maxGiven >= 0 && !m_store.raiseCounter(m_info.serialKind, maxGiven + 1)) {
                report.error = m_store.lastError();
                return report;
            }
        }
        bool explicitKeys = false;
        QHash<int, int> keysSeen;
        QHash<QString, int> namesSeen;
        int maxKey = -1;
        for (qsizetype r = 1; r < records.size(); ++r) {
            const Csv::Record &rec = records.at(r);
            const auto skip = [&](const QString &reason) { report.skipped.append({rec.line, reason}); };
            if (!rec.ok) {
                skip(QStringLiteral("unterminated quote"));
                continue;
            }
            if (rec.fields.size() > head.fields.size()) {
                skip(QStringLiteral("more fields than the header (quote a value that contains a comma)"));
                continue;
            }
            const auto field = [&](const QString &name) { return rec.fields.value(column.value(name)).trimmed(); };

            // The key, when the line gives one.
            int given = -1;
            const QString keyText = field(QString::fromLatin1(key));
            if (!keyText.isEmpty()) {
                bool ok = false;
                given = keyText.toInt(&ok);
                if (!ok || given < 0) {
                    skip(QStringLiteral("%1 is not a whole number: %2").arg(QString::fromLatin1(key), keyText));
                    continue;
                }
            }
            Record record;
            QString why;
            if (!buildRecord(field, &record, &why)) {
                skip(why);
                continue;
            }
            const QString tooLong = LibraryStore::tooLongColumn(m_info.table, record);
            if (!tooLong.isEmpty()) {
                skip(QStringLiteral("%1 longer than %2 characters")
                         .arg(tooLong)
                         .arg(LibraryStore::limit(m_info.table, tooLong.toLatin1().constData())));
                continue;
            }
            const QString identity = identityOf(record);
            if (given >= 0 && keysSeen.contains(given)) {
                skip(QStringLiteral("duplicate %1 %2 (first on line %3)").arg(QString::fromLatin1(key)).arg(given).arg(keysSeen.value(given)));
                continue;
            }
            if (namesSeen.contains(identity)) {
                skip(QStringLiteral("duplicate %1 (first on line %2)").arg(identity).arg(namesSeen.value(identity)));
                continue;
            }

            // Which row it is: the key's, else the name's, else a new one.
            int target = -1;
            Record stored;
            if (given >= 0 && m_store.fetch(m_info.table, given, &stored))
                target = given;
            else if ((target = existingByIdentity(record)) >= 0)
                m_store.fetch(m_info.table, target, &stored);
            if (target >= 0 && keysSeen.contains(target)) {
                skip(QStringLiteral("duplicate: line %1 already named that row").arg(keysSeen.value(target)));
                continue;
            }
            bool changed = true;
            if (target >= 0) {
                changed = false;
                for (auto it = record.constBegin(); it != record.constEnd(); ++it)
                    changed = changed || !sameValue(stored.value(it.key()), it.value());
                record.insert(QString::fromLatin1(key), target);
                if (changed && !m_store.update(m_info.table, record))
                    return failure(report, rec.line);
            } else {
                target = given;
                if (target < 0 && m_info.serialKind >= 0) {
                    target = CoreStoreNext();
                    if (target < 0) {
                        report.error = QStringLiteral("line %1: no serial number could be drawn").arg(rec.line);
                        return report;
                    }
                }
                if (target >= 0)
                    record.insert(QString::fromLatin1(key), target);
                if (target < 0) {
                    if (explicitKeys && !m_store.syncAutoKey(m_info.table))
                        return failure(report, rec.line);
                    explicitKeys = false;
                    const int added = insertAuto(record);
                    if (added < 0)
                        return failure(report, rec.line);
                    target = added;
                } else if (!m_store.insert(m_info.table, record)) {
                    return failure(report, rec.line);
                } else {
                    explicitKeys = explicitKeys || m_info.serialKind < 0;
                }
            }
            if (m_info.kind == Kind::Formulas) {
                bool componentsChanged = false;
                if (!storeComponents(target, &componentsChanged))
                    return failure(report, rec.line);
                changed = changed || componentsChanged;
            }
            if (m_info.kind == Kind::HerbTypes)
                m_types.insert(record.value(QStringLiteral("Name")).toString(), target);
            keysSeen.insert(target, rec.line);
            namesSeen.insert(identity, rec.line);
            maxKey = qMax(maxKey, target);
            if (stored.isEmpty())
                ++report.added;
            else if (changed)
                ++report.updated;
            else
                ++report.unchanged;
        }
        if (report.usable() == 0)
            return report;
        // Serial counters and identities move past every key written.
        if (m_info.serialKind >= 0 && maxKey >= 0 && !m_store.raiseCounter(m_info.serialKind, maxKey + 1))
            report.error = m_store.lastError();
        else if (m_info.serialKind < 0 && !m_store.syncAutoKey(m_info.table))
            report.error = m_store.lastError();
        return report;
    }

private:
    Report failure(Report report, int line)
    {
        report.error = QStringLiteral("line %1: %2").arg(line).arg(m_store.lastError());
        return report;
    }

    int CoreStoreNext() { return CoreStore(m_db).nextSN(m_info.serialKind); }

    int insertAuto(const Record &record)
    {
        if (m_info.kind == Kind::HerbTypes)
            return m_store.addHerbType(record.value(QStringLiteral("Name")).toString(),
                                       record.value(QStringLiteral("Memo")).toString());
        if (m_info.kind == Kind::Beds)
            return m_store.addBed(record.value(QStringLiteral("SectionSN")).toInt(),
                                  record.value(QStringLiteral("BedName")).toString(),
                                  record.value(QStringLiteral("WardName")).toString(),
                                  record.value(QStringLiteral("Memo")).toString());
        // Templates.
        if (!m_store.insert(m_info.table, record))
            return -1;
        return m_store.keyWhere(m_info.table, "Name", record.value(QStringLiteral("Name")));
    }

    QString identityOf(const Record &record) const
    {
        if (m_info.kind == Kind::Beds)
            return QStringLiteral("bed %1/%2/%3")
                .arg(record.value(QStringLiteral("SectionSN")).toInt())
                .arg(record.value(QStringLiteral("WardName")).toString(), record.value(QStringLiteral("BedName")).toString());
        return record.value(QString::fromLatin1(m_info.nameColumn)).toString();
    }

    int existingByIdentity(const Record &record)
    {
        if (m_info.kind != Kind::Beds)
            return m_store.keyWhere(m_info.table, m_info.nameColumn, record.value(QString::fromLatin1(m_info.nameColumn)));
        for (const Record &bed : m_store.beds(record.value(QStringLiteral("SectionSN")).toInt())) {
            if (bed.value(QStringLiteral("WardName")).toString() == record.value(QStringLiteral("WardName")).toString()
                && bed.value(QStringLiteral("BedName")).toString() == record.value(QStringLiteral("BedName")).toString())
                return bed.value(QStringLiteral("RecordSN")).toInt();
        }
        return -1;
    }

    bool buildRecord(const std::function<QString(const QString &)> &field, Record *record, QString *why)
    {
        for (const QString &c : m_info.header) {
            if (c == QLatin1String(LibraryStore::keyColumn(m_info.table)) || c == QLatin1String("Components")
                || (m_info.kind == Kind::Beds && c == QLatin1String("SectionName")))
                continue;
            record->insert(c, field(c));
        }
        if (m_info.nameColumn && field(QString::fromLatin1(m_info.nameColumn)).isEmpty()) {
            *why = QStringLiteral("%1 is empty").arg(QString::fromLatin1(m_info.nameColumn));
            return false;
        }
        if (m_info.pinyinColumn && field(QString::fromLatin1(m_info.pinyinColumn)).isEmpty()) {
            const QString name = field(QString::fromLatin1(m_info.nameColumn));
            record->insert(QString::fromLatin1(m_info.pinyinColumn),
                           // Trimmed as a field read from a file is, so the row exports and loads back unchanged.
                           LibraryStore::fitted(m_info.table, m_info.pinyinColumn, GetPinYinInitials(name).trimmed()).trimmed());
        }
        if (m_info.priceColumn) {
            double price = 0;
            const QString text = field(QString::fromLatin1(m_info.priceColumn));
            if (!LibraryStore::parsePrice(text, &price)) {
                *why = QStringLiteral("%1 is not a positive finite number: %2").arg(QString::fromLatin1(m_info.priceColumn), text);
                return false;
            }
            record->insert(QString::fromLatin1(m_info.priceColumn), price);
        }
        if (m_info.kind == Kind::Herbs) {
            const QString typeName = field(QStringLiteral("TypeName"));
            if (typeName.isEmpty()) {
                record->insert(QStringLiteral("TypeSN"), -1);
            } else if (!m_types.contains(typeName)) {
                *why = QStringLiteral("unknown category %1").arg(typeName);
                return false;
            } else {
                record->insert(QStringLiteral("TypeSN"), m_types.value(typeName));
            }
        }
        if (m_info.kind == Kind::Beds) {
            const QString section = field(QStringLiteral("SectionName"));
            if (!m_sections.contains(section)) {
                *why = QStringLiteral("unknown department %1").arg(section);
                return false;
            }
            record->insert(QStringLiteral("SectionSN"), m_sections.value(section));
            if (field(QStringLiteral("BedName")).isEmpty()) {
                *why = QStringLiteral("BedName is empty");
                return false;
            }
        }
        if (m_info.kind == Kind::Formulas)
            return parseComponents(field(QStringLiteral("Components")), why);
        return true;
    }

    bool parseComponents(const QString &text, QString *why)
    {
        m_components.clear();
        QSet<int> herbs;
        const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            if (part.trimmed().isEmpty())
                continue;
            const QStringList bits = part.split(QLatin1Char(':'));
            if (bits.size() < 2 || bits.size() > 3) {
                *why = QStringLiteral("component is not herb:dose:unit: %1").arg(part.trimmed());
                return false;
            }
            const QString name = bits.at(0).trimmed();
            int herbSN = m_herbs.value(name, -2);
            if (herbSN == -2) {
                herbSN = m_store.keyWhere(LibraryStore::kHerbs, "MC", name);
                m_herbs.insert(name, herbSN);
            }
            if (herbSN < 0) {
                *why = QStringLiteral("unknown herb in a formula: %1").arg(name);
                return false;
            }
            int dose = 0;
            if (!LibraryStore::parseDose(bits.at(1), &dose)) {
                *why = QStringLiteral("dose of %1 is not a whole number from 1 to 65535: %2").arg(name, bits.at(1).trimmed());
                return false;
            }
            const QString unit = bits.value(2).trimmed();
            const int unitLimit = LibraryStore::limit(LibraryStore::kComponents, "ZYUnit");
            if (unit.size() > unitLimit) {
                *why = QStringLiteral("unit of %1 longer than %2 characters").arg(name).arg(unitLimit);
                return false;
            }
            if (name.size() > LibraryStore::limit(LibraryStore::kComponents, "ZYName")) {
                *why = QStringLiteral("herb name %1 too long for a component").arg(name);
                return false;
            }
            if (herbs.contains(herbSN)) {
                *why = QStringLiteral("duplicate herb %1 in the formula").arg(name);
                return false;
            }
            herbs.insert(herbSN);
            m_components.append({herbSN, name, dose, unit});
        }
        return true;
    }

    bool storeComponents(int formulaSN, bool *changed)
    {
        const QList<Record> current = m_store.components(formulaSN);
        bool same = current.size() == m_components.size();
        for (qsizetype i = 0; same && i < current.size(); ++i) {
            const Record &c = current.at(i);
            const Component &w = m_components.at(i);
            same = c.value(QStringLiteral("ZYSN")).toInt() == w.herbSN && c.value(QStringLiteral("ZYValue")).toInt() == w.dose
                   && c.value(QStringLiteral("ZYUnit")).toString() == w.unit
                   && c.value(QStringLiteral("ZYName")).toString() == w.name;
        }
        *changed = !same;
        if (same)
            return true;
        QList<Record> rows;
        for (const Component &w : std::as_const(m_components))
            rows << Record{{QStringLiteral("ZYSN"), w.herbSN}, {QStringLiteral("ZYName"), w.name},
                           {QStringLiteral("ZYValue"), w.dose}, {QStringLiteral("ZYUnit"), w.unit}};
        return m_store.replaceComponents(formulaSN, rows);
    }

    QSqlDatabase &m_db;
    LibraryStore m_store;
    const KindInfo &m_info;
    QHash<QString, int> m_types;
    QHash<QString, int> m_sections;
    QHash<QString, int> m_herbs;
    QList<Component> m_components;
};

} // namespace

QString kindName(Kind kind)
{
    return QString::fromLatin1(info(kind).name);
}

bool kindFromName(const QString &name, Kind *kind)
{
    for (const KindInfo &k : kinds()) {
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

QStringList kindNames()
{
    QStringList names;
    for (const KindInfo &k : kinds())
        names << QString::fromLatin1(k.name);
    return names;
}

QStringList header(Kind kind)
{
    return info(kind).header;
}

Report load(QSqlDatabase &db, Kind kind, const QByteArray &bytes)
{
    Report report;
    QString why;
    if (!Db::beginWrite(db, &why)) {
        report.error = why;
        return report;
    }
    LibraryStore lock(db);
    if (!lock.lockForLoading()) {
        Db::rollback(db);
        report.error = lock.lastError();
        return report;
    }
    report = Loader(db, kind).run(bytes);
    if (!report.error.isEmpty() || report.usable() == 0) {
        Db::rollback(db);
        return report;
    }
    if (!Db::commit(db, &why)) {
        Db::rollback(db);
        report.error = why;
    }
    return report;
}

QByteArray exportCsv(const QSqlDatabase &db, Kind kind, QString *error)
{
    const KindInfo &k = info(kind);
    LibraryStore store(db);
    LibraryStore::List list;
    list.table = k.table;
    QStringList columns;
    for (const QString &c : k.header) {
        if (c != QLatin1String("Components") && c != QLatin1String("SectionName"))
            columns << c;
    }
    if (kind == Kind::Beds)
        columns << QStringLiteral("SectionSN");
    list.columns = columns;
    QHash<int, QString> sections;
    if (kind == Kind::Beds) {
        for (const LibraryStore::Section &s : store.sections())
            sections.insert(s.sectionSN, s.name);
    }
    QString out = k.header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    const QList<Record> rows = store.rows(list, 0, INT_MAX);
    if (rows.isEmpty() && store.count(k.table) > 0) {
        if (error)
            *error = store.lastError();
        return QByteArray();
    }
    for (const Record &r : rows) {
        QStringList fields;
        for (const QString &c : k.header) {
            QString value;
            if (c == QLatin1String("Components")) {
                QStringList parts;
                for (const Record &comp : store.components(r.value(QStringLiteral("RecordSN")).toInt()))
                    parts << QStringLiteral("%1:%2:%3")
                                 .arg(comp.value(QStringLiteral("ZYName")).toString())
                                 .arg(comp.value(QStringLiteral("ZYValue")).toInt())
                                 .arg(comp.value(QStringLiteral("ZYUnit")).toString());
                value = parts.join(QLatin1Char(';'));
            } else if (c == QLatin1String("SectionName")) {
                value = sections.value(r.value(QStringLiteral("SectionSN")).toInt());
            } else if (k.priceColumn && c == QLatin1String(k.priceColumn)) {
                value = r.value(c).isNull() ? QString() : numberText(r.value(c).toDouble());
            } else {
                value = r.value(c).toString();
            }
            fields << Csv::field(value);
        }
        out += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QByteArray embedded(Kind kind)
{
    const char *file = info(kind).file;
    if (!file)
        return QByteArray();
    QFile f(QStringLiteral(":/data/") + QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool loadStarter(QSqlDatabase &db, QString *error, QStringList *skipped, bool *loaded)
{
    if (loaded)
        *loaded = false;
    QString why;
    if (!Db::beginWrite(db, &why)) {
        if (error)
            *error = why;
        return false;
    }
    LibraryStore store(db);
    // Two workstations starting on a new server at once: one loads, the other then finds the tables filled.
    if (!store.lockForLoading()) {
        Db::rollback(db);
        if (error)
            *error = store.lastError();
        return false;
    }
    bool any = false;
    for (const Kind kind : {Kind::HerbTypes, Kind::Herbs, Kind::Formulas, Kind::Drugs, Kind::Templates}) {
        const QByteArray bytes = embedded(kind);
        if (bytes.isEmpty() || store.count(info(kind).table) > 0)
            continue;
        const Report report = Loader(db, kind).run(bytes);
        if (!report.error.isEmpty()) {
            Db::rollback(db);
            if (error)
                *error = kindName(kind) + QStringLiteral(": ") + report.error;
            return false;
        }
        if (skipped) {
            for (const Skip &s : report.skipped)
                *skipped << QStringLiteral("%1 line %2: %3").arg(kindName(kind)).arg(s.line).arg(s.reason);
        }
        any = any || report.usable() > 0;
    }
    // The fee catalogue: its two drug categories are there from the start, so it counts as empty without items.
    FeeStore fees(db);
    bool hasItems = false;
    bool readOk = false;
    for (const FeeStore::Category &c : fees.categories(&readOk))
        hasItems = hasItems || !fees.items(c.sn).isEmpty();
    if (readOk && !hasItems && !FeeFiles::embedded().isEmpty()) {
        const Report report = FeeFiles::load(db, FeeFiles::embedded(), false);
        if (!report.error.isEmpty()) {
            Db::rollback(db);
            if (error)
                *error = QStringLiteral("fees: ") + report.error;
            return false;
        }
        if (skipped) {
            for (const Skip &s : report.skipped)
                *skipped << QStringLiteral("fees line %1: %2").arg(s.line).arg(s.reason);
        }
        any = any || report.usable() > 0;
    }
    // The advisor's knowledge, its patterns linked to the formulary just loaded.
    bool knowledge = false;
    if (!KnowledgeFiles::loadStarter(db, &why, skipped, &knowledge)) {
        Db::rollback(db);
        if (error)
            *error = QStringLiteral("knowledge: ") + why;
        return false;
    }
    any = any || knowledge;
    if (!Db::commit(db, &why)) {
        Db::rollback(db);
        if (error)
            *error = why;
        return false;
    }
    if (loaded)
        *loaded = any;
    return true;
}

} // namespace LibraryFiles
