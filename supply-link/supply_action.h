#pragma once

// One user action on the supply (a mode change with its save and read-back,
// a page Save, a waveform load): its steps in the order they run, which of
// them the steps after depend on, the first step that did not go through and
// the commands held back after it. The worker asks it before each command
// that changes the supply and tells it how each went; nothing else keeps
// that state. A task posted on its own is an action of its own.

#include "ps_comm.h"

#include <QString>
#include <QStringList>

class SupplyAction
{
public:
    // What the step now beginning is to the steps after it.
    enum class Step {
        // Its refusal leaves the other steps alone (the cells of a page);
        // only an unknown answer ends the action.
        Independent,
        // The steps after it go only once the supply accepted it.
        DependedOn,
        // Undoes an accepted step of a pair the action left half-made: it
        // goes although the action has ended.
        PutBack,
    };

    explicit SupplyAction(int id = 0) : action_id(id) {}

    int id() const { return action_id; }
    void beginStep(Step kind) { step = kind; }

    // Asked before a command that changes the supply goes out, named as
    // replyErrorSignal names it: false once the action has ended, and the
    // command is then held back.
    bool mayGo(const QString& command);
    // How the current step's command went, with its result as windows are
    // told it (result()). A step "did not go through" here and only here:
    // a step depended on that was not accepted, or any step whose answer is
    // not known, ends the action.
    void went(const QString& command, int result);

    bool ended() const { return !failed.isNull(); }
    QString failedCommand() const { return failed; }
    int failedResult() const { return failed_result; }
    QStringList heldBack() const { return held_back; }
    // The put-back write, null when none was made, and its result.
    QString putBackCommand() const { return put_back; }
    int putBackResult() const { return put_back_result; }
    // It ended with something the user must hear of: commands held back, or
    // a step put back.
    bool stoppedShort() const { return ended() && (!held_back.isEmpty() || !put_back.isNull()); }

    // A command's result as windows are told it: the supply's (0 accepted,
    // n refused, -1 another reply) when it answered, ps_data::unanswered when
    // what it did is not known, ps_data::not_sent when the command did not go.
    static int result(int commResult, PS_Comm::Outcome outcome);

private:
    int action_id;
    Step step = Step::Independent;
    QString failed;
    int failed_result = 0;
    QStringList held_back;
    QString put_back;
    int put_back_result = 0;
};
