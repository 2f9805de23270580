#include "command.h"

#include "box_protocol.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QThread>

#include <cstring>

Command::Command(QTcpSocket* socket, QSerialPort* serial, int* timeout, bool is_tcp, QObject* parent)
    : QObject(parent), stream_flags(-1), line_layout(0), stream_misfit(false), socket(socket), serial(serial),
      is_tcp(is_tcp), timeout_ms(timeout ? *timeout : 3000), multiline_deadline_ms(10 * 60 * 1000),
      multiline_max_bytes(16 * 1024 * 1024), stream_lines_dropped(0), stream_bytes_discarded(0),
      stream_resync(false), opening(Opening::Plain), stream_seen(false), out_of_step(false), sent(false),
      ignore_abort(false), last_body_end(BodyEnd::Cut),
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

template <typename Take> bool Command::take_lines(const char* bytes, qsizetype size, Take take)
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

    while (p != end) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
        if (!cr)
            break;
        if (stream_buffer.isEmpty()) {
            take(p, cr);
        } else {
            // Complete the line carried over from the last read.
            stream_buffer.append(p, int(cr - p));
            take(stream_buffer.constData(), stream_buffer.constData() + stream_buffer.size());
            stream_buffer.resize(0);
        }
        p = cr + 1;
        took = true;
    }

    if (p != end) {
        if (stream_buffer.size() + (end - p) > stream_buffer_cap) {
            stream_bytes_discarded += stream_buffer.size() + (end - p);
            stream_buffer.resize(0);
            stream_resync = true;
        } else {
            stream_buffer.append(p, int(end - p));
        }
    }
    return took;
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

bool Command::drain()
{
    QByteArray bytes;
    bytes.swap(pending);
    QIODevice* dev = port();
    if (dev && port_open()) {
        pull_waiting();
        bytes += dev->readAll();
    }
    const bool toStream = opening == Opening::ToStream;
    const ReplyPick pick = take_read(bytes, Expect::Nothing, toStream);
    if (toStream || stream_seen)
        return false;
    // No stream: a line begun is a reply whose end is still on its way.
    drop_partial_line();
    return pick.tailBegun;
}

void Command::lose_step()
{
    out_of_step = true;
}

bool Command::resync()
{
    if (!out_of_step)
        return true;
    QIODevice* dev = port();
    if (!dev || !port_open())
        return false;
    const bool toStream = opening == Opening::ToStream;
    QElapsedTimer quiet;
    // Whatever the box sends now is thrown away; only a reply line (not a
    // stream line, not a blank one) shows that it is still answering.
    const auto look = [&](const QByteArray& bytes) {
        if (bytes.isEmpty())
            return;
        const ReplyPick pick = take_read(bytes, Expect::Nothing, toStream);
        if (pick.replyLines > 0 || (!toStream && !stream_seen && pick.tailBegun))
            quiet.start();
    };
    QElapsedTimer total;
    total.start();
    const qint64 limit = qint64(resync_waits) * timeout_ms;
    // Quiet for one reply wait from now: a reply late by that much after its
    // own wait ran out still comes in here.
    quiet.start();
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
        const qint64 quietLeft = timeout_ms - quiet.elapsed();
        if (quietLeft <= 0)
            break;
        const qint64 totalLeft = limit - total.elapsed();
        if (totalLeft <= 0 || aborted())
            return false;
        dev->waitForReadyRead(int(qMin<qint64>(qMin(quietLeft, totalLeft), wait_slice_ms)));
    }
    if (!toStream && !stream_seen)
        drop_partial_line(); // the rest of a line that never ended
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

