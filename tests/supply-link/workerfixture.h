#pragma once

// Helpers for driving a ps_thread from a test: start it against a port,
// record its signals and the records it hands out in the test's thread, post
// a batch and wait for its end, name what a record shows as supply-sim names
// its fields.

#include "ps_thread.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <functional>

// Records what the worker announces; connected queued, so the lists are only
// touched in the test's thread.
class WorkerRecorder : public QObject
{
public:
    explicit WorkerRecorder(ps_thread* thread)
    {
        connect(thread, &ps_thread::signalStateChanged, this, [this](QTcpSocket::SocketState state) {
            states.append(state);
            errorAtState.append(source->socketErrorString());
        });
        connect(thread, &ps_thread::socketErrorOccurred, this,
                [this](QString text) { socketErrors.append(text); });
        connect(thread, &ps_thread::replyErrorSignal, this,
                [this](QString command, int error) { replyErrors.append(qMakePair(command, error)); });
        connect(thread, &ps_thread::data_ready, this, [this](ps_data data) {
            ++dataReady;
            last = data;
        });
        connect(thread, &ps_thread::supplyAnswering, this, [this](bool on) { answering.append(on); });
        connect(
            thread, &ps_thread::actionStopped, this,
            [this](QString command, int result, QStringList notSent) {
                actionStops
                    << QStringLiteral("stopped at %1|%2|%3").arg(command).arg(result).arg(notSent.join(','));
            });
        connect(thread, &ps_thread::actionPutBack, this, [this](QString command, int result) {
            actionStops << QStringLiteral("put back %1|%2").arg(command).arg(result);
        });
        connect(thread, &ps_thread::void_sync_signal, this, [this] {
            ++syncs;
            atSync = last;
        });
        source = thread;
    }

    bool waitForState(QAbstractSocket::SocketState state, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return states.contains(state); }, timeoutMs);
    }

    ps_thread* source = nullptr;
    QList<QAbstractSocket::SocketState> states;
    QStringList errorAtState; // socketErrorString() when each state report was handled
    QStringList socketErrors;
    QList<QPair<QString, int>> replyErrors;
    QList<bool> answering; // supplyAnswering() reports
    QStringList actionStops; // "stopped at <command>|<result>|<not sent: a,b>", "put back <command>|<result>"
    int dataReady = 0;
    int syncs = 0;
    ps_data last;
    ps_data atSync; // the record as the last task before the latest sync task left it
};

// Every record the worker hands out, in order: the copy each ps_data signal
// carries, and the live record when a memory signal comes (a window reads it
// then). Connected queued, so the list is only touched in the test's thread.
class RecordCollector : public QObject
{
public:
    explicit RecordCollector(ps_thread* thread)
    {
        using T = ps_thread;
        for (auto signal :
             {&T::status_read, &T::current_voltage_status_read, &T::temperature_read, &T::dc_link_read,
              &T::leakage_current_read, &T::version_model_capabilities_read, &T::loop_mode_read,
              &T::update_mode_read, &T::trigger_mode_read, &T::float_mode_read, &T::id_read, &T::limits_read,
              &T::data_ready, &T::EPICS_PV_name_ready, &T::EPICS_PV_value_ready, &T::EPICS_protocols_ready,
              &T::EPICS_db_ready})
            connect(thread, signal, this, [this](ps_data d) { records << d; });
        auto live = [this, thread](int) { thread->get_ps_data(*records.insert(records.end(), ps_data())); };
        connect(thread, &T::memory_data_read, this, live);
        connect(thread, &T::memory_data_write, this, live);
    }

    QList<ps_data> records;
};

inline void configureWorker(ps_thread& thread, quint16 port, int waitTime, int refresh = 20)
{
    thread.task_refresh = refresh;
    thread.wait_time = waitTime;
    thread.ip_address = QStringLiteral("127.0.0.1");
    thread.ip_port = QString::number(port);
}

// Posts `post` (a sequence of set_task calls) followed by the sync task and
// waits until the worker has run them all.
inline bool runBatch(ps_thread& thread, WorkerRecorder& recorder, const std::function<void()>& post,
                     int timeoutMs = 20000)
{
    const int before = recorder.syncs;
    post();
    thread.set_task(ps_thread::TaskSync);
    return QTest::qWaitFor([&] { return recorder.syncs > before; }, timeoutMs);
}

// Waits for `done` until `limit`, woken by each event (a queued signal, a
// socket's bytes) rather than in qWaitFor's 10 ms steps.
inline bool waitUntil(const std::function<bool()>& done, const QDeadlineTimer& limit)
{
    QTimer wake; // the wait below returns at the next event, this one at the latest
    wake.start(5);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// What a record shows as read, by supply-sim's field names ("mem:N" for a
// memory cell): a text without a flag of its own when it is not empty, the
// others when their flags say they were read.
inline QList<QPair<QString, QString>> fieldsShown(const ps_data& d)
{
    const QStringList names{"id",      "loop",    "update_mode", "pmode",   "trigger",     "pconnections",
                            "float",   "caps",    "privileges",  "leakage", "temperature", "limits",
                            "current", "voltage", "status_text", "model",   "version"};
    const QString limits = d.limits.join(':');
    const QStringList texts{d.id,           d.loop_mode,       d.update_mode, d.pmode,
                            d.trigger_mode, d.pconnections,    d.float_mode,  d.capabilities,
                            d.privileges,   d.leakage_current, d.temperature, limits == ":::" ? "" : limits,
                            d.current,      d.voltage,         d.status,      d.model_text,
                            d.version};
    const bool flags[] = {d.readings_read, d.readings_read, d.status_read, d.version_read, d.version_read};
    static QStringList cells;
    QList<QPair<QString, QString>> shown;
    for (int i = 0; i < names.size(); ++i)
        if (i < names.size() - 5 ? !texts.at(i).isEmpty() : flags[i - names.size() + 5])
            shown << qMakePair(names.at(i), texts.at(i));
    for (int cell = 0; cell < ps_data::memory_size; ++cell) {
        if (cells.size() == cell)
            cells << QStringLiteral("mem:%1").arg(cell);
        if (d.memory_read.at(cell))
            shown << qMakePair(cells.at(cell), d.memory.at(cell));
    }
    return shown;
}

// Longest single call of `call`, repeated for `durationMs`.
inline qint64 longestCallNs(const std::function<void()>& call, int durationMs)
{
    QElapsedTimer total;
    total.start();
    qint64 longest = 0;
    while (total.elapsed() < durationMs) {
        QElapsedTimer one;
        one.start();
        call();
        longest = qMax(longest, one.nsecsElapsed());
        QThread::usleep(200);
    }
    return longest;
}
