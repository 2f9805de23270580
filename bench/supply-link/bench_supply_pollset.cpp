// Length of one whole poll set through ps_thread against supply-sim on
// loopback, against the same 14 commands written and awaited on a bare socket
// in the same run: rounds of each take turns, so both meet the same load. With
// a timer period of 0 the worker's sets run back to back, so the time between
// two starts of the set is one set.
// Goal: the worker's median set at most 1.5 times the bare socket's (the
// absolute times depend on the machine and are printed for information).

#include "benchsupport.h"
#include "ps_thread.h"
#include "simulatorprocess.h"
#include "workerfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QTcpSocket>
#include <QTest>

#include <cstdio>

namespace
{
constexpr int rounds = 10;
constexpr int setsPerRound = 100;
constexpr double goal = 1.5;

// Sets on the bare socket, each timed.
bool bareSets(QTcpSocket& socket, int count, QList<qint64>& lengths)
{
    static const QList<QByteArray> commands{"VER",      "MRG:130",   "MRID",       "MPLST",        "MRT",
                                            "MGC",      "MLIMITS:?", "PMODE",      "PCONNECTIONS", "LOOP:?",
                                            "UPMODE:?", "TRGMODE",   "SETFLOAT:?", "POL"};
    for (int set = 0; set < count; ++set) {
        QElapsedTimer clock;
        clock.start();
        for (const QByteArray& command : commands) {
            socket.write(command + '\r');
            socket.flush();
            QByteArray reply;
            while (!reply.contains('\r')) {
                if (!socket.waitForReadyRead(1000))
                    return false;
                reply += socket.readAll();
            }
        }
        lengths.append(clock.nsecsElapsed());
    }
    return true;
}

// Sets of the worker, from one start of a set to the next; the first two of
// a start connect and warm up.
bool workerSets(ps_thread& thread, int count, QList<qint64>& lengths)
{
    QMutex lock;
    QList<qint64> starts;
    QElapsedTimer clock;
    clock.start();
    // Task 22 opens every poll set; its signal is emitted in the worker thread.
    const QMetaObject::Connection opened = QObject::connect(
        &thread, &ps_thread::version_model_capabilities_read, &thread,
        [&](ps_data) {
            QMutexLocker locker(&lock);
            starts.append(clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    thread.start();
    const bool done = QTest::qWaitFor(
        [&] {
            QMutexLocker locker(&lock);
            return starts.size() > count + 2;
        },
        120000);
    thread.stop();
    QObject::disconnect(opened);
    for (int i = 3; i < starts.size() && i <= count + 2; ++i)
        lengths.append(starts.at(i) - starts.at(i - 1));
    return done;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SimulatorProcess sim(QStringLiteral("supply-sim"));
    if (!sim.start({QStringLiteral("--noise"), QStringLiteral("0"), QStringLiteral("--caps"),
                    QStringLiteral("AIN,TRIG,POLARITY_INVERTER")})) {
        std::fprintf(stderr, "cannot start supply-sim\n");
        return 1;
    }
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, sim.port());
    QList<qint64> warmUp, bare, worker;
    if (!socket.waitForConnected(3000) || !bareSets(socket, 20, warmUp)) {
        std::fprintf(stderr, "cannot exchange with supply-sim\n");
        return 1;
    }
    ps_thread thread(0);
    configureWorker(thread, sim.port(), 1000, 0);
    for (int round = 0; round < rounds; ++round) {
        if (!bareSets(socket, setsPerRound, bare)) {
            std::fprintf(stderr, "the bare socket got no reply\n");
            return 1;
        }
        if (!workerSets(thread, setsPerRound, worker)) {
            std::fprintf(stderr, "fewer poll sets than asked for ran\n");
            return 1;
        }
    }
    sim.stop();

    const double bareMedian = percentile(bare, 0.5) / 1e6;
    const double workerMedian = percentile(worker, 0.5) / 1e6;
    const double ratio = workerMedian / bareMedian;
    std::printf("poll set (13 tasks, 14 exchanges) on loopback, %d sets each, %d rounds taking turns\n",
                int(worker.size()), rounds);
    std::printf("  bare socket, same 14 commands: median %.3f ms, p90 %.3f ms\n", bareMedian,
                percentile(bare, 0.9) / 1e6);
    std::printf("  ps_thread:                     median %.3f ms, p90 %.3f ms, max %.3f ms\n", workerMedian,
                percentile(worker, 0.9) / 1e6, percentile(worker, 1.0) / 1e6);
    std::printf("  ps_thread / bare socket (medians): %.2f (goal <= %.1f): %s\n", ratio, goal,
                ratio <= goal ? "met" : "NOT met");
    return 0;
}
