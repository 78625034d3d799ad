// Feeds arbitrary bytes to the ICD-10 catalogue reader. Every entry it keeps
// must be storable (code-shaped, unique, within the columns), every line it
// drops must say which and why, and the entries written back as CSV must read
// as the same entries with nothing dropped.
#include "fuzzcheck.h"
#include "core/csv.h"
#include "core/icd10catalogue.h"
#include "core/schema.h"

#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const Icd10Catalogue::Parsed parsed = Icd10Catalogue::parse(bytes);
    const QString table = QString::fromLatin1(Schema::icd10Table().name);
    const int codeLimit = Schema::maxLength(table, QStringLiteral("BM"));
    const int nameLimit = Schema::maxLength(table, QStringLiteral("MC"));
    const qsizetype lines = bytes.count('\n') + 1;

    QSet<QString> codes;
    QString text;
    for (const Icd10Catalogue::Entry &e : parsed.entries) {
        check(Icd10Catalogue::isCodeShaped(e.code), "kept a code that is not code-shaped");
        check(e.code.size() <= codeLimit && e.name.size() <= nameLimit, "kept a value too long for its column");
        check(!e.name.trimmed().isEmpty() && e.name == e.name.trimmed(), "kept a blank or untrimmed name");
        check(!codes.contains(e.code), "kept a code twice");
        codes.insert(e.code);
        text += Csv::line({e.code, e.name}) + QStringLiteral("\r\n");
    }
    for (const Icd10Catalogue::Skip &s : parsed.skipped) {
        check(s.line >= 1 && s.line <= lines, "dropped line number outside the file");
        check(!s.reason.isEmpty(), "dropped a line without a reason");
    }

    const Icd10Catalogue::Parsed again = Icd10Catalogue::parse(text.toUtf8());
    check(again.skipped.isEmpty(), "a written catalogue drops lines");
    check(again.entries.size() == parsed.entries.size(), "entry count changed on the round trip");
    for (qsizetype i = 0; i < again.entries.size(); ++i) {
        check(again.entries.at(i).code == parsed.entries.at(i).code, "code changed on the round trip");
        check(again.entries.at(i).name == parsed.entries.at(i).name, "name changed on the round trip");
    }
    return 0;
}
