#include "maintenance/demoadmin.h"

#include "case/casestore.h"
#include "core/casedatamodule.h"
#include "maintenance/caseadminstore.h"

namespace DemoAdmin {

bool Ensure(QString *error)
{
    const QSqlDatabase db = Tm_CaseDataModule::currentMainDb();
    CaseAdminStore admin(db);
    const int sealed = admin.CountSealed();
    if (sealed != 0) {
        if (sealed < 0 && error)
            *error = QStringLiteral("无法读取病案表");
        return sealed > 0;
    }
    CaseStore cases(db);
    bool ok = false;
    const QList<CaseListRow> rows = admin.ListCases(0, 200, &ok);
    for (const CaseListRow &row : rows) {
        AdmittedCase admitted;
        if (row.hasOuted || !cases.ReadAdmittedCase(row.caseSN, &admitted) || admitted.ownDoctorSN < 0)
            continue;
        if (!cases.LockCase(admitted.ownDoctorSN, row.patientID)) {
            if (error)
                *error = QStringLiteral("无法封存演示病案 %1").arg(row.patientName);
            return false;
        }
        return true;
    }
    return true; // no patient with a doctor: nothing to seal
}

} // namespace DemoAdmin
