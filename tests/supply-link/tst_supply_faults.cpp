// A seeded fault schedule against supply-sim: what the windows post (poll
// sets, memory reads, page Saves, mode changes, waveform loads, set-points,
// the password) in random order, each command answered in time, late, in two
// pieces, with a NUL, after a stale line, refused or never. After every
// exchange: each memory cell and field the record holds is the supply's; the
// supply received only what the script queued, each once; no set step of an
// action follows one not sent or not answered, or a refused step that needed
// acceptance; no cut or stale reply was taken.
//
// SUPPLY_FAULTS_SEED repeats a run. Built with FAULTS_BENCH this is
// bench_supply_faults: fresh seeds one after another for the seconds given
// (default 120), printing the exchanges run and the violations found.

#include "ps_comm.h"
#include "ps_thread.h"
#include "simulatorprocess.h"
#include "workerfixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>

namespace
{

constexpr int waitTime = 80;           // ms per reply wait
constexpr int deadline = 4 * waitTime; // the longest wait of one exchange
using T = ps_thread;

const QStringList pollCommands{"VER",      "MRG:130",   "MRID",      "MPLST",        "MRT",
                               "MGC",      "MLIMITS:?", "PMODE",     "PCONNECTIONS", "LOOP:?",
                               "UPMODE:?", "TRGMODE",   "SETFLOAT:?"};

bool changesSupply(const QString& command)
{
    static const QStringList words{"MWG",   "MSAVE",   "MWI",      "MWV",       "MON",       "MOFF",
                                   "LOOP:", "UPMODE:", "TRGMODE:", "WAVEFORM:", "PASSWORD:", "SETFLOAT:"};
    for (const QString& word : words)
        if (command.startsWith(word, Qt::CaseInsensitive) && !command.endsWith(QLatin1String(":?")))
            return true;
    return false;
}

enum class Fault { None, Late, Split, Nul, Stale, Refuse, Ignore };

struct Command {
    explicit Command(const QString& text) : text(text), set(changesSupply(text)) {}
    QString text;
    bool set;
    bool needsAcceptance = false;
    Fault fault = Fault::None;
    int ms = 0;
    QString stale;

    // No whole reply can have come alone in time (a late or split one only
    // with a margin a busy machine cannot eat up; the save waits 40 s).
    bool cannotBeAnswered() const
    {
        return fault == Fault::Nul || fault == Fault::Stale || fault == Fault::Ignore ||
               ((fault == Fault::Late || fault == Fault::Split) && ms >= 2 * deadline && text != "MSAVE");
    }
    // As the simulator's one-shot fault line has it.
    QString faultText() const
    {
        static const char* const names[] = {"", "late ", "split ", "nul", "stale ", "refuse 05", "ignore"};
        return names[int(fault)] + (fault == Fault::Stale ? stale
                                    : fault < Fault::Nul  ? QString::number(ms)
                                                          : "");
    }
    QString describe() const { return fault == Fault::None ? text : text + " [" + faultText() + "]"; }
};

struct Exchange {
    QString what;
    QList<ps_task> tasks; // one action; none: a poll set
    QList<Command> wire;  // what the tasks send, in order
    double current = 0;   // for a set-point
};

class FaultSchedule
{
public:
    explicit FaultSchedule(quint32 seed)
        : seed(seed), rng(seed), sim(QStringLiteral("supply-sim")), thread(30), recorder(&thread)
    {
        auto unknownCommand = [this](QString command) { unknown << command.remove('\r'); };
        QObject::connect(&thread, &T::commandUnanswered, &recorder, unknownCommand);
        QObject::connect(&thread, &T::commandNotSent, &recorder, unknownCommand);
        QObject::connect(&thread, &T::version_model_capabilities_read, &recorder,
                         [this](ps_data d) { versionsRead += d.version_read; });
        QObject::connect(&thread, &T::float_mode_read, &recorder, [this](ps_data) { ++pollSets; });
    }
    ~FaultSchedule()
    {
        thread.stop();
        sim.stop();
    }

    bool start()
    {
        if (!sim.start({"--noise", "0", "--firmware-port", "0"}))
            return false;
        configureWorker(thread, sim.port(), waitTime, 30);
        thread.start();
        return recorder.waitForState(QAbstractSocket::ConnectedState) &&
               QTest::qWaitFor([this] { return versionsRead > 0; }, 20000);
    }

    // Exchanges until the time or the count runs out, or the first violation.
    void runFor(int ms, int most)
    {
        QElapsedTimer clock;
        clock.start();
        while (failure.isEmpty() && clock.elapsed() < ms && exchanges < most)
            runOne();
    }

