#pragma once

#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/processors/WeakCallbackHolder.h"
#include "vq_core/data/ControlledObject.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace ovra
{
class CurlGet;

namespace ScriptingObjects
{
class ScriptDownloadObject;
}

/** The one queue of web work of a main controller: every script's requests and downloads share
    its base URL, its extra header and its worker, the "Server Thread", which sends the requests
    one after the other in the order they were queued and hands each answer to the script function
    as an urgent task of the "Javascript Thread". The thread starts with the first base URL and
    sends nothing while the engine's audio is not running. Only http and https addresses are ever
    opened. Owned by the script thread pool, which deletes it before it stops its own thread. */
class GlobalServer : public JavascriptThreadPool::Server,
                     public ControlledObject
{
public:
    /** One queued request. */
    struct PendingCallback : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<PendingCallback>;

        PendingCallback (ScriptObjectOwner* owner, const juce::var& function);

        WeakCallbackHolder callback;
        juce::URL url;
        juce::String extraHeader;
        bool isPost = false;
        int status = 0;
    };

    /** Told about the queues, on the thread that changed them. Held weakly. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void queueChanged (int numQueued) = 0;
        virtual void downloadQueueChanged (int numDownloads) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    explicit GlobalServer (MainController* mc);

    /** Stops the "Server Thread" (an open connection is cancelled), waiting up to 10 s. Script
        objects hold the server weakly: the pool deletes it before the scripts go. */
    ~GlobalServer() override;

    void setBaseURL (const juce::String& url);
    juce::URL getBaseURL() const;

    /** The base URL with subURL as a child path (one "/" between them) and, when parameters is an
        object, one URL parameter per property in property order. */
    juce::URL getWithParameters (const juce::String& subURL, const juce::var& parameters) const;

    /** Copied into every request queued afterwards; never logged. A header with a line break
        (which would add headers of its own) is refused: false, and the old header stays. */
    bool setHttpHeader (const juce::String& header);

    /** Answers longer than this are not read on: the function gets status 413 and an object
        whose "error" says so. A setting, 64 MB by default; values below 1 are ignored. */
    void setMaximumAnswerBytes (juce::int64 numBytes) noexcept;
    juce::int64 getMaximumAnswerBytes() const noexcept { return maxAnswerBytes.load(); }

    /** A request whose answer has not arrived completely this long after it was sent is ended:
        the function gets status 408 and an object whose "error" says so, and the queue moves on.
        A setting, 30 s by default; values below 1 are ignored. */
    void setReadTimeout (int milliseconds) noexcept;
    int getReadTimeout() const noexcept { return readTimeoutMs.load(); }

    static constexpr juce::int64 defaultMaximumAnswerBytes = (juce::int64) 64 * 1024 * 1024;
    static constexpr int defaultReadTimeoutMs = 30000;

    void addPendingCallback (PendingCallback::Ptr request);
    int getNumPendingCallbacks() const;

    /** An existing download of the same URL takes over the new one's callback and is returned;
        otherwise the new one is appended and returned. */
    juce::var addDownload (juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptDownloadObject> download);
    juce::var getPendingDownloads() const;
    int getNumDownloads() const;

    /** The thread drops finished downloads in its next pass. */
    void cleanFinishedDownloads() noexcept { cleanFlag.store (true); }

    void addListener (Listener* l);
    void removeListener (Listener* l);

    bool isThreadRunning() const { return webThread.isThreadRunning(); }

    /** Only http and https addresses with a host are ever opened. */
    static bool isAllowedURL (const juce::URL& url);

    /** The two addresses isOnline tries, in order (a setting; any widely reachable pair). */
    static void setOnlineCheckAddresses (const juce::StringArray& addresses);
    static juce::StringArray getOnlineCheckAddresses();

private:
    struct WebThread : public juce::Thread
    {
        explicit WebThread (GlobalServer& p) : juce::Thread ("Server Thread"), parent (p) {}
        void run() override;

        /** Ends a connection that is being opened or read (any thread). */
        void cancelCurrentStream();

        /** The request's stream, ended by the watchdog when the deadline (a millisecond
            counter value) passes; endRequest answers whether it was. */
        void beginRequest (juce::WebInputStream* stream, double deadlineMs);
        bool endRequest();

        /** Called by the watchdog: cancels the request's stream once its deadline has passed. */
        void cancelIfLate();

        GlobalServer& parent;
        juce::WaitableEvent notify;
        juce::CriticalSection streamLock;
        juce::WebInputStream* currentStream = nullptr;
        CurlGet* currentProbe = nullptr; // a download asking for the status of its file
        double deadline = 0.0;
        bool timedOut = false;
    };

    /** Watches the request the "Server Thread" is reading: its reads block until data comes, so
        only another thread can end one that trickles. */
    struct Watchdog : public juce::Thread
    {
        explicit Watchdog (WebThread& w) : juce::Thread ("Server Watchdog"), web (w) {}
        void run() override;
        WebThread& web;
    };

    bool isAudioRunning() const;
    bool isCallbackLive (const WeakCallbackHolder& h);
    void downloadsPass();
    void requestsPass();
    juce::String readAnswer (juce::WebInputStream& stream, juce::int64 limit, bool& tooLarge);
    void sendQueueChanged (int numQueued);
    void sendDownloadQueueChanged (int numDownloads);

    mutable juce::CriticalSection downloadLock, queueLock, listenerLock, urlLock;
    juce::ReferenceCountedArray<ScriptingObjects::ScriptDownloadObject> downloads;
    juce::ReferenceCountedArray<PendingCallback> pendingCallbacks;
    juce::Array<juce::WeakReference<Listener>> listeners;
    juce::URL baseURL;
    juce::String extraHeader;
    std::atomic<bool> cleanFlag { false };
    std::atomic<juce::int64> maxAnswerBytes { defaultMaximumAnswerBytes };
    std::atomic<int> readTimeoutMs { defaultReadTimeoutMs };
    const int maxParallelDownloads = 1;

    WebThread webThread { *this };
    Watchdog watchdog { webThread };

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalServer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalServer)
};
} // namespace ovra
