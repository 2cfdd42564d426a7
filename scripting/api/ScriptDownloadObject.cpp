#include "scripting/api/ScriptDownloadObject.h"

#include "scripting/api/CurlGet.h"
#include "scripting/api/GlobalServer.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
constexpr int connectionTimeoutMs = 10000;
// libcurl hands the body over in pieces of up to its receive buffer: each goes to the file as it
// comes, with no second buffer to copy it through.
constexpr int transferBlockSize = 0;
constexpr int appendBlockSize = 16384;
constexpr juce::uint32 callbackIntervalMs = 100;
constexpr juce::uint32 speedWindowMs = 1000;

/** The status and length a plain GET answers with; the body is not read. */
struct ProbeAnswer
{
    int status = 0;
    juce::int64 totalLength = -1;
};

ProbeAnswer askForStatus (const juce::URL& url, const ScriptDownloadObject::StreamHook& hook)
{
    struct StatusOnly : CurlGet::Receiver
    {
        bool begin (const CurlGet&) override { return false; }
        bool write (const void*, size_t) override { return false; }
    };

    ProbeAnswer a;
    StatusOnly statusOnly;
    CurlGet get (url, {}, connectionTimeoutMs);

    if (hook)
        hook (&get);

    get.perform (statusOnly);

    if (get.hasAnswer())
    {
        a.status = get.getStatusCode();
        a.totalLength = get.getTotalLength();
    }

    if (hook)
        hook (nullptr);

    return a;
}

/** Appends the sibling's bytes to the target; false when the target could not take them all. */
bool appendFile (const juce::File& target, const juce::File& sibling)
{
    juce::FileInputStream in (sibling);

    if (in.failedToOpen())
        return false;

    juce::FileOutputStream out (target, appendBlockSize);

    if (out.failedToOpen())
        return false;

    out.writeFromInputStream (in, -1);
    out.flush();
    return out.getStatus().wasOk();
}
} // namespace

//==============================================================================
/** The counts and flags the script reads as "data". The atomics are the truth; the object is
    written from them only while the script lock is held. */
struct ScriptDownloadObject::Data : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<Data>;

    Data (MainController* m, Processor* p) : mc (m), target (p)
    {
        copyIntoObject();
    }

    void set (juce::int64 total, juce::int64 downloaded, bool isFinished, bool isSuccess)
    {
        numTotal.store (total);
        numDownloaded.store (downloaded);
        setFlags (isFinished, isSuccess);
    }

    void setFlags (bool isFinished, bool isSuccess)
    {
        finished.store (isFinished);
        success.store (isSuccess);
        publish();
    }

    /** Writes the object now when the script lock is free, else leaves it to a task of the script
        thread (one at a time: the task reads the latest values when it runs). */
    void publish()
    {
        if (mc == nullptr)
            return;

        auto& pool = mc->getJavascriptThreadPool();

        {
            const juce::GenericScopedTryLock<juce::CriticalSection> sl (pool.getLock());

            if (sl.isLocked())
            {
                copyIntoObject();
                return;
            }
        }

        if (publishQueued.exchange (true))
            return;

        Ptr self (this);

        try
        {
            pool.addJob (JavascriptThreadPool::Task::RegularCallback, target,
                         [self] (SuspendableProcessor*)
                         {
                             self->publishQueued.store (false);
                             self->copyIntoObject();
                             return juce::Result::ok();
                         });
        }
        catch (const juce::String&)
        {
            publishQueued.store (false);
        }
    }

    /** Script lock held (or no other thread yet). */
    void copyIntoObject()
    {
        object->setProperty ("numTotal", numTotal.load());
        object->setProperty ("numDownloaded", numDownloaded.load());
        object->setProperty ("finished", finished.load());
        object->setProperty ("success", success.load());
    }

    MainController* const mc;
    const juce::WeakReference<Dispatchable> target;
    std::atomic<juce::int64> numTotal { 0 }, numDownloaded { 0 };
    std::atomic<bool> finished { false }, success { false }, publishQueued { false };
    const juce::DynamicObject::Ptr object { new juce::DynamicObject() };
};