    const quint32 seed;
    int exchanges = 0;
    QString failure;

private:
    int pick(int n) { return int(rng.bounded(quint32(n))); }

    QString simValue(const QString& field)
    {
        sim.control(QStringLiteral("get ") + field);
        return sim.lastReply().mid(3);
    }

    bool fail(const Exchange& e, const QString& why)
    {
        QStringList wire;
        for (const Command& c : e.wire)
            wire << c.describe();
        const QStringList log = sim.commandLog();
        failure = QStringLiteral("seed %1, exchange %2 (%3): %4\n  its commands: %5\n  the supply's last: %6")
                      .arg(seed)
                      .arg(exchanges)
                      .arg(e.what, why, wire.join(", "), log.mid(log.size() - 30).join(' '));
        return false;
    }

    void drawFault(Command& c)
    {
        // The key "TRGMODE" would catch "TRGMODE:ON" too.
        if (c.text == "TRGMODE" || pick(100) < 60)
            return;
        c.fault = Fault(1 + pick(c.text == "MSAVE" ? 5 : 6)); // no silence for a 40 s wait
        c.ms = deadline / 2 + pick(deadline * 11 / 2);        // 0.5 to 6 times the deadline
        QString echo = c.text;
        echo.remove(":?");
        // Another command's reply, or this one's with another value.
        const QHash<QString, QString> other{{"MPLST", "1.2500:2.5000:00000001"},
                                            {"MLIMITS", "-1.0:1.0:-2.0:2.0"},
                                            {"VER", "ORTX\\s100-50:9.9.9"}};
        c.stale = c.set || pick(3) == 0 ? QStringList{"AK", "NAK:07", "MST:00000001"}.at(pick(3))
                                        : echo + ':' + other.value(echo, "Z" + QString::number(pick(1000)));
    }

    Exchange plan()
    {
        Exchange e;
        auto post = [&](int id, const QStringList& commands, const QString& p1 = {}, const QString& p2 = {}) {
            e.tasks << T::step(id, p1, p2);
            for (const QString& c : commands)
                e.wire << Command(c);
        };
        QStringList cells; // 3 to 5 are slow, 130 the capabilities; 113 is the update-mode cell
        for (int n = 1 + pick(4); cells.size() < n;) {
            const QString cell = pick(4) == 0 ? QStringLiteral("113") : QString::number(10 + pick(90));
            if (!cells.contains(cell))
                cells << cell;
        }
        const bool on = pick(2);
        switch (pick(8)) {
        case 0:
            e.what = "poll set";
            for (const QString& c : pollCommands)
                e.wire << Command(c);
            break;
        case 1:
            e.what = "memory read";
            for (const QString& cell : cells)
                post(T::TaskReadMemory, {"MRG:" + cell}, cell);
            break;
        case 2:
            e.what = "page Save";
            for (const QString& cell : cells) {
                const QString value = QStringLiteral("v%1.%2").arg(pick(100)).arg(pick(10));
                post(T::TaskWriteMemory, {"MWG:" + cell + ":" + value}, cell, value);
            }
            post(T::TaskSave, {"MSAVE"});
            for (const QString& cell : cells)
                post(T::TaskReadMemory, {"MRG:" + cell}, cell);
            break;
        case 3:
            e.what = "update mode";
            post(on ? T::TaskUpdateAnalog : T::TaskUpdateNormal,
                 {on ? "MWG:113:3" : "MWG:113:0", on ? "UPMODE:ANALOG" : "UPMODE:NORMAL"});
            e.wire[0].needsAcceptance = e.wire[1].needsAcceptance = true;
            post(T::TaskSave, {"MSAVE"});
            post(T::TaskReadUpdateMode, {"UPMODE:?"});
            break;
        case 4:
            e.what = "trigger mode";
            post(T::TaskWriteTriggerMode, {on ? "TRGMODE:ON" : "TRGMODE:OFF"}, on ? "1" : "0");
            post(T::TaskSave, {"MSAVE"});
            post(T::TaskReadTriggerMode, {"TRGMODE"});
            break;
        case 5: {
            e.what = "waveform load";
            const QString periods = QString::number(pick(10));
            QStringList points;
            for (int i = 0; i < 3 + pick(5); ++i)
                points << QString::number(pick(200) / 100.0, 'f', 2);
            post(T::TaskWaveformStop, {"WAVEFORM:STOP"});
            post(T::TaskWaveformPeriods, {"WAVEFORM:N_PERIODS:" + periods}, periods);
            post(T::TaskWaveformPoints, {"WAVEFORM:POINTS:" + points.join(':')}, points.join(':'));
            e.tasks.last().needs_acceptance = e.wire.last().needsAcceptance = true;
            post(T::TaskWaveformStart, {"WAVEFORM:START"}); // refused while the output is off
            break;
        }
        case 6:
            e.what = "set-point";
            e.current = (pick(2001) - 1000) / 100.0;
            post(T::TaskWriteCurrent, {"MWI:" + QString::number(e.current, 'f', 10)});
            break;
        default: {
            e.what = "password";
            const QString password = QStringList{"admin", "superadmin", "guess"}.at(pick(3));
            post(T::TaskSetPassword, {"PASSWORD:" + password}, password);
            post(T::TaskReadPrivileges, {"PASSWORD:?"});
        }
        }
        for (Command& c : e.wire)
            drawFault(c);
        return e;
    }

