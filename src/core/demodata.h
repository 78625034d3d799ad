#pragma once

#include <QString>

// A database to try the program on: `zybl --demo DIR` fills it on first use.
namespace DemoData {

inline const QString kAdministrator = QStringLiteral("演示管理员");
inline const QString kPassword = QStringLiteral("demo1234");

// The line the login dialog shows in demo mode.
QString LoginHint();

// Adds the demo administrator and the demo staff (five departments, their
// doctors and nurses, a cashier, a pharmacist, a fortnight of logins) to the
// data module's database when it lists no operator of this system yet. Every
// demo operator has the demo password. False on failure.
bool Ensure(QString *error);

} // namespace DemoData
