#pragma once

#include "box_replies.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QIODevice;
class QSerialPort;
class QTcpSocket;

// Wire layer for one SENTREL box. It does not own the port: the box's worker
// thread opens a TCP socket or a serial port and hands it over. Every call
// blocks the calling (worker) thread on the port.
//
// A command is its text followed by a carriage return. The box answers one
// line ("ACK", "NAK" or a value, ended by a carriage return), or a multi-line
// body closed by a line "ACK", or, while it acquires with printing on, one
// data line per sample.
//
// The box has no echo, so a reply names no command. After an exchange that
// ran out without its own complete reply, or a read that held more than one
// line, a reply may still be on its way: the link is out of step, and before
// the next command goes out everything the box sends is thrown away until it
// has sent no reply line for timeout_ms (stream lines go on to the stream
// fields while it streams, and do not count). A link that does not fall quiet
// within four reply waits in all gets no command (result 0) and stays out of
// step. Every run has its own Command, so a connection starts in step.
//
// Every wait is made in short slices: the abort check (by default, whether
// the calling thread was asked to stop) ends it at the next slice, and the
// exchange then fails as unanswered without sending anything more.
class Command : public QObject
{
    Q_OBJECT

public:
    // Results of send(): the box reply class.
    enum Result { NoReply = 0, Ack = 1, Nak = 2, Value = 3 };

    // How the last multi-line body ended.
    enum class BodyEnd {
        Whole,    // closed by its "ACK" (at the size given, when one was)
        Refused,  // "NAK"
        Cut,      // no closing "ACK" in time, not sent, or stopped: the rest may still come
        Longer,   // more bytes than the size given came before the closing "ACK"
        TooLarge, // past multiline_max_bytes
    };

    Command(QTcpSocket* socket, QSerialPort* serial, int* timeout, bool is_tcp, QObject* parent = nullptr);
    ~Command() override;

    // Sends one command and reads its one-line reply (waiting up to timeout_ms
    // in all). Returns a Result; the reply line, without its carriage return,
    // is in `reply`. Stale input is drained first. A read that holds more than
    // one line (a stale line and the answer) gives no reply (result 0): no
    // line of it is known to be the answer. When stream lines come (drained
    // before the command, or in its wait), the box streams: the reply is the
    // line among them that is no stream line, within the same wait. Which
    // line answers is pickReply's (box_replies.h). A text holding a carriage
    // return, line feed or NUL is refused (nothing is sent, result 0).
    int send(QString text);

    // As send(), for use while the box streams: stream lines that arrive
    // before the reply are passed to the stream decoder instead of being
    // taken for it. The reply is the "ACK"/"NAK" line (a value line is another
    // command's) or, when `expect_value` is set, the line that is no stream
    // line; two such lines in one read give no reply.
    int send_during_stream(QString text, bool expect_value = false);

    // As send(), for a command that makes the box start streaming (it may
    // put its first lines before or after its "ACK" in the same write).
    // Stale input is thrown away first; the lines that come with the answer
    // are decoded into the stream fields as the first samples.
    int send_starting_stream(QString text);

    // The last command of a run, sent as send() does but without waiting for
    // the link to fall quiet first (nothing is sent after it whose reply a
    // late one could be taken for) and whatever stop was asked: its answer
    // is read for at most last_reply_wait_ms, not relied on.
    int send_last(QString text);

    // Sends a command whose reply is a multi-line body ended by a line "ACK".
    // With `size` (the body's size in bytes, when known), the body is exactly
    // that many bytes, whatever lines it holds (a line "ACK" inside it
    // included), followed by the closing "ACK". Without it, the body ends at
    // the first line "ACK" (or at an "ACK" that ends the text when the box
    // then goes quiet for timeout_ms: left without its CR, or glued to a last
    // line that had no line break). On success `reply_body` holds the body's
    // bytes exactly as sent and `reply_chunks` the same bytes cut into lines,
    // each keeping its own line break. Bodies are bytes, not text: a file may
    // hold anything. Fails (false, body_end() says how) on "NAK", when no data
    // comes for timeout_ms, past multiline_deadline_ms in all, or past
    // multiline_max_bytes.
    bool send_multiline(QString text, qint64 size = -1);
    BodyEnd body_end() const { return last_body_end; }

    // Reads what the port holds (no wait) and decodes the complete stream
    // lines into the stream fields. Returns true when at least one complete
    // line was taken (the incomplete tail stays buffered for the next read).
    bool read_stream();

    // Empties the reply chunks and the decoded stream fields.
    void clear_stream_lists();

    // Drops the buffered partial stream line and the decoded stream fields,
    // and (unless keep_pending) the bytes that arrived after the last reply,
    // so a new acquisition starts on a clean line.
    void reset_stream(bool keep_pending = false);

    // Decodes stream bytes (what read_stream() does with what the port gave).
    // Returns true when at least one complete line was taken.
    bool feed_stream(const char* bytes, qsizetype size);

