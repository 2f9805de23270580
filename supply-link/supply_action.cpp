#include "supply_action.h"

#include "ps_data.h"

bool SupplyAction::mayGo(const QString& command)
{
    if (!ended() || step == Step::PutBack)
        return true;
    held_back.append(command);
    return false;
}

void SupplyAction::went(const QString& command, int result)
{
    if (step == Step::PutBack) {
        put_back = command;
        put_back_result = result;
        return;
    }
    if (ended())
        return;
    const bool unknown = result == ps_data::unanswered || result == ps_data::not_sent;
    if (unknown || (step == Step::DependedOn && result != 0)) {
        failed = command;
        failed_result = result;
    }
}

int SupplyAction::result(int commResult, PS_Comm::Outcome outcome)
{
    switch (outcome) {
    case PS_Comm::Outcome::Answered:
        return commResult;
    case PS_Comm::Outcome::NotSent:
        return ps_data::not_sent;
    case PS_Comm::Outcome::NoReply:
    case PS_Comm::Outcome::Stopped:
        break;
    }
    return ps_data::unanswered;
}
