#include "core/demodata.h"

#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/jpegcodec.h"
#include "core/loginstore.h"
#include "core/password.h"
#include "core/rights.h"
#include "core/shareddefs.h"
#include "core/staffstore.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace DemoData {

namespace {

using namespace Rights;

constexpr quint32 kDoctorRights = ReadFrontPage | EditFrontPage | ReadProgressNotes | AddProgressNotes
                                  | DeleteProgressNotes | DeleteRecipe | WriteRecipe | ReadRecipe | ReadMonitoring
                                  | AddMonitoring | AddExamination | DeleteExamination | ReadExamination;
// The department's senior doctor also admits, assigns beds and looks at the figures.
constexpr quint32 kSeniorRights = kDoctorRights | Admission | AssignBedAndStaff | Statistics;
constexpr quint32 kNurseRights = ReadFrontPage | ReadProgressNotes | ReadRecipe | ReadMonitoring | AddMonitoring
                                 | DeleteMonitoring | ReadExamination | Admission | AssignBedAndStaff | FeeEntry;
constexpr quint32 kCashierRights = Admission | Deposits | FeeEntry;
constexpr quint32 kPharmacistRights = ReadRecipe;

struct Staff {
    const char *name;
    const char *section;
    int role;
    int sex;
    quint32 rights;
    int module;
    bool photo;
};

const Staff kStaff[] = {
    {"林景川", "内科", 2, 1, kSeniorRights, kThisModule, true},
    {"苏若兰", "内科", 2, 2, kDoctorRights, kThisModule, true},
    {"何晓梅", "内科", 3, 2, kNurseRights, kThisModule, false},
    {"赵明远", "外科", 2, 1, kSeniorRights, kThisModule, true},
    {"钱文博", "外科", 2, 1, kDoctorRights, kThisModule, false},
    {"孙丽华", "外科", 3, 2, kNurseRights, kThisModule, false},
    {"周雅琴", "妇产科", 2, 2, kSeniorRights, kThisModule, true},
    {"吴静怡", "妇产科", 2, 2, kDoctorRights, kThisModule, false},
    {"郑秀英", "妇产科", 3, 2, kNurseRights, kThisModule, false},
    {"王子谦", "儿科", 2, 1, kSeniorRights, kThisModule, true},
    {"冯晓东", "儿科", 2, 1, kDoctorRights, kThisModule, false},
    {"陈小燕", "儿科", 3, 2, kNurseRights, kThisModule, false},
    {"褚国栋", "急诊科", 2, 1, kSeniorRights, kThisModule, false},
    {"卫思远", "急诊科", 2, 1, kDoctorRights, kThisModule, false},
    {"蒋红梅", "急诊科", 3, 2, kNurseRights, kThisModule, false},
    {"沈佳宁", "内科", 6, 2, kCashierRights, kThisModule, false},
    {"韩立新", "内科", 7, 1, kPharmacistRights, kThisModule, false},
    {"杨志强", "内科", 2, 1, 0, 2, false}, // the outpatient program's doctor: not listed at this login
};

const char *const kStations[][2] = {
    {"内科护士站", "192.168.1.21"}, {"内科医生办公室", "192.168.1.22"}, {"外科护士站", "192.168.1.31"},
    {"外科医生办公室", "192.168.1.32"}, {"住院收费处", "192.168.1.10"},
};

// A plain portrait, drawn rather than shipped, so the demo needs no picture files.
QByteArray portrait(int index, bool female)
{
    QImage image(120, 150, QImage::Format_RGB32);
    static const QColor backgrounds[] = {QColor(0xdfe9f3), QColor(0xe8f0e0), QColor(0xf3e6dc), QColor(0xe6e0f0)};
    image.fill(backgrounds[index % 4]);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xffffff)); // the white coat
    QPainterPath coat;
    coat.moveTo(10, 150);
    coat.cubicTo(14, 108, 40, 98, 60, 98);
    coat.cubicTo(80, 98, 106, 108, 110, 150);
    coat.closeSubpath();
    p.drawPath(coat);
    p.setBrush(QColor(0xf1c9a5));
    p.drawEllipse(QPointF(60, 62), 24, 29);
    p.setBrush(QColor(female ? 0x3b2a20 : 0x222222));
    QPainterPath hair;
    hair.moveTo(35, 60);
    hair.cubicTo(34, 26, 86, 26, 85, 60);
    hair.cubicTo(78, 42, 44, 42, 35, 60);
    p.drawPath(hair);
    if (female) {
        p.drawRect(QRectF(34, 56, 8, 34));
        p.drawRect(QRectF(78, 56, 8, 34));
    }
    p.setPen(QPen(QColor(0x4a7fb0), 3));
    p.drawLine(QPointF(60, 100), QPointF(60, 150));
    p.end();
    QByteArray bytes;
    JpegCodec::encode(image, &bytes, 85);
    return bytes;
}

