// Dcct_thread: the tick, the box command table and the acquisition stream.

#include "dcct_thread.h"

#include "box_commands.h"
#include "box_protocol.h"
#include "command.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimer>
#include <QtMath>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{

// The five series of one half of the record's double buffer.
struct Half {
    QVector<double>* time;
    QVector<double>* current;
    QVector<double>* head_t;
    QVector<double>* ext_t;
    QVector<double>* adc_t;

    void clear()
    {
        for (QVector<double>* v : {time, current, head_t, ext_t, adc_t})
            v->clear();
    }
};

Half halfOf(Dcct_data& d, bool b)
{
    if (b)
        return {&d.time_b, &d.current_b, &d.head_t_b, &d.ext_t_b, &d.adc_t_b};
    return {&d.time_a, &d.current_a, &d.head_t_a, &d.ext_t_a, &d.adc_t_a};
}

} // namespace

bool Dcct_thread::streaming() const
{
    return data.acquiring && data.printing;
}

int Dcct_thread::exchange(const QString& text, bool query)
{
    if (!streaming())
        return command->send(text);
    // While the box streams its answer arrives among data lines; those lines
    // are samples like any other and go to the plot.
    const int result = command->send_during_stream(text, query);
    if (!command->stream_counter.isEmpty())
        acquire_current();
    return result;
}

int Dcct_thread::exchange_starting_stream(const QString& text)
{
    if (streaming())
        return exchange(text);
    return command->send_starting_stream(text);
}

void Dcct_thread::report_stopped_action()
{
    if (action.stoppedWithStepsHeldBack())
        emit action_stopped(action.stoppedStep(), action.stoppedStepSent(), action.heldBack(),
                            action.stoppedStepResult());
    action = BoxAction();
}

void Dcct_thread::process()
{
    // Once a stop is asked for, no further exchange starts: the run ends as
    // soon as its event loop looks at the quit.
    if (link_down || !command || isInterruptionRequested())
        return;

    const bool wasStreaming = streaming();
    Queued next;
    bool statusPoll = false;
    if (wasStreaming) {
        if (command->read_stream())
            acquire_current();
        const bool quiet = stream_went_quiet();
        QMutexLocker lock(&mutex);
        if (codes.isEmpty()) {
            // A box that stopped, or streams to another link only, sends no
            // lines here: its status is polled as when idle, so the row
            // learns what the box does. Lines that did not fit the layout
            // known ask for the box's own at once.
            if (!layout_wanted && (!quiet || ++quiet_ticks % 3 != 0))
                return;
            next = Queued{80, QString(), false, 0, false};
            statusPoll = true;
        } else {
            const int front = codes.first().code;
            if (front != 3 && front != 16) {
                // Only acquisition and printing on/off are taken while streaming.
                codes.clear();
                return;
            }
            next = codes.takeFirst();
        }
    } else {
        bool report = false;
        bool have = false;
        {
            QMutexLocker lock(&mutex);
            if (!codes.isEmpty()) {
                next = codes.takeFirst();
                have = true;
            } else if (status_pending) {
                status_pending = false;
                report = true;
            }
        }
        if (!have) {
            report_stopped_action();
            if (report)
                emit_status();
            else if (polling)
                enqueue(80);
            return;
        }
    }

    if (next.action == 0 || next.action != action.id()) {
        report_stopped_action();
        action = BoxAction(next.action);
    }
    const BoxCommandInfo* info = findBoxCommand(next.code);
    const bool changes = info && changesBox(*info);
    {
        // This run's answer replaces the last one, from here on.
        QMutexLocker lock(&mutex);
        data.set_results.remove(next.code);
        ++data.runs[next.code];
    }
    if (changes && !action.mayGo()) {
        // A step after one that did not go through: not sent.
        action.holdBack(boxCommandText(*info, next.arg));
        QMutexLocker lock(&mutex);
        data.set_results.insert(next.code, Command::NoReply);
        return;
    }
    const StepResult step = run_code(next);
    if (changes)
        action.settle(boxCommandText(*info, next.arg), step.result, step.sent, next.needs_acceptance);

    if (!streaming() && (wasStreaming || !command->stream_counter.isEmpty())) {
        // Whatever the box still had in flight belongs to the finished run
        // (or to a start the box refused).
        command->reset_stream();
    } else if (!wasStreaming && streaming()) {
        // Lines that came with the start acknowledgement are the first samples.
        if (!command->stream_counter.isEmpty())
            acquire_current();
    }
    if (!streaming())
        end_stream_watch();
    if (statusPoll)
        emit_status();
    link_up();
}

