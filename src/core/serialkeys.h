#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

// Which key each serial counter of ZYBL_NextSNTable hands out.
namespace SerialKeys {

struct Key {
    int kind;           // CoreStore serial kind
    const char *table;  // the table whose key it draws
    const char *column; // that key's column
};

const std::vector<Key> &all();

// Largest value of the key, -1 when the table is empty; false on failure.
bool largest(const QSqlDatabase &db, const Key &key, qint64 *value, QString *error);

// Moves every counter past the largest key it drew (never back), and on
// PostgreSQL every identity key past its table's largest key. Inside the
// caller's transaction.
bool movePastKeys(const QSqlDatabase &db, QString *error);

} // namespace SerialKeys
