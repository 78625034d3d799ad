#pragma once

#include <QString>
#include <QStringList>

// zyblctl's prescription commands, through the same code as the statistics
// and the print dialog.

// recipe-stats --from YYYY-MM-DD --to YYYY-MM-DD [--kind herbal|western|all]
// [--doctor SN] [--order number|name]: the period's prescriptions as CSV
// (number, doctor, patient, date, booked, kind, count, fee), last the line
// total,COUNT,TOTAL with the total as the statistics show it.
int recipeStatsCommand(const QString &udlPath, const QStringList &args);
// drug-ranking [--kind herbal|western|all] [--doctor SN] [--by quantity|value]:
// the drug ranking as CSV (kind, number, name, specification, unit, average
// price, quantity, value). Without --kind, Western drugs, as the screen starts.
int drugRankingCommand(const QString &udlPath, const QStringList &args);
// print recipe NUMBER... [--doctor SN] [--date YYYY-MM-DD] --pdf FILE: the
// printout of those prescriptions of one patient; several are merged under
// the doctor (default the first operator) and date (default today). Needs
// the application object printCommand makes.
int printRecipeCommand(const QString &udlPath, const QStringList &args);
// recipe-text NUMBER | --case CASENUMBER: the prescription text as the page
// shows it, with this workstation's print settings, UTF-8 with CR LF kept.
int recipeTextCommand(const QString &udlPath, const QStringList &args);
