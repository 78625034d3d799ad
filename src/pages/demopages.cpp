#include "pages/demopages.h"

#include "case/casestore.h"
#include "core/casedatamodule.h"
#include "core/jpegcodec.h"
#include "core/loginstore.h"
#include "pages/examstore.h"
#include "pages/framecasejkjc.h"
#include "pages/monitoringstore.h"
#include "pages/progressnotestore.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace DemoPages {

namespace {

// A small fixed sequence, so every demo database looks the same.
double wobble(int seed)
{
    return std::sin(seed * 12.9898) * 0.5 + std::sin(seed * 4.1414) * 0.5;
}

QList<ProgressNoteStore::Note> notesFor(int patient, int caseSN, int writer, const QDateTime &start)
{
    QList<ProgressNoteStore::Note> notes;
    auto note = [&](int day, int hour, const QString &title, const QString &content) {
        ProgressNoteStore::Note n;
        n.caseSN = caseSN;
        n.dateTime = QDateTime(start.date().addDays(day), QTime(hour, 30));
        n.title = title;
        n.content = content;
        n.upperWriterSN = writer;
        notes.append(n);
    };
    note(0, 10, QStringLiteral("首次病程记录"),
         QStringLiteral("患者因“反复胸闷、气短3天”入院。查体:神志清,精神可,双肺呼吸音粗,未闻及明显干湿性啰音,"
                        "心率78次/分,律齐。\r\n初步诊断明确,予完善血常规、电解质、心电图等检查,监测生命体征。"));
    note(1, 9, QStringLiteral("主治医师查房记录"),
         QStringLiteral("患者诉胸闷较前减轻,夜间睡眠可。 白细胞(WBC): 6.8 ×10^9/升 血红蛋白(Hb): 128 克/升 心电图: 窦性心律。\r\n"
                        "查房意见:继续目前治疗,注意出入量平衡。"));
    if (patient == 1) {
        // Long enough to run over a printed page.
        QString text = QStringLiteral("病例讨论记录(全文):\r\n");
        for (int i = 1; i <= 70; ++i)
            text += QStringLiteral("%1. 第%1日病情观察:体温、心率、血压平稳,饮食睡眠可,二便正常,继续当前方案并每日复评。\r\n").arg(i);
        note(2, 15, QStringLiteral("疑难病例讨论记录"), text);
    } else {
        note(2, 9, QStringLiteral("日常病程记录"), QStringLiteral("患者一般情况良好,生命体征平稳,继续观察。"));
    }
    return notes;
}

QList<MonitoringStore::Reading> readingsFor(int patient, int caseSN, const QString &name, int nurse, const QString &nurseName,
                                            const QDate &first)
{
    QList<MonitoringStore::Reading> readings;
    auto reading = [&](int itemType, const QDateTime &when) {
        MonitoringStore::Reading r;
        r.caseSN = caseSN;
        r.patientName = name;
        r.itemType = itemType;
        r.testTime = when;
        r.operatorSN = nurse;
        r.operatorName = nurseName;
        return r;
    };
    for (int day = 0; day < 7; ++day) {
        const QDate date = first.addDays(day);
        for (int hour : {8, 14, 20}) {
            const int seed = patient * 1000 + day * 24 + hour;
            const QDateTime when(date, QTime(hour, 0));
            MonitoringStore::Reading tw = reading(4, when);
            tw.fValue[0] = double(float(std::round((36.6 + 0.5 * wobble(seed) + (day == 1 ? 0.9 : 0)) * 10) / 10));
            readings.append(tw);
            MonitoringStore::Reading xt = reading(2, when.addSecs(-30 * 60));
            xt.fValue[0] = double(float(6.2 + 1.8 * wobble(seed + 7) + (hour == 14 ? 1.5 : 0)));
            readings.append(xt);
            if (hour == 20)
                continue;
            MonitoringStore::Reading xy = reading(3, when.addSecs(10 * 60));
            xy.iValue[0] = int(128 + 14 * wobble(seed + 3));
            xy.iValue[1] = int(80 + 8 * wobble(seed + 5));
            readings.append(xy);
            MonitoringStore::Reading xl = reading(1, when.addSecs(5 * 60));
            xl.iValue[0] = int(76 + 10 * wobble(seed + 11));
            readings.append(xl);
            MonitoringStore::Reading hx = reading(5, when.addSecs(5 * 60));
            hx.iValue[0] = int(18 + 3 * wobble(seed + 13));
            readings.append(hx);
        }
        MonitoringStore::Reading crl = reading(6, QDateTime(date, QTime(7, 0)));
        crl.iValue[0] = int(1800 + 150 * wobble(patient * 50 + day));
        crl.iValue[1] = int(1550 + 200 * wobble(patient * 50 + day + 17));
        readings.append(crl);
    }
    return readings;
}

} // namespace