//==============================================================================
/** One GET on a thread of its own, written into a file. A ranged one writes only when the answer
    is the range asked for (206 from its first byte) or the whole file (200); once it has all
    bytes it merges them into the target before it reports, so "Completed" means the target is
    whole. Deleting it ends the transfer without a report; what arrived stays in the file. The
    bytes come through libcurl directly (CurlGet), in pieces as large as its receive buffer. */
class ScriptDownloadObject::Transfer : public juce::Thread,
                                       private CurlGet::Receiver
{
public:
    Transfer (ScriptDownloadObject& o, const juce::URL& u, const juce::File& dest, juce::int64 first, juce::int64 last)
        : juce::Thread ("Download"),
          owner (o),
          destination (dest),
          rangeStart (first),
          get (u, first >= 0 ? "Range: bytes=" + juce::String (first) + "-" + juce::String (last) : juce::String(), connectionTimeoutMs)
    {
    }

    ~Transfer() override { end(); }

    /** Ends the transfer and waits for its thread (server thread). */
    void end()
    {
        signalThreadShouldExit();

        if (isThreadRunning())
            get.cancel();

        waitForThreadToExit (-1);
    }

    /** What a ranged transfer received is good for; read once the thread has ended. */
    ResumeResult getResumeResult() const noexcept { return resumeResult.load(); }

    void run() override
    {
        const bool complete = get.perform (*this);

        // Nothing is buffered, so closing loses no error. No flush: on POSIX it syncs the whole
        // file to the disk, which took longer than the transfer on a busy machine, and a file cut
        // short by a crash is a partial file that a range request resumes.
        if (out != nullptr)
        {
            writeFailed = writeFailed || out->getStatus().failed();
            out.reset();
        }

        if (threadShouldExit() || reported)
            return;

        if (! get.hasAnswer())
        {
            owner.transferFinished (false); // no connection, or no answer in time
            return;
        }

        bool ok = complete && ! writeFailed && (total < 0 || downloaded == total);

        if (ok && rangeStart >= 0)
            ok = owner.mergeResumeFile (destination, resumeResult.load());

        owner.transferFinished (ok);
    }

private:
    /** The answer's headers are in: whether its body is the file (or the range) asked for. */
    bool begin (const CurlGet& answer) override
    {
        if (threadShouldExit())
            return false;

        const int status = answer.getStatusCode();

        if (rangeStart < 0)
        {
            if (status != 200)
                return refuse();
        }
        else if (status == 206 && startsAtRange (answer.getResponseHeaders()["Content-Range"]))
        {
            resumeResult.store (ResumeResult::Append);
        }
        else if (status == 200)
        {
            // The server ignored the range: the answer is the file from its first byte.
            resumeResult.store (ResumeResult::Replace);
            owner.transferConnected (true);
        }
        else
        {
            return refuse();
        }

        total = answer.getTotalLength();
        out = std::make_unique<juce::FileOutputStream> (destination, transferBlockSize);

        if (out->failedToOpen())
        {
            out.reset();
            resumeResult.store (ResumeResult::Discard);
            return refuse();
        }

        // The stream opens at the file's end. Truncating flushes, and so syncs, the file: only
        // one that holds bytes needs it.
        if (out->getPosition() > 0)
        {
            out->setPosition (0);

            if (out->truncate().failed())
            {
                out.reset();
                resumeResult.store (ResumeResult::Discard);
                return refuse();
            }
        }

        return true;
    }

    bool write (const void* data, size_t numBytes) override
    {
        if (threadShouldExit())
            return false;

        if (! out->write (data, numBytes))
        {
            writeFailed = true;
            return false;
        }

        downloaded += (juce::int64) numBytes;
        owner.transferProgress (downloaded, total);
        return true;
    }

    bool refuse()
    {
        owner.transferFinished (false);
        reported = true;
        return false;
    }

    bool startsAtRange (const juce::String& contentRange) const
    {
        // "bytes 400-999/1000"
        const auto text = contentRange.trim();
        return text.startsWithIgnoreCase ("bytes ") && text.substring (6).trimStart().startsWith (juce::String (rangeStart) + "-");
    }

    ScriptDownloadObject& owner;
    const juce::File destination;
    const juce::int64 rangeStart;
    CurlGet get;
    std::atomic<ResumeResult> resumeResult { ResumeResult::Discard };

    // Transfer thread.
    std::unique_ptr<juce::FileOutputStream> out;
    juce::int64 downloaded = 0, total = -1;
    bool writeFailed = false, reported = false;
};

