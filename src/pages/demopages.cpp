#include "pages/demopages.h"

namespace DemoPages {
bool fill(QSqlDatabase &db, QString *error)
{
    Q_UNUSED(db) Q_UNUSED(error)
    return true;
}
}
