#include "ward/patientgetbedanddoctor.h"

#include "case/casestore.h"
#include "case/launchers.h"
#include "ui/recordgrid.h"
#include "ward/wardbedseldlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

Tm_PatientGetBedAndDoctor::Tm_PatientGetBedAndDoctor(const CUserSecurityData &user, QWidget *parent)
    : QDialog(parent), m_user(user), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("Tm_PatientGetBedAndDoctor"));
    setWindowTitle(QStringLiteral("病人床位及主管人员分配"));
    m_bedPicker = [this](int sectionSN, int &bed) {
        Tm_WardBedSelDlg picker(sectionSN, this);
        if (picker.exec() != QDialog::Accepted)
            return 2;
        bed = picker.chosenBed();
        return 1;
    };

    m_DBGrid_Patient = new QTableView(this);
    m_DBGrid_Patient->setObjectName(QStringLiteral("m_DBGrid_Patient"));
    m_DBGrid_Patient->setModel(m_model);
    SetUpRecordGrid(m_DBGrid_Patient);
    auto *label = new QLabel(QStringLiteral("科室全部在院病人分配一览表:"), this);
    label->setBuddy(m_DBGrid_Patient);

    auto make = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_BitBtn_SetBed = make("m_BitBtn_SetBed", QStringLiteral("分配床位"));
    m_BitBtn_SetDoctor = make("m_BitBtn_SetDoctor", QStringLiteral("分配医师"));
    m_BitBtn_SetNurse = make("m_BitBtn_SetNurse", QStringLiteral("分配护士"));
    m_BitBtn_Exit = make("m_BitBtn_Exit", QStringLiteral("退出(&X)"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_BitBtn_SetBed);
    buttons->addWidget(m_BitBtn_SetDoctor);
    buttons->addWidget(m_BitBtn_SetNurse);
    buttons->addStretch();
    buttons->addWidget(m_BitBtn_Exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_DBGrid_Patient, 1);
    layout->addLayout(buttons);

    connect(m_BitBtn_SetBed, &QPushButton::clicked, this, &Tm_PatientGetBedAndDoctor::setBed);
    connect(m_BitBtn_SetDoctor, &QPushButton::clicked, this, [this] { setStaff(false); });
    connect(m_BitBtn_SetNurse, &QPushButton::clicked, this, [this] { setStaff(true); });
    connect(m_BitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    reload(-1);
    resize(820, 480);
}

int Tm_PatientGetBedAndDoctor::currentCaseSN() const
{
    const QModelIndex i = m_DBGrid_Patient->currentIndex();
    return i.isValid() ? m_model->item(i.row(), 0)->data(Qt::UserRole).toInt() : -1;
}

bool Tm_PatientGetBedAndDoctor::selectPatient(int caseSN)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->item(r, 0)->data(Qt::UserRole).toInt() == caseSN) {
            m_DBGrid_Patient->selectRow(r);
            return true;
        }
    }
    return false;
}

void Tm_PatientGetBedAndDoctor::reload(int keepCase)
{
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("住院号"), QStringLiteral("病人名"), QStringLiteral("性别"),
                                        QStringLiteral("主要诊断"), QStringLiteral("分配床"), QStringLiteral("主管医生"),
                                        QStringLiteral("主管护士")});
    for (const WardPatient &p : CaseStore::current().WardPatients(m_user.SectionSN)) {
        auto *number = new QStandardItem(QString::number(p.caseSN));
        number->setData(p.caseSN, Qt::UserRole);
        m_model->appendRow({number, new QStandardItem(p.patientName), new QStandardItem(p.patientSex),
                            new QStandardItem(p.mainDiagnose), new QStandardItem(p.bedName),
                            new QStandardItem(p.doctorName), new QStandardItem(p.nurseName)});
    }
    QHeaderView *header = m_DBGrid_Patient->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c)
        header->setSectionResizeMode(c, c == 3 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    if (!selectPatient(keepCase) && m_model->rowCount() > 0)
        m_DBGrid_Patient->selectRow(0);
}

void Tm_PatientGetBedAndDoctor::setBed()
{
    const int caseSN = currentCaseSN();
    if (caseSN < 0)
        return;
    int bed = -1;
    if (m_bedPicker(m_user.SectionSN, bed) != 1)
        return;
    // A patient discharged meanwhile keeps his last bed; the list drops him on reload.
    CaseStore::current().Assign(caseSN, CaseStore::Assignment::Bed, bed);
    reload(caseSN);
}

void Tm_PatientGetBedAndDoctor::setStaff(bool nurse)
{
    const int caseSN = currentCaseSN();
    if (caseSN < 0)
        return;
    QString name;
    int sn = -1;
    if (SelectSectionOrUser(nurse ? QStringLiteral("选择当前病人的主管护士") : QStringLiteral("选择当前病人的主管医师"), 0, name,
                            sn)
        != 1)
        return;
    CaseStore::current().Assign(caseSN, nurse ? CaseStore::Assignment::Nurse : CaseStore::Assignment::Doctor, sn);
    reload(caseSN);
}
