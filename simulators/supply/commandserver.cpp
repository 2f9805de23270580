#include "commandserver.h"

#include "commandlog.h"
#include "faultswitches.h"
#include "supplycommands.h"
#include "supplyconnection.h"
#include "supplystate.h"

#include <QTcpSocket>

#include <iterator>

CommandServer::CommandServer(SupplyCommands& c, FaultSwitches& f, CommandLog& l, qint64 max, QObject* parent)
    : QObject(parent), commands(c), faults(f), log(l), maxCommand(max)
{
    clock.start();
    connect(&server, &QTcpServer::newConnection, this, &CommandServer::acceptConnections);
    noteHeld();
}

bool CommandServer::listen(const QHostAddress& address, quint16 port, QString* error)
{
    if (server.listen(address, port))
        return true;
    *error = server.errorString();
    return false;
}

void CommandServer::acceptConnections()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        if (faults.refuseConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* connection = new SupplyConnection(socket, this, maxCommand);
        connect(connection, &SupplyConnection::closed, this, &CommandServer::forget);
        connections << connection;
    }
}

void CommandServer::forget(SupplyConnection* connection)
{
    if (connections.removeOne(connection)) {
        commands.forgetClient(connection);
        connection->deleteLater();
    }
}

void CommandServer::closeAll()
{
    const QList<SupplyConnection*> all = connections;
    for (SupplyConnection* c : all)
        c->drop();
}

HeldValues::Snapshot CommandServer::heldNow()
{
    // The fields a client reads back, as "get" names them.
    static const char* const names[] = {"status_text", "current", "voltage",     "temperature", "leakage",
                                        "dc_link",     "model",   "version",     "id",          "limits",
                                        "caps",        "loop",    "update_mode", "trigger",     "float",
                                        "polarity",    "pmode",   "pconnections"};
    SupplyState& state = commands.supplyState();
    HeldValues::Snapshot now;
    for (const char* name : names) {
        QString value;
        state.field(QLatin1String(name), &value);
        now.append({QLatin1String(name), value});
    }
    static QStringList cells;
    for (int cell = cells.size(); cell < SupplyState::MemoryCells; ++cell)
        cells << QStringLiteral("mem:%1").arg(cell);
    now.reserve(int(std::size(names)) + SupplyState::MemoryCells + 1);
    for (int cell = 0; cell < SupplyState::MemoryCells; ++cell)
        now.append({cells.at(cell), state.memory.at(cell)});
    now.append({QStringLiteral("privileges"),
                commands.privilegesOf(connections.isEmpty() ? nullptr : connections.first())});
    return now;
}

QByteArray CommandServer::garbageReply()
{
    return QByteArrayLiteral("?!~GARBAGE~!?\r\n");
}

QByteArray CommandServer::frameReply(const QString& body) const
{
    const QByteArray b = body.toLatin1();
    switch (faults.nul) {
    case FaultSwitches::NulMode::Inside: {
        // The NUL cuts the reply in two, before its CR.
        const int half = b.size() / 2;
        return '#' + b.left(half) + '\0' + b.mid(half) + "\r\n";
    }
    case FaultSwitches::NulMode::After:
        return '#' + b + "\r\n" + '\0' + "JUNK";
    case FaultSwitches::NulMode::Off:
        break;
    }
    return '#' + b + "\r\n";
}

void CommandServer::handleCommand(SupplyConnection* connection, const CommandFramer::Frame& frame)
{
    log.append(frame.overlong ? frame.text + "...(" + QByteArray::number(frame.length) + " bytes)"
                             : frame.text);

    if (faults.dropAfter == 0) {
        faults.dropAfter = -1;
        connection->drop();
        return;
    }
    if (faults.dropAfter > 0)
        --faults.dropAfter;

    const QString text = QString::fromLatin1(frame.text);
    const QString upper = text.toUpper();
    if (faults.stall || faults.isIgnored(upper)) {
        ++unanswered;
        return;
    }
    using Shot = FaultSwitches::OneShot;
    Shot shot;
    bool oneShot = false;
    if (!faults.stall) {
        const auto rule = FaultSwitches::find(faults.once, upper);
        if (rule != faults.once.constEnd()) {
            const QString ruleKey = rule.key();
            shot = faults.once[ruleKey].takeFirst();
            if (faults.once[ruleKey].isEmpty())
                faults.once.remove(ruleKey);
            oneShot = true;
        }
    }
    if (oneShot && shot.kind == Shot::Kind::Ignore) {
        ++unanswered;
        return;
    }

    QString body;
    const auto refusal = FaultSwitches::find(faults.refusals, upper);
    const auto fixed = FaultSwitches::find(faults.fixedReplies, upper);
    if (frame.overlong) {
        body = SupplyReply::refusalBody(Nak::UnknownParameter);
    } else if (oneShot && shot.kind == Shot::Kind::Refuse) {
        body = SupplyReply::refusalBody(shot.number);
    } else if (oneShot && shot.kind == Shot::Kind::Reply) {
        body = shot.body;
    } else if (refusal != faults.refusals.constEnd()) {
        body = SupplyReply::refusalBody(*refusal);
    } else if (fixed != faults.fixedReplies.constEnd()) {
        body = *fixed;
    } else {
        const SupplyReply reply = commands.executeFor(connection, text);
        noteHeld();
        if (reply.kind == SupplyReply::Silent)
            return;
        body = reply.body();
    }
    QByteArray bytes = faults.garbage ? garbageReply() : frameReply(body);
    if (oneShot && shot.kind == Shot::Kind::Nul) {
        const QByteArray b = body.toLatin1();
        // Before the body's last character: what comes ahead of it looks like
        // a whole value ("MRG:41:12." of "MRG:41:12.5").
        bytes = '#' + b.left(b.size() - 1) + '\0' + b.right(1) + "\r\n";
    }
    // A line that is no reply to this command, as a late reply to an earlier
    // one would be: sent with it, in front. One-shot.
    const auto stale = FaultSwitches::find(faults.staleLines, upper);
    if (stale != faults.staleLines.constEnd()) {
        bytes.prepend('#' + stale->toLatin1() + "\r\n");
        faults.staleLines.remove(stale.key());
    }
    if (oneShot && shot.kind == Shot::Kind::Stale)
        bytes.prepend('#' + shot.body.toLatin1() + "\r\n");
    const auto slow = FaultSwitches::find(faults.commandDelays, upper);
    int delayMs = slow != faults.commandDelays.constEnd() ? *slow : faults.delayMs;
    if (oneShot && shot.kind == Shot::Kind::Late)
        delayMs = shot.number;
    if (oneShot && shot.kind == Shot::Kind::Split) {
        // The first half at once, the rest `number` ms later: across a reply wait.
        connection->queueReply(bytes, delayMs, qMax(1, (bytes.size() + 1) / 2), shot.number);
        return;
    }
    connection->queueReply(bytes, delayMs, faults.chunkSize, faults.chunkGapMs);
}
