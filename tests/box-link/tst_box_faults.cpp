// A seeded schedule of what the windows do (status polls, queries, Applies
// as actions, acquisition start and stop, SD listings and file reads) run
// through a real worker with short reply waits against box-sim, each command
// with a fault drawn for it: answered, late by half a reply wait to 1.75,
// after a stale line, refused, lost, its CR late, a file cut short. After
// every step the record, the box's command log and the file read are checked
// against the box's own state. BOX_FAULTS_SEED repeats a seed (default: the
// clock); the seed is printed first.
//
// Built as bench_box_faults (FAULTS_BENCH) it runs longer schedules and
// prints the exchanges run and the faults found:
// bench_box_faults [rounds (4)] [steps per round (80)]

#include "box_commands.h"
#include "command.h"
#include "simulatorprocess.h"
#include "workerrig.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

namespace
{

constexpr int kWait = 200; // the worker's reply wait, ms

// Queries whose reply the record keeps as text: code, record field, box field.
struct Field {
    int code;
    QString Dcct_data::*member;
    const char* boxField;
};
const Field kFields[] = {{5, &Dcct_data::freq, "freq"},
                         {7, &Dcct_data::ts, "ts"},
                         {73, &Dcct_data::name, "name"},
                         {39, &Dcct_data::alarm_ulim, "alarm_ulim"},
                         {40, &Dcct_data::alarm_llim, "alarm_llim"},
                         {133, &Dcct_data::box_sn, "box_sn"},
                         {134, &Dcct_data::box_des, "box_des"},
                         {256, &Dcct_data::dcct_sn, "dcct_sn"},
                         {257, &Dcct_data::dcct_des, "dcct_des"}};

enum Kind { Stop, Queries, AlarmApply, AcqApply, Start, Listing, FileRead };
const char* const kKindNames[] = {"stop",  "queries",    "alarm Apply", "acquisition Apply",
                                  "start", "SD listing", "SD read"};

// The escapes of box-sim's control lines.
QString escaped(QByteArray bytes)
{
    return QString::fromLatin1(
        bytes.replace('\\', "\\\\").replace('\r', "\\r").replace('\n', "\\n").replace(' ', "\\s"));
}

quint32 seedFromEnvironment()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("BOX_FAULTS_SEED").toUInt(&ok);
    // Two runs started in the same millisecond still differ.
    return ok ? seed
              : quint32(QDateTime::currentMSecsSinceEpoch() % 1000000000 ^
                        QCoreApplication::applicationPid());
}

struct Cmd {
    int code;
    QString arg;   // set codes only
    QString text;  // as the box gets it
    bool changes;  // a set or action that changes the box
    QString fault; // the control line that gave it its fault; empty: answered
    bool noAnswer; // in a plain exchange, no whole reply comes within the wait
};

} // namespace

class FaultRun
{
public:
    explicit FaultRun(quint32 seed) : seed(seed), rng(seed) {}

    bool start()
    {
        if (!sim.start() || !sim.control(QStringLiteral("sd clear")))
            return fail(QStringLiteral("box-sim did not start"));
        for (int f = 0; f < 3; ++f) {
            // Lines of text, "ACK" (the first two files hold one) and "NAK";
            // CR LF or LF; the last line break may be missing.
            QByteArray content;
            for (int line = 0, lines = 1 + int(rng.bounded(6)); line < lines; ++line) {
                const int type = line == 1 && f < 2 ? 0 : int(rng.bounded(5));
                content += type == 0 ? "ACK" : type == 1 ? "NAK" : "";
                for (int c = type < 2 ? 0 : int(rng.bounded(30)); c > 0; --c)
                    content += char(' ' + rng.bounded(95));
                if (line + 1 < lines || rng.bounded(2))
                    content += rng.bounded(4) ? "\r\n" : "\n";
            }
            const QString name = QStringLiteral("F%1.TXT").arg(f);
            files.insert(name, content);
            if (!sim.control(QStringLiteral("sd put %1|%2").arg(name, escaped(content))))
                return fail(QStringLiteral("sd put: ") + sim.lastReply());
        }
        rig = std::make_unique<WorkerRig>(true, QStringLiteral("127.0.0.1"), QString::number(sim.port()),
                                          QString(), kWait);
        rig->thread->stream_quiet_ms = 600;
        rig->thread->polling = true;
        rig->thread->start();
        if (!rig->waitFor([this] {
                return rig->isUp() && !rig->statuses.isEmpty() && rig->statuses.last().name != "-";
            }))
            return fail(QStringLiteral("no connection"));
        last = rig->statuses.last();
        logSeen = int(sim.commandLog().size());
        return true;
    }