//==============================================================================
ScriptDownloadObject::ScriptDownloadObject (ScriptObjectOwner* owner, const juce::URL& u, const juce::File& target, const juce::var& f)
    : ConstScriptingObject (owner, 3),
      url (u),
      targetFile (target),
      callback (owner, f, 0)
{
    MainController* mc = nullptr;

    if (auto* jp = dynamic_cast<JavascriptProcessor*> (owner))
        mc = jp->getMainControllerOfScript();

    data = new Data (mc, getThisAsProcessor());
    addConstant ("data", juce::var (data->object.get()));

    callback.setThisObject (this);
    callback.incRefCount();

    using D = ScriptDownloadObject;
    addFunction ("resume", [] (ApiClass* a) -> juce::var { return static_cast<D*> (a)->resume(); });
    addFunction ("stop", [] (ApiClass* a) -> juce::var { return static_cast<D*> (a)->stop(); });
    addFunction ("abort", [] (ApiClass* a) -> juce::var { return static_cast<D*> (a)->abort(); });
    addFunction ("isRunning", [] (ApiClass* a) -> juce::var { return static_cast<D*> (a)->isRunning(); });
    addFunction ("getProgress", [] (ApiClass* a) -> juce::var { return static_cast<D*> (a)->getProgress(); });
    addFunction ("getFullURL", [] (ApiClass* a) -> juce::var { return static_cast<D*> (a)->url.toString (true); });
    addFunction ("getStatusText", [] (ApiClass* a) -> juce::var { return static_cast<D*> (a)->getStatusText(); });
    addFunction ("getDownloadedTarget", [] (ApiClass* a) -> juce::var {
        auto* d = static_cast<D*> (a);
        return juce::var (new ScriptFile (d->getScriptProcessor(), d->targetFile));
    });
    addFunction ("getDownloadSpeed", [] (ApiClass* a) -> juce::var { return static_cast<D*> (a)->getDownloadSpeed(); });
}

ScriptDownloadObject::~ScriptDownloadObject()
{
    finalise();
    task.reset();
}

//==============================================================================
bool ScriptDownloadObject::resume() noexcept
{
    if (running.load() || finished.load() || aborted.load())
        return false;

    startRequested.store (true);
    return true;
}

bool ScriptDownloadObject::stop() noexcept
{
    if (! running.load())
        return false;

    paused.store (true);
    return true;
}

bool ScriptDownloadObject::abort() noexcept
{
    aborted.store (true);
    return stop();
}

double ScriptDownloadObject::getProgress() const noexcept
{
    if (data->finished.load() && data->success.load())
        return 1.0;

    const auto total = data->numTotal.load();

    if (total <= 0)
        return 0.0;

    return juce::jlimit (0.0, 1.0, (double) data->numDownloaded.load() / (double) total);
}

juce::String ScriptDownloadObject::getStatusText() const
{
    if (running.load())
        return "Downloading";

    if (finished.load())
        return "Completed";

    if (paused.load())
        return "Paused";

    return "Waiting";
}

juce::int64 ScriptDownloadObject::getDownloadSpeed() const noexcept
{
    if (! running.load())
        return 0;

    return juce::jmax (bytesPerSecond.load(), bytesInWindow.load());
}

//==============================================================================
void ScriptDownloadObject::start (const StreamHook& hook)
{
    startRequested.store (false);

    // An aborted download never starts again; only web addresses are opened.
    if (aborted.load() || ! GlobalServer::isAllowedURL (url))
    {
        endAsFailed();
        return;
    }

    if (targetFile.existsAsFile() && targetFile.getSize() > 0)
    {
        resumeFromTarget (hook);
        return;
    }

    const auto answer = askForStatus (url, hook);

    if (juce::Thread::currentThreadShouldExit())
        return;

    if (answer.status != 200)
    {
        endAsFailed();
        return;
    }

    existingBytes.store (0);
    data->set (0, 0, false, false);
    beginTransfer (targetFile, -1, -1);
    callCallback();
}

