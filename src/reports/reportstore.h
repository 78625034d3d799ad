#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The registers' reads over every case, in hospital or discharged: the
// patient analysis (age band, place of origin) and the patient roster. Every
// value is bound; search texts match literally (% and _ included). Rows come
// in case number order.
class ReportStore
{
public:
    explicit ReportStore(const QSqlDatabase &db) : m_db(db) {}

    enum class Sex { All, Male, Female };

    struct AnalysisRow {
        int caseSN = -1;
        QString patientID;
        QString patientName;
        QString patientSex;
        QDateTime birthday;
        QString address;
        QString mainDiagnose;
    };
    // The cases born from `toAge` × 365 days to `fromAge` × 365 days before
    // `now`, both ends included.
    QList<AnalysisRow> AgeAnalysis(int fromAge, int toAge, const QDateTime &now, Sex sex, bool *ok = nullptr);
    // The cases whose address contains `text`.
    QList<AnalysisRow> AddressAnalysis(const QString &text, Sex sex, bool *ok = nullptr);
    // The grid's texts of a row: number, name, sex, age at `now`, address, main diagnosis.
    static QStringList AnalysisTexts(const AnalysisRow &row, const QDateTime &now);
    static QStringList AnalysisTitles();

    struct RosterRow {
        int caseSN = -1;
        QString patientName;
        QString patientSex;
        QString address;
        QString mainDiagnose;
        QString doctorName;
        QString nurseName;
        QString sectionName;
        QDateTime inHospitalDate;
        QDateTime outHospitalDate;
        bool hasOuted = false;
    };
    enum class Range { Numbers, Admitted, Discharged };
    // The cases whose number, admission or discharge date lies from `from` to
    // `to` (numbers as int, dates as the bounds to compare with), of the
    // department `sectionSN` unless it is -1.
    QList<RosterRow> Roster(Range range, const QVariant &from, const QVariant &to, int sectionSN, bool *ok = nullptr);
    // The grid's texts of a roster row, in the column order of the titles.
    static QStringList RosterTexts(const RosterRow &row);
    static QString RosterText(const RosterRow &row, int column);
    // The column titles without their "√".
    static QStringList RosterTitles();

    QString lastError() const { return m_error; }

private:
    QList<AnalysisRow> analysis(const QString &condition, const QList<QVariant> &values, Sex sex, bool *ok);

    QSqlDatabase m_db;
    QString m_error;
};
