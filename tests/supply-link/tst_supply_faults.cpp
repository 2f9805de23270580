// A seeded fault schedule against supply-sim: what the windows post in random order, each
// command answered in time, late, in two pieces, with a NUL, after a stale line, refused, with
// another reply or never, while another program writes cells and modes. After every exchange:
// each record the worker handed out shows only values the supply held meanwhile, or marks them
// not read; the supply received only what was queued, once; no set step follows one not sent,
// not answered, or needed and not accepted; an update-mode cell taken before its mode was
// turned down is put back. SUPPLY_FAULTS_SEED repeats a run. Built with FAULTS_BENCH this is
// bench_supply_faults: fresh seeds for the seconds given (default 120), printing the exchanges
// run and the violations found.

#include "ps_comm.h"
#include "simulatorprocess.h"
#include "workerfixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>

namespace
{

constexpr int waitTime = 20;           // ms per reply wait
constexpr int deadline = 4 * waitTime; // the longest wait of one exchange
constexpr int margin = 300;            // ms past a deadline that a busy machine does not eat up
using T = ps_thread;
using Held = QHash<QString, QStringList>; // field -> the values it took, the present one last
const QStringList kinds =
    QString("poll set,memory read,page Save,mode,mode,waveform,set-point,password").split(',');

const QStringList pollCommands =
    QString("VER MRG:130 MRID MPLST MRT MGC MLIMITS:? PMODE PCONNECTIONS LOOP:? UPMODE:? TRGMODE SETFLOAT:?")
        .split(' ');

bool changesSupply(const QString& command)
{
    static const QStringList words{"MWG",   "MSAVE",   "MWI",      "MWV",       "MON",       "MOFF",
                                   "LOOP:", "UPMODE:", "TRGMODE:", "WAVEFORM:", "PASSWORD:", "SETFLOAT:"};
    for (const QString& word : words)
        if (command.startsWith(word) && !command.endsWith(QLatin1String(":?")))
            return true;
    return false;
}

struct Command {
    Command(const QString& t, bool needed) : text(t), set(changesSupply(t)), needsAcceptance(needed) {}
    QString text;
    bool set;
    bool needsAcceptance; // a step the later ones depend on
    QString fault;        // the simulator's one-shot fault for it (empty: none)
    bool lost = false;    // no whole reply of it can come alone in time
    QString describe() const { return fault.isEmpty() ? text : text + " [" + fault + "]"; }
};

struct Exchange {
    QString what;
    QList<ps_task> tasks; // one action; none: a poll set
    QList<Command> wire;  // what the tasks send, in order
    QString other;        // another program's write (in lower case), during the exchange or after it
};

QSet<QString> setOf(const QStringList& values)
{
    return QSet<QString>(values.cbegin(), values.cend());
}

class FaultSchedule
{
public:
    explicit FaultSchedule(quint32 seed)
        : seed(seed), rng(seed), sim(QStringLiteral("supply-sim")), thread(5), recorder(&thread),
          records(&thread)
    {
        auto unknownCommand = [this](QString command) { unknown << command.remove('\r'); };
        QObject::connect(&thread, &T::commandUnanswered, &recorder, unknownCommand);
        QObject::connect(&thread, &T::commandNotSent, &recorder, unknownCommand);
        QObject::connect(&thread, &T::version_model_capabilities_read, &recorder,
                         [this](ps_data d) { versionsRead += d.version_read; });
        QObject::connect(&thread, &T::float_mode_read, &recorder, [this](ps_data) { ++pollSets; });
    }

    bool start()
    {
        end = QDeadlineTimer(30000);
        if (!sim.start({"--noise", "0", "--firmware-port", "0"}))
            return false;
        configureWorker(thread, sim.port(), waitTime, 5);
        thread.start();
        if (!recorder.waitForState(QAbstractSocket::ConnectedState) ||
            !QTest::qWaitFor([this] { return versionsRead > 0; }, 20000))
            return false;
        other.connectToHost(QHostAddress::LocalHost, sim.port()); // after the worker: the level held is its
        if (!other.waitForConnected(10000) || (before = held()).isEmpty())
            return false;
        logSeen = sim.commandLog().size();
        return checkReports(before);
    }

