#include "command.h"

#include "box_protocol.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QThread>

#include <cstring>

namespace {

// Text of one reply line: stray NULs, the line feed left over from a
// previous CR LF and a line feed sent ahead of the CR (LF CR) are not part of
// it. Blanks stay.
QString lineText(const char* begin, const char* end)
{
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

// Whether the complete lines of `bytes` include a stream line.
bool holdsStreamLine(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    for (const char* cr; (cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)))); p = cr + 1) {
        if (lineKind(p, cr) == LineKind::Stream)
            return true;
    }
    return false;
}

// Takes the complete lines of `carry` + `bytes` (the rest stays in `carry`).
// Notes whether one is a stream line, and says whether one is a reply, or
// (unless the box streams) the incomplete rest has begun one: a reply whose
// end is still on its way.
bool holdsReplyLine(QByteArray* carry, const QByteArray& bytes, bool* streamSeen)
{
    carry->append(bytes);
    bool reply = false;
    int from = 0;
    for (int cr; (cr = carry->indexOf('\r', from)) >= 0; from = cr + 1) {
        switch (lineKind(carry->constData() + from, carry->constData() + cr)) {
        case LineKind::Stream:
            *streamSeen = true;
            break;
        case LineKind::Reply:
            reply = true;
            break;
        case LineKind::Blank:
            break;
        }
    }
    carry->remove(0, from);
    // A line that never ends is not kept for ever: part of it is enough to
    // judge it once its end comes.
    if (carry->size() > 4096)
        carry->remove(0, carry->size() - 4096);
    if (!*streamSeen && lineKind(carry->constData(), carry->constData() + carry->size()) != LineKind::Blank)
        reply = true;
    return reply;
}

} // namespace

Command::Command(QTcpSocket* socket, QSerialPort* serial, int* timeout, bool is_tcp, QObject* parent)
    : QObject(parent), stream_flags(-1), line_layout(0), socket(socket), serial(serial), is_tcp(is_tcp),
      timeout_ms(timeout ? *timeout : 3000), multiline_deadline_ms(10 * 60 * 1000),
      multiline_max_bytes(16 * 1024 * 1024), stream_lines_dropped(0), stream_bytes_discarded(0),
      stream_resync(false), pick_values(false), picked_twice(false), foreign_lines(0), stream_seen(false),
      out_of_step(false), sent(false), ignore_abort(false), last_body_end(BodyEnd::Cut),
      abort_check([] { return QThread::currentThread()->isInterruptionRequested(); })
{
    // Reserved so that emptying it between reads keeps the allocation.
    stream_buffer.reserve(1024);
}

Command::~Command() = default;

QIODevice* Command::port() const
{
    if (is_tcp)
        return socket;
    return serial;
}

bool Command::port_open() const
{
    if (is_tcp)
        return socket && socket->state() == QAbstractSocket::ConnectedState;
    // A port that failed (unplugged, hung up) stays open until the worker closes it.
    return serial && serial->isOpen() &&
           (serial->error() == QSerialPort::NoError || serial->error() == QSerialPort::TimeoutError);
}

bool Command::aborted() const
{
    return !ignore_abort && abort_check && abort_check();
}

bool Command::wait_for_data(qint64 ms)
{
    QIODevice* dev = port();
    if (!dev)
        return false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!port_open() || aborted())
            return false;
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            break;
        if (dev->waitForReadyRead(int(qMin<qint64>(left, wait_slice_ms))))
            return true;
    }
    emit reply_wait_ran_out();
    return false;
}

QByteArray Command::read_available()
{
    QIODevice* dev = port();
    return dev ? dev->readAll() : QByteArray();
}

void Command::pull_waiting()
{
    // Pull in what the system already holds. A zero wait that finds nothing
    // is not a time-out worth reporting, hence the blocker; the worker checks
    // the link state itself after every exchange.
    QIODevice* dev = port();
    const QSignalBlocker blocker(dev);
    for (int i = 0; i < 64 && dev->waitForReadyRead(0); ++i) {
    }
}

