#include "ward/demoward.h"

#include "case/casestore.h"
#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/librarystore.h"
#include "core/staffstore.h"

#include <QHash>

namespace DemoWard {

bool Ensure(QString *error)
{
    Tm_CaseDataModule *dm = Tm_CaseDataModule::instance();
    if (!dm)
        return false;
    QSqlDatabase db = dm->mainDb();
    CaseStore cases(db);
    LibraryStore library(db);
    QHash<int, QList<int>> doctors, nurses;
    for (const StaffStore::Operator &o : StaffStore(db).operators()) {
        if (o.role == 2 && o.module == 8)
            doctors[o.sectionSN] << o.sn;
        else if (o.role == 3)
            nurses[o.sectionSN] << o.sn;
    }
    if (!Db::beginWrite(db, error))
        return false;
    for (const StaffStore::Section &section : StaffStore(db).sections()) {
        const QList<LibraryStore::Record> beds = library.beds(section.sn);
        int index = 0;
        for (const WardPatient &p : cases.WardPatients(section.sn)) {
            if (p.bedSN >= 0 || beds.isEmpty())
                continue;
            const int bed = beds.at(index % beds.size()).value(QStringLiteral("RecordSN")).toInt();
            const QList<int> &d = doctors.value(section.sn);
            const QList<int> &n = nurses.value(section.sn);
            const bool ok = cases.Assign(p.caseSN, CaseStore::Assignment::Bed, bed)
                            && (d.isEmpty() || cases.Assign(p.caseSN, CaseStore::Assignment::Doctor, d.at(index % d.size())))
                            && (n.isEmpty() || cases.Assign(p.caseSN, CaseStore::Assignment::Nurse, n.first()));
            if (!ok) {
                Db::rollback(db);
                if (error)
                    *error = QStringLiteral("无法分配演示病人的床位");
                return false;
            }
            ++index;
        }
    }
    return Db::commit(db, error);
}

} // namespace DemoWard
