#include "scripting/api/GlobalServer.h"

#include "scripting/api/CurlGet.h"
#include "scripting/api/ScriptDownloadObject.h"
#include "vq_core/main/MainController.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/threading/KillStateHandler.h"

#include <cstring>
#include <utility>

namespace ovra
{
namespace
{
constexpr int connectionTimeoutMs = 10000;

juce::SpinLock& onlineAddressLock()
{
    static juce::SpinLock l;
    return l;
}

juce::StringArray& onlineAddresses()
{
    static juce::StringArray a { "https://www.google.com", "https://www.wikipedia.org" };
    return a;
}
} // namespace

GlobalServer::PendingCallback::PendingCallback (ScriptObjectOwner* owner, const juce::var& function)
    : callback (owner, function, 2)
{
    callback.setHighPriority();
    callback.incRefCount();
}

GlobalServer::GlobalServer (MainController* mc) : ControlledObject (mc) {}

GlobalServer::~GlobalServer()
{
    masterReference.clear();
    webThread.signalThreadShouldExit();
    webThread.notify.signal();
    webThread.cancelCurrentStream();
    webThread.stopThread (connectionTimeoutMs);
    watchdog.stopThread (1000);
}

void GlobalServer::setBaseURL (const juce::String& url)
{
    {
        const juce::ScopedLock sl (urlLock);
        baseURL = juce::URL (url);
    }

    if (! webThread.isThreadRunning())
        webThread.startThread();

    if (! watchdog.isThreadRunning())
        watchdog.startThread();
}

juce::URL GlobalServer::getBaseURL() const
{
    const juce::ScopedLock sl (urlLock);
    return baseURL;
}

juce::URL GlobalServer::getWithParameters (const juce::String& subURL, const juce::var& parameters) const
{
    auto base = getBaseURL().toString (false);

    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);

    auto sub = subURL;

    while (sub.startsWithChar ('/'))
        sub = sub.substring (1);

    juce::URL url (sub.isEmpty() ? base : base + "/" + sub);

    if (auto* obj = parameters.getDynamicObject(); obj != nullptr && ! parameters.isArray())
        for (const auto& nv : obj->getProperties())
            url = url.withParameter (nv.name.toString(), nv.value.toString());

    return url;
}

bool GlobalServer::setHttpHeader (const juce::String& header)
{
    if (header.containsAnyOf ("\r\n"))
        return false;

    const juce::ScopedLock sl (urlLock);
    extraHeader = header;
    return true;
}

void GlobalServer::setMaximumAnswerBytes (juce::int64 numBytes) noexcept
{
    if (numBytes >= 1)
        maxAnswerBytes.store (numBytes);
}

void GlobalServer::setReadTimeout (int milliseconds) noexcept
{
    if (milliseconds >= 1)
        readTimeoutMs.store (milliseconds);
}

bool GlobalServer::isAllowedURL (const juce::URL& url)
{
    const auto scheme = url.getScheme().toLowerCase();
    return (scheme == "http" || scheme == "https") && url.getDomain().isNotEmpty();
}

void GlobalServer::setOnlineCheckAddresses (const juce::StringArray& addresses)
{
    const juce::SpinLock::ScopedLockType sl (onlineAddressLock());
    onlineAddresses() = addresses;
}

juce::StringArray GlobalServer::getOnlineCheckAddresses()
{
    const juce::SpinLock::ScopedLockType sl (onlineAddressLock());
    return onlineAddresses();
}

void GlobalServer::addPendingCallback (PendingCallback::Ptr request)
{
    if (request == nullptr)
        return;

    {
        const juce::ScopedLock sl (urlLock);
        request->extraHeader = extraHeader;
    }

    int numQueued = 0;

    {
        const juce::ScopedLock sl (queueLock);
        pendingCallbacks.add (request);
        numQueued = pendingCallbacks.size();
    }

    webThread.notify.signal();
    sendQueueChanged (numQueued);
}

int GlobalServer::getNumPendingCallbacks() const
{
    const juce::ScopedLock sl (queueLock);
    return pendingCallbacks.size();
}

namespace
{
// Two downloads are one when they ask for the same address with the same post data. JUCE's own
// comparison hands empty post data to memcmp as a null pointer, so the sizes are compared first.
bool isSameRequest (const juce::URL& a, const juce::URL& b)
{
    if (a.toString (true) != b.toString (true))
        return false;

    const auto& postA = a.getPostDataAsMemoryBlock();
    const auto& postB = b.getPostDataAsMemoryBlock();
    return postA.getSize() == postB.getSize()
        && (postA.getSize() == 0 || std::memcmp (postA.getData(), postB.getData(), postA.getSize()) == 0);
}
} // namespace

