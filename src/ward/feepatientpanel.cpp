#include "ward/feepatientpanel.h"

#include "case/caseobject.h"
#include "core/casedatamodule.h"
#include "core/numfmt.h"
#include "core/shareddefs.h"
#include "ui/accessnames.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit *field(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QString money(double value)
{
    return QString::number(NumFmt::RoundHalfEven(value, 2), 'f', 2);
}

} // namespace

TFeePatientPanel::TFeePatientPanel(bool withBirthday, QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("m_Panel_CaseData"));
    m_Edit_PatientName = field(this, "m_Edit_PatientName");
    m_ComboBox_Sex = new QComboBox(this);
    m_ComboBox_Sex->setObjectName(QStringLiteral("m_ComboBox_Sex"));
    m_ComboBox_Sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_ComboBox_Sex->setEnabled(false);
    m_Edit_Address = field(this, "m_Edit_Address");
    m_Edit_MainDiagnose = field(this, "m_Edit_MainDiagnose");
    m_Edit_PayFeeType = field(this, "m_Edit_PayFeeType");
    m_Edit_InHospitalDate = field(this, "m_Edit_InHospitalDate");
    m_Edit_OwnDoctor = field(this, "m_Edit_OwnDoctor");
    m_Edit_Section = field(this, "m_Edit_Section");
    m_Edit_UsedFeeTotal = field(this, "m_Edit_UsedFeeTotal");
    m_Edit_PayFeeTotal = field(this, "m_Edit_PayFeeTotal");
    m_Edit_Balance = field(this, "m_Edit_Balance");
    m_Edit_CaseSN = field(this, "m_Edit_CaseSN");
    m_Edit_SectionSN = field(this, "m_Edit_SectionSN");
    m_Edit_OwnDoctorSN = field(this, "m_Edit_OwnDoctorSN");
    for (QLineEdit *hidden : {m_Edit_CaseSN, m_Edit_SectionSN, m_Edit_OwnDoctorSN})
        hidden->hide();
    m_Edit_CaseSN->setText(QStringLiteral("-1"));

    auto *grid = new QGridLayout(this);
    int row = 0;
    auto add = [&](int column, const QString &caption, QWidget *w, int span = 1) {
        grid->addWidget(new QLabel(caption, this), row, column * 2);
        grid->addWidget(w, row, column * 2 + 1, 1, span);
    };
    add(0, QStringLiteral("病人姓名:"), m_Edit_PatientName);
    add(1, withBirthday ? QStringLiteral("性别") : QStringLiteral("性别:"), m_ComboBox_Sex);
    add(2, QStringLiteral("付款方式:"), m_Edit_PayFeeType);
    ++row;
    if (withBirthday) {
        m_Edit_Birthday = field(this, "m_Edit_Birthday");
        m_Edit_Age = field(this, "m_Edit_Age");
        add(0, QStringLiteral("出生日期"), m_Edit_Birthday);
        add(1, QStringLiteral("年龄"), m_Edit_Age);
        add(2, QStringLiteral("入院时间:"), m_Edit_InHospitalDate);
        ++row;
    }
    add(0, QStringLiteral("联系地址:"), m_Edit_Address, 3);
    if (!withBirthday)
        add(2, QStringLiteral("入院时间:"), m_Edit_InHospitalDate);
    ++row;
    add(0, QStringLiteral("主要诊断:"), m_Edit_MainDiagnose, 3);
    add(2, QStringLiteral("所属科室:"), m_Edit_Section);
    ++row;
    add(0, QStringLiteral("主管医生:"), m_Edit_OwnDoctor);
    add(1, QStringLiteral("产生费用:"), m_Edit_UsedFeeTotal);
    add(2, QStringLiteral("已交费用:"), m_Edit_PayFeeTotal);
    ++row;
    add(2, QStringLiteral("余额:"), m_Edit_Balance);
    for (int c = 1; c < 6; c += 2)
        grid->setColumnStretch(c, 1);
    // Tab follows the layout: top to bottom, left to right.
    AccessNames::OrderTabsByLayout(this);
}

void TFeePatientPanel::fill(const ChargeStore::Patient &p)
{
    m_patient = p;
    m_Edit_CaseSN->setText(QString::number(p.caseSN));
    m_Edit_SectionSN->setText(QString::number(p.sectionSN));
    m_Edit_OwnDoctorSN->setText(QString::number(p.ownDoctorSN));
    m_Edit_PatientName->setText(p.name);
    m_ComboBox_Sex->setCurrentIndex(p.sex == QStringLiteral("男") ? 0 : 1);
    m_Edit_Address->setText(p.address);
    m_Edit_MainDiagnose->setText(p.mainDiagnose);
    m_Edit_PayFeeType->setText(PayFeeTypeName(p.payFeeType));
    m_Edit_InHospitalDate->setText(p.inHospitalDate.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    m_Edit_OwnDoctor->setText(doctorName());
    m_Edit_Section->setText(sectionName());
    if (m_Edit_Birthday) {
        m_Edit_Birthday->setText(p.birthday.isValid() ? p.birthday.toString(QStringLiteral("yyyy-MM-dd")) : QString());
        m_Edit_Age->setText(ageText());
    }
    showTotals();
}

void TFeePatientPanel::clear()
{
    m_patient = ChargeStore::Patient();
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    m_Edit_CaseSN->setText(QStringLiteral("-1"));
    m_ComboBox_Sex->setCurrentIndex(0);
}

void TFeePatientPanel::refreshTotals(const QSqlDatabase &db)
{
    ChargeStore::Patient fresh;
    if (m_patient.caseSN < 0 || !ChargeStore(db).patient(m_patient.caseSN, &fresh))
        return;
    m_patient.usedFeeTotal = fresh.usedFeeTotal;
    m_patient.payFeeTotal = fresh.payFeeTotal;
    m_patient.hasOuted = fresh.hasOuted;
    showTotals();
}

void TFeePatientPanel::showTotals()
{
    m_Edit_UsedFeeTotal->setText(money(m_patient.usedFeeTotal));
    m_Edit_PayFeeTotal->setText(money(m_patient.payFeeTotal));
    const double balance = NumFmt::RoundHalfEven(m_patient.balance(), 2);
    m_Edit_Balance->setText(money(balance));
    QPalette palette = m_Edit_Balance->palette();
    palette.setColor(QPalette::Text, balance < 0 ? Qt::red : Qt::black);
    m_Edit_Balance->setPalette(palette);
}

QString TFeePatientPanel::sectionName() const
{
    Tm_CaseDataModule *module = Tm_CaseDataModule::instance();
    return module && m_patient.sectionSN >= 0 ? module->GetSectionNameBySN(m_patient.sectionSN) : QString();
}

QString TFeePatientPanel::doctorName() const
{
    Tm_CaseDataModule *module = Tm_CaseDataModule::instance();
    return module && m_patient.ownDoctorSN >= 0 ? module->GetUserNameBySN(m_patient.ownDoctorSN) : QString();
}

QString TFeePatientPanel::payFeeTypeLabel() const
{
    return PayFeeTypeName(m_patient.payFeeType);
}

QString TFeePatientPanel::ageText() const
{
    return m_patient.birthday.isValid() ? TCaseObject::AgeText(m_patient.birthday, QDateTime::currentDateTime())
                                        : QString();
}
