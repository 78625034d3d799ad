#include "core/knowledgefiles.h"

#include "core/csv.h"
#include "core/gbk.h"
#include "core/librarystore.h"
#include "core/pinyin.h"

#include <QFile>
#include <QHash>

namespace KnowledgeFiles {

namespace {

using Record = LibraryStore::Record;

const char *const kXY = "ZYBL_ZD_XYDesease";
const char *const kZY = "ZYBL_ZD_ZYDesease";
const char *const kBZ = "ZYBL_ZD_ZYBZSZ";

// The records of a file after its header, as column name -> text.
struct Table {
    QList<QHash<QString, QString>> rows;
    QList<int> lines;
    QString error;
};

Table readTable(const QString &file, const QStringList &header)
{
    Table t;
    const QList<Csv::Record> records = Csv::read(Csv::decode(embedded(file)));
    if (records.isEmpty())
        return t; // not built in: nothing to load
    QHash<QString, int> column;
    for (int i = 0; i < records.first().fields.size(); ++i)
        column.insert(records.first().fields.at(i).trimmed(), i);
    for (const QString &c : header) {
        if (!column.contains(c)) {
            t.error = file + QStringLiteral(": the header row lacks ") + c;
            return t;
        }
    }
    for (qsizetype r = 1; r < records.size(); ++r) {
        QHash<QString, QString> row;
        for (const QString &c : header)
            row.insert(c, records.at(r).fields.value(column.value(c)).trimmed());
        t.rows << row;
        t.lines << records.at(r).line;
    }
    return t;
}

QString pinyinOf(const QString &given, const QString &name, const char *table, const char *column)
{
    return LibraryStore::fitted(table, column, given.isEmpty() ? GetPinYinInitials(name) : given.toUpper());
}

} // namespace

QByteArray embedded(const QString &file)
{
    QFile f(QStringLiteral(":/data/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QByteArray reasonBytes(const QString &text)
{
    return Gbk::toGb18030(text);
}

QString reasonText(const QByteArray &bytes)
{
    return Gbk::fromGb18030(bytes);
}

bool loadStarter(const QSqlDatabase &db, QString *error, QStringList *skipped, bool *loaded)
{
    LibraryStore store(db);
    bool any = false;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    auto skip = [&](const QString &file, int line, const QString &why) {
        if (skipped)
            *skipped << QStringLiteral("%1 line %2: %3").arg(file).arg(line).arg(why);
    };

    if (store.count(kXY) == 0) {
        const QString file = QStringLiteral("xy-diseases.csv");
        const Table t = readTable(file, {"MC", "PY", "BYBJ", "LCBX", "ZDBZ", "ZLFA", "CKSM"});
        if (!t.error.isEmpty())
            return fail(t.error);
        for (qsizetype i = 0; i < t.rows.size(); ++i) {
            const auto &row = t.rows.at(i);
            if (row.value("MC").isEmpty()) {
                skip(file, t.lines.at(i), QStringLiteral("no name"));
                continue;
            }
            Record r;
            r.insert("MC", row.value("MC"));
            r.insert("PY", pinyinOf(row.value("PY"), row.value("MC"), kXY, "PY"));
            for (const char *c : {"BYBJ", "LCBX", "ZDBZ", "ZLFA", "CKSM"})
                r.insert(QString::fromLatin1(c), row.value(QString::fromLatin1(c)));
            r.insert("BookMark", QString());
            if (!store.insert(kXY, r))
                return fail(file + QStringLiteral(": ") + store.lastError());
            any = true;
        }
    }

    if (store.count(kZY) == 0 && store.count(kBZ) == 0) {
        const QString diseaseFile = QStringLiteral("zy-diseases.csv");
        const Table diseases = readTable(diseaseFile, {"Name", "PinYin", "Reason", "Memo"});
        if (!diseases.error.isEmpty())
            return fail(diseases.error);
        QHash<QString, int> diseaseKeys;
        for (qsizetype i = 0; i < diseases.rows.size(); ++i) {
            const auto &row = diseases.rows.at(i);
            const QString name = row.value("Name");
            if (name.isEmpty() || diseaseKeys.contains(name)) {
                skip(diseaseFile, diseases.lines.at(i), name.isEmpty() ? QStringLiteral("no name") : QStringLiteral("named twice"));
                continue;
            }
            Record r;
            r.insert("Name", name);
            r.insert("PinYin", pinyinOf(row.value("PinYin"), name, kZY, "PinYin"));
            r.insert("Reason", reasonBytes(row.value("Reason")));
            r.insert("Memo", row.value("Memo"));
            if (!store.insert(kZY, r))
                return fail(diseaseFile + QStringLiteral(": ") + store.lastError());
            diseaseKeys.insert(name, store.keyWhere(kZY, "Name", name));
            any = true;
        }

        const QString patternFile = QStringLiteral("zy-patterns.csv");
        const Table patterns = readTable(patternFile, {"Disease", "Name", "ZH", "FX", "ZF", "FJ"});
        if (!patterns.error.isEmpty())
            return fail(patterns.error);
        for (qsizetype i = 0; i < patterns.rows.size(); ++i) {
            const auto &row = patterns.rows.at(i);
            const int disease = diseaseKeys.value(row.value("Disease"), -1);
            if (disease < 0 || row.value("Name").isEmpty()) {
                skip(patternFile, patterns.lines.at(i), QStringLiteral("no such disease or no name"));
                continue;
            }
            Record r;
            r.insert("DeseaseSN", disease);
            for (const char *c : {"Name", "ZH", "FX", "ZF"})
                r.insert(QString::fromLatin1(c), row.value(QString::fromLatin1(c)));
            r.insert("JJYY", QStringLiteral("未用"));
            const int formula = row.value("FJ").isEmpty() ? -1
                                                           : store.keyWhere(LibraryStore::kFormulas, "MC", row.value("FJ"));
            if (formula < 0 && !row.value("FJ").isEmpty())
                skip(patternFile, patterns.lines.at(i), QStringLiteral("formula %1 is not in the formulary").arg(row.value("FJ")));
            r.insert("FJ", formula < 0 ? QStringLiteral("未设置") : row.value("FJ"));
            r.insert("FJSN", formula);
            if (!store.insert(kBZ, r))
                return fail(patternFile + QStringLiteral(": ") + store.lastError());
        }
    }
    if (loaded)
        *loaded = any;
    return true;
}

} // namespace KnowledgeFiles
