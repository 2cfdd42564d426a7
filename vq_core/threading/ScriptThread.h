#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace ovra
{
class MainController;
class SuspendableProcessor;

/** What the core needs of the thread its script work runs on: the thread's id (which the
    kill-state handler records as the scripting thread), the script lock of the ordered locks, a
    way to queue tree work that must run there, and a stop before the engine goes. The main
    controller owns one, made with it by the creator the scripting layer registers (setCreator);
    without a creator it has none: no thread is the scripting thread, the script lock is a lock of
    no owner and work deferred to it is dropped with a console line.

    Never called on the audio thread. */
class ScriptThread
{
public:
    /** Tree work that runs on the script thread with the processor it was queued for. */
    using Job = std::function<juce::Result (SuspendableProcessor*)>;

    virtual ~ScriptThread() = default;

    /** Any thread: the id of the script thread (fixed from construction). */
    virtual juce::Thread::ThreadID getScriptThreadId() const noexcept = 0;

    /** Any thread: the lock that script work holds. */
    virtual juce::CriticalSection& getScriptLock() noexcept = 0;

    /** Any thread but the audio thread: runs the job at once or queues it as a compilation, which
        keeps audio suspended until it has run. The processor is held by weak reference. */
    virtual void addCompileJob (SuspendableProcessor* p, const Job& job) = 0;

    /** Message thread, from the main controller's destructor: stops the thread and discards what
        is queued. */
    virtual void stopScriptThread() = 0;

    /** Makes the script thread of a new main controller (message thread, inside its constructor). */
    using Creator = std::unique_ptr<ScriptThread> (*) (MainController&);

    /** Installs the creator for main controllers made from now on (nullptr makes them without)
        and returns the one installed before. */
    static Creator setCreator (Creator creator) noexcept;

    /** A new script thread from the installed creator, or nullptr when none is installed. */
    static std::unique_ptr<ScriptThread> create (MainController& mc);
};
} // namespace ovra