    int exchanges() const { return int(sim.commandLog().size()); }

    // One step: drawn, given its faults, run, checked. False on a fault found.
    bool step(int n)
    {
        step_no = n;
        cmds.clear();
        auto add = [this](int code, const QString& arg = QString()) {
            const BoxCommandInfo* info = findBoxCommand(code);
            cmds << Cmd{code, arg, boxCommandText(*info, arg), changesBox(*info), QString(), false};
        };
        auto oneOf = [this](const QStringList& l) { return l.at(int(rng.bounded(int(l.size())))); };
        // While the row shows the box acquiring, its button stops it.
        const int pick = last.acquiring ? -1 : int(rng.bounded(100));
        kind = pick < 0    ? Stop
               : pick < 25 ? Queries
               : pick < 45 ? AlarmApply
               : pick < 60 ? AcqApply
               : pick < 75 ? Start
               : pick < 85 ? Listing
                           : FileRead;
        QList<int> queries;
        const int at = int(rng.bounded(9));
        switch (kind) {
        case Stop:
            add(3, QStringLiteral("OFF"));
            break;
        case Queries:
            for (int k = 1 + int(rng.bounded(3)); k > 0; --k)
                add(kFields[(at + k) % 9].code);
            break;
        case AlarmApply:
            add(41, oneOf({"ON", "OFF"}));
            add(37, QString::number(100 + rng.bounded(200)));
            add(38, QString::number(-100 - int(rng.bounded(200))));
            queries = {80, 39, 40};
            break;
        case AcqApply:
            add(1, oneOf({"DLOG", "OSC"}));
            add(6, oneOf({"10", "50", "100", "500"}));
            add(8, oneOf({"1000", "5000", "10000", "100000"}));
            queries = {80, 5, 7};
            break;
        case Start:
            add(5);
            add(16, QStringLiteral("ON"));
            add(3, QStringLiteral("ON"));
            break;
        case Listing:
            add(96);
            break;
        case FileRead:
            add(97, oneOf(files.keys()));
            break;
        }
        const bool action = kind == AlarmApply || kind == AcqApply;
        if (action)
            for (int code : queries)
                add(code);

        for (Cmd& c : cmds) {
            if (c.code == 80)
                continue; // the status word is the worker's own check
            const QString rule = escaped(c.text.toLatin1());
            const int r = int(rng.bounded(100));
            // Up to the end of the one wait the link gives a reply late past
            // its own, less a margin for a loaded machine: a line later still
            // is taken for the answer of a next command that gets none.
            const int ms = kWait / 2 + int(rng.bounded(kWait * 5 / 4 + 1));
            const bool late = ms > kWait * 5 / 4;
            if (r < 45)
                continue;
            if (r < 60)
                c.fault = QStringLiteral("late %1 %2").arg(rule).arg(ms), c.noAnswer = late;
            else if (r < 68 && c.code != 96) // a listing has no size: a line in front is a name
                c.fault = QStringLiteral("stale %1 %2").arg(rule, oneOf({"42", "ACK", "NAK", "SENTREL-X"})),
                c.noAnswer = true;
            else if (r < 76)
                c.fault = QStringLiteral("nak ") + rule;
            else if (r < 86)
                c.fault = QStringLiteral("lose ") + rule, c.noAnswer = true;
            else if (r < 93 && c.code >= 96) // a listing or file cut short
                c.fault = QStringLiteral("truncate on");
            else if (c.code != 3 && c.code != 16) // a reply is never cut by stream lines
                c.fault = QStringLiteral("split %1 %2").arg(rule).arg(ms), c.noAnswer = late;
            if (!c.fault.isEmpty() && !sim.control(c.fault))
                return fail(c.fault + QStringLiteral(": ") + sim.lastReply());
        }

        // Queued as the windows queue it, then the signal that ends it.
        Dcct_thread* t = rig->thread.get();
        const Dcct_data before = t->data_snapshot();
        const QList<Dcct_data>& got = kind == Start      ? rig->starts
                                      : kind == Stop     ? rig->stops
                                      : kind == FileRead ? rig->files
                                                         : rig->statuses;
        const int from = int(got.size()), reports = int(rig->statuses.size()),
                  actionStops = int(rig->actionStops.size());
        if (kind == Start || kind == Stop)
            t->polling = kind == Stop;
        {
            std::unique_ptr<Dcct_thread::Action> guard(action ? new Dcct_thread::Action(t) : nullptr);
            for (const Cmd& c : qAsConst(cmds)) {
                if (c.changes)
                    queued << c.text;
                if (c.arg.isNull())
                    t->enqueue(c.code);
                else
                    t->enqueue(c.code, c.arg);
            }
        }
        Dcct_data r;
        const int lastCode = cmds.last().code;
        const bool done = waitEntry(got, from, &r, [&](const Dcct_data& d) {
            return &got != &rig->statuses || d.runs.value(lastCode) > before.runs.value(lastCode);
        });
        sim.control(QStringLiteral("clear"));
        if (!done)
            return fail(QStringLiteral("the worker did not finish the step"));
        // As the row sets it: polled unless streaming, or after a stop the
        // box is taken to go on with.
        if (kind == Start)
            t->polling = !(r.acquiring && r.printing);
        if (kind == Stop)
            t->polling = !r.acquiring;

        // 1. A field whose query is marked read holds the box's value; so
        // does a listing marked read (a size the box did not say excepted).
        for (const Field& f : kFields) {
            if (r.wasRead(f.code) && box(f.boxField) != r.*f.member)
                return fail(QStringLiteral("%1 reads \"%2\", the box holds \"%3\"")
                                .arg(f.boxField, r.*f.member, box(f.boxField)));
        }
        if (r.wasRead(96) && sim.control(QStringLiteral("sd ls"))) {
            const QStringList card = sim.lastReply().split(QLatin1Char(' ')).mid(3); // NAME:SIZE
            QStringList read;
            for (int i = 0; i < r.sd_files.size(); ++i) {
                const double size = r.sd_sizes.value(i, Dcct_data::sd_size_unknown);
                read << r.sd_files.at(i) + QLatin1Char(':') +
                            (size == Dcct_data::sd_size_unknown ? card.value(i).section(QLatin1Char(':'), -1)
                                                                : QString::number(size));
            }
            if (read != card)
                return fail(QStringLiteral("listing read as %1, the card holds %2")
                                .arg(read.join(' '), card.join(' ')));
        }

        // 2. Every change the box got was queued, with its argument, once.
        const QStringList log = sim.commandLog();
        QStringList sent;
        for (; logSeen < log.size(); ++logSeen) {
            const QString& line = log.at(logSeen);
            if (line.endsWith(QLatin1Char('?')) || line.startsWith(QLatin1String("SD:"), Qt::CaseInsensitive))
                continue;
            walk = int(queued.indexOf(line, walk));
            if (walk++ < 0)
                return fail(QStringLiteral("the box got \"%1\", not queued or sent twice").arg(line));
            sent << line;
        }
        walk = int(queued.size()); // nothing of this step may go out later

        // 3. Each answer is its command's own; an action ends at the first
        // change whose answer is not known, and says so.
        QString stoppedAt;
        bool heldBack = false;
        for (const Cmd& c : qAsConst(cmds)) {
            if (!c.changes)
                continue;
            const int result = r.set_results.value(c.code, -1);
            const bool nak = c.fault.startsWith(QLatin1String("nak"));
            if ((result == Command::Ack && nak) || (result == Command::Nak && !nak))
                return fail(QStringLiteral("\"%1\" took the answer %2").arg(c.text).arg(result));
            if (!action)
                continue;
            if (!stoppedAt.isNull()) {
                if (sent.contains(c.text))
                    return fail(QStringLiteral("\"%1\" went out after \"%2\", whose answer was not known")
                                    .arg(c.text, stoppedAt));
                heldBack = true;
            } else if (c.noAnswer && result != Command::NoReply && sent.contains(c.text)) {
                return fail(
                    QStringLiteral("\"%1\" took an answer (%2) that never came").arg(c.text).arg(result));
            } else if (result == Command::NoReply || !sent.contains(c.text)) {
                stoppedAt = c.text;
            }
        }
        if (heldBack && (rig->actionStops.size() != actionStops + 1 || rig->actionStops.last() != stoppedAt))
            return fail(QStringLiteral("action_stopped did not name \"%1\"").arg(stoppedAt));

        // 4. The acquisition state is the box's; after a start or stop whose
        // answer and status word were both lost, once a status word is read
        // (unless nothing asks: a stop the row takes as refused is stopped
        // again next).
        const bool acquiring = box("acquiring") == QLatin1String("1");
        if (r.acquiring != acquiring && (r.wasRead(80) || (kind != Start && kind != Stop)))
            return fail(
                QStringLiteral("the record says acquiring %1, the box %2").arg(r.acquiring).arg(acquiring));
        if (r.acquiring != acquiring && (t->polling || r.printing)) {
            const int runs = r.runs.value(80);
            if (!waitEntry(rig->statuses, reports, &r,
                           [runs](const Dcct_data& d) { return d.runs.value(80) > runs && d.wasRead(80); }))
                return fail(QStringLiteral("no status word read after an unknown start or stop"));
            if (r.acquiring != (box("acquiring") == QLatin1String("1")))
                return fail(
                    QStringLiteral("the status word read says acquiring %1, the box not").arg(r.acquiring));
        }

        // 5. A file read whole is the file on the card.
        const QByteArray file = files.value(cmds.first().arg);
        if (kind == FileRead && r.file_read_result == Dcct_data::FileWhole &&
            (!r.file_read_ok || r.file_lines.join() != file))
            return fail(QStringLiteral("read whole as \"%1\", the card holds \"%2\"")
                            .arg(escaped(r.file_lines.join()), escaped(file)));

        last = r;
        return true;
    }