bool Dcct_thread::stream_went_quiet()
{
    if (!stream_clock.isValid())
        stream_clock.start();
    double limit = stream_quiet_ms;
    double freq;
    if (parseBoxNumber(data.freq, &freq) && freq > 0)
        limit = qMax(limit, 3000.0 / freq);
    const bool quiet = double(stream_clock.elapsed()) > limit;
    Dcct_data copy;
    {
        QMutexLocker lock(&mutex);
        if (data.stream_quiet == quiet)
            return quiet;
        data.stream_quiet = quiet;
        copy = data;
    }
    quiet_ticks = 0;
    emit status_updated(copy);
    return quiet;
}

void Dcct_thread::end_stream_watch()
{
    if (!stream_clock.isValid())
        return;
    stream_clock.invalidate();
    QMutexLocker lock(&mutex);
    data.stream_quiet = false;
}

void Dcct_thread::note_read(int code, bool read)
{
    if (read)
        data.read_codes.insert(code);
    else
        data.read_codes.remove(code);
}

void Dcct_thread::query_text(int code, const QString& text, QString Dcct_data::*field)
{
    const bool answered = exchange(text, true) == Command::Value;
    QMutexLocker lock(&mutex);
    if (answered)
        data.*field = command->reply;
    note_read(code, answered);
}

void Dcct_thread::query_value(int code, const QString& text,
                              const std::function<bool(Dcct_data&, const QString&)>& apply)
{
    const bool answered = exchange(text, true) == Command::Value;
    QMutexLocker lock(&mutex);
    note_read(code, answered && apply(data, command->reply));
}

Dcct_thread::StepResult Dcct_thread::send_paused(const QString& text)
{
    const bool ticking = timer && timer->isActive();
    if (timer)
        timer->stop();
    const StepResult step{exchange(text), command->was_sent()};
    if (ticking && !link_down)
        timer->start(interval_ms);
    return step;
}

