#include "core/csv.h"

#include "core/gbk.h"

#include <QStringDecoder>

namespace Csv {

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return Gbk::toUnicode(bytes);
}

QList<Record> read(const QString &text)
{
    QList<Record> records;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        Record record{line, {}, true};
        QString field;
        bool quoted = false;
        bool wasQuoted = false;
        for (;;) {
            if (i >= n) {
                record.ok = !quoted;
                break;
            }
            const QChar c = text.at(i++);
            if (quoted) {
                if (c == QLatin1Char('"')) {
                    if (i < n && text.at(i) == QLatin1Char('"')) {
                        field += c;
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    if (c == QLatin1Char('\n'))
                        ++line;
                    field += c;
                }
            } else if (c == QLatin1Char(',')) {
                record.fields << field;
                field.clear();
                wasQuoted = false;
            } else if (c == QLatin1Char('\n')) {
                ++line;
                break;
            } else if (c == QLatin1Char('\r')) {
                continue;
            } else if (c == QLatin1Char('"') && !wasQuoted && field.trimmed().isEmpty()) {
                field.clear();
                quoted = true;
                wasQuoted = true;
            } else {
                field += c;
            }
        }
        record.fields << field;
        bool blank = true;
        for (const QString &f : std::as_const(record.fields))
            blank = blank && f.trimmed().isEmpty();
        if (!blank || !record.ok)
            records << record;
    }
    return records;
}

QString field(const QString &value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString line(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields)
        out << field(f);
    return out.join(QLatin1Char(','));
}

} // namespace Csv