    // Whether a reply may still be on its way (see the class comment).
    bool in_step() const { return !out_of_step; }
    // Whether the last command went out on the wire.
    bool was_sent() const { return sent; }
    // What ends the waits early; by default the calling thread's interruption request.
    void set_abort_check(std::function<bool()> check) { abort_check = std::move(check); }

signals:
    // A wait for a reply ran out without data (the ports' own time-out
    // reports of the short slices it is made of are not to be taken as it).
    void reply_wait_ran_out();

public:
    // Last reply of send(), without its line ending.
    QString reply;
    // Partial stream line carried over to the next read (bounded by stream_buffer_cap).
    QByteArray stream_buffer;
    // Last multi-line body, cut into lines that keep their line breaks.
    QByteArrayList reply_chunks;
    // Last multi-line body, byte for byte.
    QByteArray reply_body;

    // Decoded stream lines, parallel: entry i of each list belongs to the same
    // line. A temperature list is empty while no line carried its
    // temperature, and NaN where a line did not carry it (appendCarried).
    QVector<double> stream_current;
    QVector<double> stream_adc_t;
    QVector<double> stream_ext_t;
    QVector<double> stream_head_t;
    QVector<double> stream_counter;
    // Flags (low byte of the hexadecimal field) of the last valid line taken
    // since the lists were last emptied; -1 when none.
    int stream_flags;
    // Optional temperature fields of a stream line, 0..7 (bit 2 head, bit 1
    // external, bit 0 ADC; -1 not known); set by the worker thread from the box's status.
    int line_layout;
    // A line taken since the lists were last emptied did not fit line_layout:
    // its temperatures are not known, and the box's layout is worth asking.
    bool stream_misfit;

    QTcpSocket* socket;
    QSerialPort* serial;
    bool is_tcp;
    int timeout_ms;

    // Bounds of a multi-line reply.
    qint64 multiline_deadline_ms;
    qint64 multiline_max_bytes;
    // Longest partial stream line kept; past it the text is discarded up to
    // the next carriage return.
    static constexpr qsizetype stream_buffer_cap = 64 * 1024;
    // Longest single wait: a stop asked for is seen at least this often.
    static constexpr int wait_slice_ms = 50;
    // Reply waits a link out of step may take in all to fall quiet.
    static constexpr int resync_waits = 4;
    // Longest wait for the answer to the last command of a run.
    static constexpr int last_reply_wait_ms = 300;

    // Counters of what the stream decoder threw away (for diagnostics).
    qint64 stream_lines_dropped;
    qint64 stream_bytes_discarded;

private:
    // How an exchange is opened: the input waiting before it is drained into
    // the stream decoder (ToStream) or looked at for stream lines (the
    // others); StartingStream also starts a clean stream; NoResync does not
    // wait for the link to fall quiet.
    enum class Opening { Plain, ToStream, StartingStream, NoResync };

    QIODevice* port() const;
    bool port_open() const;
    bool aborted() const;
    // The one opening of every exchange: checks the text and the port, brings
    // the link back in step, drains what is waiting, writes the frame. False
    // (and `sent` false) when nothing went out.
    bool open_exchange(const QString& text, Opening opening);
    // Empties what is waiting; true when it ends in the start of a reply line.
    bool drain();
    void pull_waiting();
    bool resync();
    void lose_step();
    bool write_frame(const QString& text);
    // Waits up to `ms` for data in slices; false when none came (the port
    // closed, the abort check asked to stop, or the time ran out: then
    // reply_wait_ran_out).
    bool wait_for_data(qint64 ms);
    QByteArray read_available();
    // Reads the answer the command awaits for up to `wait_ms` in all.
    int read_reply(Expect expect, qint64 wait_ms);
    bool read_body(qint64 size);
    // One read of an exchange: its lines, stream lines decoded when
    // `decode`, and what pickReply says of them.
    ReplyPick take_read(const QByteArray& bytes, Expect expect, bool decode);
    // The stream decoder: true when the line was a sample.
    bool take_sample(const char* begin, const char* end);
    // Cuts bytes into lines after the partial line carried from the last
    // read, hands each to `take` and carries the incomplete rest.
    template <typename Take> bool take_lines(const char* bytes, qsizetype size, Take take);
    void drop_partial_line();

    // Bytes that arrived after the last reply line; they belong to whatever
    // the box sends next (a stream line, or stale input to drain).
    QByteArray pending;
    // Set while a partial line is being thrown away after the buffer cap.
    bool stream_resync;
    // How the exchange in progress was opened.
    Opening opening;
    // A stream line came in this exchange: the box streams, and its answer
    // is looked for among its lines.
    bool stream_seen;
    // A reply may still be on its way (see the class comment).
    bool out_of_step;
    bool sent;
    // Waits of the last command of a run are not cut short by a stop.
    bool ignore_abort;
    BodyEnd last_body_end;
    std::function<bool()> abort_check;
};
