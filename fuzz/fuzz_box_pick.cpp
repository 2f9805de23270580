// The answer picked out of the lines of one read: the read cut into its
// lines at CR as the wire layer cuts it, with what the command awaits and
// whether the box is known to stream chosen by the first byte.

#include "box_protocol.h"
#include "box_replies.h"

#include <QByteArray>
#include <QByteArrayList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Expect expect = Expect(data[0] % 3);
    const bool amongStream = data[0] & 4;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QByteArrayList lines = bytes.split('\r');
    const QByteArray tail = lines.takeLast();

    const ReplyPick pick = pickReply(lines, tail, expect, amongStream);
    if (pick.replyLines < 0 || pick.replyLines > lines.size())
        std::abort();
    // Nothing awaited, nothing picked.
    if (expect == Expect::Nothing && pick.outcome != ReplyPick::NotYet)
        std::abort();
    if ((pick.outcome == ReplyPick::Answer) != (pick.line >= 0) || pick.line >= lines.size())
        std::abort();
    if (pick.outcome != ReplyPick::Answer)
        return 0;
    const QByteArray& answer = lines.at(pick.line);
    const LineKind kind = lineKind(answer.constData(), answer.constData() + answer.size());
    if (amongStream || pick.streamLines) {
        // Among stream lines the answer is a reply line of the class awaited, and the only one.
        if (kind != LineKind::Reply || pick.replyLines < 1)
            std::abort();
        if (expect == Expect::AckOrNak && classifyReply(replyLineText(answer)) == 3)
            std::abort();
    } else if (lines.size() != 1 || tail.count('\n') + tail.count('\0') != tail.size()) {
        // Alone, it is the read's one line and only line ends follow it.
        std::abort();
    }
    if (replyLineText(answer).contains(QLatin1Char('\r')))
        std::abort();
    return 0;
}