QImage BloodCountSheet(const QString &patientName)
{
    QImage image(1240, 1754, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 245));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    QFont title(QStringLiteral("Noto Sans CJK SC"));
    title.setPixelSize(56);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 80, 1240, 90), Qt::AlignCenter, QStringLiteral("澄岭市某医院检验报告单"));
    QFont body = title;
    body.setBold(false);
    body.setPixelSize(30);
    p.setFont(body);
    p.drawText(QPoint(100, 230), QStringLiteral("姓名: %1    标本: 静脉血    项目: 血常规").arg(patientName));
    p.drawLine(100, 260, 1140, 260);
    const char *rows[][4] = {{"项目", "结果", "单位", "参考范围"},
                             {"白细胞(WBC)", "6.8", "×10^9/L", "3.5-9.5"},
                             {"中性粒细胞%", "62.1", "%", "40-75"},
                             {"淋巴细胞%", "28.4", "%", "20-50"},
                             {"红细胞(RBC)", "4.52", "×10^12/L", "4.3-5.8"},
                             {"血红蛋白(Hb)", "128", "g/L", "130-175 ↓"},
                             {"血小板(PLT)", "215", "×10^9/L", "125-350"},
                             {"嗜酸性粒细胞%", "2.1", "%", "0.4-8"},
                             {"嗜碱性粒细胞%", "0.4", "%", "0-1"},
                             {"单核细胞%", "6.9", "%", "3-10"}};
    const int columns[] = {100, 480, 700, 920};
    int y = 320;
    for (const auto &row : rows) {
        for (int c = 0; c < 4; ++c)
            p.drawText(QPoint(columns[c], y), QString::fromUtf8(row[c]));
        y += 70;
        if (&row == &rows[0])
            p.drawLine(100, y - 45, 1140, y - 45);
    }
    p.drawLine(100, y - 30, 1140, y - 30);
    p.drawText(QPoint(100, y + 40), QStringLiteral("检验者: 周技师        审核者: 吴主任"));
    return image;
}

QImage EcgStrip(const QString &patientName)
{
    QImage image(2000, 800, QImage::Format_RGB32);
    image.fill(QColor(255, 246, 246));
    QPainter p(&image);
    // The paper: fine lines every 1 mm (8 px), bold ones every 5 mm.
    for (int x = 0; x < 2000; x += 8) {
        p.setPen(QPen(QColor(245, 190, 190), x % 40 == 0 ? 2 : 1));
        p.drawLine(x, 0, x, 800);
    }
    for (int y = 0; y < 800; y += 8) {
        p.setPen(QPen(QColor(245, 190, 190), y % 40 == 0 ? 2 : 1));
        p.drawLine(0, y, 2000, y);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3));
    for (int lead = 0; lead < 3; ++lead) {
        const double base = 200 + lead * 220;
        QPainterPath path(QPointF(0, base));
        for (int x = 0; x < 2000; ++x) {
            const double t = std::fmod(x, 160.0); // a beat every 160 px (0.8 s)
            double y = 0;
            if (t > 20 && t < 40)
                y = -12 * std::sin((t - 20) / 20 * M_PI);          // P
            else if (t >= 50 && t < 55)
                y = 15 * (t - 50) / 5;                             // Q
            else if (t >= 55 && t < 62)
                y = 15 - (t - 55) / 7 * (120 - lead * 25);         // R up
            else if (t >= 62 && t < 70)
                y = -(105 - lead * 25) + (t - 62) / 8 * (125 - lead * 25); // down to S
            else if (t >= 70 && t < 75)
                y = 20 - (t - 70) / 5 * 20;
            else if (t > 90 && t < 125)
                y = -25 * std::sin((t - 90) / 35 * M_PI);          // T
            path.lineTo(x, base + y);
        }
        p.drawPath(path);
    }
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(32);
    p.setFont(font);
    p.drawText(QPoint(30, 50), QStringLiteral("%1  十二导联心电图(节选 I、II、III)  25mm/s 10mm/mV  窦性心律 心率75次/分").arg(patientName));
    return image;
}

