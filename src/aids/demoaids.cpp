/*
 * Seeds the demo's certificates, work notes and messages, but only while the certificate table is
 * empty. Any stored certificate is the sole sign that seeding already happened. Operators are
 * looked up by name in the module operator list, falling back to a position in that list. The
 * first certificate goes to the lowest-numbered case among the first fifty search results that do
 * not have hasOuted set. A second certificate for a walk-in patient is always written, followed by
 * three notes and three messages. The first failing write stops the run, with the store's error.
 */
#include "aids/demoaids.h"

#include "aids/medicalnotestore.h"
#include "aids/worknotestore.h"
#include "case/caseobject.h"
#include "case/casestore.h"
#include "core/casedatamodule.h"
#include "core/loginstore.h"
#include "core/settings.h"

#include <algorithm>

namespace DemoAids {

bool Ensure(QString *error)
{
    // Without a data module there is no database: false, with error left untouched.
    Tm_CaseDataModule *dm = Tm_CaseDataModule::instance();
    if (!dm)
        return false;
    QSqlDatabase db = dm->mainDb();
    // Sets error only when the caller passed one, and always yields false.
    auto fail = [error](const QString &what) {
        if (error)
            *error = what;
        return false;
    };
    // A negative count is a read failure. It is reported rather than treated as an empty table,
    // which would seed a second time.
    const int stored = MedicalNoteStore(db).Count();
    if (stored < 0)
        return fail(QStringLiteral("无法读取医学证明文书"));
    if (stored > 0)
        return true;

    const QList<LoginStore::Candidate> operators = LoginStore(db).moduleOperators();
    // Picks the operator with that name, else the one at the fallback position, else a candidate
    // of -1 with an empty name. With a single operator and no name matching, the colleague
    // (fallback 1) becomes that empty candidate.
    auto find = [&](const QString &name, int fallback) -> LoginStore::Candidate {
        for (const LoginStore::Candidate &c : operators) {
            if (c.name == name)
                return c;
        }
        return operators.value(fallback, LoginStore::Candidate{-1, QString()});
    };
    const LoginStore::Candidate doctor = find(QStringLiteral("林景川"), 0);
    const LoginStore::Candidate colleague = find(QStringLiteral("苏若兰"), 1);
    const LoginStore::Candidate admin = find(QStringLiteral("演示管理员"), 0);
    const QString unit = Settings::text(Setting::UnitName, Settings::kClinicUnitName);
    const QDate today = QDate::currentDate();

    MedicalNoteStore notes(db);
    bool ok = false;
    // A name search with empty text, capped at fifty rows.
    QList<CaseListRow> patients = CaseStore(db).SearchCases(CaseStore::SearchKind::Name, QString(), 0, 50, &ok);
    patients.erase(std::remove_if(patients.begin(), patients.end(), [](const CaseListRow &r) { return r.hasOuted; }),
                   patients.end());
    // Sorting by caseSN makes the certificate go to the lowest-numbered remaining case.
    std::sort(patients.begin(), patients.end(), [](const CaseListRow &a, const CaseListRow &b) { return a.caseSN < b.caseSN; });
    if (!patients.isEmpty()) {
        TCaseObject c;
        // A case that fails to load costs only this certificate. The walk-in certificate below is
        // still written.
        if (CaseStore(db).LoadCase(QString::number(patients.first().caseSN), c)) {
            MedicalNoteStore::Note n;
            n.caseSN = c.CaseNumber;
            n.date = today.addDays(-1);
            n.title = QStringLiteral("疾病诊断医学证明书");
            n.patientName = c.PatientName;
            n.sex = c.PatientSex;
            n.age = c.AgeDisplay;
            n.gzdw = c.WorkUnit;
            n.xzz = c.Address;
            n.zjlb = QStringLiteral("身份证");
            n.zjhm = c.Identity;
            n.jbzd = c.MainDiagnose.isEmpty() ? QStringLiteral("高血压病") : c.MainDiagnose;
            n.yhgj = QStringLiteral("良好");
            n.ysjy = QStringLiteral("建议休息\r\n门诊观察");
            n.jgmc = unit;
            n.doctorName = doctor.name;
            if (notes.Add(n) < 0)
                return fail(QStringLiteral("无法写入演示医学证明文书: ") + notes.lastError());
        }
    }
    // The walk-in note sets no caseSN, so it keeps whatever default Note gives it.
    MedicalNoteStore::Note walkIn;
    walkIn.date = today;
    walkIn.title = QStringLiteral("病假证明书");
    walkIn.patientName = QStringLiteral("方振华");
    walkIn.sex = QStringLiteral("男");
    walkIn.age = QStringLiteral("36岁");
    walkIn.gzdw = QStringLiteral("澄岭市第二机械厂");
    walkIn.xzz = QStringLiteral("澄岭市东城区文昌路18号");
    walkIn.zjlb = QStringLiteral("未出示");
    walkIn.jbzd = QStringLiteral("上感\r\n扁桃体炎");
    walkIn.yhgj = QStringLiteral("良好");
    walkIn.ysjy = QStringLiteral("建议休息三天\r\n抗炎对症治疗");
    walkIn.jgmc = unit;
    walkIn.doctorName = colleague.name;
    if (notes.Add(walkIn) < 0)
        return fail(QStringLiteral("无法写入演示医学证明文书: ") + notes.lastError());

    WorkNoteStore work(db);
    const QDateTime now = QDateTime::currentDateTime();
    auto note = [&](const LoginStore::Candidate &owner, int daysAgo, const QString &title, const QString &content, bool shared) {
        WorkNoteStore::Note n;
        n.ownerSN = owner.userSN;
        n.ownerName = owner.name;
        n.title = title;
        n.content = content;
        n.shared = shared;
        n.dateTime = now.addDays(-daysAgo);
        return work.AddNote(n) >= 0;
    };
    auto message = [&](const LoginStore::Candidate &from, const LoginStore::Candidate &to, int hoursAgo, const QString &title,
                       const QString &content, bool read) {
        WorkNoteStore::Message m;
        m.senderSN = from.userSN;
        m.senderName = from.name;
        m.receiverSN = to.userSN;
        m.receiverName = to.name;
        m.title = title;
        m.content = content;
        // Hours before now, in seconds: 20 hours ago is 72000 seconds back.
        m.dateTime = now.addSecs(-3600 * hoursAgo);
        const int sn = work.Send(m);
        // A message counts as written only if it was sent and, when it is meant as read, its
        // receiver's MarkRead reports Done.
        return sn >= 0 && (!read || work.MarkRead(sn, to.userSN) == WorkNoteStore::Result::Done);
    };
    // The || chain stops at the first note that fails, so later notes are not attempted.
    // work.lastError() then describes that failure.
    if (!note(doctor, 2, QStringLiteral("本周病区工作安排"),
              QStringLiteral("周三上午全科业务学习:高血压急症的处理。\r\n周五下午病历质量自查,每人抽查两份运行病历。"), true)
        || !note(doctor, 1, QStringLiteral("待随访病人"), QStringLiteral("3床病人出院后两周复查血脂、肝功能。"), false)
        || !note(colleague, 1, QStringLiteral("值班交接要点"), QStringLiteral("夜班注意监测糖尿病病人的睡前血糖。"), false))
        return fail(QStringLiteral("无法写入演示工作日志: ") + work.lastError());
    if (!message(doctor, admin, 3, QStringLiteral("病历系统使用"), QStringLiteral("医学证明文书的打印格式请按医院要求调整页边距。"), false)
        || !message(colleague, doctor, 20, QStringLiteral("会诊请求"), QStringLiteral("明早9点请到外科会诊一名术后高血压病人。"), true)
        || !message(doctor, colleague, 2, QStringLiteral("学习资料"), QStringLiteral("业务学习的资料已放在医生办公室。"), false))
        return fail(QStringLiteral("无法写入演示短消息: ") + work.lastError());
    return true;
}

} // namespace DemoAids
