/*
 * Reads and writes the ZYBL_MedicalNote certificate table over the store's connection. The
 * fields() table pairs each text column with its Note member and caption, so Add, Fetch and their
 * column lists share one order. Add, Fetch, Remove and RecordsOfCase put a message in m_error on
 * failure; Count only returns -1.
 */
#include "aids/medicalnotestore.h"

#include "core/database.h"
#include "core/schema.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

struct Field {
    const char *column;
    QString MedicalNoteStore::Note::*member;
    const char *caption; // named in the refusal of an overlong text
};

const QList<Field> &fields()
{
    using N = MedicalNoteStore::Note;
    // This order sets the column order in every statement below, and Fetch relies on it when it
    // reads values by index from 3 on.
    static const QList<Field> list = {
        {"Title", &N::title, "标题"},          {"PatientName", &N::patientName, "病人姓名"},
        {"Sex", &N::sex, "性别"},              {"Age", &N::age, "年龄"},
        {"GZDW", &N::gzdw, "工作单位"},        {"XZZ", &N::xzz, "现住址"},
        {"ZJLB", &N::zjlb, "证件类别"},        {"ZJHM", &N::zjhm, "证件号码"},
        {"JBZD", &N::jbzd, "疾病诊断"},        {"YHGJ", &N::yhgj, "疾病预后估计"},
        {"YSJY", &N::ysjy, "医生建议"},        {"JGMC", &N::jgmc, "医疗机构名称"},
        {"DoctorName", &N::doctorName, "证明医师"},
    };
    return list;
}

} // namespace

int MedicalNoteStore::Add(const Note &note)
{
    m_error.clear();
    QStringList columns{QStringLiteral("\"CaseSN\""), QStringLiteral("\"Date\"")};
    QStringList params{QStringLiteral(":SQLCaseSN"), QStringLiteral(":SQLDate")};
    for (const Field &f : fields()) {
        // Every field is checked before any SQL runs, so one overlong text stores nothing, and a
        // limit of zero or less from Schema means no check. Length counts UTF-16 units of the
        // trimmed text: with a limit of 200, a field of 201 units after trimming is refused, and
        // the refusal names the first such field in table order.
        const QString value = (note.*f.member).trimmed();
        const int limit = Schema::maxLength(QString::fromLatin1(kTable), QString::fromLatin1(f.column));
        if (limit > 0 && value.size() > limit) {
            m_error = QStringLiteral("%1超过了%2个字符,请删减后再存档!").arg(QString::fromUtf8(f.caption)).arg(limit);
            return -1;
        }
        columns << Db::quoted(QString::fromLatin1(f.column));
        params << QStringLiteral(":SQL") + QString::fromLatin1(f.column);
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO \"ZYBL_MedicalNote\" (%1) VALUES (%2) RETURNING \"RecordSN\"")
                  .arg(columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    q.bindValue(QStringLiteral(":SQLCaseSN"), note.caseSN);
    // The date is stored as midnight of its day, and Fetch keeps only the date part.
    q.bindValue(QStringLiteral(":SQLDate"), Db::toDb(note.date.startOfDay()));
    for (const Field &f : fields())
        q.bindValue(QStringLiteral(":SQL") + QString::fromLatin1(f.column), (note.*f.member).trimmed());
    QString why;
    // RETURNING gives back the new RecordSN as one row, so a missing row also counts as failure.
    if (!Db::exec(q, &why) || !q.next()) {
        m_error = QStringLiteral("存档失败: ") + why;
        return -1;
    }
    return q.value(0).toInt();
}

bool MedicalNoteStore::Fetch(int recordSN, Note *note)
{
    QStringList columns{QStringLiteral("\"RecordSN\""), QStringLiteral("\"CaseSN\""), QStringLiteral("\"Date\"")};
    for (const Field &f : fields())
        columns << Db::quoted(QString::fromLatin1(f.column));
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT %1 FROM \"ZYBL_MedicalNote\" WHERE \"RecordSN\" = :SQLRecordSN")
                  .arg(columns.join(QStringLiteral(", "))));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    QString why;
    if (!Db::exec(q, &why) || !q.next()) {
        m_error = why;
        return false;
    }
    note->recordSN = q.value(0).toInt();
    // A NULL CaseSN reads back as -1, the same value the dialog uses for no case.
    note->caseSN = q.value(1).isNull() ? -1 : q.value(1).toInt();
    note->date = Db::dateTimeFromDb(q.value(2)).date();
    int i = 3;
    for (const Field &f : fields())
        note->*f.member = q.value(i++).toString();
    return true;
}

bool MedicalNoteStore::Remove(int recordSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM \"ZYBL_MedicalNote\" WHERE \"RecordSN\" = :SQLRecordSN"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    QString why;
    if (!Db::exec(q, &why)) {
        m_error = why;
        return false;
    }
    // Returns true only when exactly one row was deleted; an unknown number returns false without
    // setting m_error.
    return q.numRowsAffected() == 1;
}

QString MedicalNoteStore::SearchColumn(int item)
{
    // Item 0, and any number outside 1 to 3, falls back to the patient name column.
    switch (item) {
    case 1: return QStringLiteral("XZZ");
    case 2: return QStringLiteral("Title");
    case 3: return QStringLiteral("DoctorName");
    default: return QStringLiteral("PatientName");
    }
}

QList<int> MedicalNoteStore::RecordsOfCase(int caseSN, bool *ok)
{
    QList<int> numbers;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT \"RecordSN\" FROM \"ZYBL_MedicalNote\" WHERE \"CaseSN\" = :SQLCaseSN "
                             "ORDER BY \"Date\", \"RecordSN\""));
    q.bindValue(QStringLiteral(":SQLCaseSN"), caseSN);
    QString why;
    const bool read = Db::exec(q, &why);
    while (read && q.next())
        numbers.append(q.value(0).toInt());
    if (!read)
        m_error = why;
    if (ok)
        *ok = read;
    return numbers;
}

int MedicalNoteStore::Count()
{
    QSqlQuery q(m_db);
    // On failure this returns -1 and leaves m_error unchanged.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM \"ZYBL_MedicalNote\"")) || !q.next())
        return -1;
    return q.value(0).toInt();
}