Dcct_thread::StepResult Dcct_thread::run_code(const Queued& q)
{
    const StepResult notSent{Command::NoReply, false};
    const BoxCommandInfo* info = findBoxCommand(q.code);
    if (!info)
        return notSent;
    const QString text = boxCommandText(*info, q.arg);
    // A set code needs its argument, and a line break inside the argument
    // would reach the box as a second command: either way nothing goes.
    if ((info->kind == BoxCommandKind::Set && !q.has_arg) || !isSendable(text)) {
        QMutexLocker lock(&mutex);
        if (changesBox(*info))
            data.set_results.insert(q.code, Command::NoReply);
        return notSent;
    }
    // What a query answered is in the record (wasRead); a step that changes
    // the box is judged by its answer.
    StepResult step = notSent;

    auto contains = [](const char* what) {
        return [what](const QString& r) { return r.contains(QLatin1String(what)); };
    };
    auto text_of = [&](QString Dcct_data::*field) { query_text(q.code, text, field); };
    // A flag query: any value the box gives decides the flag.
    auto flag_of = [&](const std::function<void(Dcct_data&, const QString&)>& apply) {
        query_value(q.code, text, [&](Dcct_data& d, const QString& r) {
            apply(d, r);
            return true;
        });
    };

    switch (q.code) {
    case 0:
        flag_of([&](Dcct_data& d, const QString& r) { d.mode_dlog = contains("DLOG")(r); });
        break;
    case 3:
        step = set_acquisition(text, q.arg.contains(QLatin1String("ON"), Qt::CaseInsensitive));
        break;
    case 4: {
        if (data.trigger_in)
            break; // a slave takes its readings from the trigger, not on request
        const bool ticking = timer && timer->isActive();
        if (timer)
            timer->stop();
        query_value(q.code, text,
                    [](Dcct_data& d, const QString& r) { return parseBoxNumber(r, &d.current); });
        if (ticking && !link_down)
            timer->start(interval_ms);
        break;
    }
    case 5:
        text_of(&Dcct_data::freq);
        break;
    case 7:
        text_of(&Dcct_data::ts);
        break;
    case 16:
        step = set_printing(text, q.arg.contains(QLatin1String("ON"), Qt::CaseInsensitive));
        break;
    case 17:
        flag_of([&](Dcct_data& d, const QString& r) { d.save_sd = contains("ON")(r); });
        break;
    case 32:
        text_of(&Dcct_data::pturns);
        break;
    case 34:
        flag_of([&](Dcct_data& d, const QString& r) { d.cal_on = contains("ON")(r); });
        break;
    case 36:
        flag_of([&](Dcct_data& d, const QString& r) { d.alarm_enabled = contains("ON")(r); });
        break;
    case 39:
        text_of(&Dcct_data::alarm_ulim);
        break;
    case 40:
        text_of(&Dcct_data::alarm_llim);
        break;
    case 49:
        flag_of([&](Dcct_data& d, const QString& r) {
            d.trigger_in = contains("IN")(r);
            d.trigger_out = contains("OUT")(r);
        });
        break;
    case 53:
        query_value(q.code, text, [](Dcct_data& d, const QString& r) {
            const int layout = decodeAcqChannels(r, -1);
            if (layout >= 0)
                d.line_layout = layout;
            return layout >= 0;
        });
        command->line_layout = data.line_layout;
        break;
    case 65:
        text_of(&Dcct_data::adc_reading);
        break;
    case 67:
        query_value(q.code, text, [](Dcct_data& d, const QString& r) {
            d.fw_version = decodeFirmwareVersion(r);
            return true;
        });
        break;
    case 69:
        query_value(q.code, text, [](Dcct_data& d, const QString& r) { return decodeBoxTime(r, &d.time); });
        break;
    case 71:
        query_value(q.code, text, [](Dcct_data& d, const QString& r) { return decodeBoxDate(r, &d.date); });
        break;
    case 73:
        text_of(&Dcct_data::name);
        break;
    case 80:
        read_status_word();
        break;
    case 82:
        read_error_word();
        break;
    case 96:
        read_sd_listing();
        break;
    case 97:
        read_sd_file(text);
        break;
    case 101: {
        step = {exchange(text), command->was_sent()};
        const bool ok = step.result == Command::Ack;
        QMutexLocker lock(&mutex);
        data.sd_mounted = ok;
        data.sd_state = ok ? QStringLiteral("Mounted") : QStringLiteral("Mounting Fail (Is SD present?)");
        break;
    }
    case 102: {
        step = {exchange(text), command->was_sent()};
        const bool ok = step.result == Command::Ack;
        QMutexLocker lock(&mutex);
        if (ok)
            data.sd_mounted = false;
        data.sd_state = ok ? QStringLiteral("Unmounted") : QStringLiteral("Unmounting Fail");
        break;
    }
    case 103:
        flag_of([&](Dcct_data& d, const QString& r) { d.sd_mounted = !contains("UNMOUNT")(r); });
        break;
    case 113:
        flag_of([&](Dcct_data& d, const QString& r) { d.err_head_match = !contains("TRUE")(r); });
        break;
    case 117:
        text_of(&Dcct_data::offset);
        break;
    case 118:
    case 120:
        step = send_paused(text);
        break;
    case 121:
        qDebug().noquote() << text;
        step = send_paused(text);
        break;
    case 130:
        text_of(&Dcct_data::gain_pos);
        break;
    case 131:
        text_of(&Dcct_data::gain_neg);
        break;
    case 133:
        text_of(&Dcct_data::box_sn);
        break;
    case 134:
        text_of(&Dcct_data::box_des);
        break;
    case 136:
        text_of(&Dcct_data::ip);
        break;
    case 144:
        text_of(&Dcct_data::mask);
        break;
    case 146:
        text_of(&Dcct_data::gate);
        break;
    case 148:
        text_of(&Dcct_data::mac);
        break;
    case 256:
        text_of(&Dcct_data::dcct_sn);
        break;
    case 257:
        text_of(&Dcct_data::dcct_des);
        break;
    case 258:
        text_of(&Dcct_data::dcct_model);
        break;
    case 262:
        text_of(&Dcct_data::ip_new);
        break;
    case 264:
        text_of(&Dcct_data::mask_new);
        break;
    case 272:
        text_of(&Dcct_data::gate_new);
        break;
    case 274:
        text_of(&Dcct_data::mac_new);
        break;
    default: {
        // Set codes and actions whose reply the record does not hold; the
        // window that queued one may look its answer up.
        step = {exchange(text), command->was_sent()};
        QMutexLocker lock(&mutex);
        data.set_results.insert(q.code, step.result);
        break;
    }
    }
    return step;
}

