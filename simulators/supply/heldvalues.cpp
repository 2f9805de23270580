#include "heldvalues.h"

#include "commandlog.h"

#include <QStringList>

void HeldValues::note(const Snapshot& now)
{
    for (const auto& field : now) {
        const auto it = last.constFind(field.first);
        if (it == last.constEnd() || *it != field.second) {
            last.insert(field.first, field.second);
            since.append(field);
        }
    }
}

QString HeldValues::take(const Snapshot& now)
{
    note(now);
    QStringList words;
    words.reserve(since.size());
    for (const auto& field : qAsConst(since))
        words << field.first + QLatin1Char('=') +
                     QString::fromLatin1(CommandLog::escape(field.second.toLatin1()).replace(' ', "\\s"));
    since = now;
    return words.join(QLatin1Char(' '));
}
