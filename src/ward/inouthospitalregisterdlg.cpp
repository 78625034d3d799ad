#include "ward/inouthospitalregisterdlg.h"

#include "case/caseobject.h"
#include "case/casestore.h"
#include "case/launchers.h"
#include "core/casedatamodule.h"
#include "core/oledate.h"
#include "core/schema.h"
#include "core/shareddefs.h"
#include "ui/prompter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");
const QString kPickerFormat = QStringLiteral("yyyy 年 MM 月 dd 日 HH:mm");
const QString kLineFormat = QStringLiteral("yyyy-MM-dd hh:mm");

void say(const QString &text, Prompter::Icon icon)
{
    Prompter::instance().message(text, kHint, icon);
}

bool ask(const QString &text)
{
    return Prompter::instance().question(text, kHint);
}

QLineEdit *edit(QWidget *parent, const char *name, const char *table = nullptr, const char *column = nullptr)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (table)
        e->setMaxLength(Schema::maxLength(QString::fromLatin1(table), QString::fromLatin1(column)));
    return e;
}

// A hidden box holding a number as text, "-1" for none.
QLineEdit *hiddenNumber(QWidget *parent, const char *name)
{
    QLineEdit *e = edit(parent, name);
    e->setText(QStringLiteral("-1"));
    e->setVisible(false);
    return e;
}

QLabel *link(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, bool enabled)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setEnabled(enabled);
    b->setAutoDefault(false);
    return b;
}

QDateTimeEdit *picker(QWidget *parent, const char *name)
{
    auto *p = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setDisplayFormat(kPickerFormat);
    p->setEnabled(false);
    return p;
}