juce::var GlobalServer::addDownload (ScriptingObjects::ScriptDownloadObject::Ptr download)
{
    if (download == nullptr)
        return {};

    const juce::ScopedLock sl (downloadLock);

    for (auto* existing : downloads)
    {
        if (isSameRequest (existing->getURL(), download->getURL()))
        {
            existing->takeCallbackFrom (*download);
            return juce::var (existing);
        }
    }

    downloads.add (download);
    webThread.notify.signal();
    sendDownloadQueueChanged (downloads.size());
    return juce::var (download.get());
}

juce::var GlobalServer::getPendingDownloads() const
{
    juce::Array<juce::var> list;
    const juce::ScopedLock sl (downloadLock);

    for (auto* d : downloads)
        list.add (juce::var (d));

    return list;
}

int GlobalServer::getNumDownloads() const
{
    const juce::ScopedLock sl (downloadLock);
    return downloads.size();
}

void GlobalServer::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void GlobalServer::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l || listeners.getReference (i).get() == nullptr)
            listeners.remove (i);
}

void GlobalServer::sendQueueChanged (int numQueued)
{
    const juce::ScopedLock sl (listenerLock);

    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->queueChanged (numQueued);
}

void GlobalServer::sendDownloadQueueChanged (int numDownloads)
{
    const juce::ScopedLock sl (listenerLock);

    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->downloadQueueChanged (numDownloads);
}

bool GlobalServer::isCallbackLive (const WeakCallbackHolder& h)
{
    // The weak links are read under the script lock, under which their owners cut them; while a
    // script runs the request is kept and the queued call finds out.
    const juce::GenericScopedTryLock<juce::CriticalSection> sl (getMainController()->getJavascriptThreadPool().getLock());
    return ! sl.isLocked() || (h.hasFunction() && h.hasEngine());
}

bool GlobalServer::isAudioRunning() const
{
    const auto& ksh = getMainController()->getKillStateHandler();
    using State = MainController::KillStateHandler::State;
    const auto s = ksh.getState();
    return ksh.isInitialised() && s != State::WaitingForShutdown && s != State::ShutdownComplete;
}

//==============================================================================
void GlobalServer::WebThread::cancelCurrentStream()
{
    const juce::ScopedLock sl (streamLock);

    if (currentStream != nullptr)
        currentStream->cancel();

    if (currentProbe != nullptr)
        currentProbe->cancel();
}

void GlobalServer::WebThread::beginRequest (juce::WebInputStream* stream, double deadlineMs)
{
    const juce::ScopedLock sl (streamLock);
    currentStream = stream;
    deadline = deadlineMs;
    timedOut = false;
}

bool GlobalServer::WebThread::endRequest()
{
    const juce::ScopedLock sl (streamLock);
    currentStream = nullptr;
    deadline = 0.0;
    return std::exchange (timedOut, false);
}

void GlobalServer::WebThread::cancelIfLate()
{
    const juce::ScopedLock sl (streamLock);

    if (currentStream != nullptr && deadline > 0.0 && ! timedOut && juce::Time::getMillisecondCounterHiRes() > deadline)
    {
        timedOut = true;
        currentStream->cancel();
    }
}

void GlobalServer::Watchdog::run()
{
    while (! threadShouldExit())
    {
        wait (50);
        web.cancelIfLate();
    }
}

void GlobalServer::WebThread::run()
{
    while (! threadShouldExit())
    {
        if (! parent.isAudioRunning())
        {
            notify.wait (200);
            continue;
        }

        parent.downloadsPass();

        if (threadShouldExit())
            return;

        parent.requestsPass();

        if (threadShouldExit())
            return;

        notify.wait (500);
    }
}

void GlobalServer::downloadsPass()
{
    juce::ReferenceCountedArray<ScriptingObjects::ScriptDownloadObject> copy;

    {
        const juce::ScopedLock sl (downloadLock);
        copy = downloads;
    }

    int running = 0;
    bool changed = false;

    for (auto* d : copy)
    {
        if (d->isStartRequested() && running < maxParallelDownloads)
        {
            // The connection that asks for the status is one the destructor can cancel.
            d->start ([this] (CurlGet* s)
                      {
                          const juce::ScopedLock sl (webThread.streamLock);
                          webThread.currentProbe = s;
                      });
            changed = true;
        }

        if (webThread.threadShouldExit())
            return;

        if (d->isPaused())
            d->stopTransfer();

        if (webThread.threadShouldExit())
            return;

        if (d->isRunning())
        {
            if (running < maxParallelDownloads)
                ++running;
            else
                d->stop();
        }

        if (d->isFinished())
            d->finalise();

        if (webThread.threadShouldExit())
            return;

        if (cleanFlag.load() && d->isFinished())
        {
            const juce::ScopedLock sl (downloadLock);
            downloads.removeObject (d);
            changed = true;
        }
    }

    cleanFlag.exchange (false);

    if (changed)
        sendDownloadQueueChanged (getNumDownloads());
}

