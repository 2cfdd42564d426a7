#pragma once

#include "scripting/engine/ScriptingObject.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "vq_core/data/ControlledObject.h"

namespace ovra::ScriptingObjects
{
/** A timer a script creates ("Timer"): it ticks on the message thread and runs its "callback" as a
    regular callback task of the script thread pool, in the interpreter of the MIDI script
    processor that owns it (with a time limit of half a second). A failed callback, or an owner
    that is no MIDI script processor, stops it. Queued ticks hold it weakly, so a tick still
    waiting when the timer goes runs nothing. */
class TimerObject : public DynamicScriptingObject,
                    public ControlledObject,
                    public JavascriptThreadPool::TimerTickTarget
{
public:
    /** The shortest interval in milliseconds. */
    static constexpr int minimumInterval = 11;

    TimerObject (ScriptObjectOwner* owner, MainController* mc);
    ~TimerObject() override;

    juce::Identifier getObjectName() const override { return "Timer"; }
    bool objectDeleted() const override { return false; }
    bool objectExists() const override { return false; }

    void onMainControllerShutdown() override { internalTimer.stopTimer(); }

    /** Throws "Go easy on the timer" below the minimum. */
    void startTimer (int intervalMs);
    void stopTimer() { internalTimer.stopTimer(); }
    bool isTimerRunning() const { return internalTimer.isTimerRunning(); }

    /** Throws unless f is a script function (an inline function is none). */
    void setTimerCallback (const juce::var& f);

    /** One tick (the internal timer's callback, message thread). */
    void tick();

    void stopTimerAfterTick() override { internalTimer.stopTimer(); }
    juce::var getTimerThisObject() override { return juce::var (this); }

private:
    struct InternalTimer : public juce::Timer
    {
        explicit InternalTimer (TimerObject& o) : owner (o) {}
        void timerCallback() override { owner.tick(); }
        TimerObject& owner;
    };

    InternalTimer internalTimer { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (TimerObject)
};
} // namespace ovra::ScriptingObjects
