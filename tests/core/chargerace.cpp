// Child process of the cashiers' race: books COUNT charges of quantity 1 of
// ITEM for CASE, each in its own transaction, in a batch of its own.
//   chargerace sqlite FILE CASE ITEM COUNT
//   chargerace postgresql HOST PORT DATABASE DBUSER CASE ITEM COUNT
#include "common/testdb.h"
#include "core/chargestore.h"
#include "core/corestore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList rest;
    if (!TestDb::openFromArguments(app.arguments().mid(1), 3, QStringLiteral("race"),
                                   "chargerace sqlite FILE CASE ITEM COUNT | "
                                   "chargerace postgresql HOST PORT DB DBUSER CASE ITEM COUNT",
                                   &rest))
        return 1;
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("race"));
    ChargeStore::BatchHeader header;
    header.batchSN = CoreStore(db).nextSN(8);
    header.caseSN = rest.at(0).toInt();
    header.at = QDateTime::currentDateTime();
    header.userSN = 1;
    const int item = rest.at(1).toInt();
    const int count = rest.at(2).toInt();
    ChargeStore store(db);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        QString error;
        const ChargeStore::Result result = store.charge(header, {{item, 1.0}}, nullptr, &error);
        if (result != ChargeStore::Result::Done) {
            std::fprintf(stderr, "%d %s\n", int(result), qPrintable(error));
            ++failed;
        }
    }
    std::printf("%d\n", count - failed);
    return failed == 0 ? 0 : 2;
}
