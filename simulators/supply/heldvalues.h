#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

// The values each state field took over a stretch of time, in the order they
// came. A test that checks everything a client showed against what the unit
// held meanwhile asks for them in one control line ("held") instead of one
// "get" per field and memory cell.
class HeldValues
{
public:
    using Snapshot = QVector<QPair<QString, QString>>; // field name, value

    // Notes every field whose value differs from the one noted last.
    void note(const Snapshot& now);
    // Every value noted since the last take, as "name=value" words (values
    // escaped as "get" escapes them, a blank as \s), each field's present
    // value after its earlier ones; then starts over from `now`.
    QString take(const Snapshot& now);

private:
    QHash<QString, QString> last;
    Snapshot since;
};