bool Command::drain(bool to_stream)
{
    QByteArray bytes;
    bytes.swap(pending);
    QIODevice* dev = port();
    if (dev && port_open()) {
        pull_waiting();
        bytes += dev->readAll();
    }
    if (bytes.isEmpty())
        return false;
    if (to_stream) {
        feed(bytes.constData(), bytes.size(), nullptr);
        return false;
    }
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    for (const char* cr; (cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)))); p = cr + 1) {
        if (lineKind(p, cr) == LineKind::Stream)
            stream_seen = true;
    }
    if (stream_seen) {
        // The box streams: what follows the last line is the start of the
        // next one, which the reply is looked for among.
        stream_buffer = QByteArray(p, int(end - p));
        return false;
    }
    // The start of a line is a reply whose end is still on its way.
    return lineKind(p, end) != LineKind::Blank;
}

void Command::lose_step()
{
    out_of_step = true;
}

bool Command::resync(bool to_stream)
{
    if (!out_of_step)
        return true;
    QIODevice* dev = port();
    if (!dev || !port_open())
        return false;
    QByteArray carry;
    // Whatever the box sends now is thrown away; only a reply line (not a
    // stream line, not a blank one) shows that it is still answering.
    const auto look = [&](const QByteArray& bytes) {
        if (bytes.isEmpty())
            return;
        bool reply;
        if (to_stream) {
            const qint64 before = foreign_lines;
            feed(bytes.constData(), bytes.size(), nullptr);
            reply = foreign_lines != before;
        } else {
            reply = holdsReplyLine(&carry, bytes, &stream_seen);
        }
        if (reply)
            quiet_clock.start();
    };
    QElapsedTimer total;
    total.start();
    const qint64 limit = qint64(resync_waits) * timeout_ms;
    // Quiet for one reply wait from now: a reply late by that much after its
    // own wait ran out still comes in here.
    quiet_clock.start();
    QByteArray first;
    first.swap(pending);
    look(first);
    // The waits that find the line quiet are what is wanted here, not time-outs.
    const QSignalBlocker blocker(dev);
    for (;;) {
        pull_waiting();
        look(dev->readAll());
        if (!port_open())
            return false;
        const qint64 quietLeft = timeout_ms - quiet_clock.elapsed();
        if (quietLeft <= 0)
            break;
        const qint64 totalLeft = limit - total.elapsed();
        if (totalLeft <= 0 || aborted())
            return false;
        dev->waitForReadyRead(int(qMin<qint64>(qMin(quietLeft, totalLeft), wait_slice_ms)));
    }
    out_of_step = false;
    return true;
}

bool Command::write_frame(const QString& text)
{
    QIODevice* dev = port();
    if (!dev || !port_open())
        return false;
    const QString framed = text + QLatin1Char('\r');
    const QByteArray frame = is_tcp ? framed.toLatin1() : framed.toUtf8();
    if (dev->write(frame) != frame.size())
        return false;
    if (is_tcp)
        socket->flush();
    else
        serial->flush();
    return true;
}

bool Command::open_exchange(const QString& text, Opening opening)
{
    sent = false;
    stream_seen = false;
    if (!isSendable(text) || !port_open() || aborted())
        return false;
    if (opening == Opening::StartingStream)
        reset_stream();
    const bool toStream = opening == Opening::ToStream;
    if (opening == Opening::Last) {
        out_of_step = false;
        drain(toStream);
    } else {
        if (!resync(toStream))
            return false;
        if (drain(toStream)) {
            // A reply begun before this command: it is no answer to it.
            lose_step();
            if (!resync(toStream))
                return false;
            drain(toStream);
        }
    }
    if (!write_frame(text)) {
        lose_step();
        return false;
    }
    sent = true;
    return true;
}

int Command::send(QString text)
{
    reply.clear();
    if (!open_exchange(text, Opening::Plain))
        return NoReply;
    if (stream_seen)
        return read_reply_among_stream(true);
    return read_reply_line();
}

int Command::send_last(QString text)
{
    reply.clear();
    ignore_abort = true;
    // The answer is looked for only as long as a box that works takes to
    // give it: a dead one does not hold the end of the run up.
    int result = NoReply;
    if (open_exchange(text, Opening::Last)) {
        const int wait = timeout_ms;
        timeout_ms = qMin(timeout_ms, last_reply_wait_ms);
        result = stream_seen ? read_reply_among_stream(true) : read_reply_line();
        timeout_ms = wait;
    }
    ignore_abort = false;
    return result;
}

