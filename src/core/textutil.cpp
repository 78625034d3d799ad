#include "core/textutil.h"

QString TrimRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QString WithoutMnemonic(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c != QLatin1Char('&')) {
            text += c;
            continue;
        }
        if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
            text += c; // "&&" is a literal ampersand
            ++i;
            continue;
        }
        // "(&X)" after the text goes whole, with the blank before it; full-width brackets too.
        const auto opens = [](QChar b) { return b == QLatin1Char('(') || b == QChar(0xFF08); };
        const auto closes = [](QChar b) { return b == QLatin1Char(')') || b == QChar(0xFF09); };
        if (i > 0 && opens(caption.at(i - 1)) && i + 2 < caption.size() && closes(caption.at(i + 2))) {
            text.chop(1);
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            i += 2;
        }
    }
    return text;
}