    QString failure;

private:
    // Waits for an entry of `list` from `from` on that passes; true with it in `out`.
    bool waitEntry(const QList<Dcct_data>& list, int from, Dcct_data* out,
                   const std::function<bool(const Dcct_data&)>& pass)
    {
        return rig->waitFor([&] {
            for (int i = from; i < list.size(); ++i) {
                if (pass(list.at(i)))
                    return *out = list.at(i), true;
            }
            return false;
        });
    }

    QString box(const char* field)
    {
        sim.control(QStringLiteral("get ") + QLatin1String(field));
        return sim.lastReply().mid(3);
    }

    bool fail(const QString& problem)
    {
        failure =
            QStringLiteral("seed %1, step %2 (%3): %4").arg(seed).arg(step_no).arg(kKindNames[kind], problem);
        for (const Cmd& c : qAsConst(cmds))
            failure += QStringLiteral("\n  %1: %2")
                           .arg(c.text, c.fault.isEmpty() ? QStringLiteral("answered") : c.fault);
        failure += QStringLiteral("\n  the box's last commands: ") +
                   sim.commandLog().mid(qMax(0, logSeen - 12)).join(QStringLiteral(" | "));
        return false;
    }

    quint32 seed;
    QRandomGenerator rng;
    SimulatorProcess sim{QStringLiteral("box-sim")};
    std::unique_ptr<WorkerRig> rig;
    QMap<QString, QByteArray> files;
    Dcct_data last;
    QStringList queued; // every change queued, in order
    int walk = 0;       // the first entry of `queued` the box may still get
    int logSeen = 0;
    int step_no = 0;
    Kind kind = Queries;
    QList<Cmd> cmds;
};