bool Ensure(QString *error)
{
    Tm_CaseDataModule *dm = Tm_CaseDataModule::instance();
    if (!dm)
        return false;
    QSqlDatabase db = dm->mainDb();
    bool ok = false;
    QList<CaseListRow> patients = CaseStore(db).SearchCases(CaseStore::SearchKind::Name, QString(), 0, 200, &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("无法读取病案资料");
        return false;
    }
    patients.erase(std::remove_if(patients.begin(), patients.end(), [](const CaseListRow &r) { return r.hasOuted; }),
                   patients.end());
    std::sort(patients.begin(), patients.end(), [](const CaseListRow &a, const CaseListRow &b) { return a.caseSN < b.caseSN; });
    if (patients.isEmpty())
        return true;
    ProgressNoteStore notes(db);
    if (!notes.ListNotes(patients.first().caseSN).isEmpty())
        return true;

    const QList<LoginStore::Candidate> operators = LoginStore(db).moduleOperators();
    const int writer = operators.isEmpty() ? -1 : operators.first().userSN;
    const QString writerName = operators.isEmpty() ? QString() : operators.first().name;
    const QDate firstDay = QDate::currentDate().addDays(-7);
    auto fail = [error](const QString &what) {
        if (error)
            *error = what;
        return false;
    };

    for (int i = 0; i < patients.size() && i < 4; ++i) {
        const QList<ProgressNoteStore::Note> list = notesFor(i, patients.at(i).caseSN, writer, firstDay.startOfDay());
        for (int k = 0; k < list.size(); ++k) {
            int sn = -1;
            if (!notes.AddNote(list.at(k), &sn))
                return fail(QStringLiteral("无法写入演示病程记录"));
            if (i == 0 && k == 0 && !notes.SetAudited(sn, true)) // the first note has been audited
                return fail(QStringLiteral("无法写入演示病程记录"));
        }
    }
    MonitoringStore readings(db);
    for (int i = 0; i < patients.size() && i < 6; ++i) {
        const CaseListRow &p = patients.at(i);
        if (!readings.AddReadings(readingsFor(i, p.caseSN, p.patientName, writer, writerName, firstDay)))
            return fail(QStringLiteral("无法写入演示监测数据"));
    }
    ExamStore sheets(db);
    struct Sheet { int patient; QImage image; const char *noteID; const char *worker; const char *result; };
    const Sheet drawn[] = {
        {0, BloodCountSheet(patients.at(0).patientName), "XCG-0815", "周技师", "血常规:血红蛋白轻度降低,余项目在参考范围内。"},
        {0, EcgStrip(patients.at(0).patientName), "ECG-0816", "吴医师", "窦性心律,心率75次/分,未见明显ST-T改变。"},
    };
    for (const Sheet &s : drawn) {
        ExamStore::Sheet sheet;
        sheet.caseSN = patients.at(s.patient).caseSN;
        sheet.noteID = QString::fromUtf8(s.noteID);
        sheet.dateTime = QDateTime(firstDay.addDays(1), QTime(10, 20));
        sheet.reportWorker = QString::fromUtf8(s.worker);
        sheet.result = QString::fromUtf8(s.result);
        if (!JpegCodec::encode(s.image, &sheet.content, 85) || sheets.AddSheet(sheet) != ExamStore::Addition::Added)
            return fail(QStringLiteral("无法写入演示检查单"));
    }
    if (patients.size() > 1) {
        ExamStore::Sheet sheet;
        sheet.caseSN = patients.at(1).caseSN;
        sheet.noteID = QStringLiteral("XCG-0821");
        sheet.dateTime = QDateTime(firstDay.addDays(2), QTime(9, 5));
        sheet.reportWorker = QStringLiteral("周技师");
        sheet.result = QStringLiteral("血常规未见异常。");
        if (!JpegCodec::encode(BloodCountSheet(patients.at(1).patientName), &sheet.content, 85)
            || sheets.AddSheet(sheet) != ExamStore::Addition::Added)
            return fail(QStringLiteral("无法写入演示检查单"));
    }
    return true;
}

} // namespace DemoPages
