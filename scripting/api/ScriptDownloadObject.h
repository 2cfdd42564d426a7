#pragma once

#include "scripting/api/ScriptFileObjects.h"
#include "scripting/engine/ScriptingObject.h"
#include "scripting/processors/WeakCallbackHolder.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace ovra
{
namespace ScriptingObjects
{
/** "Download": one file fetched by a plain GET into a temporary file beside its target, which
    the "Server Thread" moves over the target once the transfer has succeeded. The thread reads
    the flags and calls start, stop and flush; the transfer runs on a download task of its own.
    The script's function is called (no arguments, the download as `this`) when the download
    starts, ends or is stopped. */
class ScriptDownloadObject : public ConstScriptingObject,
                             private juce::URL::DownloadTaskListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptDownloadObject>;

    ScriptDownloadObject (ScriptObjectOwner* owner, const juce::URL& url, const juce::File& target, const juce::var& callback);
    ~ScriptDownloadObject() override;

    /** A new identifier on every request (the name is not kept). */
    juce::Identifier getObjectName() const override { return juce::Identifier ("Download"); }
    bool objectExists() const override { return true; }

    const juce::URL& getURL() const noexcept { return url; }
    const juce::File& getTargetFile() const noexcept { return targetFile; }

    bool isStartRequested() const noexcept { return startRequested.load(); }
    bool isStopRequested() const noexcept { return stopRequested.load(); }
    bool isRunning() const noexcept { return running.load(); }
    bool isFinished() const noexcept { return done.load(); }
    bool wasSuccessful() const noexcept { return success.load(); }
    void requestStop() noexcept { stopRequested.store (true); }

    /** Server Thread: begins the transfer into the temporary file. */
    void start();

    /** Server Thread: ends a running transfer and drops its temporary file. */
    void stop();

    /** Server Thread: after a successful transfer the temporary file replaces the target. */
    void flush();

    /** This download takes over the other's function (any thread). */
    void takeCallbackFrom (ScriptDownloadObject& other);

    juce::String getStatusText() const;
    double getProgress() const;

private:
    void progress (juce::URL::DownloadTask*, juce::int64 downloaded, juce::int64 total) override;
    void finished (juce::URL::DownloadTask*, bool success) override;
    void callCallback();

    const juce::URL url;
    const juce::File targetFile;
    const juce::File temporaryFile;

    std::atomic<bool> startRequested { true }, stopRequested { false }, running { false }, done { false }, success { false }, started { false };
    std::atomic<juce::int64> numDownloaded { 0 }, numTotal { 0 };

    juce::CriticalSection callbackLock;
    WeakCallbackHolder callback;

    juce::CriticalSection taskLock;
    std::unique_ptr<juce::URL::DownloadTask> task;
};
} // namespace ScriptingObjects
} // namespace ovra