    // Exchanges until the time runs out (waits included) or the first violation.
    void runFor(int ms)
    {
        end = QDeadlineTimer(ms);
        while (!end.hasExpired() && runOne())
            ++exchanges;
    }

    const quint32 seed;
    int exchanges = 0;
    QString failure;

private:
    int pick(int n) { return int(rng.bounded(quint32(n))); }

    bool fail(const QString& why)
    {
        QStringList wire;
        for (const Command& c : e.wire)
            wire << c.describe();
        failure = QStringLiteral("seed %1, exchange %2 (%3): ").arg(seed).arg(exchanges).arg(e.what) + why +
                  "\n  its commands: " + wire.join(", ") + "; another program's: " + e.other +
                  "\n  the supply received: " + sim.commandLog().mid(logSeen, 60).join(' ');
        return false;
    }

    // Waits at most 10 s for `done`; a wait the run's end cut short is no violation. A control line
    // waits no longer than the run either.
    bool control(const QString& l) { return sim.control(l, int(qBound(1LL, end.remainingTime(), 20000LL))); }

    bool waited(const std::function<bool()>& done, const char* what)
    {
        return waitUntil(done, QDeadlineTimer(qMin<qint64>(10000, end.remainingTime()))) ||
               (!end.hasExpired() && fail(what));
    }

    // Late, split, NUL, stale, refused, ignored, another reply; more refusals for a step the later
    // ones depend on, no silence for the save (it waits 40 s), no other reply to a query, none for
    // "TRGMODE" (as a key it would catch "TRGMODE:ON" too).
    void drawFault(Command& c)
    {
        int kind = 1 + pick(c.text == "MSAVE" ? 5 : c.set ? 7 : 6);
        if (c.needsAcceptance && pick(4) == 0)
            kind = 5 + 2 * pick(2); // refused, or another reply
        else if (c.text == "TRGMODE" || pick(100) < 75)
            kind = 0;
        const int ms = pick(8) ? deadline / 2 + pick(deadline) : deadline + margin + pick(deadline);
        // Another command's reply, or this one's with another value; another reply to a set command.
        const QStringList bodies = QString("AK NAK:07 MST:00000001 AKK NAK MPLST:1.2500:2.5000:00000001 "
                                           "MLIMITS:-1.0:1.0:-2.0:2.0 VER:ORTX\\s100-50:9.9.9")
                                       .split(' ');
        const QString echo = QString(c.text).remove(":?") + ':';
        const QString body = kind == 7 ? bodies.at(2 + pick(3))
                             : c.set || pick(3) == 0
                                 ? bodies.at(pick(3))
                                 : bodies.filter(echo).value(0, echo + 'Z' + QString::number(pick(1000)));
        c.fault = QStringList{"", "late #", "split #", "nul", "stale $", "refuse 05", "ignore", "reply $"}
                      .value(kind)
                      .replace('#', QString::number(ms))
                      .replace('$', body);
        // A late or split reply only with a margin a busy machine cannot eat up; the save waits 40 s.
        c.lost = kind == 3 || kind == 4 || kind == 6 ||
                 (kind && kind < 3 && ms >= deadline + margin && c.text != "MSAVE");
    }

