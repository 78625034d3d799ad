#pragma once

#include "core/database.h"

#include <QDateTime>
#include <QVariant>

// Date-times as the stores write them ("yyyy-MM-dd HH:mm:ss.zzz"), read
// without the general parser: the pages read thousands of them at a time.
// Anything else goes to Db::dateTimeFromDb.
inline QDateTime PageDateTimeFromDb(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        const QChar *c = text.constData();
        auto digits = [c](int at, int count, int *out) {
            int v = 0;
            for (int i = at; i < at + count; ++i) {
                const ushort d = c[i].unicode() - u'0';
                if (d > 9)
                    return false;
                v = v * 10 + d;
            }
            *out = v;
            return true;
        };
        int y, mo, d, h, mi, s, ms = 0;
        if ((text.size() == 23 || text.size() == 19) && c[4] == u'-' && c[7] == u'-' && c[10] == u' ' && c[13] == u':'
            && c[16] == u':' && digits(0, 4, &y) && digits(5, 2, &mo) && digits(8, 2, &d) && digits(11, 2, &h)
            && digits(14, 2, &mi) && digits(17, 2, &s) && (text.size() == 19 || (c[19] == u'.' && digits(20, 3, &ms)))) {
            const QDate date(y, mo, d);
            const QTime time(h, mi, s, ms);
            if (date.isValid() && time.isValid())
                return QDateTime(date, time);
        }
    }
    return Db::dateTimeFromDb(value);
}
