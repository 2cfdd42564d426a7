#pragma once

#include "scripting/api/ScriptFileObjects.h"
#include "scripting/engine/ScriptingObject.h"
#include "scripting/processors/WeakCallbackHolder.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace ovra
{
class CurlGet;

namespace ScriptingObjects
{
/** "Download": one file fetched into its target by the "Server Thread" of the global server, which
    starts, stops and finalises it; the bytes arrive on a transfer thread of the download's own.
    A target that already holds part of the file is resumed: the rest is asked for with a range
    request into a sibling file, which is appended to the target only when the server answered
    with that range (206 from the bytes on disk) and replaces the target when the server sent the
    whole file instead (200).

    The script sees the state through its methods, through the constant "data" (numTotal,
    numDownloaded, finished, success) and through its function, called with no arguments and the
    download as `this` on every change of state and, at most every 100 ms, while bytes arrive.
    The counts live in atomics; the "data" object itself is only written under the script lock
    (at once when the lock is free, otherwise by a task of the script thread), so scripts never
    read it while another thread writes it. Only http and https addresses are ever opened. */
class ScriptDownloadObject : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptDownloadObject>;

    /** Told about the connection the server thread is opening (null once it is closed), so that
        the server can cancel it when it shuts down. */
    using StreamHook = std::function<void (CurlGet*)>;

    ScriptDownloadObject (ScriptObjectOwner* owner, const juce::URL& url, const juce::File& target, const juce::var& callback);

    /** Ends a running transfer and finalises (any thread; the last reference goes). */
    ~ScriptDownloadObject() override;

    /** A new identifier on every request (the name is not kept). */
    juce::Identifier getObjectName() const override { return juce::Identifier ("Download"); }
    bool objectExists() const override { return true; }

    const juce::URL& getURL() const noexcept { return url; }
    const juce::File& getTargetFile() const noexcept { return targetFile; }

    bool isStartRequested() const noexcept { return startRequested.load(); }
    bool isPaused() const noexcept { return paused.load(); }
    bool isRunning() const noexcept { return running.load(); }
    bool isFinished() const noexcept { return finished.load(); }
    bool isAborted() const noexcept { return aborted.load(); }

    //==============================================================================
    // The script's methods (any thread: they only read and set flags).

    /** A download that is neither running, finished nor aborted asks for a start. */
    bool resume() noexcept;

    /** A running download asks the server thread to stop it; the partial file stays. */
    bool stop() noexcept;

    /** Marks the download aborted (it can no longer be resumed; its file goes when it stops) and
        asks a running one to stop. */
    bool abort() noexcept;

    /** The part of the file on disk: numDownloaded / numTotal, which include the bytes that were
        there before a resume; 1 for a download that ended successfully without a known length
        (a target that was already complete). */
    double getProgress() const noexcept;

    juce::String getStatusText() const;

    /** Bytes per second while running (the larger of the last full second and the current one). */
    juce::int64 getDownloadSpeed() const noexcept;

    //==============================================================================
    // Server thread.

    /** Begins a fresh transfer, or resumes one when the target already holds bytes. */
    void start (const StreamHook& hook = {});

    /** Ends a running transfer (appending what a resume received), deletes the target of an
        aborted download and reports the download as stopped. */
    void stopTransfer();

    /** Appends (or moves over the target) what a resumed transfer received, then drops the sibling. */
    void finalise();

    /** This download takes over the other's function (any thread). */
    void takeCallbackFrom (ScriptDownloadObject& other);

private:
    class Transfer;
    struct Data;

    enum class ResumeResult
    {
        Append,  ///< a 206 from the bytes on disk: the sibling holds the rest
        Replace, ///< a 200: the sibling holds the file from its first byte
        Discard  ///< nothing usable arrived
    };

    void resumeFromTarget (const StreamHook& hook);
    void beginTransfer (const juce::File& destination, juce::int64 rangeStart, juce::int64 rangeEnd);
    void endAsFailed();

    /** Puts what a resumed transfer received into the target and deletes the sibling; false when
        nothing was merged. */
    bool mergeResumeFile (const juce::File& sibling, ResumeResult result);

    // Transfer thread.
    void transferConnected (bool restartsTarget);
    void transferProgress (juce::int64 downloaded, juce::int64 total);
    void transferFinished (bool success);

    void callCallback();

    std::atomic<bool> paused { false }, startRequested { true }, running { false }, finished { false }, aborted { false };

    std::atomic<juce::int64> bytesPerSecond { 0 }, bytesInWindow { 0 };
    juce::int64 totalAtLastReport = 0; // transfer thread
    std::atomic<juce::int64> existingBytes { 0 };
    juce::File resumeFile;             // server thread
    juce::uint32 lastCallbackTime = 0; // transfer thread
    juce::uint32 windowStart = 0;      // transfer thread

    juce::ReferenceCountedObjectPtr<Data> data;

    const juce::URL url;
    const juce::File targetFile;

    juce::CriticalSection callbackLock;
    WeakCallbackHolder callback;

    std::unique_ptr<Transfer> task; // server thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptDownloadObject)
};
} // namespace ScriptingObjects
} // namespace ovra
