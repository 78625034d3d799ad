#include "pages/monitoringstore.h"

#include "core/database.h"
#include "pages/storedates.h"

#include <QSqlQuery>

namespace {

QString stored(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

bool insert(QSqlQuery &q, const MonitoringStore::Reading &r)
{
    q.bindValue(QStringLiteral(":SQLPatientID"), r.caseSN);
    q.bindValue(QStringLiteral(":SQLPatientName"), stored(r.patientName));
    q.bindValue(QStringLiteral(":SQLItemType"), r.itemType);
    q.bindValue(QStringLiteral(":SQLI1"), r.iValue[0]);
    q.bindValue(QStringLiteral(":SQLI2"), r.iValue[1]);
    q.bindValue(QStringLiteral(":SQLI3"), r.iValue[2]);
    q.bindValue(QStringLiteral(":SQLF1"), r.fValue[0]);
    q.bindValue(QStringLiteral(":SQLF2"), r.fValue[1]);
    q.bindValue(QStringLiteral(":SQLF3"), r.fValue[2]);
    q.bindValue(QStringLiteral(":SQLTestTime"), Db::toDb(r.testTime));
    q.bindValue(QStringLiteral(":SQLOperatorSN"), r.operatorSN);
    q.bindValue(QStringLiteral(":SQLOperatorName"), stored(r.operatorName));
    q.bindValue(QStringLiteral(":SQLComment"), stored(r.comment));
    return q.exec();
}

const QString kInsert = QStringLiteral(
    "INSERT INTO \"ZYBL_JKJCLibrary\" (\"PatientID\", \"PatientName\", \"ItemType\", \"IValue1\", \"IValue2\", \"IValue3\", "
    "\"FValue1\", \"FValue2\", \"FValue3\", \"TestTime\", \"OperatorSN\", \"OperatorName\", \"Comment\") VALUES "
    "(:SQLPatientID, :SQLPatientName, :SQLItemType, :SQLI1, :SQLI2, :SQLI3, :SQLF1, :SQLF2, :SQLF3, :SQLTestTime, "
    ":SQLOperatorSN, :SQLOperatorName, :SQLComment)");

} // namespace

QList<MonitoringStore::Reading> MonitoringStore::ListReadings(int caseSN, int itemType, bool *ok, const QDateTime &from,
                                                              const QDateTime &to)
{
    QList<Reading> readings;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString sql = QStringLiteral(
        "SELECT \"Comment\", \"FValue1\", \"FValue2\", \"FValue3\", \"ItemType\", \"IValue1\", \"IValue2\", \"IValue3\", "
        "\"OperatorName\", \"OperatorSN\", \"PatientID\", \"PatientName\", \"RecordSN\", \"TestTime\" FROM \"ZYBL_JKJCLibrary\" "
        "WHERE \"ItemType\" = :SQLItemType AND \"PatientID\" = :SQLPatientID");
    const bool ranged = from.isValid() && to.isValid();
    if (ranged)
        sql += QStringLiteral(" AND \"TestTime\" >= :SQLFrom AND \"TestTime\" <= :SQLTo");
    sql += QStringLiteral(" ORDER BY \"TestTime\" DESC, \"RecordSN\" DESC");
    q.prepare(sql);
    q.bindValue(QStringLiteral(":SQLItemType"), itemType);
    q.bindValue(QStringLiteral(":SQLPatientID"), caseSN);
    if (ranged) {
        q.bindValue(QStringLiteral(":SQLFrom"), Db::toDb(from));
        q.bindValue(QStringLiteral(":SQLTo"), Db::toDb(to));
    }
    const bool read = q.exec();
    while (read && q.next()) {
        Reading r;
        r.comment = q.value(0).toString();
        for (int i = 0; i < 3; ++i) {
            r.fValue[i] = q.value(1 + i).isNull() ? -1 : q.value(1 + i).toDouble();
            r.iValue[i] = q.value(5 + i).isNull() ? -1 : q.value(5 + i).toInt();
        }
        r.itemType = q.value(4).toInt();
        r.operatorName = q.value(8).toString();
        r.operatorSN = q.value(9).toInt();
        r.caseSN = q.value(10).toInt();
        r.patientName = q.value(11).toString();
        r.recordSN = q.value(12).toInt();
        r.testTime = PageDateTimeFromDb(q.value(13));
        readings.append(r);
    }
    if (ok)
        *ok = read;
    return readings;
}

bool MonitoringStore::AddReading(const Reading &reading, int *recordSN)
{
    QSqlQuery q(m_db);
    q.prepare(kInsert + QStringLiteral(" RETURNING \"RecordSN\""));
    if (!insert(q, reading) || !q.next())
        return false;
    if (recordSN)
        *recordSN = q.value(0).toInt();
    return true;
}

bool MonitoringStore::AddReadings(const QList<Reading> &readings)
{
    QString error;
    if (!Db::beginWrite(m_db, &error))
        return false;
    QSqlQuery q(m_db);
    q.prepare(kInsert);
    for (const Reading &r : readings) {
        if (!insert(q, r)) {
            Db::rollback(m_db);
            return false;
        }
    }
    return Db::commit(m_db, &error);
}

bool MonitoringStore::DeleteReading(int recordSN, int caseSN)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM \"ZYBL_JKJCLibrary\" WHERE \"RecordSN\" = :SQLRecordSN AND \"PatientID\" = :SQLPatientID"));
    q.bindValue(QStringLiteral(":SQLRecordSN"), recordSN);
    q.bindValue(QStringLiteral(":SQLPatientID"), caseSN);
    return q.exec() && q.numRowsAffected() == 1;
}