    void plan()
    {
        e = Exchange();
        auto post = [&](int id, const QStringList& commands, const QString& p1 = {}, const QString& p2 = {},
                        bool needed = false) {
            e.tasks << T::step(id, p1, p2);
            e.tasks.last().needs_acceptance = needed;
            for (const QString& c : commands)
                e.wire << Command(c, needed);
        };
        QStringList cells; // 3 to 5 are slow, 130 the capabilities; 113 is the update-mode cell
        for (int n = 1 + pick(4); cells.size() < n;)
            if (const QString cell = pick(4) ? QString::number(10 + pick(20)) : "113"; !cells.contains(cell))
                cells << cell;
        const int kind = pick(8), on = pick(2);
        const double current = (pick(2001) - 1000) / 100.0;
        e.what = kinds.at(kind);
        switch (kind) {
        case 0:
            for (const QString& c : pollCommands)
                e.wire << Command(c, false);
            break;
        case 2:
            for (const QString& cell : cells) {
                const QString value = QStringLiteral("v%1.%2").arg(pick(100)).arg(pick(10));
                post(T::TaskWriteMemory, {"MWG:" + cell + ":" + value}, cell, value);
            }
            post(T::TaskSave, {"MSAVE"});
            Q_FALLTHROUGH(); // and reads back
        case 1:
            for (const QString& cell : cells)
                post(T::TaskReadMemory, {"MRG:" + cell}, cell);
            break;
        case 3:
        case 4: {
            // An update, trigger, float or loop mode set off or on, saved and read back.
            const int m = 3 * pick(4);
            const QList<int> ids{T::TaskUpdateNormal,     T::TaskUpdateAnalog,     T::TaskReadUpdateMode,
                                 T::TaskWriteTriggerMode, T::TaskWriteTriggerMode, T::TaskReadTriggerMode,
                                 T::TaskWriteFloatMode,   T::TaskWriteFloatMode,   T::TaskReadFloatMode,
                                 T::TaskLoopVoltage,      T::TaskLoopCurrent,      T::TaskReadLoopMode};
            const QStringList words =
                QString("MWG:113:0+UPMODE:NORMAL MWG:113:3+UPMODE:ANALOG UPMODE:? TRGMODE:OFF "
                        "TRGMODE:ON TRGMODE SETFLOAT:F SETFLOAT:N SETFLOAT:? LOOP:V LOOP:I LOOP:?")
                    .split(' ');
            post(ids.at(m + on), words.at(m + on).split('+'),
                 QStringList{"", "", "", "0", "1", "", "F", "N", "", "", "", ""}.at(m + on), {}, true);
            post(T::TaskSave, {"MSAVE"});
            post(ids.at(m + 2), {words.at(m + 2)});
            break;
        }
        case 5: {
            const QString periods = QString::number(pick(10));
            QStringList points;
            for (int i = 0; i < 3 + pick(5); ++i)
                points << QString::number(pick(200) / 100.0, 'f', 2);
            post(T::TaskWaveformStop, {"WAVEFORM:STOP"});
            post(T::TaskWaveformPeriods, {"WAVEFORM:N_PERIODS:" + periods}, periods, {}, true);
            post(T::TaskWaveformPoints, {"WAVEFORM:POINTS:" + points.join(':')}, points.join(':'), {}, true);
            post(T::TaskWaveformStart, {"WAVEFORM:START"}); // refused while the output is off
            break;
        }
        case 6:
            thread.set_current(current);
            post(T::TaskWriteCurrent, {"MWI:" + QString::number(current, 'f', 10)});
            break;
        default:
            const QString password = QStringList{"admin", "superadmin", "guess"}.at(pick(3));
            post(T::TaskSetPassword, {"PASSWORD:" + password}, password);
            post(T::TaskReadPrivileges, {"PASSWORD:?"});
        }
        for (Command& c : e.wire)
            drawFault(c);
        // Another program changes a cell or a mode (never the update-mode pair), unless its line would
        // take up a fault meant for the worker.
        QString change = QString("mwg mwg mwg trgmode:on trgmode:off setfloat:n setfloat:f loop:i loop:v")
                             .split(' ')
                             .at(pick(9));
        if (change == "mwg")
            change = QStringLiteral("mwg:%1:w%2").arg(cells.at(pick(cells.size()))).arg(pick(100));
        for (const Command& c : e.wire)
            change = c.text == change.toUpper() || change.startsWith("mwg:113:") ? QString() : change;
        e.other = pick(2) ? change : QString();
    }

    // Every value each field took since the last ask (none: the simulator did not say).
    Held held()
    {
        Held held;
        for (const QString& word : control("held") ? sim.lastReply().mid(3).split(' ') : QStringList())
            held[word.section('=', 0, 0)] << word.section('=', 1).replace("\\s", " ");
        return held;
    }

