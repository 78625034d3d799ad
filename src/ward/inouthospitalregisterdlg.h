#pragma once

#include "core/usersecurity.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// "病人出入院登记及资料修改窗口": the admission desk. Registers new inpatients,
// corrects a registered patient's particulars and discharges patients, one job
// at a time; correction and discharge hold the case's seal while they run and
// give it back on every way out of the screen.
class Tm_InOutHospitalRegisterDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_InOutHospitalRegisterDlg(const CUserSecurityData &user, QWidget *parent = nullptr);
    ~Tm_InOutHospitalRegisterDlg() override;

    // The case finder of the two "选择" buttons; SelectCase unless replaced (tests).
    using CaseFinder = std::function<int(const CUserSecurityData &user, const QString &prompt, quint8 discharged,
                                         int section, int &caseNumber)>;
    void setCaseFinder(CaseFinder finder) { m_caseFinder = std::move(finder); }

    // The link labels' actions (also reached by clicking the labels).
    void choosePayFeeType();
    void chooseInDate();
    void chooseIntroducePerson();
    void chooseOwnDoctor();
    void chooseSection();
    void chooseOutDateTime();

    QGroupBox *m_Panel_CaseData;
    QLineEdit *m_Edit_Name;
    QComboBox *m_ComboBox_Sex;
    QDateEdit *m_DateTimePicker_CSRQ;
    QLineEdit *m_Edit_Age;
    QLineEdit *m_Edit_PinYin;
    QLineEdit *m_Edit_WuBi;
    QLineEdit *m_Edit_Address;
    QLineEdit *m_Edit_MainDiagnose;
    QLabel *m_Label_PayFeeType;
    QLineEdit *m_Edit_PayFeeType;
    QLineEdit *m_Edit_ParyFeeTypeSN;
    QLabel *m_Label_InDate;
    QDateTimeEdit *m_DateTimePicker_InDate;
    QLabel *m_Label_IntroducePerson;
    QLineEdit *m_Edit_IntroducePerson;
    QLineEdit *m_Edit_IntroducePersonSN;
    QLabel *m_Label_OwnDoctor;
    QLineEdit *m_Edit_OwnDoctor;
    QLineEdit *m_Edit_OwnDoctorSN;
    QLabel *m_Label_Section;
    QLineEdit *m_Edit_Section;
    QLineEdit *m_Edit_SectionSN;
    QLineEdit *m_Edit_CaseSN;
    QLineEdit *m_Edit_OutCaseSN;

    QTabWidget *m_PageControl;
    QWidget *m_TabSheet_RYDJ;
    QWidget *m_TabSheet_ZLXG;
    QWidget *m_TabSheet_JZCY;
    QPushButton *m_BitBtn_NewPatient;
    QPushButton *m_BitBtn_SaveCase;
    QPushButton *m_BitBtn_CancelNewCase;
    QPushButton *m_BitBtn_SelChange;
    QPushButton *m_BitBtn_SaveChange;
    QPushButton *m_BitBtn_CancelChange;
    QPushButton *m_BitBtn_SelOut;
    QLabel *m_Label_OutDateTime;
    QDateTimeEdit *m_DateTimePicker_OutDateTime;
    QPushButton *m_BitBtn_SaveOut;
    QPushButton *m_BitBtn_CancelOut;
    QPushButton *m_BitBtn_PatientFeeQuery;
    QPushButton *m_BitBtn_Exit;

public slots:
    // The exit button, Escape and the close box: asks, then gives back any seal held.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Job { None, Admit, Correct, Discharge };

    void startJob(Job job);
    void finishJob();
    QString summaryLines() const;
    void chooseOperator(const QString &prompt, QLineEdit *name, QLineEdit *number, int mode);
    bool chooseDateTime(const QString &prompt, QDateTimeEdit *picker);
    void showAge();

    void newPatient();
    void saveCase();
    void cancelNewCase();
    void selectCase(bool forDischarge);
    void saveChange();
    void cancelHeld(bool forDischarge);
    void saveOut();
    // Gives back the seals this screen holds.
    void releaseSeals();

    CUserSecurityData m_user;
    CaseFinder m_caseFinder;
    Job m_job = Job::None;
    int m_sectionAtSelection = -1;
    bool m_closing = false;
};