    bool runOne()
    {
        const Exchange e = plan();
        ++exchanges;
        const int logStart = sim.commandLog().size();
        const int errorsStart = recorder.replyErrors.size();
        unknown.clear();
        for (const Command& c : e.wire) {
            if (c.fault != Fault::None && !sim.control("once " + c.text + " " + c.faultText()))
                return fail(e, "the simulator refused the fault of " + c.describe() + ": " + sim.lastReply());
        }
        if (e.tasks.isEmpty()) {
            const int sets = pollSets;
            if (!QTest::qWaitFor([&] { return pollSets >= sets + 2; }, 60000))
                return fail(e, "the poll sets did not run");
        } else {
            thread.set_current(e.current);
            const int syncs = recorder.syncs;
            thread.post_action(e.tasks);
            thread.set_task(T::TaskSync);
            if (!QTest::qWaitFor([&] { return recorder.syncs > syncs; }, 60000))
                return fail(e, "the worker did not finish the exchange");
        }
        // Faults of commands not sent go; a version answered after them means
        // the supply has received (and logged) every command before it.
        sim.control("once-clear");
        const int versions = versionsRead;
        if (!QTest::qWaitFor([&] { return versionsRead > versions; }, 30000))
            return fail(e, "the supply's version was not read again");
        return checkLog(e, sim.commandLog().mid(logStart), errorsStart) && checkRecord(e);
    }

    bool checkLog(const Exchange& e, const QStringList& log, int errorsStart)
    {
        QStringList changes, planned;
        for (const QString& line : log)
            if (changesSupply(line))
                changes << line;
        for (const Command& c : e.wire)
            if (c.set)
                planned << c.text;
        for (const QString& line : qAsConst(changes))
            if (!planned.contains(line) && !(e.what == "update mode" && line.startsWith("MWG:113:")))
                return fail(e, "the supply received " + line + ", which the script did not queue now");
        bool stopped = false, first = true;
        for (const Command& c : e.wire) {
            const int sent = c.set ? changes.count(c.text) : log.count(c.text);
            const QString name = PS_Comm::reportedCommand(c.text);
            const bool known = !unknown.contains(name);
            if (c.set && sent > 1)
                return fail(e, c.describe() + " was sent twice");
            if (c.set && sent && stopped)
                return fail(e, c.describe() + " was sent after a step not sent or not answered");
            if (c.set && !sent && !stopped && !first)
                return fail(e, c.describe() + " was held back after a step that was answered");
            first = first && !c.set;
            stopped = stopped || (c.set && !sent);
            // A poll set's faults, and those of a query the poll sends too,
            // may have met another instance of the command.
            if (!sent || e.tasks.isEmpty() || pollCommands.contains(c.text))
                continue;
            if (c.cannotBeAnswered() && known)
                return fail(e, c.describe() + " was taken as answered");
            bool refused = false;
            for (int i = errorsStart; i < recorder.replyErrors.size(); ++i)
                refused = refused || (recorder.replyErrors.at(i).first == name + '\r' &&
                                      recorder.replyErrors.at(i).second > 0);
            stopped =
                stopped || (c.set && (!known || c.cannotBeAnswered() || (c.needsAcceptance && refused)));
            if ((c.text == "PASSWORD:admin" || c.text == "PASSWORD:superadmin") && c.fault != Fault::Refuse &&
                c.fault != Fault::Ignore)
                privileges = c.text.mid(9).toUpper();
        }
        return true;
    }

    // A field the script changes holds a value the supply had since the
    // record last held the supply's own.
    bool tracked(const Exchange& e, const char* field, const QString& have, const QString& supply)
    {
        QStringList& allowed = history[field];
        allowed << supply;
        if (!allowed.contains(have))
            return fail(e, QStringLiteral("%1 is \"%2\", the supply's \"%3\"").arg(field, have, supply));
        if (have == supply)
            allowed = QStringList{supply};
        return true;
    }

