// One-line box replies: the reply class and every decoder a one-line reply
// goes through (numbers, hexadecimal words, status and error words, channel
// choice, clock, firmware version, stream frequency, SD file size), and the
// line's kind.

#include "box_protocol.h"
#include "dcct_data.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    const QString line = QString::fromUtf8(begin, int(size));

    const int kind = classifyReply(line);
    if (kind < 1 || kind > 3)
        std::abort();

    double number = 0;
    if (parseBoxNumber(begin, end, &number) && !std::isfinite(number))
        std::abort();
    if (parseBoxNumber(line, &number) && !std::isfinite(number))
        std::abort();
    quint64 word = 0;
    parseHexWord(begin, end, &word);
    if (parseHexWord(line, &word)) {
        const int layout = lineLayoutFromStatus(word);
        if (layout < 0 || layout > 7)
            std::abort();
    }

    Dcct_data record;
    decodeStatusWord(line, &record);
    decodeErrorWord(line, &record);
    if (size > 0)
        decodeStreamFlags(data[0], &record);

    const int channels = decodeAcqChannels(line, -1);
    if (channels < -1 || channels > 7)
        std::abort();

    QTime time;
    if (decodeBoxTime(line, &time) && !time.isValid())
        std::abort();
    QDate date;
    if (decodeBoxDate(line, &date) && !date.isValid())
        std::abort();

    // A line the classifier calls a stream line is one; a blank one holds nothing.
    const LineKind lineClass = lineKind(begin, end);
    if ((lineClass == LineKind::Stream) != looksLikeStreamLine(begin, end))
        std::abort();
    for (const char* p = begin; lineClass == LineKind::Blank && p != end; ++p) {
        if (*p != ' ' && *p != '\n' && *p != '\0' && *p != '\t')
            std::abort();
    }

    qint64 bytes = -1;
    if (parseSdSize(line, &bytes) && (bytes < 0 || bytes >= sdSizeCap))
        std::abort();

    decodeFirmwareVersion(line);
    isSendable(line);

    const double freq = sampleFrequency(line);
    if (!std::isfinite(sampleTime(number, freq)))
        std::abort();
    return 0;
}
