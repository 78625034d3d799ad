// Child process of the admission desks' race: as operator USER, corrects cases
// 1..COUNT (name "desk USER") and prints the numbers it wrote; only the cases
// it holds sealed may take the write.
//   deskrace sqlite FILE USER COUNT
//   deskrace postgresql HOST PORT DATABASE DBUSER USER COUNT
#include "case/casestore.h"
#include "common/testdb.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList rest;
    if (!TestDb::openFromArguments(app.arguments().mid(1), 2, QStringLiteral("race"),
                                   "deskrace sqlite FILE USER COUNT | deskrace postgresql HOST PORT DB DBUSER USER COUNT",
                                   &rest))
        return 1;
    const int user = rest.at(0).toInt();
    const int count = rest.at(1).toInt();
    CaseStore store(QSqlDatabase::database(QStringLiteral("race")));
    for (int i = 1; i <= count; ++i) {
        AdmittedCase c;
        if (!store.ReadAdmittedCase(i, &c))
            return 1;
        c.patientName = QStringLiteral("desk %1").arg(user);
        c.birthday = QDateTime(QDate(1970, 1, 1), QTime(0, 0));
        if (store.CorrectSealedCase(user, c, false) == CaseStore::WriteResult::Done)
            std::printf("%d\n", i);
    }
    return 0;
}