Dcct_thread::StepResult Dcct_thread::set_acquisition(const QString& text, bool on)
{
    const bool was = data.acquiring;
    // A start may make the box stream at once, with lines next to its answer,
    // also when the record does not know that printing is on.
    const int result = on ? exchange_starting_stream(text) : exchange(text);
    const StepResult step{result, command->was_sent()};
    if (result == Command::Ack) {
        QMutexLocker lock(&mutex);
        data.acquiring = on;
    }
    // Whether the box acquires, and streams to this link, is what it
    // answered. When the answer, or that of the printing before a start, was
    // lost, its status word says (a query only, read among the stream lines
    // it may send meanwhile).
    const bool unknown = result == Command::NoReply ||
                         (on && result == Command::Ack && !data.printing && printing_unconfirmed);
    if (unknown && !link_down && !isInterruptionRequested())
        confirm_by_status();
    follow_acquisition(was);
    Dcct_data copy;
    {
        QMutexLocker lock(&mutex);
        if (on && data.acquiring)
            codes.clear(); // what was queued behind the start is dropped
        if (!on)
            data.set_results.insert(3, result);
        copy = data;
    }
    if (on)
        emit sentrel_start_acquire(copy);
    else
        emit sentrel_stop_acquire(copy);
    return step;
}

Dcct_thread::StepResult Dcct_thread::set_printing(const QString& text, bool on)
{
    const int result = on && data.acquiring ? exchange_starting_stream(text) : exchange(text);
    const StepResult step{result, command->was_sent()};
    printing_unconfirmed = on && result == Command::NoReply;
    // A stop kept it from going out (the link was waiting to fall quiet):
    // the run ends with it all the same.
    if (!on && !step.sent && isInterruptionRequested())
        print_off_unsent = true;
    if (result == Command::Ack) {
        QMutexLocker lock(&mutex);
        data.printing = on;
    }
    return step;
}

bool Dcct_thread::take_status_word(bool answered)
{
    const bool decoded = answered && decodeStatusWord(command->reply, &data);
    if (decoded) {
        command->line_layout = data.line_layout;
        printing_unconfirmed = false;
        layout_wanted = false;
    }
    note_read(80, decoded);
    return decoded;
}

void Dcct_thread::confirm_by_status()
{
    const bool answered = command->send_during_stream(QStringLiteral("status:?"), true) == Command::Value;
    QMutexLocker lock(&mutex);
    take_status_word(answered);
}

