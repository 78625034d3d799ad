#pragma once

// zyblctl [--udl FILE] archive CASENUMBER --pdf FILE: the case archive as PDF.
// Needs widgets (the front page draws from its page), so it makes its own
// application object. Exit status 0 done, 1 usage or failure, with one line
// on stderr.
bool isArchiveCommand(int argc, char *argv[]);
int archiveCommand(int argc, char *argv[]);
