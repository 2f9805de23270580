#pragma once

#include <QString>
#include <QStringList>

// One action of a worker (an Apply: several box commands queued together)
// as the worker runs it: its steps, which of them later steps depend on, the
// first step that did not go through and the steps held back after it.
//
// Only steps that change the box count: queries always run. A step goes
// through when the box answered it, with a "NAK" too (the window reads the
// value back); one whose answer is not known (not sent, or no whole reply)
// ends the action. A step that later steps depend on (one that prepares
// what they start or save) goes through only when the box accepted it
// ("ACK").
class BoxAction
{
public:
    // The action a queued step belongs to; 0 for a command queued on its
    // own, which is an action of its own.
    explicit BoxAction(int id = 0) : number(id) {}
    int id() const { return number; }

    // Whether a step that changes the box may still go out.
    bool mayGo() const { return stoppedAt.isNull(); }
    // The answer to a step that changes the box (a Command::Result),
    // whether it went out, and whether later steps depend on it.
    void settle(const QString& step, int result, bool sent, bool dependedOn);
    // A step that changes the box, not sent because the action stopped.
    void holdBack(const QString& step) { held << step; }

    // What there is to tell once the action ends: the step it stopped at,
    // whether that went out, what it answered, and the steps held back.
    bool stoppedWithStepsHeldBack() const { return !held.isEmpty(); }
    const QString& stoppedStep() const { return stoppedAt; }
    bool stoppedStepSent() const { return stoppedSent; }
    int stoppedStepResult() const { return stoppedResult; }
    const QStringList& heldBack() const { return held; }

    // Gives each action the windows queue in one worker its own number.
    class Numbering
    {
    public:
        void begin() { open = ++last; }
        void end() { open = 0; }
        // The action the steps queued now belong to (0: none).
        int current() const { return open; }

    private:
        int open = 0;
        int last = 0;
    };

private:
    int number;
    QString stoppedAt; // null while every step went through
    bool stoppedSent = false;
    int stoppedResult = 0;
    QStringList held;
};