QWidget *tabPage(QTabWidget *tabs, const char *name, const QString &caption, const QStringList &instructions,
                 const QList<QWidget *> &controls)
{
    auto *page = new QWidget(tabs);
    page->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(page);
    for (const QString &line : instructions) {
        auto *text = new QLabel(line, page);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    layout->addSpacing(8);
    for (QWidget *control : controls) {
        control->setParent(page);
        layout->addWidget(control);
    }
    layout->addStretch();
    tabs->addTab(page, caption);
    return page;
}

int numberIn(const QLineEdit *box)
{
    bool ok = false;
    const int value = box->text().trimmed().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

Tm_InOutHospitalRegisterDlg::Tm_InOutHospitalRegisterDlg(const CUserSecurityData &user, QWidget *parent)
    : QDialog(parent), m_user(user), m_caseFinder(SelectCase)
{
    setObjectName(QStringLiteral("Tm_InOutHospitalRegisterDlg"));
    setWindowTitle(QStringLiteral("病人出入院登记及资料修改窗口"));

    // The patient panel
    m_Panel_CaseData = new QGroupBox(QStringLiteral("病人资料"), this);
    m_Panel_CaseData->setObjectName(QStringLiteral("m_Panel_CaseData"));
    QWidget *p = m_Panel_CaseData;
    m_Edit_Name = edit(p, "m_Edit_Name", "ZYBL_CaseLibrary", "PatientName");
    m_ComboBox_Sex = new QComboBox(p);
    m_ComboBox_Sex->setObjectName(QStringLiteral("m_ComboBox_Sex"));
    m_ComboBox_Sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_DateTimePicker_CSRQ = new QDateEdit(QDate(1970, 1, 1), p);
    m_DateTimePicker_CSRQ->setObjectName(QStringLiteral("m_DateTimePicker_CSRQ"));
    m_DateTimePicker_CSRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_DateTimePicker_CSRQ->setCalendarPopup(true);
    m_Edit_Age = edit(p, "m_Edit_Age");
    m_Edit_Age->setReadOnly(true);
    m_Edit_PinYin = edit(p, "m_Edit_PinYin", "ZYBL_CaseLibrary", "PinYinName");
    m_Edit_WuBi = edit(p, "m_Edit_WuBi", "ZYBL_CaseLibrary", "WuBi");
    for (QLineEdit *code : {m_Edit_PinYin, m_Edit_WuBi})
        connect(code, &QLineEdit::textEdited, code, [code](const QString &text) {
            const int at = code->cursorPosition();
            code->setText(text.toUpper());
            code->setCursorPosition(at);
        });
    m_Edit_Address = edit(p, "m_Edit_Address", "ZYBL_CaseLibrary", "Address");
    m_Edit_MainDiagnose = edit(p, "m_Edit_MainDiagnose", "ZYBL_CaseLibrary", "MainDiagnose");
    m_Label_PayFeeType = link(p, "m_Label_PayFeeType", QStringLiteral("付款方式:"));
    m_Edit_PayFeeType = edit(p, "m_Edit_PayFeeType");
    m_Edit_ParyFeeTypeSN = hiddenNumber(p, "m_Edit_ParyFeeTypeSN");
    m_Label_InDate = link(p, "m_Label_InDate", QStringLiteral("入院时间:"));
    m_DateTimePicker_InDate = picker(p, "m_DateTimePicker_InDate");
    m_Label_IntroducePerson = link(p, "m_Label_IntroducePerson", QStringLiteral("介绍人员:"));
    m_Edit_IntroducePerson = edit(p, "m_Edit_IntroducePerson");
    m_Edit_IntroducePersonSN = hiddenNumber(p, "m_Edit_IntroducePersonSN");
    m_Label_OwnDoctor = link(p, "m_Label_OwnDoctor", QStringLiteral("主管医生:"));
    m_Edit_OwnDoctor = edit(p, "m_Edit_OwnDoctor");
    m_Edit_OwnDoctorSN = hiddenNumber(p, "m_Edit_OwnDoctorSN");
    m_Label_Section = link(p, "m_Label_Section", QStringLiteral("收入科室:"));
    m_Edit_Section = edit(p, "m_Edit_Section");
    m_Edit_SectionSN = hiddenNumber(p, "m_Edit_SectionSN");
    for (QLineEdit *shown : {m_Edit_PayFeeType, m_Edit_IntroducePerson, m_Edit_OwnDoctor, m_Edit_Section})
        shown->setReadOnly(true);
    m_Edit_CaseSN = hiddenNumber(this, "m_Edit_CaseSN");
    m_Edit_OutCaseSN = hiddenNumber(this, "m_Edit_OutCaseSN");

    auto *grid = new QGridLayout(m_Panel_CaseData);
    int row = 0;
    auto put = [&](QWidget *label, QWidget *field) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    };
    auto text = [p](const QString &caption) { return new QLabel(caption, p); };
    put(text(QStringLiteral("病人姓名:")), m_Edit_Name);
    put(text(QStringLiteral("性别")), m_ComboBox_Sex);
    put(text(QStringLiteral("出生日期")), m_DateTimePicker_CSRQ);
    put(text(QStringLiteral("年龄")), m_Edit_Age);
    put(text(QStringLiteral("姓名拼音代码")), m_Edit_PinYin);
    put(text(QStringLiteral("姓名五笔代码")), m_Edit_WuBi);
    put(text(QStringLiteral("联系地址:")), m_Edit_Address);
    put(text(QStringLiteral("主要诊断:")), m_Edit_MainDiagnose);
    put(m_Label_PayFeeType, m_Edit_PayFeeType);
    put(m_Label_InDate, m_DateTimePicker_InDate);
    put(m_Label_IntroducePerson, m_Edit_IntroducePerson);
    put(m_Label_OwnDoctor, m_Edit_OwnDoctor);
    put(m_Label_Section, m_Edit_Section);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    m_Panel_CaseData->setEnabled(false);

    // The three jobs
    m_PageControl = new QTabWidget(this);
    m_PageControl->setObjectName(QStringLiteral("m_PageControl"));
    m_BitBtn_NewPatient = button(this, "m_BitBtn_NewPatient", QStringLiteral("1.新登记病人"), true);
    m_BitBtn_SaveCase = button(this, "m_BitBtn_SaveCase", QStringLiteral("2.保存新档案"), false);
    m_BitBtn_CancelNewCase = button(this, "m_BitBtn_CancelNewCase", QStringLiteral("3.放弃新档案"), false);
    m_BitBtn_SelChange = button(this, "m_BitBtn_SelChange", QStringLiteral("1.选择修改病案"), true);
    m_BitBtn_SaveChange = button(this, "m_BitBtn_SaveChange", QStringLiteral("2.保存所做修改"), false);
    m_BitBtn_CancelChange = button(this, "m_BitBtn_CancelChange", QStringLiteral("3.放弃所做修改"), false);
    m_BitBtn_SelOut = button(this, "m_BitBtn_SelOut", QStringLiteral("1.选择出院病人"), true);
    m_Label_OutDateTime = link(this, "m_Label_OutDateTime", QStringLiteral("出院时间:"));
    m_DateTimePicker_OutDateTime = picker(this, "m_DateTimePicker_OutDateTime");
    m_BitBtn_SaveOut = button(this, "m_BitBtn_SaveOut", QStringLiteral("3.确认出院"), false);
    m_BitBtn_CancelOut = button(this, "m_BitBtn_CancelOut", QStringLiteral("4.放弃办理出院"), false);
    m_BitBtn_PatientFeeQuery = button(this, "m_BitBtn_PatientFeeQuery", QStringLiteral("病人费用帐单"), true);

    m_TabSheet_RYDJ = tabPage(m_PageControl, "m_TabSheet_RYDJ", QStringLiteral("入院登记"),
                              {QStringLiteral("1.首先请选择<新病人登记>,然后在左侧窗口录入病人基本资料,这些资料以后必要时可以更改!"),
                               QStringLiteral("2.在左侧窗口录入病人基本资料完成后,选择<保存新档案>即可完成新病人入院登记."),
                               QStringLiteral("3.在左侧窗口录入病人基本资料完成后,选择<放弃新档案>即可放弃刚才录入的数据,恢复到原来状态.")},
                              {m_BitBtn_NewPatient, m_BitBtn_SaveCase, m_BitBtn_CancelNewCase});
    m_TabSheet_ZLXG = tabPage(m_PageControl, "m_TabSheet_ZLXG", QStringLiteral("修改资料"),
                              {QStringLiteral("1.首先请选择<选择修改病案>,选择你将修改的病案，在左侧病人资料栏目输入病案资料."),
                               QStringLiteral("2.在左侧窗口修改病人基本资料完成后,选择<保存所做修改>即可完成该病案修改."),
                               QStringLiteral("3.在左侧窗口录入病人基本资料完成后,选择<放弃所做修改>即可放弃刚才作出的修改,恢复到原来状态.")},
                              {m_BitBtn_SelChange, m_BitBtn_SaveChange, m_BitBtn_CancelChange});
    auto *outTime = new QWidget(this);
    auto *outTimeRow = new QHBoxLayout(outTime);
    outTimeRow->setContentsMargins(0, 0, 0, 0);
    outTimeRow->addWidget(m_Label_OutDateTime);
    outTimeRow->addWidget(m_DateTimePicker_OutDateTime, 1);
    m_Label_OutDateTime->setParent(outTime);
    m_DateTimePicker_OutDateTime->setParent(outTime);
    m_TabSheet_JZCY = tabPage(m_PageControl, "m_TabSheet_JZCY", QStringLiteral("结帐出院"),
                              {QStringLiteral("1.首先请选择<选择出院病人>."), QStringLiteral("2.再输入该病人的出院时间."),
                               QStringLiteral("3.选择<确认出院>将病人办理处理，以后不能修改该病案."),
                               QStringLiteral("4.放弃该病人的出院,恢复到原来状态.")},
                              {m_BitBtn_SelOut, outTime, m_BitBtn_SaveOut, m_BitBtn_CancelOut, m_BitBtn_PatientFeeQuery});
    m_PageControl->setCurrentWidget(m_TabSheet_ZLXG);

    m_BitBtn_Exit = button(this, "m_BitBtn_Exit", QStringLiteral("退出处理(&X)"), true);
    auto *right = new QVBoxLayout;
    right->addWidget(m_PageControl, 1);
    right->addWidget(m_BitBtn_Exit, 0, Qt::AlignRight);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_Panel_CaseData, 3);
    layout->addLayout(right, 2);

    connect(m_DateTimePicker_CSRQ, &QDateEdit::dateChanged, this, &Tm_InOutHospitalRegisterDlg::showAge);
    connect(m_Label_PayFeeType, &QLabel::linkActivated, this, &Tm_InOutHospitalRegisterDlg::choosePayFeeType);
    connect(m_Label_InDate, &QLabel::linkActivated, this, &Tm_InOutHospitalRegisterDlg::chooseInDate);
    connect(m_Label_IntroducePerson, &QLabel::linkActivated, this, &Tm_InOutHospitalRegisterDlg::chooseIntroducePerson);
    connect(m_Label_OwnDoctor, &QLabel::linkActivated, this, &Tm_InOutHospitalRegisterDlg::chooseOwnDoctor);
    connect(m_Label_Section, &QLabel::linkActivated, this, &Tm_InOutHospitalRegisterDlg::chooseSection);
    connect(m_Label_OutDateTime, &QLabel::linkActivated, this, &Tm_InOutHospitalRegisterDlg::chooseOutDateTime);
    connect(m_BitBtn_NewPatient, &QPushButton::clicked, this, &Tm_InOutHospitalRegisterDlg::newPatient);
    connect(m_BitBtn_SaveCase, &QPushButton::clicked, this, &Tm_InOutHospitalRegisterDlg::saveCase);
    connect(m_BitBtn_CancelNewCase, &QPushButton::clicked, this, &Tm_InOutHospitalRegisterDlg::cancelNewCase);
    connect(m_BitBtn_SelChange, &QPushButton::clicked, this, [this] { selectCase(false); });
    connect(m_BitBtn_SaveChange, &QPushButton::clicked, this, &Tm_InOutHospitalRegisterDlg::saveChange);
    connect(m_BitBtn_CancelChange, &QPushButton::clicked, this, [this] { cancelHeld(false); });
    connect(m_BitBtn_SelOut, &QPushButton::clicked, this, [this] { selectCase(true); });
    connect(m_BitBtn_SaveOut, &QPushButton::clicked, this, &Tm_InOutHospitalRegisterDlg::saveOut);
    connect(m_BitBtn_CancelOut, &QPushButton::clicked, this, [this] { cancelHeld(true); });
    connect(m_BitBtn_PatientFeeQuery, &QPushButton::clicked, this, [this] { ShowPatientFeeQuery(m_user); });
    connect(m_BitBtn_Exit, &QPushButton::clicked, this, &Tm_InOutHospitalRegisterDlg::reject);
    resize(900, 560);
}

