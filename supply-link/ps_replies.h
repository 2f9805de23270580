#pragma once

// Pure pieces of the supply protocol: how the bytes of one reply are
// collected, what a reply means for a set command or a query, and how the
// replies that carry several fields update the supply-state record. No I/O;
// PS_Comm and the worker's task table build on these.

#include <QByteArray>
#include <QHash>
#include <QString>

class ps_data;

// Collects the bytes of one reply as the socket hands them over. A reply is
// a whole line (up to its CR) that came alone: one cut by a NUL (the bytes of
// a read from a NUL on are padding) or left without its CR, one longer than
// `cap`, and a read holding a second CR-ended line (a stale line in front of
// the answer, or one behind it) give no reply that could be taken.
class SupplyReplyCollector
{
public:
    explicit SupplyReplyCollector(int cap) : cap(cap) {}

    enum class State {
        Waiting,  // no CR yet: the reply is not whole (when the waits run out, it is cut)
        Whole,    // one line up to its CR, and nothing else but line ends
        Cut,      // a NUL came before the CR
        Several,  // the read that brought the CR also brought another whole line
        Overlong, // more than `cap` bytes came before the CR
    };

    // Adds one chunk; true once nothing that comes later can change the outcome.
    bool add(QByteArray chunk);

    bool isEmpty() const { return collected.isEmpty(); }
    State state() const { return current; }
    // The reply up to its first CR (bytes read as Latin-1); an answer only when whole.
    QString text() const;

private:
    int cap;
    QByteArray collected;
    State current = State::Waiting;
};

// Result of a set command's reply: 0 for "AK" (after its framing, the
// leading '#' and the line ends, is removed), n > 0 for "NAK:n", -1 for
// anything else (a refusal without a valid code included).
int setReplyResult(QString reply);

// Result of a query's reply: 0 when the reply starts with the command's echo
// (the command without any ":?"), and then `value` is everything after the
// echo and the one character that separates them (so a longer line that
// merely starts with the echo is taken too); n > 0 for "NAK:n"; -1
// otherwise. Only the framing goes: leading line feeds and one '#' in front,
// and in a plain reply every CR and LF; a '#' inside the value stays, and a
// file text (`fileText`) keeps its inner line feeds.
int queryReplyResult(const QString& command, QString reply, bool fileText, QString* value);

// The status register text read as a hexadecimal number: false, and `flags`
// untouched, when it is not one (not hexadecimal, signed, wider than 32 bits, empty).
bool statusFlagsOf(const QString& text, quint32* flags);

// Stores a status text as the supply sent it. A word that reads is the new
// state (and the status counts as read on this connection); one that does
// not only marks the status unreadable, and the last word read stays in
// `status_flags`.
void applyStatus(ps_data& record, const QString& text);

// The memory cell a text names, or -1 when it is not a cell of the supply.
int memoryCellOf(const QString& text);

// "VER" reply: model before the first ':', version after it (the whole text
// for both when there is none), and the family and polarity kind the model names.
void applyVersionReply(ps_data& record, const QString& text);

// "MPLST" reply "current:voltage:status": false (record untouched) when it
// has fewer than three fields; otherwise the readings count as read.
bool applyCurrentVoltageStatus(ps_data& record, const QString& text);

// "MLIMITS:?" reply of four ':'-separated fields: false (record untouched)
// when it has fewer.
bool applyLimits(ps_data& record, const QString& text);

// Reads what comes in while the link is brought back in step: whole lines
// (up to their CR; the bytes of a chunk from a NUL on are padding, and a line
// a NUL cut is no answer), each thrown away until the awaited answer has
// come. A line is an answer when, after its framing, it begins with `echo`
// and is longer than it; `count` of them are awaited (the replies still owed
// to earlier queries that such a line could be come first). A line longer
// than `cap` is never an answer.
class ResyncReader
{
public:
    // `owed`, when given: the echoes of the replies still owed and how many
    // of each; every line that is one of them (the longest echo it begins
    // with) counts one of them as come.
    ResyncReader(const QString& echo, int count, int cap, QHash<QString, int>* owed = nullptr);

    // Adds one chunk; true once the awaited answer has come. Whatever follows
    // it in the chunk belongs to no command still to be answered.
    bool add(QByteArray chunk);
    bool done() const { return remaining <= 0; }

private:
    void takeLine();

    QString echo;
    int remaining;
    int cap;
    QHash<QString, int>* owed;
    QByteArray line;
    // The line can be no answer: it outgrew the cap, or a NUL cut it.
    bool lineSpoilt = false;
};
