#include "ward/demofees.h"

#include "case/casestore.h"
#include "core/casedatamodule.h"
#include "core/chargestore.h"
#include "core/feestore.h"
#include "core/rights.h"
#include "core/staffstore.h"

namespace DemoFees {

bool Ensure(QString *error)
{
    Tm_CaseDataModule *dm = Tm_CaseDataModule::instance();
    if (!dm)
        return false;
    QSqlDatabase db = dm->mainDb();
    FeeStore fees(db);
    ChargeStore charges(db);
    QList<FeeStore::Item> beds, others;
    for (const FeeStore::Category &c : fees.categories())
        for (const FeeStore::Item &i : fees.items(c.sn))
            (c.name.trimmed() == QStringLiteral("床位费") ? beds : others) << i;
    if (beds.isEmpty() || others.isEmpty())
        return true; // a catalogue of the hospital's own: nothing to charge from
    // The demo's cashier: the operator holding the payment right and not every right.
    int cashier = -1;
    for (const StaffStore::Operator &o : StaffStore(db).operators()) {
        if (cashier < 0 || ((o.rights & Rights::Deposits) && o.rights != Rights::allRights()))
            cashier = o.sn;
    }
    const QDateTime now = QDateTime::currentDateTime();
    int k = 0;
    for (const StaffStore::Section &section : StaffStore(db).sections()) {
        for (const WardPatient &wp : CaseStore(db).WardPatients(section.sn)) {
            ++k;
            if (k % 5 == 0 || !charges.statement(wp.caseSN).isEmpty())
                continue; // a few patients without fees yet
            ChargeStore::Patient p;
            if (!charges.patient(wp.caseSN, &p))
                continue;
            const QDateTime admitted = p.inHospitalDate.isValid() ? p.inHospitalDate : QDateTime::currentDateTime();
            const int batches = 2 + k % 2;
            for (int b = 0; b < batches; ++b) {
                ChargeStore::BatchHeader h;
                h.batchSN = dm->GetNextSN(8);
                h.caseSN = p.caseSN;
                h.at = qMin(admitted.addDays(b).addSecs(3600), now);
                h.sectionSN = p.sectionSN;
                h.ownDoctorSN = p.ownDoctorSN;
                h.userSN = cashier;
                QList<ChargeStore::Line> lines{{beds.at(k % beds.size()).sn, 1}};
                for (int j = 0; j < 2 + (k + b) % 2; ++j)
                    lines.append({others.at((k * 3 + b * 5 + j * 7) % others.size()).sn, double(1 + (k + j) % 3)});
                const ChargeStore::Result r = charges.charge(h, lines, nullptr, error);
                if (r != ChargeStore::Result::Done) {
                    if (error && error->isEmpty())
                        *error = ChargeStore::message(r);
                    return false;
                }
            }
            for (int d = 0; d < 1 + k % 2; ++d) {
                const ChargeStore::Result r = charges.pay(p.caseSN, d == 0 ? 1000 + 500 * (k % 3) : 800,
                                                          d == 0 ? QStringLiteral("入院预交款") : QStringLiteral("补交款"),
                                                          cashier, qMin(admitted.addDays(d * 2).addSecs(1800), now), error);
                if (r != ChargeStore::Result::Done) {
                    if (error && error->isEmpty())
                        *error = ChargeStore::message(r);
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace DemoFees