void Dcct_thread::read_status_word()
{
    const bool was = data.acquiring;
    const bool answered = exchange(QStringLiteral("status:?"), true) == Command::Value;
    {
        QMutexLocker lock(&mutex);
        // A status that cannot be read on poll after poll is counted, so a
        // window says so once, with the count, rather than at every poll.
        data.status_failures = take_status_word(answered) ? 0 : data.status_failures + 1;
    }
    // Stopped from elsewhere (another link, the box's panel): the run's last
    // samples go on, and the next start fills empty halves.
    follow_acquisition(was);
    if (data.error && !link_down)
        read_error_word();
    if (!was && data.acquiring && !link_down) {
        // Started from elsewhere: told to the windows as for a box found
        // acquiring at connection, with the frequency its samples are timed by.
        query_text(5, QStringLiteral("freq:?"), &Dcct_data::freq);
        const Dcct_data copy = data_snapshot();
        emit status_updated(copy);
        emit sentrel_is_acquiring(copy);
    }
}

void Dcct_thread::follow_acquisition(bool was_acquiring)
{
    if (!was_acquiring && data.acquiring) {
        QMutexLocker lock(&mutex);
        begin_run();
    } else if (was_acquiring && !data.acquiring) {
        end_run();
    }
}

void Dcct_thread::begin_run()
{
    ++data.run;
    run_last_counter = -std::numeric_limits<double>::infinity();
    clear_halves();
}

void Dcct_thread::end_run()
{
    Dcct_data block;
    bool flushed = false;
    {
        QMutexLocker lock(&mutex);
        flushed = !halfOf(data, data.buf_select).time->isEmpty();
        if (flushed) {
            data.buf_select = !data.buf_select;
            block = data;
        }
        clear_halves();
        run_last_counter = -std::numeric_limits<double>::infinity();
    }
    if (flushed)
        emit data_updated(block);
}

void Dcct_thread::clear_halves()
{
    halfOf(data, false).clear();
    halfOf(data, true).clear();
}

void Dcct_thread::read_error_word()
{
    const bool answered = exchange(QStringLiteral("err:?"), true) == Command::Value;
    QMutexLocker lock(&mutex);
    note_read(82, answered && decodeErrorWord(command->reply, &data));
}

void Dcct_thread::read_sd_listing()
{
    QStringList files;
    QList<double> sizes;
    const bool listed = command->send_multiline(QStringLiteral("SD:LS"));
    if (listed) {
        files = sdListingEntries(QString::fromUtf8(command->reply_body));
        for (const QString& file : qAsConst(files)) {
            double size = Dcct_data::sd_size_unknown;
            const QString query = QStringLiteral("SD:SIZE:") + file;
            // A long listing against a slow box takes one reply time-out per
            // file: a stop asked for meanwhile ends it here.
            if (isInterruptionRequested())
                break;
            qint64 bytes = 0;
            if (!link_down && isSendable(query) && command->send(query) == Command::Value &&
                parseSdSize(command->reply, &bytes))
                size = double(bytes);
            sizes.append(size);
        }
        while (sizes.size() < files.size())
            sizes.append(Dcct_data::sd_size_unknown);
    }
    // A listing that was not read is no empty card.
    QMutexLocker lock(&mutex);
    data.sd_files = files;
    data.sd_sizes = sizes;
    note_read(96, listed);
}

