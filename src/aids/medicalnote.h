#pragma once

#include "aids/medicalnoteprint.h"
#include "core/usersecurity.h"

#include <QDialog>

class LibraryModel;
class QAction;
class QActionGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class TCaseObject;

// Medical certificates: writes new ones (for the open case, or for a patient
// typed in or fetched from the department's patients in hospital), lists,
// searches, deletes and prints the stored ones.
class Tm_MedicalNote : public QDialog
{
    Q_OBJECT

public:
    // `caseObject` null: opened from the main window.
    Tm_MedicalNote(TCaseObject *caseObject, const CUserSecurityData &user, QWidget *parent = nullptr);
    ~Tm_MedicalNote() override;

    CertificateOptions printOptions() const;
    // Number of the certificate the stored list stands on, -1 when none.
    int currentRecordSN() const;

    QTabWidget *m_PageControl;
    // New certificate
    QComboBox *m_ComboBox_Title;
    QPushButton *m_SpeedButton_AutoGetPatientData;
    QWidget *m_Panel_PatientData;
    QLineEdit *m_Edit_PatientName, *m_Edit_PatientAge, *m_Edit_PatientSex, *m_Edit_PatientAddress, *m_Edit_PatientUnit;
    QLineEdit *m_Edit_CaseSN; // hidden: the case, "-1" for none
    QComboBox *m_ComboBox_ZJLB;
    QLineEdit *m_Edit_ZJHM;
    QLabel *m_Label_JBZD, *m_Label_YSJY;
    QMenu *m_PopupMenu_JBZD, *m_PopupMenu_YSJY;
    QPlainTextEdit *m_Memo_JBZD;
    QComboBox *m_ComboBox_YHGJ;
    QPlainTextEdit *m_Memo_YSJY;
    QLineEdit *m_Edit_ClinicalName, *m_Edit_DoctorName;
    QDateEdit *m_DateTimePicker_GZSJ;
    QPushButton *m_SpeedButton_Save;
    // Stored certificates
    QTableView *m_DBGrid;
    QPlainTextEdit *m_Memo_Browse;
    QPushButton *m_SpeedButton_Query, *m_SpeedButton_QuerySetup, *m_SpeedButton_PrintSetup;
    QPushButton *m_SpeedButton_Delete, *m_SpeedButton_Print;
    QMenu *m_PopupMenu_Query, *m_PopupMenu_Print;
    QAction *m_Pop_QueryName, *m_Pop_QueryAddress, *m_Pop_QueryTitle, *m_Pop_QueryDoctor;
    QAction *m_Pop_XZDZ, *m_Pop_GZDW, *m_Pop_ZJHM, *m_Pop_YHGJ, *m_Pop_YSJY, *m_Pop_WSBH, *m_Pop_GZYX, *m_Pop_CZJG;
    QPushButton *m_BitBtn_Close;

    void m_SpeedButton_AutoGetPatientDataClick();
    void m_SpeedButton_SaveClick();
    void m_SpeedButton_QueryClick();
    void m_SpeedButton_DeleteClick();
    void m_SpeedButton_PrintClick();

private:
    void buildNewTab(QWidget *tab);
    void buildStoredTab(QWidget *tab);
    void fillFromCase(const TCaseObject &caseObject);
    void clearParticulars();
    void updatePreview();
    void reloadList();
    static void limitMemo(QPlainTextEdit *memo, int limit);

    CUserSecurityData m_user;
    bool m_fromCase;
    LibraryModel *m_model = nullptr;
};