bool Command::open_exchange(const QString& text, Opening how)
{
    sent = false;
    stream_seen = false;
    opening = how;
    if (!isSendable(text) || !port_open() || aborted())
        return false;
    if (how == Opening::StartingStream)
        reset_stream();
    // A line left unfinished by an earlier exchange is none of this one's.
    if (how != Opening::ToStream)
        drop_partial_line();
    if (how == Opening::NoResync) {
        out_of_step = false;
        drain();
    } else {
        if (!resync())
            return false;
        if (drain()) {
            // A reply begun before this command: it is no answer to it.
            lose_step();
            if (!resync())
                return false;
            drain();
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
    return read_reply(Expect::AnyLine, timeout_ms);
}

int Command::send_last(QString text)
{
    reply.clear();
    ignore_abort = true;
    // The answer is looked for only as long as a box that works takes to
    // give it: a dead one does not hold the end of the run up.
    int result = NoReply;
    if (open_exchange(text, Opening::NoResync))
        result = read_reply(Expect::AnyLine, qMin(timeout_ms, last_reply_wait_ms));
    ignore_abort = false;
    return result;
}

int Command::send_during_stream(QString text, bool expect_value)
{
    reply.clear();
    if (!open_exchange(text, Opening::ToStream))
        return NoReply;
    return read_reply(expect_value ? Expect::AnyLine : Expect::AckOrNak, timeout_ms);
}

int Command::send_starting_stream(QString text)
{
    reply.clear();
    if (!open_exchange(text, Opening::StartingStream))
        return NoReply;
    return read_reply(Expect::AckOrNak, timeout_ms);
}

int Command::read_reply(Expect expect, qint64 wait_ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = wait_ms - clock.elapsed();
        if (left <= 0 || !wait_for_data(left))
            break;
        const ReplyPick pick = take_read(read_available(), expect, true);
        if (pick.outcome == ReplyPick::Answer)
            return classifyReply(reply);
        if (pick.outcome == ReplyPick::NoAnswer) {
            // A stale line and the answer, or two lines that could each be
            // it: neither is known to be it.
            reply.clear();
            lose_step();
            return NoReply;
        }
    }
    if (opening != Opening::ToStream && !stream_seen) {
        // The start of a line stays visible for diagnostics; none of it is the answer.
        reply = replyLineText(stream_buffer);
        drop_partial_line();
    }
    lose_step();
    return NoReply;
}

ReplyPick Command::take_read(const QByteArray& bytes, Expect expect, bool decode)
{
    QByteArrayList lines;
    take_lines(bytes.constData(), bytes.size(), [&](const char* begin, const char* end) {
        if (decode)
            take_sample(begin, end);
        lines.append(QByteArray(begin, int(end - begin)));
    });
    const bool amongStream =
        stream_seen || opening == Opening::ToStream || opening == Opening::StartingStream;
    const ReplyPick pick = pickReply(lines, stream_buffer, expect, amongStream);
    stream_seen = stream_seen || pick.streamLines;
    if (pick.outcome == ReplyPick::Answer)
        reply = replyLineText(lines.at(pick.line));
    return pick;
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
    return feed_stream(bytes.constData(), bytes.size());
}

bool Command::feed_stream(const char* bytes, qsizetype size)
{
    return take_lines(bytes, size, [this](const char* begin, const char* end) {
        if (!take_sample(begin, end) && lineKind(begin, end) != LineKind::Blank)
            ++stream_lines_dropped;
    });
}

bool Command::take_sample(const char* begin, const char* end)
{
    StreamSample s;
    const StreamFit fit = parseStreamLine(begin, end, line_layout, &s);
    if (fit == StreamFit::NoSample)
        return false;
    const int index = stream_counter.size();
    stream_counter.append(s.counter);
    stream_current.append(s.current);
    appendCarried(stream_head_t, index, s.head_t);
    appendCarried(stream_ext_t, index, s.ext_t);
    appendCarried(stream_adc_t, index, s.adc_t);
    stream_flags = s.flags;
    stream_misfit = stream_misfit || fit == StreamFit::Misfit;
    return true;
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
    stream_misfit = false;
}

void Command::drop_partial_line()
{
    stream_buffer.resize(0);
    stream_resync = false;
}

void Command::reset_stream(bool keep_pending)
{
    drop_partial_line();
    if (!keep_pending)
        pending.clear();
    clear_stream_lists();
}