Tm_InOutHospitalRegisterDlg::~Tm_InOutHospitalRegisterDlg()
{
    releaseSeals();
}

void Tm_InOutHospitalRegisterDlg::reject()
{
    if (m_closing)
        return;
    if (!ask(QStringLiteral("如果你当前正办理某项业务,请先放弃该操作，再退出本窗口！\r\n"
                            "直接退出会导致当前处理病案处于锁定状态!\r\n\r\n确认要退出吗?")))
        return;
    releaseSeals();
    m_closing = true;
    QDialog::reject();
    m_closing = false;
}

void Tm_InOutHospitalRegisterDlg::closeEvent(QCloseEvent *event)
{
    // The close box asks like the exit button.
    event->ignore();
    reject();
}

void Tm_InOutHospitalRegisterDlg::releaseSeals()
{
    CaseStore store = CaseStore::current();
    for (QLineEdit *held : {m_Edit_CaseSN, m_Edit_OutCaseSN}) {
        if (held->text() != QLatin1String("-1")) {
            store.UnlockCase(m_user.UserSN, held->text());
            held->setText(QStringLiteral("-1"));
        }
    }
}

void Tm_InOutHospitalRegisterDlg::showAge()
{
    m_Edit_Age->setText(TCaseObject::AgeText(OleDate::fromDateTime(m_DateTimePicker_CSRQ->date().startOfDay())));
}

