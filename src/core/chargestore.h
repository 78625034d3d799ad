#pragma once

#include <QDateTime>
#include <QList>
#include <functional>
#include <QSqlDatabase>
#include <QString>

// The fee book (ZYBL_FeeMemo), the payments (ZYBL_PatientPayFeeLibrary) and
// the two totals they keep in the case row. Every charge, deleted charge and
// payment is one transaction that writes its row and recomputes the case's
// total from the rows, holding the case row's write lock, so the stored total
// always equals the rows whatever other workstations do at the same time.
class ChargeStore
{
public:
    explicit ChargeStore(const QSqlDatabase &db) : m_db(db) {}

    // The case row as the fee screens show it.
    struct Patient {
        int caseSN = -1;
        QString name;
        QString sex;
        QString address;
        QString mainDiagnose;
        QDateTime birthday;
        QDateTime inHospitalDate;
        int payFeeType = -1;
        int sectionSN = -1;
        int ownDoctorSN = -1;
        bool hasOuted = false;
        double usedFeeTotal = 0;
        double payFeeTotal = 0;
        double balance() const { return payFeeTotal - usedFeeTotal; }
    };

    // A catalogue item as the code search lists it.
    struct Item {
        int fee2SN = -1;
        int fee1SN = -1;
        QString category;
        QString name;
        QString pinYin;
        double fee = 0;
        QString unit;
        int insureLevel = 1;
    };

    struct Charge {
        int recordSN = -1;
        int batchSN = -1;
        int caseSN = -1;
        int fee1SN = -1;
        int fee2SN = -1;
        QString category; // looked up from the catalogue; empty when gone
        QString item;
        double price = 0;    // DJ
        double quantity = 0; // SL
        double amount = 0;   // HJ
        QString unit;
        QDateTime at;
        int sectionSN = -1;
        int ownDoctorSN = -1;
        int userSN = -1;
    };

    // What a batch books: who, for whom, when; the lines name item and quantity.
    struct BatchHeader {
        int batchSN = -1;
        int caseSN = -1;
        QDateTime at;
        int sectionSN = -1;
        int ownDoctorSN = -1;
        int userSN = -1;
    };
    struct Line {
        int fee2SN = -1;
        double quantity = 0;
    };

    struct Payment {
        int recordSN = -1;
        int caseSN = -1;
        QDateTime at;
        double fee = 0;
        QString memo;
        int userSN = -1;
        QString userName;
    };

    // One line of the statement: a fee item with its summed quantity and
    // amount, the highest price charged for it and the greatest unit text.
    struct StatementLine {
        int fee1SN = -1;
        int fee2SN = -1;
        QString category;
        QString item;
        double price = 0;
        double quantity = 0;
        QString unit;
        double amount = 0;
    };

    enum class Result { Done, NoCase, Discharged, NoItem, BadQuantity, BadAmount, BadBatch, NotFound, Failed };

    static constexpr int kFeeTypeCharge = 1;

    // The case row; false when there is none (or the read failed).
    bool patient(int caseSN, Patient *patient);

    // Items whose pinyin code contains `code` (taken upper case, % and _ literal).
    QList<Item> searchItems(const QString &code, bool *ok = nullptr);
    // Items whose code is exactly `code` regardless of case, or whose number it is.
    QList<Item> itemsByCode(const QString &code, bool *ok = nullptr);

    // Books the lines as charges of one batch, all or none: refused for a
    // failed batch number (-1), a case that is missing or
    // discharged, an item that is missing (read with its price, unit and
    // category inside the transaction) and a quantity that is not a positive
    // finite number. The booked charges go to `booked` when given.
    Result charge(const BatchHeader &header, const QList<Line> &lines, QList<Charge> *booked = nullptr,
                  QString *error = nullptr);
    // Deletes one charge of the batch (and of no other batch) of a case in hospital.
    Result deleteCharge(int caseSN, int batchSN, int recordSN, QString *error = nullptr);
    // The charges of a batch, in booking order.
    QList<Charge> batch(int batchSN, bool *ok = nullptr);

    // Records a payment of a positive finite amount for a case in hospital.
    Result pay(int caseSN, double fee, const QString &memo, int userSN, const QDateTime &at,
               QString *error = nullptr);
    QList<Payment> payments(int caseSN, bool *ok = nullptr);

    // The statement of a case, by category and item.
    QList<StatementLine> statement(int caseSN, bool *ok = nullptr);

    // The message a screen shows for a refusal.
    static QString message(Result result);

private:
    Result lockOpenCase(int caseSN, QString *error);
    bool recompute(int caseSN, bool charges, QString *error);
    // One write of a case in hospital: takes the case row's lock, runs `write`,
    // then sets the charged (`charges`) or paid total from the rows, and commits;
    // anything short of Done rolls it all back.
    Result inCaseTransaction(int caseSN, bool charges, const std::function<Result()> &write, QString *error);

    QSqlDatabase m_db;
};
