#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class TCaseObject;

// The statements behind the prescription statistics, the drug ranking and the
// prescription printout's lists. Each result is one statement over the whole
// selection; sums are doubles, products of quantities 64-bit integers on both
// databases, so nothing is rounded before it is shown.
class RecipeStatsStore
{
public:
    explicit RecipeStatsStore(const QSqlDatabase &db) : m_db(db) {}

    // Which prescriptions: herbal (TypeFlag 2), Western (0 and 1), or every kind.
    enum class Kinds { Herbal, Western, All };
    enum class Order { Number, PatientName };

    struct Filter {
        QDate from;           // first day, from 00:00:00.000
        QDate to;             // last day, to 23:59:59.999
        Kinds kinds = Kinds::All;
        int doctorSN = -1;    // -1: every doctor
        Order order = Order::Number;
    };

    struct Prescription {
        int recordSN = -1;
        QString doctorName;
        QString patientName;
        QDate date;           // the day it was written
        bool executed = false;
        int typeFlag = -1;
        int count = 1;        // administrations or doses
        double itemTotal = 0; // Σ item Count × Price
        // What the prescription adds to the period's total: the item total times its Count.
        double fee() const { return itemTotal * count; }
    };

    struct Period {
        QList<Prescription> prescriptions;
        double total = 0;     // Σ fee, unrounded
    };

    // The prescriptions of the filter with their item totals, in the filter's
    // order (number; or patient name, then number), and their total. `ok`
    // false when the database could not be read.
    Period period(const Filter &filter, bool *ok = nullptr);

    // The kind of drug a ranking row counts: the item of a herbal prescription
    // is a herb, of a single-item or combination prescription a Western drug.
    enum class DrugKind { Western = 0, Herbal = 2, Other = -1 };
    enum class RankBy { Quantity, Value };

    struct Drug {
        DrugKind kind = DrugKind::Western;
        int drugSN = -1;
        QString name;
        QString gg;            // specification
        QString dw;            // unit
        double averagePrice = 0; // DJ: the mean of the item prices
        qint64 quantity = 0;   // YL: Σ item Count × prescription Count
        double value = 0;      // SJ: Σ Price × item Count × prescription Count
    };

    // Every prescription ever written (no period), one row per kind of drug
    // and number, largest first; ties by kind and number.
    QList<Drug> ranking(Kinds kinds, int doctorSN, RankBy by, bool *ok = nullptr);

    struct Doctor {
        int sn = -1;
        QString name; // trailing blanks removed
    };
    // Every operator (GLOBAL_UserLib) by number: the doctor choices.
    QList<Doctor> doctors(bool *ok = nullptr);


    // Texts as the screens show them.
    static QString drugKindText(DrugKind kind);     // "西药", "中药", "不详"
    static QString doctorCaption(const Doctor &d);  // name(number)

private:
    QSqlDatabase m_db;
};
