#pragma once

// zyblctl print: a progress note, a monitoring chart or an examination sheet
// written as PDF, drawn by the same functions as the case window's print.
//   print note RECORDSN --pdf FILE
//   print chart CASENUMBER KIND [--from YYYY-MM-DD --to YYYY-MM-DD] --pdf FILE
//   print exam RECORDSN --pdf FILE
//   print certificate RECORDSN --pdf FILE
//   print recipe NUMBER... [--doctor SN] [--date YYYY-MM-DD] --pdf FILE (recipecommands.h)
// KIND is the tab's short name: TW, XL, HX, XY, XT or CRL. A chart without a
// period holds every reading of the kind. Exit status 0 done, 1 usage or
// failure, with one line on stderr.

// True when the command line asks for a print ([--udl FILE] print ...); such
// a command needs a GUI application object, which printCommand makes itself.
bool isPrintCommand(int argc, char *argv[]);
int printCommand(int argc, char *argv[]);
