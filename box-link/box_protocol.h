#pragma once

// Pure pieces of the SENTREL protocol: reply classification, the status,
// error and stream-flag words, the stream-line parser and the per-command
// reply decoders. No I/O; the wire layer and the worker build on these.

#include <QByteArrayList>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

#include <limits>

class Dcct_data;

// Reply class of a one-line reply: 1 "ACK", 2 "NAK", 3 any other text (a
// value, possibly empty). The whole trimmed line is compared, so a value such
// as "SNAKE" or "RACK-1" stays a value.
int classifyReply(const QString& line);

// True when `text` can be framed as one command: no carriage return, line
// feed or NUL (which would end the command early or start a second one).
bool isSendable(const QString& text);

// Parses a whole field as a decimal number (optional sign, digits, optional
// fraction and exponent); false for anything else, including inf/nan.
bool parseBoxNumber(const char* begin, const char* end, double* value);
bool parseBoxNumber(const QString& text, double* value);

// Parses a whole field of hexadecimal digits (an optional "0x" prefix is
// accepted), at most 16 digits.
bool parseHexWord(const char* begin, const char* end, quint64* value);
bool parseHexWord(const QString& text, quint64* value);

// One data line of the acquisition stream. A temperature the line did not
// carry is NaN.
struct StreamSample {
    double counter;
    int flags; // low byte of the flags field
    double current;
    double head_t;
    double ext_t;
    double adc_t;
};

// How a stream line stands to the layout it was read with.
enum class StreamFit {
    NoSample, // no sample: not a stream line, or a temperature of a line that fits is no number
    Fits,     // the line carries exactly the temperatures the layout names
    Misfit,   // counter, flags and current read, but the line has another number of
              // fields than the layout names (or the layout is not known): no temperature
};

// Parses one stream line (without its carriage return; leading line feeds
// and NULs and trailing blanks are ignored). Fields are separated by single
// blanks: counter, flags (hex), current, then head, external and ADC
// temperatures as named by `layout` (bit 2, 1, 0; outside 0..7: not known).
// A line fits the layout only when it has exactly that many fields: a layout
// changed on the box shows as lines of another length, whose temperatures
// cannot be told apart. `out` is undefined for NoSample.
StreamFit parseStreamLine(const char* begin, const char* end, int layout, StreamSample* out);

// Appends the temperature of sample `index` to a series that is kept
// parallel to the samples once one of them carried it: empty while none
// did, then one entry per sample, NaN where a line did not carry it.
inline void appendCarried(QVector<double>& series, int index, double value)
{
    if (series.isEmpty() && value != value) // NaN
        return;
    while (series.size() < index)
        series.append(std::numeric_limits<double>::quiet_NaN());
    series.append(value);
}

// A line that holds at least the fields every stream line starts with
// (counter, hexadecimal flags, current), whatever the box's layout.
bool looksLikeStreamLine(const char* begin, const char* end);

// What one line the box sent (without its CR) is: nothing but blanks, line
// feeds and NULs; a stream line (looksLikeStreamLine); or anything else,
// which can only be a reply.
enum class LineKind { Blank, Stream, Reply };
LineKind lineKind(const char* begin, const char* end);

// Status word ("status:?"): false when the reply is not hexadecimal, and
// then the record keeps its values.
bool decodeStatusWord(const QString& reply, Dcct_data* data);
// Error word ("err:?"), same rule.
bool decodeErrorWord(const QString& reply, Dcct_data* data);
// Low byte of a stream line's flags field.
void decodeStreamFlags(int flags, Dcct_data* data);
// Streamed temperatures from the bits 17-19 of the status word.
int lineLayoutFromStatus(quint64 status);

// "acqt:?": a reply of three binary digits names head, external and ADC
// temperature; otherwise the first of "11", "01", "10", "00" found gives the
// external/ADC pair. Returns `previous` when the reply names none.
int decodeAcqChannels(const QString& reply, int previous);

// "time:?" as hh.mm.ss and "date:?" as dd.mm.yyyy. False (and the output
// untouched) when a part is missing, not a number, or out of range.
bool decodeBoxTime(const QString& reply, QTime* time);
bool decodeBoxDate(const QString& reply, QDate* date);

// "ver:?": the text between the first and second ':' (the rest when there is
// only one); the whole reply when it holds no ':'.
QString decodeFirmwareVersion(const QString& reply);

// Time of a streamed sample: 0 for counter 1, else counter / frequency. A
// frequency that is empty, not a number, zero or negative counts as 1 Hz,
// so the time is always finite.
double sampleTime(double counter, double freq);
double sampleFrequency(const QString& freq);

// The size "SD:SIZE:" gives for a file: the reply's first blank-separated
// word, a whole non-negative number of bytes below sdSizeCap. False, and
// `bytes` untouched, for anything else.
constexpr qint64 sdSizeCap = qint64(1) << 47; // 128 TiB: no card holds more
bool parseSdSize(const QString& reply, qint64* bytes);

// SD listing body: one file name per line, exactly as listed (blanks around
// a name are part of it); empty and all-blank lines name no file.
QStringList sdListingEntries(const QString& body);

// Cuts bytes into lines that each keep their own line break (CR LF, CR or
// LF); joining the result gives the bytes back exactly.
QByteArrayList splitKeepingLineBreaks(const QByteArray& bytes);

// Looks for the line "ACK" that ends a multi-line body. `scanFrom` is where
// the search may resume (a position at a line start, updated to the start of
// the last incomplete line). Returns the body length (the offset of the ACK
// line) when found, -1 otherwise. `nak` is set when the first line is "NAK".
qsizetype findAckLine(const QByteArray& buffer, qsizetype* scanFrom, bool* nak);

// A body whose size is known: `size` bytes, then the line "ACK" (after one
// line break the box puts in front of it when the body does not end with
// one). Whole: `*next` is where what follows the closing CR starts. Longer:
// the bytes after `size` are no closing "ACK" (the body is longer than the
// size said, or another reply came). Incomplete: not all of it is in yet.
enum class SizedBody { Incomplete, Whole, Longer };
SizedBody findSizedBody(const QByteArray& buffer, qsizetype size, qsizetype* next);

// For a body after which the box went quiet without a line "ACK": the offset
// of an "ACK" that ends the text, followed by no more than one line break (an
// "ACK" left without its CR, or glued to a last line that had no line break).
// -1 when the text does not end that way.
qsizetype findTrailingAck(const QByteArray& buffer);
