// A lost reply on a worker connected to box-sim as a viewer's row has it
// (80 ms tick, 3000 ms reply wait): one queued query ("ver:?") reaches the
// box while its stall is on, so it is never answered (the stall is off again
// at once). Two figures follow from it:
//
//  - lost reply to next poll: with the status polled, as a connected row
//    has it, from the moment the query reached the box (its command log),
//    and from the moment its reply wait ran out (that moment plus the
//    3000 ms wait), to the moment the next "status:?" reached the box;
//  - disconnect during the wait for silence: a status query queued behind
//    the lost one first waits for the box to fall quiet; 0.5, 1.5 or 2.5 s
//    after the lost reply's wait ran out the row's disconnect comes
//    ("print:OFF" queued, requestInterruption() and quit() on the thread),
//    measured from there to connection_changed(0, false) and to the end of
//    the run.
//
// The command log is looked at every half millisecond; the worker's signals
// are timed in its own thread.
//
// bench_box_lost_reply [runs of the first figure, default 3]

#include "benchsupport.h"
#include "dcct_thread.h"
#include "simulatorprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

QElapsedTimer stopwatch;

double nowMs()
{
    return double(stopwatch.nsecsElapsed()) / 1e6;
}

// Lets events run until `done` holds or `timeoutMs` has passed.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const double end = nowMs() + timeoutMs;
    while (!done()) {
        if (nowMs() > end)
            return false;
        QCoreApplication::processEvents();
        QThread::usleep(500);
    }
    return true;
}