int Command::read_reply_line()
{
    QElapsedTimer clock;
    clock.start();
    QByteArray buf;
    for (;;) {
        if (holdsStreamLine(buf)) {
            // The box streams, unknown to the record: the reply is looked
            // for among its lines, in what is left of the wait.
            stream_seen = true;
            return read_reply_among_stream(true, buf, timeout_ms - clock.elapsed());
        }
        QString line;
        QByteArray rest;
        const ReplyRead read = takeReplyLine(buf, &line, &rest);
        if (read == ReplyRead::One) {
            pending = rest;
            reply = line;
            return classifyReply(reply);
        }
        if (read == ReplyRead::Several)
            break;
        const qint64 left = timeout_ms - clock.elapsed();
        if (left <= 0 || !wait_for_data(left))
            break;
        buf += read_available();
    }
    // A partial line stays visible for diagnostics; none of it is the answer.
    if (buf.contains('\r'))
        buf.clear();
    reply = lineText(buf.constData(), buf.constData() + buf.size());
    lose_step();
    return NoReply;
}

int Command::send_during_stream(QString text, bool expect_value)
{
    reply.clear();
    if (!open_exchange(text, Opening::ToStream))
        return NoReply;
    return read_reply_among_stream(expect_value);
}

int Command::send_starting_stream(QString text)
{
    reply.clear();
    if (!open_exchange(text, Opening::StartingStream))
        return NoReply;
    return read_reply_among_stream(false);
}

int Command::read_reply_among_stream(bool expect_value, QByteArray bytes, qint64 wait_ms)
{
    QElapsedTimer clock;
    clock.start();
    if (wait_ms < 0)
        wait_ms = timeout_ms;
    int picked = NoReply;
    for (;;) {
        if (bytes.isEmpty()) {
            const qint64 left = wait_ms - clock.elapsed();
            if (left <= 0 || !wait_for_data(left)) {
                lose_step();
                return NoReply;
            }
            bytes = read_available();
        }
        pick_values = expect_value;
        picked_twice = false;
        feed(bytes.constData(), bytes.size(), &picked);
        pick_values = false;
        if (picked_twice) {
            // Two lines that could each be the answer: neither is known to be it.
            reply.clear();
            lose_step();
            return NoReply;
        }
        if (picked != NoReply)
            return picked;
        bytes.clear();
    }
}

bool Command::send_multiline(QString text, qint64 size)
{
    reply_chunks.clear();
    reply_body.clear();
    last_body_end = BodyEnd::Cut;
    if (!open_exchange(text, Opening::Plain))
        return false;
    const bool ok = read_body(size);
    // A body cut short may still be coming, and so may the rest of one longer
    // than it said; a refusal is a whole answer.
    if (!ok && last_body_end != BodyEnd::Refused)
        lose_step();
    reply_chunks = splitKeepingLineBreaks(reply_body);
    return ok;
}

bool Command::read_body(qint64 size)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray buf;
    qsizetype scan = 0;
    const auto refusal = [&buf] { return buf == "NAK\r" || buf == "NAK\r\n"; };
    for (;;) {
        if (size >= 0) {
            // Known size: every byte up to it is the body, a line "ACK" too.
            qsizetype next = 0;
            const SizedBody found = findSizedBody(buf, size, &next);
            if (found == SizedBody::Whole) {
                // The box goes quiet after its closing "ACK": more text sent
                // with it means a line came in front of the body, and what
                // looked like its end is a line of the file.
                pull_waiting();
                buf += read_available();
                if (lineKind(buf.constData() + next, buf.constData() + buf.size()) != LineKind::Blank) {
                    last_body_end = BodyEnd::Longer;
                    return false;
                }
                reply_body = buf.left(int(size));
                last_body_end = BodyEnd::Whole;
                return true;
            }
            if (found == SizedBody::Longer) {
                last_body_end = refusal() ? BodyEnd::Refused : BodyEnd::Longer;
                return false;
            }
        } else {
            bool nak = false;
            const qsizetype bodyLength = findAckLine(buf, &scan, &nak);
            if (bodyLength >= 0 && bodyLength <= multiline_max_bytes) {
                pending = buf.mid(int(scan));
                reply_body = buf.left(int(bodyLength));
                last_body_end = BodyEnd::Whole;
                return true;
            }
            if (nak) {
                pending = buf.mid(int(scan));
                last_body_end = BodyEnd::Refused;
                return false;
            }
        }
        if (buf.size() > multiline_max_bytes) {
            last_body_end = BodyEnd::TooLarge;
            return false;
        }
        const qint64 left = multiline_deadline_ms - clock.elapsed();
        if (left <= 0)
            return false;
        const qint64 wait = qMin<qint64>(left, timeout_ms);
        if (!wait_for_data(wait)) {
            if (size >= 0 && wait == timeout_ms && refusal()) {
                last_body_end = BodyEnd::Refused;
                return false;
            }
            // Quiet after a closing "ACK" that is not a line of its own.
            const qsizetype at = size < 0 && wait == timeout_ms && !aborted() ? findTrailingAck(buf) : -1;
            if (at < 0)
                return false;
            reply_body = buf.left(int(at));
            last_body_end = BodyEnd::Whole;
            return true;
        }
        buf += read_available();
    }
}