    bool runOne()
    {
        plan();
        const int errorsStart = recorder.replyErrors.size(), sets = pollSets, syncs = recorder.syncs;
        const bool during = pick(2); // the other program writes while it runs, or after it
        unknown.clear();
        auto otherWrites = [&](bool now) {
            otherSent += now && !e.other.isEmpty() && other.write(e.other.toLatin1() + '\r') > 1;
        };
        for (const Command& c : e.wire)
            if (!c.fault.isEmpty() && !control("once " + c.text + " " + c.fault))
                return fail("the simulator refused the fault of " + c.describe() + ": " + sim.lastReply());
        if (!e.tasks.isEmpty()) {
            thread.post_action(e.tasks);
            thread.set_task(T::TaskSync);
        }
        otherWrites(during);
        if (!waited([&] { return e.tasks.isEmpty() ? pollSets >= sets + 2 : recorder.syncs > syncs; },
                    "the worker did not finish the exchange"))
            return false;
        otherWrites(!during); // after it: the next exchange begins with the change
        // Faults of commands not sent go; a version answered after them means the supply has received
        // (and logged) every command before it, an answer to the other program that it took its write.
        control("once-clear");
        const int versions = versionsRead;
        auto settled = [&] {
            return versionsRead > versions && (otherAnswers += other.readAll().count('\n')) >= otherSent;
        };
        if (!waited(settled, "the supply's version was not read again, or the other program not answered"))
            return false;
        const Held now = held();
        if (now.isEmpty())
            return fail("the simulator did not say what it held: " + sim.lastReply());
        const QStringList log = sim.commandLog();
        const bool good = checkLog(log.mid(logSeen), errorsStart, now) && checkReports(now);
        logSeen = log.size();
        before = now;
        return good;
    }

    bool checkLog(const QStringList& log, int errorsStart, const Held& now)
    {
        QStringList changes, planned, turnedDown; // turned down: refused, or answered with another reply
        for (const QString& line : log)
            if (changesSupply(line)) // the other program's lines are in lower case
                changes << line;
        for (int i = errorsStart; i < recorder.replyErrors.size(); ++i)
            turnedDown << QString(recorder.replyErrors.at(i).first).remove('\r');
        const QStringList cell = now["mem:113"];
        bool stopped = false, first = true, cellTaken = false;
        for (const Command& c : e.wire) {
            const bool sent = (c.set ? changes : log).contains(c.text);
            const QString name = PS_Comm::reportedCommand(c.text);
            const bool known = !unknown.contains(name),
                       accepted = known && !c.lost && !turnedDown.contains(name);
            if (c.set && sent == stopped && (sent || !first))
                return fail(c.describe() +
                            (sent ? " was sent after a step not sent, not answered or not accepted"
                                  : " was held back though no step before it ended the action"));
            planned << (c.set ? c.text : QString());
            first = first && !c.set;
            stopped = stopped || (c.set && !sent);
            // A poll set's faults, and a query's the poll sends too, may meet another instance of it.
            if (!sent || e.tasks.isEmpty() || pollCommands.contains(c.text))
                continue;
            if (c.lost && known)
                return fail(c.describe() + " was taken as answered");
            stopped = stopped || (c.set && (c.needsAcceptance ? !accepted : !known || c.lost));
            if (c.needsAcceptance && c.text.startsWith("MWG:113:"))
                cellTaken = accepted;
            if (c.text.startsWith("UPMODE:") && cellTaken && known && !accepted) {
                planned << "MWG:113:" + cell.first(); // the pair is put back
                if (cell.last() != cell.first())
                    return fail(QStringLiteral("%1 was turned down and cell 113 holds \"%2\", not \"%3\"")
                                    .arg(c.describe(), cell.last(), cell.first()));
            }
        }
        for (const QString& line : qAsConst(changes))
            if (changes.count(line) > planned.count(line))
                return fail("the supply received " + line + ", which the script did not queue now, or twice");
        return true;
    }