void Tm_InOutHospitalRegisterDlg::startJob(Job job)
{
    m_job = job;
    m_Panel_CaseData->setEnabled(true);
    QWidget *own = job == Job::Admit ? m_TabSheet_RYDJ : job == Job::Correct ? m_TabSheet_ZLXG : m_TabSheet_JZCY;
    for (QWidget *page : {m_TabSheet_RYDJ, m_TabSheet_ZLXG, m_TabSheet_JZCY})
        m_PageControl->setTabVisible(m_PageControl->indexOf(page), page == own);
    m_PageControl->setCurrentWidget(own);
    m_BitBtn_SaveCase->setEnabled(job == Job::Admit);
    m_BitBtn_CancelNewCase->setEnabled(job == Job::Admit);
    m_BitBtn_SaveChange->setEnabled(job == Job::Correct);
    m_BitBtn_CancelChange->setEnabled(job == Job::Correct);
    m_BitBtn_SaveOut->setEnabled(job == Job::Discharge);
    m_BitBtn_CancelOut->setEnabled(job == Job::Discharge);
}

void Tm_InOutHospitalRegisterDlg::finishJob()
{
    m_job = Job::None;
    m_Panel_CaseData->setEnabled(false);
    for (QWidget *page : {m_TabSheet_RYDJ, m_TabSheet_ZLXG, m_TabSheet_JZCY})
        m_PageControl->setTabVisible(m_PageControl->indexOf(page), true);
    for (QPushButton *b : {m_BitBtn_SaveCase, m_BitBtn_CancelNewCase, m_BitBtn_SaveChange, m_BitBtn_CancelChange,
                           m_BitBtn_SaveOut, m_BitBtn_CancelOut})
        b->setEnabled(false);
}