bool Command::read_stream()
{
    QByteArray bytes;
    bytes.swap(pending);
    if (port_open())
        bytes += read_available();
    if (bytes.isEmpty())
        return false;
    return feed(bytes.constData(), bytes.size(), nullptr);
}

bool Command::feed_stream(const char* bytes, qsizetype size)
{
    return feed(bytes, size, nullptr);
}

bool Command::feed(const char* bytes, qsizetype size, int* picked)
{
    const char* p = bytes;
    const char* const end = bytes + size;
    bool took = false;

    if (stream_resync) {
        // Throwing away an over-long line: resume after its carriage return.
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
        if (!cr) {
            stream_bytes_discarded += end - p;
            return false;
        }
        stream_bytes_discarded += cr - p;
        p = cr + 1;
        stream_resync = false;
    }

    if (!stream_buffer.isEmpty() && p != end) {
        // Complete the line carried over from the last read.
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
        if (!cr) {
            if (stream_buffer.size() + (end - p) > stream_buffer_cap) {
                stream_bytes_discarded += stream_buffer.size() + (end - p);
                stream_buffer.resize(0);
                stream_resync = true;
            } else {
                stream_buffer.append(p, int(end - p));
            }
            return took;
        }
        stream_buffer.append(p, int(cr - p));
        take_stream_line(stream_buffer.constData(), stream_buffer.constData() + stream_buffer.size(), picked);
        stream_buffer.resize(0);
        p = cr + 1;
        took = true;
    }

    while (p != end) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
        if (!cr)
            break;
        take_stream_line(p, cr, picked);
        p = cr + 1;
        took = true;
    }

    if (p != end) {
        if (end - p > stream_buffer_cap) {
            stream_bytes_discarded += end - p;
            stream_resync = true;
        } else {
            stream_buffer.append(p, int(end - p));
        }
    }
    return took;
}

void Command::take_stream_line(const char* begin, const char* end, int* picked)
{
    StreamSample s;
    if (parseStreamLine(begin, end, line_layout, &s)) {
        stream_counter.append(s.counter);
        stream_current.append(s.current);
        if (line_layout & 4)
            stream_head_t.append(s.head_t);
        if (line_layout & 2)
            stream_ext_t.append(s.ext_t);
        if (line_layout & 1)
            stream_adc_t.append(s.adc_t);
        stream_flags = s.flags;
        return;
    }
    switch (lineKind(begin, end)) {
    case LineKind::Blank:
        return;
    case LineKind::Stream:
        // A sample of another layout than the one known: not taken.
        ++stream_lines_dropped;
        return;
    case LineKind::Reply:
        break;
    }
    ++foreign_lines;
    const QString text = lineText(begin, end);
    const int cls = classifyReply(text);
    if (!picked || (cls == Value && !pick_values)) {
        ++stream_lines_dropped;
        return;
    }
    if (*picked != NoReply) {
        picked_twice = true;
        return;
    }
    *picked = cls;
    reply = text;
}

void Command::clear_stream_lists()
{
    reply_chunks.clear();
    stream_counter.clear();
    stream_current.clear();
    stream_ext_t.clear();
    stream_head_t.clear();
    stream_adc_t.clear();
    stream_flags = -1;
}

void Command::reset_stream(bool keep_pending)
{
    stream_buffer.resize(0);
    stream_resync = false;
    if (!keep_pending)
        pending.clear();
    clear_stream_lists();
}
