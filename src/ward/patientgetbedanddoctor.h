#pragma once

#include "core/usersecurity.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QStandardItemModel;
class QTableView;

// "病人床位及主管人员分配": the department's patients in hospital, each given a
// bed, an attending doctor and an attending nurse.
class Tm_PatientGetBedAndDoctor : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_PatientGetBedAndDoctor(const CUserSecurityData &user, QWidget *parent = nullptr);

    // The bed picker; Tm_WardBedSelDlg unless replaced (tests). 1 with `bed` on OK.
    using BedPicker = std::function<int(int sectionSN, int &bed)>;
    void setBedPicker(BedPicker picker) { m_bedPicker = std::move(picker); }

    bool selectPatient(int caseSN);
    int currentCaseSN() const;
    QStandardItemModel *model() const { return m_model; }

    QTableView *m_DBGrid_Patient;
    QPushButton *m_BitBtn_SetBed;
    QPushButton *m_BitBtn_SetDoctor;
    QPushButton *m_BitBtn_SetNurse;
    QPushButton *m_BitBtn_Exit;

private:
    void reload(int keepCase);
    void setBed();
    void setStaff(bool nurse);

    CUserSecurityData m_user;
    QStandardItemModel *m_model;
    BedPicker m_bedPicker;
};