    bool checkRecord(const Exchange& e)
    {
        ps_data d;
        thread.get_ps_data(d);
        for (int cell = 0; cell < ps_data::memory_size; ++cell) {
            const bool read = d.memory_read.at(cell);
            const QString supply = read ? simValue(QStringLiteral("mem %1").arg(cell)) : QString();
            if (d.memory.at(cell) != supply)
                return fail(e, QStringLiteral("memory cell %1 is \"%2\" (%3), the supply's \"%4\"")
                                   .arg(cell)
                                   .arg(d.memory.at(cell), read ? "read" : "not read", supply));
        }
        const QString limits = d.limits.join(':');
        // Read on this connection, or never read: the supply's or empty.
        const QList<QPair<QString, QString>> fields{
            {d.status_read ? QString::number(d.status_flags, 16) : "",
             QString::number(simValue("status").toUInt(nullptr, 16), 16)},
            {d.readings_read ? d.current + ':' + d.voltage : "",
             simValue("current") + ':' + simValue("voltage")},
            {d.version_read ? d.model_text + ':' + d.version : "",
             simValue("model") + ':' + simValue("version")},
            {limits == ":::" ? "" : limits, simValue("limits")},
            {d.id, simValue("id")},
            {d.loop_mode, simValue("loop")},
            {d.float_mode, simValue("float")},
            {d.pmode, simValue("pmode")},
            {d.pconnections, simValue("pconnections")},
            {d.capabilities, simValue("caps")}};
        for (const auto& field : fields)
            if (!field.first.isEmpty() && field.first != field.second)
                return fail(e, QStringLiteral("the record holds \"%1\", the supply \"%2\"")
                                   .arg(field.first, field.second));
        return tracked(e, "update_mode", d.update_mode, simValue("update_mode")) &&
               tracked(e, "trigger_mode", d.trigger_mode, simValue("trigger")) &&
               tracked(e, "privileges", d.privileges, privileges);
    }

    QRandomGenerator rng;
    SimulatorProcess sim;
    ps_thread thread;
    WorkerRecorder recorder;
    QStringList unknown; // commands the worker reported unanswered or not sent in this exchange
    int versionsRead = 0;
    int pollSets = 0;
    QHash<QString, QStringList> history{{"update_mode", {""}}, {"trigger_mode", {""}}, {"privileges", {""}}};
    QString privileges = QStringLiteral("USER");
};

quint32 seedToUse()
{
    const quint32 seed = qEnvironmentVariableIsSet("SUPPLY_FAULTS_SEED")
                             ? qEnvironmentVariable("SUPPLY_FAULTS_SEED").toUInt()
                             : quint32(QDateTime::currentMSecsSinceEpoch());
    std::printf("fault schedule seed %u (SUPPLY_FAULTS_SEED=%u repeats it)\n", seed, seed);
    std::fflush(stdout);
    return seed;
}

} // namespace

#ifdef FAULTS_BENCH

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 budget = 1000LL * (argc > 1 ? QByteArray(argv[1]).toInt() : 120);
    const quint32 seed = seedToUse();
    QElapsedTimer clock;
    clock.start();
    int runs = 0, exchanges = 0, violations = 0;
    while (clock.elapsed() < budget) {
        FaultSchedule run(seed + quint32(runs++));
        if (!run.start()) {
            std::fprintf(stderr, "cannot start supply-sim and the worker\n");
            return 1;
        }
        run.runFor(int(qMin<qint64>(30000, budget - clock.elapsed())), 1 << 20);
        exchanges += run.exchanges;
        if (!run.failure.isEmpty())
            std::printf("%d. %s\n", ++violations, qPrintable(run.failure));
    }
    std::printf("fault schedule: %d runs (seeds %u to %u), %d exchanges, %d violations, %.1f s\n", runs, seed,
                seed + quint32(runs) - 1, exchanges, violations, clock.elapsed() / 1000.0);
    return 0;
}

#else

class SupplyFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFileInfo::exists(SimulatorProcess::programPath("supply-sim")))
            QSKIP("supply-sim is not built");
    }

    // At most about 25 s of exchanges: a ceiling on the work, not a wait.
    void faultSchedule()
    {
        FaultSchedule run(seedToUse());
        QVERIFY(run.start());
        run.runFor(25000, 400);
        qInfo("%d exchanges", run.exchanges);
        QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    }
};

QTEST_GUILESS_MAIN(SupplyFaults)
#include "tst_supply_faults.moc"

#endif