QString Tm_InOutHospitalRegisterDlg::summaryLines() const
{
    return QStringLiteral("病人姓名:") + m_Edit_Name->text().trimmed() + QLatin1Char('\t')
           + (m_ComboBox_Sex->currentIndex() == 0 ? QStringLiteral("性别:男") : QStringLiteral("性别:女"))
           + QStringLiteral("\r\n\r\n入院时间:") + m_DateTimePicker_InDate->dateTime().toString(kLineFormat);
}

void Tm_InOutHospitalRegisterDlg::choosePayFeeType()
{
    int index = -1;
    if (SelectOption(QStringLiteral("请选择病人付费类别"), PayFeeTypeOptions(), index) == 1 && index >= 0) {
        m_Edit_PayFeeType->setText(PayFeeTypeChosenLabel(index));
        m_Edit_ParyFeeTypeSN->setText(QString::number(index + 1));
    } else {
        m_Edit_PayFeeType->clear();
        m_Edit_ParyFeeTypeSN->setText(QStringLiteral("-1"));
    }
}

bool Tm_InOutHospitalRegisterDlg::chooseDateTime(const QString &prompt, QDateTimeEdit *target)
{
    QString value;
    if (InputText(prompt, value, 3) != 1)
        return false;
    QDateTime when = QDateTime::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!when.isValid())
        when = QDateTime::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm"));
    if (!when.isValid()) {
        say(QStringLiteral("“%1”不是有效的日期时间!").arg(value), Prompter::Icon::Error);
        return false;
    }
    target->setDateTime(when);
    return true;
}

