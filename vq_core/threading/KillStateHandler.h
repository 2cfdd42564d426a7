#pragma once

#include "vq_core/main/MainController.h"
#include "vq_core/threading/DummyAudioGuard.h"
#include "vq_core/threading/SafeFunctionCall.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace ovra
{
/** Lets threads other than the audio thread change the processor tree without racing the audio
    callback. It tells every caller what kind of thread it runs on, runs the state machine that the
    audio callback drives once per block (suspend while any ticket is pending, resume when all are
    released, and the shutdown sequence), and offers killVoicesAndCall, the one entry point for
    tree-changing work. It also holds the owner table of the ordered locks (LockHelpers).

    The audio thread never blocks here while the engine runs: it only try-locks the ticket lock and
    reads atomics (the last step of the shutdown alone takes the audio lock). One member of the
    main controller, created after the two worker threads whose ids it records. */
class MainController::KillStateHandler : public juce::DummyAudioGuard::Handler
{
public:
    /** Thread kinds. The values are fixed: they are stored in the lock-owner table. */
    enum TargetThread
    {
        MessageThread = 0,
        SampleLoadingThread = 1,
        AudioThread = 2,
        ScriptingThread = 3,
        OtherThread = 5,
        Free = 6 ///< not a thread: the owner of a lock nobody holds
    };

    enum class State : int
    {
        NotInitialised = 0,     ///< the audio callback has not run yet
        Clear = 1,              ///< normal rendering
        PendingKill = 2,        ///< a ticket is pending; voices are fading out
        Suspended = 4,          ///< voices are silent; nothing is rendered until all tickets are released
        WaitingForShutdown = 6, ///< the plug-in is being destroyed; waiting for the voices to fall silent
        ShutdownComplete = 7    ///< final; nothing is rendered any more
    };

    static constexpr int numLockTypes = 5;

    explicit KillStateHandler (MainController& mc);
    ~KillStateHandler() override;

    // audio-thread guard ----------------------------------------------------------------------

    bool hasRunningAudio() const override;
    void warn (int operationCode) override;
    juce::String getReasonText (int operationCode) const override;

    void setWarningsEnabled (bool shouldBeEnabled) noexcept { warningsEnabled.store (shouldBeEnabled); }

    // thread kinds -----------------------------------------------------------------------------

    /** The kind of the calling thread (never Free). Any thread; a short scan, no system call
        beyond the thread-id query. */
    TargetThread getCurrentThread() const noexcept;

    // the state machine ------------------------------------------------------------------------

    /** Audio thread, once per block before anything is rendered: true when the block is
        rendered, false when the callback outputs silence. */
    bool handleKillState() noexcept;

    State getState() const noexcept { return (State) state.load(); }

    /** Message thread: the plug-in's destructor sets WaitingForShutdown, whatever the state was. */
    void setState (State newState) noexcept { state.exchange ((int) newState); }

    bool isInitialised() const noexcept { return initialised.load(); }

    /** Set by the plug-in front end while the host restores the plug-in state. */
    void setStateRestoreInProgress (bool inProgress) noexcept { stateRestoreInProgress.store (inProgress); }
    bool isStateRestoreInProgress() const noexcept { return stateRestoreInProgress.load(); }

    /** Initialised, not restoring a state and not shut down. */
    bool isActive() const noexcept;

    /** Active, rendering (Clear or PendingKill), and the host still calls the audio callback. */
    bool isAudioRunning() const noexcept;

    /** The host has stopped the audio (its releaseResources): until the next callback, tree work
        no longer waits for the audio thread. Any thread. */
    void setAudioStopped() noexcept { hostStoppedAudio.store (true); }

    /** True after setAudioStopped until the next callback, and while no callback has come for
        longer than a few block lengths (a host that simply stopped calling it). Any thread. */
    bool hasHostStoppedAudio() const noexcept;

    /** The state is above Clear: sound generators then handle only all-notes-off events. */
    bool isKillPendingOrInForce() const noexcept { return state.load() > (int) State::Clear; }

    // tickets ----------------------------------------------------------------------------------

    /** Any thread but the audio thread: a new pending ticket (never 0). The audio thread suspends
        at its next block. Every ticket counts as pending until it is released. */
    uint16_t requestNewTicket();

    /** Releases a pending ticket; false (nothing changed) when it was not pending. */
    bool invalidateTicket (uint16_t ticket);

    /** Number of pending tickets (takes the ticket lock; not for the audio thread). */
    int getNumPendingTickets() const;

    /** Sample-loading or scripting thread holding a ticket: waits up to about one second until
        audio no longer runs. When the host has stopped calling the audio callback the engine is
        put into Suspended at once (under the audio lock), so a callback that comes back renders
        nothing until the ticket is released. False when the budget ran out or the caller is
        another kind of thread. */
    bool waitForSuspension();

    // tree work --------------------------------------------------------------------------------

    /** Runs f for p while audio is suspended: at once where that is safe, on the calling worker
        thread behind a ticket, or handed to the target thread (SampleLoadingThread or
        ScriptingThread). True only when f has run within the call. Work asked for on the audio
        thread, or for any other target, is refused (false; nothing runs or is queued). When the
        audio does not suspend in time f is not run, the failure is logged and false returned. */
    bool killVoicesAndCall (SuspendableProcessor* p, const SafeFunctionCall::Function& f, TargetThread targetThread);

    /** Hands f to the target thread's queue. */
    void deferToThread (SuspendableProcessor* p, const SafeFunctionCall::Function& f, TargetThread targetThread);

    // lock owners ------------------------------------------------------------------------------

    /** Whether the calling thread itself holds the lock of this type (LockHelpers::LockType). */
    bool currentThreadHoldsLock (int lockType) const noexcept;

    /** Records (or clears) the calling thread as the owner of a lock type. */
    void setLockOwnerForCurrentThread (int lockType, bool locked) noexcept;

    /** The kind of thread that holds a lock type, or Free. */
    TargetThread getLockOwner (int lockType) const noexcept;

    /** Whether the shutdown job stops the process-wide message loop. Only a standalone
        application owns that loop; in a plug-in other instances share it, so it is left running. */
    void setStopsDispatchLoopOnShutdown (bool shouldStop) noexcept { stopsDispatchLoop.store (shouldStop); }

private:
    /** Runs f while this worker thread holds a ticket and audio is suspended. */
    bool callWhileSuspended (SuspendableProcessor* p, const SafeFunctionCall::Function& f);
    bool voicesAreKilled() const noexcept;
    /** Puts a stopped engine into Suspended for a worker that holds a ticket. */
    void forceSuspension();
    void finishShutdown() noexcept;
    bool ticketsPendingWhileLocked() const noexcept { return ! pendingTickets.empty(); }

    /** Ids of the threads that have called the audio callback: fixed chunks that are never moved,
        so readers never lock. */
    struct ThreadIdList
    {
        static constexpr int chunkSize = 32;

        struct Chunk
        {
            std::atomic<juce::Thread::ThreadID> ids[chunkSize] {};
            std::atomic<Chunk*> next { nullptr };
        };

        ~ThreadIdList();
        bool contains (juce::Thread::ThreadID id) const noexcept;
        void add (juce::Thread::ThreadID id);
        bool isEmpty() const noexcept { return first.ids[0].load() == nullptr; }

        Chunk first;
    };

    std::atomic<int> lockOwnerKind[numLockTypes];
    std::atomic<juce::Thread::ThreadID> lockOwnerThread[numLockTypes];
    std::atomic<bool> warningsEnabled { true };
    std::atomic<bool> initialised { false };
    std::atomic<bool> stateRestoreInProgress { false };
    std::vector<uint16_t> pendingTickets;
    uint16_t lastTicket = 0;
    juce::CriticalSection ticketLock;
    std::atomic<int> state { (int) State::NotInitialised };
    MainController& mc;
    const juce::Thread::ThreadID sampleLoadingThreadId;
    const juce::Thread::ThreadID scriptingThreadId;
    ThreadIdList audioThreads;
    std::atomic<bool> stopsDispatchLoop;

    // The host's callback rhythm: the stopped flag, the time of the last callback (ms, high
    // resolution), how long a silence counts as stopped, and whether a callback is inside
    // handleKillState right now.
    std::atomic<bool> hostStoppedAudio { false };
    std::atomic<double> lastCallbackMs { 0.0 };
    std::atomic<double> stoppedAfterMs { 0.0 };
    std::atomic<bool> insideCallback { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KillStateHandler)
};
} // namespace ovra
