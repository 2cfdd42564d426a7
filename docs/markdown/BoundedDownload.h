#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace ovra
{
/** One GET on a thread of its own, so that whoever waits for it can look at its own stop request
    while the server takes its time and can cancel the stream at once (JUCE's download task
    connects on the calling thread and keeps what any status code answered). The body goes to a
    file (replaced, never appended to) or into memory. It fails on a status other than 2xx, a body
    above its limit (declared or counted), a short body, a write that fails and a cancel. */
class BoundedDownload : public juce::Thread
{
public:
    /** Told the bytes received so far and the declared total (-1 when unknown), on the download's
        thread. */
    using ProgressFunction = std::function<void (juce::int64 received, juce::int64 total)>;

    /** A file of juce::File() keeps the body in memory (body). */
    BoundedDownload (const juce::String& threadName, const juce::URL& url, int connectionTimeoutMs, juce::int64 maxBytes,
                     const juce::File& target, ProgressFunction progress = {});

    /** Cancels and waits for the thread. */
    ~BoundedDownload() override;

    /** Any thread: asks the thread to stop and cancels a stream that is open. */
    void cancel();

    /** Signalled when the download has ended, whichever way. */
    juce::WaitableEvent done;
    std::atomic<bool> succeeded { false };

    /** The body, when no file was given; read after done. */
    juce::MemoryBlock body;

private:
    void run() override;
    bool fetch();
    bool read (juce::WebInputStream& s);

    const juce::URL url;
    const int connectionTimeout;
    const juce::int64 maxBytes;
    const juce::File target;
    const ProgressFunction progress;
    juce::CriticalSection streamLock;
    juce::WebInputStream* stream = nullptr;
    bool cancelled = false;

    JUCE_DECLARE_NON_COPYABLE (BoundedDownload)
};
} // namespace ovra
