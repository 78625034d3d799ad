#pragma once

#include <QString>

// `text` without its trailing blanks: user names, passwords and department
// names are read this way from the shared tables.
QString TrimRight(const QString &text);

// A caption as text: "体温监测(&T)" → "体温监测", "打印(&P)..." → "打印...",
// "&File" → "File", "&&" → "&".
QString WithoutMnemonic(const QString &caption);