void Tm_InOutHospitalRegisterDlg::chooseInDate()
{
    chooseDateTime(QStringLiteral("请输入入院时间:"), m_DateTimePicker_InDate);
}

void Tm_InOutHospitalRegisterDlg::chooseOutDateTime()
{
    chooseDateTime(QStringLiteral("请输入该病人出院时间:"), m_DateTimePicker_OutDateTime);
}

void Tm_InOutHospitalRegisterDlg::chooseOperator(const QString &prompt, QLineEdit *name, QLineEdit *number, int mode)
{
    QString chosen;
    int sn = -1;
    if (SelectSectionOrUser(prompt, mode, chosen, sn) == 1) {
        name->setText(chosen.trimmed());
        number->setText(QString::number(sn));
    } else {
        name->clear();
        number->setText(QStringLiteral("-1"));
    }
}

void Tm_InOutHospitalRegisterDlg::chooseIntroducePerson()
{
    chooseOperator(QStringLiteral("请选择病人入院介绍医生"), m_Edit_IntroducePerson, m_Edit_IntroducePersonSN, 0);
}

void Tm_InOutHospitalRegisterDlg::chooseOwnDoctor()
{
    chooseOperator(QStringLiteral("请选择病人主管医生"), m_Edit_OwnDoctor, m_Edit_OwnDoctorSN, 0);
}

void Tm_InOutHospitalRegisterDlg::chooseSection()
{
    chooseOperator(QStringLiteral("请选择病人收入科室"), m_Edit_Section, m_Edit_SectionSN, 1);
}

void Tm_InOutHospitalRegisterDlg::newPatient()
{
    m_Edit_Name->clear();
    startJob(Job::Admit);
    m_Edit_Name->setFocus();
}

void Tm_InOutHospitalRegisterDlg::cancelNewCase()
{
    finishJob();
}

void Tm_InOutHospitalRegisterDlg::saveCase()
{
    const QString name = m_Edit_Name->text().trimmed();
    if (name.isEmpty()) {
        say(QStringLiteral("你必须输入病人姓名才能建立新病案!"), Prompter::Icon::Error);
        m_Edit_Name->setFocus();
        return;
    }
    if (!ask(QStringLiteral("确认将以下病人录入系统吗?\r\n\r\n") + summaryLines()))
        return;
    TCaseObject caseObject;
    caseObject.PatientName = name;
    caseObject.PatientSex = m_ComboBox_Sex->currentText();
    caseObject.Birthday = OleDate::fromDateTime(m_DateTimePicker_CSRQ->date().startOfDay());
    caseObject.AgeDisplay = TCaseObject::AgeText(caseObject.Birthday);
    caseObject.Address = m_Edit_Address->text().trimmed();
    caseObject.MainDiagnose = m_Edit_MainDiagnose->text().trimmed();
    caseObject.CaseNumber = -1;

    NewCase n;
    Tm_CaseDataModule *dm = Tm_CaseDataModule::instance();
    n.caseSN = dm ? dm->GetNextSN(0) : -1;
    n.patientName = name;
    n.pinYinName = m_Edit_PinYin->text().trimmed().toUpper();
    n.wuBi = m_Edit_WuBi->text().trimmed().toUpper();
    n.patientSex = caseObject.PatientSex;
    n.mainDiagnose = caseObject.MainDiagnose;
    n.address = caseObject.Address;
    n.birthday = m_DateTimePicker_CSRQ->date().startOfDay();
    n.inHospitalDate = m_DateTimePicker_InDate->dateTime();
    n.payFeeType = numberIn(m_Edit_ParyFeeTypeSN);
    n.introduceDoctorSN = numberIn(m_Edit_IntroducePersonSN);
    n.sectionSN = numberIn(m_Edit_SectionSN);
    n.ownDoctorSN = numberIn(m_Edit_OwnDoctorSN);
    // 0 is a valid first number; only -1 means that none could be drawn.
    if (n.caseSN < 0 || !CaseStore::current().AddCase(n, caseObject)) {
        say(QStringLiteral("新病人登记失败!"), Prompter::Icon::Error);
        m_Edit_Name->setFocus();
        return;
    }
    say(QStringLiteral("新病人登记成功,其住院号: %1").arg(n.caseSN), Prompter::Icon::Warning);
    finishJob();
}

