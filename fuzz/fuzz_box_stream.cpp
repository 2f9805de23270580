// The acquisition stream: bytes fed to the wire layer's stream decoder in
// chunks the input chooses, and each line through the line parser.

#include "box_protocol.h"
#include "command.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: the line layout (-1 not known, 0..7, or out of range); second: chunk size.
    const int layout = data[0] % 10;
    const size_t step = size_t(data[1]) + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    const size_t n = size - 2;

    // A sample whose line fits the layout has a number for each temperature
    // the layout names and NaN for the others; one that does not fit, NaN for all.
    StreamSample sample;
    const StreamFit fit = parseStreamLine(bytes, bytes + n, layout - 1, &sample);
    if (fit != StreamFit::NoSample) {
        const double temps[] = {sample.head_t, sample.ext_t, sample.adc_t};
        for (int bit = 0; bit < 3; ++bit) {
            const bool named = fit == StreamFit::Fits && ((layout - 1) & (4 >> bit));
            if (std::isnan(temps[bit]) == named || std::isnan(sample.counter) || std::isnan(sample.current))
                std::abort();
        }
    }

    int timeout = 100;
    Command command(nullptr, nullptr, &timeout, true);
    command.line_layout = layout - 1;
    for (size_t at = 0; at < n; at += step)
        command.feed_stream(bytes + at, qsizetype(qMin(step, n - at)));

    // Every sample keeps its own fields; a temperature list is empty or has one entry a sample.
    const int lines = command.stream_counter.size();
    if (command.stream_current.size() != lines)
        std::abort();
    for (const QVector<double>* t : {&command.stream_head_t, &command.stream_ext_t, &command.stream_adc_t}) {
        if (!t->isEmpty() && t->size() != lines)
            std::abort();
    }
    if (command.stream_buffer.size() > Command::stream_buffer_cap)
        std::abort();
    if (command.stream_flags < -1 || command.stream_flags > 255)
        std::abort();
    command.reset_stream();
    if (!command.stream_buffer.isEmpty() || !command.stream_counter.isEmpty())
        std::abort();
    return 0;
}
