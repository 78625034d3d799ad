#pragma once

#include <QString>
#include <QStringList>

// zyblctl recipe-text NUMBER | --case CASENUMBER: the prescription text as the
// page shows it, with this workstation's print settings, UTF-8 with CR LF kept.
int recipeTextCommand(const QString &udlPath, const QStringList &args);
