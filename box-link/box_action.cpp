#include "box_action.h"

#include "command.h"

void BoxAction::settle(const QString& step, int result, bool sent, bool dependedOn)
{
    if (!mayGo())
        return;
    const bool wentThrough = dependedOn ? result == Command::Ack : result != Command::NoReply;
    if (wentThrough)
        return;
    stoppedAt = step.isNull() ? QStringLiteral("") : step;
    stoppedSent = sent;
    stoppedResult = result;
}
