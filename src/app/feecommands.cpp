#include "app/feecommands.h"

#include "app/staffcommands.h"
#include "core/chargestore.h"
#include "core/corestore.h"
#include "core/csv.h"
#include "core/database.h"
#include "core/numfmt.h"
#include "core/settings.h"
#include "core/shareddefs.h"
#include "case/caseobject.h"
#include "ui/printjob.h"
#include "ward/patientfeequerydlg.h"

#include <QDir>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QTableView>
#include <cmath>
#include <cstdio>

namespace {

const QString kConnection = QStringLiteral("zyblctl-fees");

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

struct Connection {
    ~Connection() { Db::close(kConnection); }
    QSqlDatabase db() const { return QSqlDatabase::database(kConnection); }
};

bool readCase(const QString &text, int *caseSN)
{
    bool ok = false;
    *caseSN = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

bool feeCommandNeedsWidgets(const QStringList &args)
{
    return args.contains(QStringLiteral("statement")) && args.contains(QStringLiteral("--pdf"));
}

int chargeCommand(const QString &udlPath, const QStringList &argsIn)
{
    QStringList args = argsIn;
    const char *usage = "usage: zyblctl charge CASENUMBER --user SN [--at \"YYYY-MM-DD hh:mm\"] CODE QTY [CODE QTY ...]";
    int caseSN = -1;
    if (args.isEmpty() || !readCase(args.takeFirst(), &caseSN)) {
        say(QString::fromLatin1(usage));
        return 1;
    }
    int userSN = -1;
    QDateTime at = QDateTime::currentDateTime();
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (args.isEmpty()) {
            say(QString::fromLatin1(usage));
            return 1;
        }
        const QString value = args.takeFirst();
        bool ok = true;
        if (option == QLatin1String("--user"))
            userSN = value.toInt(&ok);
        else if (option == QLatin1String("--at")) {
            at = QDateTime::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm"));
            ok = at.isValid();
        } else
            ok = false;
        if (!ok) {
            say(QStringLiteral("bad value for %1: %2").arg(option, value));
            return 1;
        }
    }
    if (userSN < 0 || args.isEmpty() || args.size() % 2 != 0) {
        say(QString::fromLatin1(usage));
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    ChargeStore store(c.db());
    if (CoreStore(c.db()).userName(userSN).isEmpty()) {
        say(QStringLiteral("unknown user %1").arg(userSN));
        return 1;
    }
    ChargeStore::Patient patient;
    if (!store.patient(caseSN, &patient)) {
        say(QStringLiteral("unknown case %1").arg(caseSN));
        return 1;
    }
    if (patient.hasOuted) {
        say(QStringLiteral("case %1 is discharged").arg(caseSN));
        return 1;
    }
    QList<ChargeStore::Line> lines;
    for (int i = 0; i < args.size(); i += 2) {
        const QList<ChargeStore::Item> items = store.itemsByCode(args.at(i));
        if (items.isEmpty()) {
            say(QStringLiteral("unknown item code %1").arg(args.at(i)));
            return 1;
        }
        if (items.size() > 1) {
            say(QStringLiteral("ambiguous item code %1: %2 items share it").arg(args.at(i)).arg(items.size()));
            return 1;
        }
        bool ok = false;
        const double quantity = args.at(i + 1).toDouble(&ok);
        if (!ok || !(quantity > 0) || !std::isfinite(quantity)) {
            say(QStringLiteral("bad quantity %1 for %2").arg(args.at(i + 1), args.at(i)));
            return 1;
        }
        lines.append({items.first().fee2SN, quantity});
    }
    ChargeStore::BatchHeader h;
    h.batchSN = CoreStore(c.db()).nextSN(8);
    h.caseSN = caseSN;
    h.at = at;
    h.sectionSN = patient.sectionSN;
    h.ownDoctorSN = patient.ownDoctorSN;
    h.userSN = userSN;
    QString error;
    const ChargeStore::Result result = store.charge(h, lines, nullptr, &error);
    if (result != ChargeStore::Result::Done) {
        say(ChargeStore::message(result) + (error.isEmpty() ? QString() : QStringLiteral(" ") + error));
        return 1;
    }
    std::printf("%d\n", h.batchSN);
    return 0;
}

int statementCommand(const QString &udlPath, const QStringList &argsIn)
{
    QStringList args = argsIn;
    int caseSN = -1;
    QString pdf;
    if (args.size() == 3 && args.at(1) == QLatin1String("--pdf")) {
        pdf = QDir::current().absoluteFilePath(args.at(2));
        args = args.mid(0, 1);
    }
    if (args.size() != 1 || !readCase(args.first(), &caseSN)) {
        say(QStringLiteral("usage: zyblctl statement CASENUMBER [--pdf FILE]"));
        return 1;
    }
    if (!openMainForCommand(udlPath, kConnection))
        return 1;
    Connection c;
    ChargeStore store(c.db());
    ChargeStore::Patient patient;
    if (!store.patient(caseSN, &patient)) {
        say(QStringLiteral("unknown case %1").arg(caseSN));
        return 1;
    }
    bool ok = false;
    const QList<ChargeStore::StatementLine> lines = store.statement(caseSN, &ok);
    if (!ok) {
        say(QStringLiteral("cannot read the charges"));
        return 1;
    }
    if (pdf.isEmpty()) {
        auto number = [](double v) { return NumFmt::Shortest(v, 2); };
        std::printf("%s\n", Csv::line({"category", "item", "price", "quantity", "unit", "amount"}).toUtf8().constData());
        double total = 0;
        for (const ChargeStore::StatementLine &l : lines) {
            total += l.amount;
            std::printf("%s\n", Csv::line({l.category, l.item, number(l.price), number(l.quantity), l.unit, number(l.amount)})
                                    .toUtf8()
                                    .constData());
        }
        std::printf("%s\n", Csv::line({"total", "", "", "", "", number(total)}).toUtf8().constData());
        return 0;
    }
    if (lines.isEmpty()) {
        say(QStringLiteral("case %1 has no charges").arg(caseSN));
        return 1;
    }
    QStandardItemModel model(0, 6);
    model.setHorizontalHeaderLabels({QStringLiteral("√费用类别"), QStringLiteral("√费用名称"), QStringLiteral("√单价"),
                                     QStringLiteral("√用量"), QStringLiteral("√单位"), QStringLiteral("√小计")});
    FillFeeStatementModel(&model, lines);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(860, 400);
    grid.setColumnWidth(0, 110);
    grid.setColumnWidth(1, 160);
    FeeBillParticulars bill;
    bill.unitName = Settings::text(Setting::UnitName);
    bill.name = patient.name;
    bill.sex = patient.sex;
    bill.age = patient.birthday.isValid() ? TCaseObject::AgeText(patient.birthday, QDateTime::currentDateTime()) : QString();
    bill.address = patient.address;
    bill.payFeeType = PayFeeTypeName(patient.payFeeType);
    bill.section = CoreStore(c.db()).sectionName(patient.sectionSN);
    bill.inHospitalDate = patient.inHospitalDate.date();
    bill.total = FeeStatementTotal(lines);
    bill.paid = QString::number(NumFmt::RoundHalfEven(patient.payFeeTotal, 2), 'f', 2);
    bill.balance = QString::number(NumFmt::RoundHalfEven(patient.balance(), 2), 'f', 2);
    bill.printDate = QDate::currentDate();
    bill.operatorName = QStringLiteral("zyblctl");
    QString error;
    InstallFontSubstitutions();
    if (!PrintToPdf(pdf, QStringLiteral("青岚舟病历系统-病人费用清单打印"),
                    [&](PrintJob &job) { RenderFeeBill(job, bill, &grid); }, &error)) {
        say(error);
        return 1;
    }
    return 0;
}