juce::String GlobalServer::readAnswer (juce::WebInputStream& stream, juce::int64 limit, bool& tooLarge)
{
    // In pieces, so that an answer past the limit stops being read at the limit.
    juce::MemoryOutputStream out;
    juce::HeapBlock<char> buffer (65536);

    while (! webThread.threadShouldExit() && ! stream.isExhausted())
    {
        const auto wanted = (int) juce::jmin ((juce::int64) 65536, limit + 1 - (juce::int64) out.getDataSize());
        const auto n = stream.read (buffer.get(), juce::jmax (1, wanted));

        if (n <= 0)
            break;

        out.write (buffer.get(), (size_t) n);

        if ((juce::int64) out.getDataSize() > limit)
        {
            tooLarge = true;
            return {};
        }
    }

    return out.toString();
}

void GlobalServer::requestsPass()
{
    bool done = false;

    for (;;)
    {
        PendingCallback::Ptr r;

        {
            const juce::ScopedLock sl (queueLock);

            if (pendingCallbacks.isEmpty())
                break;

            r = pendingCallbacks.removeAndReturn (0);
        }

        if (! isCallbackLive (r->callback))
            continue;

        if (webThread.threadShouldExit())
            return;

        juce::String response ("{}");
        juce::String failure;
        int failureStatus = 0;
        const auto timeoutMs = readTimeoutMs.load();
        const auto limit = maxAnswerBytes.load();
        // The time and the size limits hold for reading the answer and for parsing it.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        // Anything but http and https is never opened: the function hears of no connection.
        if (isAllowedURL (r->url))
        {
            juce::WebInputStream stream (r->url, r->isPost);
            stream.withExtraHeaders (r->extraHeader).withConnectionTimeout (connectionTimeoutMs);

            webThread.beginRequest (&stream, deadline);
            bool tooLarge = false;
            bool cutOff = false;

            if (! webThread.threadShouldExit() && stream.connect (nullptr))
            {
                r->status = stream.getStatusCode();
                response = {};

                if (stream.getTotalLength() > limit)
                    tooLarge = true;
                else if (! webThread.threadShouldExit())
                    response = readAnswer (stream, limit, tooLarge);

                // The connection ended in an error after part of the answer: JUCE's connection
                // gives up on an answer slower than 100 bytes a second, before the watchdog's
                // deadline. (No byte at all is no connection, as before.)
                cutOff = ! tooLarge && stream.isError() && response.isNotEmpty();
            }
            else
            {
                r->status = 0;
            }

            if (webThread.endRequest())
            {
                failureStatus = 408;
                failure = "The answer did not arrive within " + juce::String (timeoutMs) + " ms";
            }
            else if (tooLarge)
            {
                failureStatus = 413;
                failure = "The answer is larger than " + juce::String (limit) + " bytes";
            }
            else if (cutOff)
            {
                failureStatus = 408;
                failure = "The answer stopped arriving before it was complete";
            }
        }

        if (webThread.threadShouldExit())
            return;

        if (isCallbackLive (r->callback))
        {
            juce::var args[2];
            args[0] = r->status;

            if (failure.isNotEmpty())
            {
                args[0] = failureStatus;
                auto* error = new juce::DynamicObject();
                error->setProperty ("error", failure);
                args[1] = juce::var (error);
            }
            else if (response.isEmpty())
            {
                // No connection, or an empty answer: the empty object, as for a refused address.
                args[1] = juce::var (new juce::DynamicObject());
            }
            else
            {
                juce::var parsed;
                BoundedJson::ReadBudget budget;
                budget.maxValueBytes = (size_t) limit;
                budget.shouldStop = [this, deadline]
                { return webThread.threadShouldExit() || juce::Time::getMillisecondCounterHiRes() > deadline; };
                const auto result = BoundedJson::parse (response, parsed, budget);

                if (webThread.threadShouldExit())
                    return;

                if (result.failed())
                {
                    args[0] = budget.stopped ? 408 : (budget.tooLarge ? 413 : 500);
                    auto* error = new juce::DynamicObject();
                    error->setProperty ("error", budget.stopped ? "The answer was not read within " + juce::String (timeoutMs) + " ms"
                                                 : budget.tooLarge ? "The answer is larger than " + juce::String (limit) + " bytes once read"
                                                                   : result.getErrorMessage());
                    parsed = juce::var (error);
                }

                args[1] = parsed;
            }

            r->callback.call (args, 2);
            done = true;
        }
    }

    if (done)
        sendQueueChanged (getNumPendingCallbacks());
}
} // namespace ovra