// The index of the first line `command` from line `from` on of the box's
// command log, once it is there (within `timeoutMs`), and when it was seen;
// -1 when it did not come.
int waitForCommand(const SimulatorProcess& sim, const QString& command, int from, double* seenAt,
                   int timeoutMs)
{
    int found = -1;
    waitUntil(
        [&] {
            const QStringList log = sim.commandLog();
            for (int i = from; i < log.size(); ++i) {
                if (log.at(i) == command) {
                    *seenAt = nowMs();
                    found = i;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// A worker as a row of the viewer has it, and when its run reported the
// link down and when it ended.
struct Row {
    std::unique_ptr<Dcct_thread> thread;
    std::atomic<double> downAt{-1};
    std::atomic<double> endedAt{-1};

    explicit Row(quint16 port)
        : thread(std::make_unique<Dcct_thread>(true, QStringLiteral("127.0.0.1"), 80, QString()))
    {
        Dcct_thread* t = thread.get();
        t->tcp_port = QString::number(port);
        QObject::connect(
            t, &Dcct_thread::connection_changed, t,
            [this](int code, bool up) {
                if (code == 0 && !up && downAt < 0)
                    downAt = nowMs();
            },
            Qt::DirectConnection);
        QObject::connect(
            t, &QThread::finished, t, [this] { endedAt = nowMs(); }, Qt::DirectConnection);
    }
    ~Row()
    {
        thread->requestInterruption();
        thread->quit();
        thread->wait();
    }
};

// Connects `row` with its status not polled and waits until the greeting's
// queries have been answered and reported. Then one "ver:?" is queued and
// reaches the stalled box; the stall is off again at once. Returns the index
// of that query in the command log (-1 on failure) and when it was seen.
int loseOneReply(Row& row, SimulatorProcess& sim, double* sentAt)
{
    Dcct_thread* t = row.thread.get();
    const int before = sim.commandLog().size();
    t->start();
    double greeted = 0;
    if (waitForCommand(sim, QStringLiteral("dcct:des:?"), before, &greeted, 20000) < 0 ||
        !waitUntil([t] { return t->connected && t->queue_length() == 0 && !t->status_pending; }, 20000)) {
        std::fprintf(stderr, "the worker does not connect to box-sim\n");
        return -1;
    }
    if (!sim.control(QStringLiteral("stall on"))) {
        std::fprintf(stderr, "box-sim does not stall: %s\n", qPrintable(sim.lastReply()));
        return -1;
    }
    const int mark = sim.commandLog().size();
    t->enqueue(67); // ver:?
    const int at = waitForCommand(sim, QStringLiteral("ver:?"), mark, sentAt, 20000);
    if (!sim.control(QStringLiteral("stall off")) || at < 0) {
        std::fprintf(stderr, "the query did not reach box-sim\n");
        return -1;
    }
    return at;
}

// The first figure, in ms from the query's arrival; -1 on failure.
double lostReplyToPoll(SimulatorProcess& sim)
{
    Row row(sim.port());
    double sentAt = 0;
    const int at = loseOneReply(row, sim, &sentAt);
    if (at < 0)
        return -1;
    row.thread->polling = true; // as a connected row has it
    double polledAt = 0;
    if (waitForCommand(sim, QStringLiteral("status:?"), at + 1, &polledAt, 30000) < 0) {
        std::fprintf(stderr, "no status poll followed the lost reply\n");
        return -1;
    }
    return polledAt - sentAt;
}

struct Stop {
    bool ok = false;
    bool waiting = false; // the status query had not gone out when the disconnect came
    double downMs = 0;
    double endMs = 0;
};

// The second figure, the disconnect coming `afterMs` after the lost reply's wait ran out.
Stop disconnectDuringResync(SimulatorProcess& sim, int afterMs)
{
    Stop s;
    Row row(sim.port());
    Dcct_thread* t = row.thread.get();
    double sentAt = 0;
    const int at = loseOneReply(row, sim, &sentAt);
    if (at < 0)
        return s;
    t->enqueue(80); // waits for silence before it goes out
    const double stopAt = sentAt + t->reply_timeout_ms + afterMs;
    waitUntil([stopAt] { return nowMs() >= stopAt; }, t->reply_timeout_ms + afterMs + 1000);
    s.waiting = !sim.commandLog().mid(at + 1).contains(QStringLiteral("status:?"));
    // The row's disconnect.
    t->enqueue(16, QStringLiteral("OFF"));
    const double from = nowMs();
    t->requestInterruption();
    t->quit();
    if (!t->wait(30000) || row.downAt < 0) {
        std::fprintf(stderr, "the run did not end\n");
        return s;
    }
    s.ok = true;
    s.downMs = row.downAt - from;
    s.endMs = row.endedAt - from;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    stopwatch.start();
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3;

    SimulatorProcess sim(QStringLiteral("box-sim"));
    if (!sim.start()) {
        std::fprintf(stderr, "cannot start box-sim\n");
        return 1;
    }
    const int waitMs = Dcct_thread(true, QString(), 80, QString()).reply_timeout_ms;
    std::printf("a worker on box-sim (80 ms tick, %d ms reply wait); one \"ver:?\" left unanswered\n",
                waitMs);

    QVector<double> polls;
    for (int r = 0; r < runs; ++r) {
        const double ms = lostReplyToPoll(sim);
        if (ms < 0)
            return 1;
        polls << ms;
    }
    std::printf("lost reply to the next \"status:?\" at the box, %d runs:\n", runs);
    std::printf("  from the query's arrival   median %7.0f ms, longest %7.0f ms\n", percentile(polls, 0.5),
                percentile(polls, 1.0));
    std::printf("  from its wait's end        median %7.0f ms, longest %7.0f ms\n",
                percentile(polls, 0.5) - waitMs, percentile(polls, 1.0) - waitMs);
    std::fflush(stdout);

    std::printf(
        "disconnect (\"print:OFF\" queued, requestInterruption() + quit()) while a status query waits "
        "for silence after the lost reply:\n");
    int status = 0;
    for (int afterMs : {500, 1500, 2500}) {
        const Stop s = disconnectDuringResync(sim, afterMs);
        if (!s.ok)
            return 1;
        std::printf(
            "  %.1f s after the wait's end: %7.0f ms to connection_changed(0, false), %7.0f ms to the "
            "run's end%s\n",
            afterMs / 1000.0, s.downMs, s.endMs, s.waiting ? "" : " (the wait had already ended)");
        std::fflush(stdout);
        if (!s.waiting)
            status = 1;
    }
    sim.stop();
    return status;
}
