#pragma once

#include "core/chargestore.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QLineEdit;

// The display-only particulars of the patient on the fee screens, with the
// stored charged and paid totals and the balance (paid minus charged), red
// when the patient owes.
class TFeePatientPanel : public QGroupBox
{
    Q_OBJECT

public:
    // `withBirthday` adds birthday and age (the statement).
    explicit TFeePatientPanel(bool withBirthday, QWidget *parent = nullptr);

    // Fills the panel from the case row; clear() empties it.
    void fill(const ChargeStore::Patient &patient);
    void clear();
    // Reads the case's two totals again and shows them.
    void refreshTotals(const QSqlDatabase &db);

    const ChargeStore::Patient &patient() const { return m_patient; }
    QString sectionName() const;
    QString doctorName() const;
    QString payFeeTypeLabel() const;
    QString ageText() const;

    QLineEdit *m_Edit_PatientName;
    QComboBox *m_ComboBox_Sex;
    QLineEdit *m_Edit_Birthday = nullptr;
    QLineEdit *m_Edit_Age = nullptr;
    QLineEdit *m_Edit_Address;
    QLineEdit *m_Edit_MainDiagnose;
    QLineEdit *m_Edit_PayFeeType;
    QLineEdit *m_Edit_InHospitalDate;
    QLineEdit *m_Edit_OwnDoctor;
    QLineEdit *m_Edit_Section;
    QLineEdit *m_Edit_UsedFeeTotal;
    QLineEdit *m_Edit_PayFeeTotal;
    QLineEdit *m_Edit_Balance;
    QLineEdit *m_Edit_CaseSN;
    QLineEdit *m_Edit_SectionSN;
    QLineEdit *m_Edit_OwnDoctorSN;

private:
    void showTotals();

    ChargeStore::Patient m_patient;
};
