#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The advisor's own libraries: Chinese-medicine diseases (ZYBL_ZD_ZYDesease)
// with their syndrome patterns (ZYBL_ZD_ZYBZSZ), and Western diseases
// (ZYBL_ZD_XYDesease). The drug, herb and formula texts are edited through
// the library store.
class KnowledgeStore
{
public:
    static constexpr const char *kZYDiseases = "ZYBL_ZD_ZYDesease";
    static constexpr const char *kPatterns = "ZYBL_ZD_ZYBZSZ";
    static constexpr const char *kXYDiseases = "ZYBL_ZD_XYDesease";

    explicit KnowledgeStore(const QSqlDatabase &db) : m_db(db) {}
    QString lastError() const { return m_error; }

    // New rows: the number, or -1 (a text too long for its column, or a failed write).
    int AddZYDisease(const QString &name, const QString &pinyin, const QString &reason, const QString &memo);
    // The disease and every pattern of it, in one transaction.
    bool DeleteZYDisease(int recordSN);
    // Texts of a disease's cause and mechanism (a blob of GB18030 bytes).
    QString Reason(int recordSN);

    // A pattern of an existing disease, its formula "未设置" (-1) and JJYY "未用".
    int AddPattern(int diseaseSN, const QString &name, const QString &zh, const QString &fx, const QString &zf);
    bool DeletePattern(int recordSN);
    bool LinkFormula(int patternSN, int formulaSN, const QString &formulaName);

    int AddXYDisease(const QString &mc, const QString &py);
    bool DeleteXYDisease(int recordSN);

    // Writes one column of one row, nothing else, so that what another
    // workstation changed in the other columns stays.
    bool SetValue(const char *table, int key, const char *column, const QVariant &value);

private:
    bool fits(const char *table, const char *column, const QString &text);
    int insert(const QString &sql, const QList<QPair<QString, QVariant>> &binds);
    bool removeRow(const char *table, int recordSN);

    QSqlDatabase m_db;
    QString m_error;
};
