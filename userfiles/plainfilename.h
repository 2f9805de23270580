#pragma once

#include <QChar>
#include <QLatin1String>
#include <QString>

// A name from an instrument (a file on a box's card, the box's own name) made
// a plain file name to propose for a save: '/', '\\' and control characters
// become '_', so it names no other folder; "." and ".." (and an empty name)
// give an empty text, which proposes none.
inline QString plainFileName(const QString& name)
{
    QString plain;
    plain.reserve(name.size());
    for (const QChar c : name) {
        const bool control =
            c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
        plain.append(control || c == QLatin1Char('/') || c == QLatin1Char('\\') ? QLatin1Char('_') : c);
    }
    if (plain == QLatin1String(".") || plain == QLatin1String(".."))
        return QString();
    return plain;
}