#ifndef FAULTS_BENCH

class BoxFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void faultSchedule()
    {
        const quint32 seed = seedFromEnvironment();
        qInfo("seed %u (BOX_FAULTS_SEED=%u repeats this run)", seed, seed);
        FaultRun run(seed);
        QVERIFY2(run.start(), qPrintable(run.failure));
        // A ceiling on the work done: so many steps, or what 30 s hold; a floor, half a loaded machine's.
        QElapsedTimer clock;
        clock.start();
        int steps = 0;
        for (; steps < 60 && clock.elapsed() < 30000; ++steps) {
            QVERIFY2(run.step(steps), qPrintable(run.failure));
        }
        qInfo("%d steps, %d exchanges", steps, run.exchanges());
        QVERIFY2(run.exchanges() >= 90, qPrintable(QString::number(run.exchanges()) + " exchanges"));
    }
};

QTEST_GUILESS_MAIN(BoxFaultsTest)
#include "tst_box_faults.moc"

#else

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? atoi(argv[1]) : 4;
    const int steps = argc > 2 ? atoi(argv[2]) : 80;
    const quint32 first = seedFromEnvironment();
    int exchanges = 0, done = 0, found = 0;
    for (quint32 seed = first; seed < first + quint32(rounds); ++seed) {
        FaultRun run(seed);
        if (!run.start()) {
            std::printf("%s\n", qPrintable(run.failure));
            return 1;
        }
        int n = 0;
        bool ok = true;
        while (n < steps && (ok = run.step(n)))
            ++n;
        exchanges += run.exchanges();
        done += n;
        found += ok ? 0 : 1;
        std::printf("seed %u: %d steps, %d exchanges%s%s\n", seed, n, run.exchanges(), ok ? "" : "; ",
                    ok ? "" : qPrintable(run.failure));
        std::fflush(stdout);
    }
    std::printf("bench_box_faults: %d rounds, %d steps, %d exchanges, %d faults found\n", rounds, done,
                exchanges, found);
    return 0; // what it found is printed; the benchmarks after it still run
}

#endif
