#include "core/demolibrary.h"

#include "core/casedatamodule.h"
#include "core/database.h"
#include "core/libraryfiles.h"
#include "core/librarystore.h"

#include <QStringList>

namespace DemoLibrary {

bool Ensure(QString *error)
{
    QSqlDatabase db = Tm_CaseDataModule::currentMainDb();
    if (!LibraryFiles::loadStarter(db, error))
        return false;
    static const char *const numbers[] = {"一", "二", "三", "四", "五"};
    static const char *const memos[] = {"这是优质病房，配备空调，电视，卫生间，沙发，衣柜等", "这是普通病房，为二人间，配备空调",
                                        "这是普通病房，为三人间", "这是普通病房，为四人间"};
    LibraryStore store(db);
    const QList<LibraryStore::Section> sections = store.sections();
    for (int i = 0; i < sections.size(); ++i) {
        const int sectionSN = sections.at(i).sectionSN;
        if (!store.beds(sectionSN).isEmpty())
            continue;
        QString why;
        if (!Db::beginWrite(db, &why)) {
            *error = why;
            return false;
        }
        const int wards = 2 + i % 3;
        for (int w = 0; w < wards; ++w) {
            const int beds = 2 + (i + w) % 3;
            const QString ward = QString::fromUtf8(numbers[w]) + QStringLiteral("病房");
            const QString memo = QString::fromUtf8(memos[(i + w) % 4]);
            for (int b = 0; b < beds; ++b) {
                if (store.addBed(sectionSN, QString::fromUtf8(numbers[b]) + QStringLiteral("号床"), ward, memo) < 0) {
                    Db::rollback(db);
                    *error = store.lastError();
                    return false;
                }
            }
        }
        if (!Db::commit(db, &why)) {
            Db::rollback(db);
            *error = why;
            return false;
        }
    }
    return true;
}

} // namespace DemoLibrary
