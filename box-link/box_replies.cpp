#include "box_replies.h"

#include "box_protocol.h"

#include <cstring>

namespace
{

bool onlyLineEnds(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (c != '\n' && c != '\0')
            return false;
    }
    return true;
}

bool allowed(Expect expect, const QByteArray& line)
{
    switch (expect) {
    case Expect::Nothing:
        return false;
    case Expect::AckOrNak:
        return classifyReply(replyLineText(line)) != 3;
    case Expect::AnyLine:
        return true;
    }
    return false;
}

} // namespace

ReplyPick pickReply(const QByteArrayList& lines, const QByteArray& tail, Expect expect, bool amongStream)
{
    ReplyPick pick;
    pick.tailBegun = lineKind(tail.constData(), tail.constData() + tail.size()) != LineKind::Blank;
    int candidates = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        switch (lineKind(line.constData(), line.constData() + line.size())) {
        case LineKind::Blank:
            break;
        case LineKind::Stream:
            pick.streamLines = true;
            break;
        case LineKind::Reply:
            ++pick.replyLines;
            if (allowed(expect, line) && candidates++ == 0)
                pick.line = i;
            break;
        }
    }
    if (expect == Expect::Nothing || lines.isEmpty())
        return pick;
    if (amongStream || pick.streamLines) {
        pick.outcome = candidates == 0   ? ReplyPick::NotYet
                       : candidates == 1 ? ReplyPick::Answer
                                         : ReplyPick::NoAnswer;
        if (pick.outcome != ReplyPick::Answer)
            pick.line = -1;
        return pick;
    }
    const bool alone = lines.size() == 1 && onlyLineEnds(tail);
    pick.outcome = alone ? ReplyPick::Answer : ReplyPick::NoAnswer;
    pick.line = alone ? 0 : -1;
    return pick;
}

QString replyLineText(const QByteArray& line)
{
    const char* begin = line.constData();
    const char* end = begin + line.size();
    while (begin != end && (*begin == '\n' || *begin == '\0'))
        ++begin;
    while (end != begin && (end[-1] == '\n' || end[-1] == '\0'))
        --end;
    if (std::memchr(begin, '\0', size_t(end - begin)) == nullptr)
        return QString::fromUtf8(begin, int(end - begin));
    QByteArray clean(begin, int(end - begin));
    clean.replace('\0', QByteArray());
    return QString::fromUtf8(clean);
}
