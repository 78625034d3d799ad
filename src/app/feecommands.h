#pragma once

#include <QString>
#include <QStringList>

// zyblctl's fee commands, through the same store as the fee screens.

// charge CASENUMBER --user SN [--at "YYYY-MM-DD hh:mm"] CODE QTY [CODE QTY ...]:
// books the lines as one batch (all or none) and prints its batch number.
int chargeCommand(const QString &udlPath, const QStringList &args);
// statement CASENUMBER [--pdf FILE]: the statement as CSV (category, item,
// price, quantity, unit, amount; last line the total), or the printed bill.
int statementCommand(const QString &udlPath, const QStringList &args);
// True for a command line that needs widgets (the bill is drawn from a grid).
bool feeCommandNeedsWidgets(const QStringList &args);