void Tm_InOutHospitalRegisterDlg::selectCase(bool forDischarge)
{
    QLineEdit *held = forDischarge ? m_Edit_OutCaseSN : m_Edit_CaseSN;
    if (held->text() != QLatin1String("-1")) {
        say(forDischarge ? QStringLiteral("你当前正在办理出院病人的住院号为: %1\r\n\r\n"
                                          "你必须确认当前出院或放弃当前病人出院才能办理其他病人出院!").arg(held->text())
                         : QStringLiteral("你当前正在修改病案的住院号为: %1\r\n\r\n"
                                          "你必须确认当前病案修改放弃当前病案修改才能修改其他病案!").arg(held->text()),
            Prompter::Icon::Information);
        return;
    }
    int caseSN = -1;
    if (m_caseFinder(m_user, forDischarge ? QStringLiteral("选择待出院的病案") : QStringLiteral("选择待修改的病案"), 0, -1,
                     caseSN) != 1
        || caseSN < 0)
        return;
    CaseStore store = CaseStore::current();
    AdmittedCase admitted;
    if (!store.ReadAdmittedCase(caseSN, &admitted))
        return;
    // The finder's quick search also finds discharged patients.
    if (admitted.hasOuted) {
        say(QStringLiteral("该病人已出院!"), Prompter::Icon::Information);
        return;
    }
    const QString number = QString::number(caseSN);
    if (store.IsCaseLocked(number)) {
        say(QStringLiteral("你选择的病案正被他人使用,请稍后再试!"), Prompter::Icon::Information);
        return;
    }
    if (!store.LockCase(m_user.UserSN, number)) {
        say(QStringLiteral("你选择的锁定失败,请稍后再试!"), Prompter::Icon::Information);
        return;
    }
    held->setText(number);
    Tm_CaseDataModule *dm = Tm_CaseDataModule::instance();
    m_Edit_Name->setText(admitted.patientName);
    m_ComboBox_Sex->setCurrentIndex(admitted.patientSex == QStringLiteral("男") ? 0 : 1);
    m_Edit_MainDiagnose->setText(admitted.mainDiagnose);
    m_Edit_Address->setText(admitted.address);
    m_DateTimePicker_InDate->setDateTime(admitted.inHospitalDate);
    m_Edit_PinYin->setText(admitted.pinYinName.toUpper());
    m_Edit_WuBi->setText(admitted.wuBi.toUpper());
    m_Edit_ParyFeeTypeSN->setText(QString::number(admitted.payFeeType));
    const QString payLabel = PayFeeTypeName(admitted.payFeeType);
    if (!payLabel.isEmpty())
        m_Edit_PayFeeType->setText(payLabel);
    m_Edit_IntroducePersonSN->setText(QString::number(admitted.introduceDoctorSN));
    m_Edit_IntroducePerson->setText(dm ? dm->GetUserNameBySN(admitted.introduceDoctorSN) : QString());
    m_Edit_SectionSN->setText(QString::number(admitted.sectionSN));
    m_Edit_Section->setText(dm ? dm->GetSectionNameBySN(admitted.sectionSN) : QString());
    m_Edit_OwnDoctorSN->setText(QString::number(admitted.ownDoctorSN));
    m_Edit_OwnDoctor->setText(dm ? dm->GetUserNameBySN(admitted.ownDoctorSN) : QString());
    if (admitted.birthday.isValid())
        m_DateTimePicker_CSRQ->setDate(admitted.birthday.date());
    showAge();
    if (!forDischarge)
        m_sectionAtSelection = admitted.sectionSN;
    startJob(forDischarge ? Job::Discharge : Job::Correct);
}

