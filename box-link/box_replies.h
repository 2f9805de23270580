#pragma once

// Which line of a read answers a command. The box has no echo: its answer
// is told from stale lines and stream lines only by where it comes and what
// it is. The wire layer cuts every read of an exchange into its complete
// lines and asks pickReply; nothing here reads or keeps anything.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// What the command awaits.
enum class Expect {
    Nothing,  // no answer: the input drained before a command, or read while the link falls quiet
    AckOrNak, // a set or action: "ACK" or "NAK"; a value line is another command's
    AnyLine,  // a query: any line that is no stream line
};

struct ReplyPick {
    enum Outcome {
        NotYet,   // no answer among these lines: read on
        Answer,   // lines[line] is the answer
        NoAnswer, // two lines that could each be the answer (alone: more than one line): neither is
    };
    Outcome outcome = NotYet;
    int line = -1;
    // Lines that can only be replies (neither blank nor stream lines), the answer among them.
    int replyLines = 0;
    // A stream line came: the box streams.
    bool streamLines = false;
    // The bytes after the last CR begin a line that is not blank.
    bool tailBegun = false;
};

// `lines`: the complete lines of one read, in order, without their CR;
// `tail`: what followed the last CR. Among stream lines (`amongStream`, or
// a stream line in `lines`) blank and stream lines are passed over and the
// answer is the one line `expect` allows. Alone, the answer is the read's
// one line, whatever it holds, when only line feeds and NULs follow it (a
// stale line and the answer, or the answer and the start of another line,
// give none). A line's text is replyLineText.
ReplyPick pickReply(const QByteArrayList& lines, const QByteArray& tail, Expect expect, bool amongStream);

// Text of one reply line: stray NULs, the line feed left over from a
// previous CR LF and one sent ahead of the CR (LF CR) are no part of it.
// Blanks stay.
QString replyLineText(const QByteArray& line);