    // Each record handed out in this exchange shows, for a field it marks read, a value the supply held
    // since that field was last read (since the exchange before, once a record caught up with the supply):
    // never a cut or stale reply's value, nor one the supply had left before the worker read it again.
    bool checkReports(const Held& now)
    {
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            allowed[it.key()] += setOf(it.value());
        QSet<QString> caughtUp;
        for (const ps_data& d : qAsConst(records.records)) {
            for (const auto& f : fieldsShown(d)) {
                const QSet<QString>& values = allowed[f.first];
                if (!values.contains(f.second))
                    return fail(QStringLiteral("a record shows %1 \"%2\"; the supply held %3")
                                    .arg(f.first, f.second, QStringList(values.values()).join(" | ")));
                if (f.second == now[f.first].last())
                    caughtUp << f.first;
            }
        }
        records.records.clear();
        // Later records were read after this exchange began, or after its memory reads (no older value).
        for (const QString& field : qAsConst(caughtUp))
            allowed[field] = setOf(before[field]) + setOf(now[field]);
        for (const ps_task& task : e.tasks)
            if (task.id == T::TaskReadMemory)
                allowed["mem:" + task.params.first()] = setOf(now["mem:" + task.params.first()]);
        return true;
    }

    QRandomGenerator rng;
    SimulatorProcess sim;
    ps_thread thread; // ended, and so stopped, before the simulator
    WorkerRecorder recorder;
    RecordCollector records;
    QTcpSocket other; // another program on the supply's port
    Exchange e;       // the one running
    QDeadlineTimer end;
    QStringList unknown; // commands the worker reported unanswered or not sent in this exchange
    Held before;         // what the supply held in the exchange before
    QHash<QString, QSet<QString>> allowed; // per field, what a record may show as read
    int versionsRead = 0, pollSets = 0, otherSent = 0, otherAnswers = 0, logSeen = 0;
};

quint32 seedToUse()
{
    bool given = false;
    quint32 seed = qEnvironmentVariable("SUPPLY_FAULTS_SEED").toUInt(&given);
    seed = given ? seed : quint32(QDateTime::currentMSecsSinceEpoch());
    std::printf("fault schedule seed %u (SUPPLY_FAULTS_SEED=%u repeats it)\n", seed, seed);
    std::fflush(stdout);
    return seed;
}

} // namespace

#ifdef FAULTS_BENCH

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QDeadlineTimer budget(1000LL * (argc > 1 ? QByteArray(argv[1]).toInt() : 120));
    const quint32 seed = seedToUse();
    int runs = 0, exchanges = 0, violations = 0;
    while (!budget.hasExpired()) {
        FaultSchedule run(seed + quint32(runs++));
        if (!run.start()) {
            std::fprintf(stderr, "cannot start supply-sim and the worker\n");
            return 1;
        }
        run.runFor(int(qMin<qint64>(30000, budget.remainingTime())));
        exchanges += run.exchanges;
        if (!run.failure.isEmpty())
            std::printf("%d. %s\n", ++violations, qPrintable(run.failure));
    }
    std::printf("fault schedule: %d runs (seeds %u to %u), %d exchanges, %d violations\n", runs, seed,
                seed + quint32(runs) - 1, exchanges, violations);
    return 0;
}

#else

class SupplyFaults : public QObject
{
    Q_OBJECT

private slots:
    // 25 s of exchanges, waits included; fewer than 100 would say little.
    void faultSchedule()
    {
        if (!QFileInfo::exists(SimulatorProcess::programPath("supply-sim")))
            QSKIP("supply-sim is not built");
        FaultSchedule run(seedToUse());
        QVERIFY(run.start());
        run.runFor(25000);
        qInfo("%d exchanges", run.exchanges);
        QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
        QVERIFY2(run.exchanges >= 100, qPrintable(QString::number(run.exchanges) + " exchanges"));
    }
};

QTEST_GUILESS_MAIN(SupplyFaults)
#include "tst_supply_faults.moc"

#endif