void Tm_InOutHospitalRegisterDlg::saveChange()
{
    if (m_Edit_CaseSN->text() == QLatin1String("-1")) {
        say(QStringLiteral("你还未选择需要修改的病案!"), Prompter::Icon::Information);
        return;
    }
    const QString name = m_Edit_Name->text().trimmed();
    if (name.isEmpty()) {
        say(QStringLiteral("你必须输入病人姓名保存该病案!"), Prompter::Icon::Error);
        m_Edit_Name->setFocus();
        return;
    }
    if (!ask(QStringLiteral("确认将以下病人档案修改后保存吗?\r\n\r\n") + summaryLines()))
        return;
    AdmittedCase c;
    c.caseSN = numberIn(m_Edit_CaseSN);
    c.patientName = name;
    c.pinYinName = m_Edit_PinYin->text().trimmed().toUpper();
    c.wuBi = m_Edit_WuBi->text().trimmed().toUpper();
    c.patientSex = m_ComboBox_Sex->currentText();
    c.mainDiagnose = m_Edit_MainDiagnose->text().trimmed();
    c.address = m_Edit_Address->text().trimmed();
    c.birthday = m_DateTimePicker_CSRQ->date().startOfDay();
    c.inHospitalDate = m_DateTimePicker_InDate->dateTime();
    c.payFeeType = numberIn(m_Edit_ParyFeeTypeSN);
    c.introduceDoctorSN = numberIn(m_Edit_IntroducePersonSN);
    c.sectionSN = numberIn(m_Edit_SectionSN);
    c.ownDoctorSN = numberIn(m_Edit_OwnDoctorSN);
    const CaseStore::WriteResult result =
        CaseStore::current().CorrectSealedCase(m_user.UserSN, c, c.sectionSN != m_sectionAtSelection);
    if (result != CaseStore::WriteResult::Done) {
        // Not written: this operator's seal is gone, the stored case does not read, or the database failed.
        say(QStringLiteral("病案修改失败!"), Prompter::Icon::Error);
        if (result == CaseStore::WriteResult::NotHeld) {
            m_Edit_CaseSN->setText(QStringLiteral("-1"));
            finishJob();
        }
        return;
    }
    say(QStringLiteral("病案修改成功,其住院号: %1").arg(c.caseSN), Prompter::Icon::Warning);
    m_Edit_CaseSN->setText(QStringLiteral("-1")); // the write freed the seal
    finishJob();
}

void Tm_InOutHospitalRegisterDlg::cancelHeld(bool forDischarge)
{
    QLineEdit *held = forDischarge ? m_Edit_OutCaseSN : m_Edit_CaseSN;
    if (held->text() != QLatin1String("-1"))
        CaseStore::current().UnlockCase(m_user.UserSN, held->text());
    held->setText(QStringLiteral("-1"));
    finishJob();
}

void Tm_InOutHospitalRegisterDlg::saveOut()
{
    if (m_Edit_OutCaseSN->text() == QLatin1String("-1")) {
        say(QStringLiteral("你还未选择需要办理出院的病人!"), Prompter::Icon::Information);
        return;
    }
    if (!ask(QStringLiteral("确认将以下病人办理出院吗?\r\n\r\n") + summaryLines() + QStringLiteral("\r\n出院时间:")
             + m_DateTimePicker_OutDateTime->dateTime().toString(kLineFormat)))
        return;
    const int caseSN = numberIn(m_Edit_OutCaseSN);
    if (!CaseStore::current().DischargeSealedCase(m_user.UserSN, caseSN, m_DateTimePicker_OutDateTime->dateTime())) {
        say(QStringLiteral("病人办理出院失败!"), Prompter::Icon::Error);
        return;
    }
    say(QStringLiteral("病人办理出院成功,其住院号: %1").arg(caseSN), Prompter::Icon::Warning);
    m_Edit_OutCaseSN->setText(QStringLiteral("-1")); // the write freed the seal
    finishJob();
}