bool addStaff(QSqlDatabase &db, const QString &hash, QString *error)
{
    StaffStore staff(db);
    QHash<QString, int> sections;
    for (const StaffStore::Section &s : staff.sections())
        sections.insert(s.name.trimmed(), s.sn);
    const char *const names[] = {"内科", "外科", "妇产科", "儿科", "急诊科"};
    for (const char *name : names) {
        const QString section = QString::fromUtf8(name);
        if (!sections.contains(section)) {
            const int sn = staff.addSection(section, error);
            if (sn < 0)
                return false;
            sections.insert(section, sn);
        }
    }
    int index = 0;
    QList<CUserSecurityData> loggers;
    for (const Staff &s : kStaff) {
        StaffStore::NewOperator op;
        op.name = QString::fromUtf8(s.name);
        op.sectionSN = sections.value(QString::fromUtf8(s.section));
        op.role = s.role;
        op.sex = s.sex;
        op.rights = s.rights;
        op.module = s.module;
        op.passwordHash = hash;
        const int sn = staff.addOperator(op, error);
        if (sn < 0 || (s.photo && !staff.setPicture(sn, portrait(index, s.sex == 2), error)))
            return false;
        if (s.module == kThisModule) {
            CUserSecurityData user;
            user.UserName = op.name;
            user.UserSN = sn;
            user.Rights = op.rights;
            loggers << user;
        }
        ++index;
    }

    // A fortnight of logins: a few of the staff each working day, in and out.
    if (!Db::beginWrite(db, error))
        return false;
    LoginStore log(db);
    const QDate today = QDate::currentDate();
    for (int day = 14; day >= 1; --day) {
        const QDate date = today.addDays(-day);
        for (int k = 0; k < 4; ++k) {
            const int who = (day * 5 + k * 3) % int(loggers.size());
            const auto &station = kStations[(day + k) % std::size(kStations)];
            const QDateTime in(date, QTime(7 + k, (day * 7 + k * 11) % 60));
            const QDateTime out = in.addSecs(3600 * (3 + (day + k) % 6) + 60 * ((day * 13) % 60));
            const QString name = QString::fromUtf8(station[0]);
            const QString address = QString::fromLatin1(station[1]);
            if (!log.writeLoginout(loggers.at(who), 1, in, name, address)
                || !log.writeLoginout(loggers.at(who), 0, out, name, address)) {
                Db::rollback(db);
                if (error)
                    *error = QStringLiteral("无法写入演示登陆记录");
                return false;
            }
        }
    }
    return Db::commit(db, error);
}

} // namespace

QString LoginHint()
{
    return QStringLiteral("演示模式: 操作员“%1”, 密码“%2”").arg(kAdministrator, kPassword);
}

bool Ensure(QString *error)
{
    Tm_CaseDataModule *dm = Tm_CaseDataModule::instance();
    if (!dm)
        return false;
    QSqlDatabase db = dm->mainDb();
    LoginStore store(db);
    bool ok = false;
    if (!store.moduleOperators(&ok).isEmpty())
        return true;
    if (!ok) {
        if (error)
            *error = QStringLiteral("无法读取操作员资料");
        return false;
    }
    if (!store.createFirstAdministrator(QStringLiteral("内科"), kAdministrator, kPassword, nullptr, error))
        return false;
    // Every demo operator shares the demo password: one hash serves them all.
    const QString hash = Password::Hash(kPassword);
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("无法计算口令的散列值");
        return false;
    }
    return addStaff(db, hash, error);
}

} // namespace DemoData