void Dcct_thread::read_sd_file(const QString& text)
{
    const bool ticking = timer && timer->isActive();
    if (timer)
        timer->stop();
    {
        QMutexLocker lock(&mutex);
        data.file_lines.clear();
        data.file_read_ok = false;
        data.file_read_result = Dcct_data::FileCut;
    }
    // The file's size, asked first, tells a whole file from one that ends
    // early (a line "ACK" inside it would end the read there otherwise).
    const QString name = text.mid(int(qstrlen("SD:READ:")));
    qint64 size = -1;
    if (exchange(QStringLiteral("SD:SIZE:") + name, true) == Command::Value)
        parseSdSize(command->reply, &size);
    int result = Dcct_data::FileTooLarge;
    bool ok = false;
    if (size <= command->multiline_max_bytes && !link_down && !isInterruptionRequested()) {
        ok = command->send_multiline(text, size);
        using End = Command::BodyEnd;
        const End end = command->body_end();
        result = end == End::Whole      ? (size >= 0 ? Dcct_data::FileWhole : Dcct_data::FileSizeUnknown)
                 : end == End::Refused  ? Dcct_data::FileRefused
                 : end == End::Longer   ? Dcct_data::FileLonger
                 : end == End::TooLarge ? Dcct_data::FileTooLarge
                                        : Dcct_data::FileCut;
    } else if (link_down || isInterruptionRequested()) {
        result = Dcct_data::FileCut;
    }
    Dcct_data copy;
    {
        QMutexLocker lock(&mutex);
        if (ok)
            data.file_lines = command->reply_chunks;
        data.file_read_ok = ok;
        data.file_read_result = result;
        copy = data;
    }
    command->reply_chunks.clear();
    command->reply_body.clear();
    emit file_read(copy);
    if (ticking && !link_down)
        timer->start(interval_ms);
}

void Dcct_thread::acquire_current()
{
    if (!command)
        return;
    const int n = command->stream_counter.size();
    // What to tell, in the order it happened.
    enum Kind { Block, LastOfRun, Restart };
    std::vector<std::pair<Kind, Dcct_data>> told;
    told.reserve(size_t(n / 5 + 2));
    bool resumed = false;
    Dcct_data copy;
    {
        QMutexLocker lock(&mutex);
        if (n > 0) {
            stream_clock.start();
            resumed = data.stream_quiet;
            data.stream_quiet = false;
        }
        if (command->stream_flags >= 0)
            decodeStreamFlags(command->stream_flags, &data);
        if (command->stream_misfit)
            layout_wanted = true;
        const double freq = sampleFrequency(data.freq);
        // After a restart the lines already taken were read with the old
        // run's layout: their temperatures are not known.
        bool restarted = false;
        Half half = halfOf(data, data.buf_select);
        // The filling half becomes the block a receiver of data_updated reads.
        const auto pass = [&](Kind kind) {
            data.buf_select = !data.buf_select;
            told.emplace_back(kind, data);
            half = halfOf(data, data.buf_select);
            half.clear();
        };
        for (int i = 0; i < n; ++i) {
            const double counter = command->stream_counter.at(i);
            if (counter < run_last_counter) {
                // The box started its acquisition again (from elsewhere):
                // the samples so far close the old run.
                if (!half.time->isEmpty())
                    pass(LastOfRun);
                begin_run();
                half = halfOf(data, data.buf_select);
                told.emplace_back(Restart, data);
                command->line_layout = -1;
                layout_wanted = true;
                restarted = true;
            }
            run_last_counter = counter;
            if (half.time->size() >= 5)
                pass(Block);
            half.time->append(sampleTime(counter, freq));
            const double current = command->stream_current.at(i);
            half.current->append(current);
            data.current = current;
            const int sample = half.time->size() - 1;
            const auto temperature = [&](const QVector<double>& from, QVector<double>* series,
                                         double* latest) {
                const double t =
                    restarted ? std::numeric_limits<double>::quiet_NaN() : from.value(i, qQNaN());
                appendCarried(*series, sample, t);
                if (!std::isnan(t))
                    *latest = t;
            };
            temperature(command->stream_head_t, half.head_t, &data.head_t);
            temperature(command->stream_ext_t, half.ext_t, &data.ext_t);
            temperature(command->stream_adc_t, half.adc_t, &data.adc_t);
        }
        if (resumed && told.empty())
            copy = data;
    }
    command->clear_stream_lists();
    for (const auto& [kind, record] : told) {
        switch (kind) {
        case Block:
            emit data_updated(record);
            emit status_updated(record);
            break;
        case LastOfRun:
            emit data_updated(record);
            break;
        case Restart:
            emit acquisition_restarted(record);
            break;
        }
    }
    // A stream that was quiet says at once that lines come again.
    if (resumed && told.empty())
        emit status_updated(copy);
}