void ScriptDownloadObject::resumeFromTarget (const StreamHook& hook)
{
    const auto existing = targetFile.getSize();
    const auto answer = askForStatus (url, hook);

    if (juce::Thread::currentThreadShouldExit())
        return;

    // Only a 200 with a length says what the file is: anything else is no answer to resume from.
    if (answer.status != 200 || answer.totalLength < 1 || existing > answer.totalLength)
    {
        endAsFailed();
        return;
    }

    existingBytes.store (existing);

    if (existing == answer.totalLength)
    {
        running.store (false);
        finished.store (true);
        data->setFlags (true, true);
        callCallback();
        return;
    }

    resumeFile = targetFile.getNonexistentSibling (true);
    data->set (answer.totalLength, existing, false, false);
    beginTransfer (resumeFile, existing, answer.totalLength);
}

void ScriptDownloadObject::beginTransfer (const juce::File& destination, juce::int64 rangeStart, juce::int64 rangeEnd)
{
    task.reset();

    totalAtLastReport = existingBytes.load();
    bytesInWindow.store (0);
    bytesPerSecond.store (0);
    windowStart = juce::Time::getMillisecondCounter();
    lastCallbackTime = 0;

    paused.store (false);
    finished.store (false);
    running.store (true);

    task = std::make_unique<Transfer> (*this, url, destination, rangeStart, rangeEnd);
    task->startThread();
}

void ScriptDownloadObject::endAsFailed()
{
    running.store (false);
    finished.store (true);
    data->set (0, 0, true, false);
    callCallback();
}

void ScriptDownloadObject::stopTransfer()
{
    if (! running.load())
        return;

    if (task != nullptr)
        task->end();

    // The transfer can finish between the check above and its end: then it has reported itself
    // complete, and a stop now would undo that and call the callback a second time.
    if (finished.load())
        return;

    finalise();
    task.reset();

    running.store (false);
    finished.store (false);

    if (aborted.load())
        targetFile.deleteFile();

    data->setFlags (true, false);
    callCallback();
}

void ScriptDownloadObject::finalise()
{
    if (resumeFile == juce::File())
        return;

    auto result = ResumeResult::Discard;

    if (task != nullptr)
    {
        task->end();
        result = task->getResumeResult();
    }

    task.reset();

    if (resumeFile.existsAsFile())
        mergeResumeFile (resumeFile, result);

    resumeFile.deleteFile();
    resumeFile = juce::File();
}

bool ScriptDownloadObject::mergeResumeFile (const juce::File& sibling, ResumeResult result)
{
    bool ok = false;

    if (result == ResumeResult::Append)
        ok = appendFile (targetFile, sibling);
    else if (result == ResumeResult::Replace && sibling.getSize() >= targetFile.getSize())
        ok = sibling.moveFileTo (targetFile); // a shorter start of the file would lose bytes on disk

    sibling.deleteFile();
    return ok;
}

//==============================================================================
void ScriptDownloadObject::transferConnected (bool restartsTarget)
{
    if (restartsTarget)
    {
        existingBytes.store (0);
        totalAtLastReport = 0;
    }
}

void ScriptDownloadObject::transferProgress (juce::int64 downloaded, juce::int64 total)
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto existing = existingBytes.load();
    const auto received = existing + downloaded;

    bytesInWindow.fetch_add (received - totalAtLastReport);
    totalAtLastReport = received;

    if (now - windowStart > speedWindowMs)
    {
        bytesPerSecond.store (bytesInWindow.exchange (0));
        windowStart = now;
    }

    data->set (total >= 0 ? total + existing : 0, received, false, false);

    if (now - lastCallbackTime > callbackIntervalMs)
    {
        lastCallbackTime = now;
        callCallback();
    }
}

void ScriptDownloadObject::transferFinished (bool success)
{
    data->setFlags (true, success);
    running.store (false);
    finished.store (true);
    callCallback();
}

//==============================================================================
void ScriptDownloadObject::takeCallbackFrom (ScriptDownloadObject& other)
{
    WeakCallbackHolder taken (nullptr, {}, 0);

    {
        const juce::ScopedLock sl (other.callbackLock);
        taken = WeakCallbackHolder (other.callback);
    }

    taken.setThisObject (this);

    const juce::ScopedLock sl (callbackLock);
    callback = std::move (taken);
}

void ScriptDownloadObject::callCallback()
{
    const juce::ScopedLock sl (callbackLock);
    callback.call (nullptr, 0);
}
} // namespace ScriptingObjects
} // namespace ovra
