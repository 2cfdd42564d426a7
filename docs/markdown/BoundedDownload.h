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
    above its limit (declared or counted), a short body, a write that fails and a cancel.

    Redirects are followed here, not by curl (whose default follows them to ftp and anywhere): at
    most maxRedirects, each only to http or https and only on the first address's host; any other
    ends the download with its reason. */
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

    static constexpr int maxRedirects = 5;

    /** Whether a redirect from one address to the other is followed: http or https, same host. */
    static bool isAllowedRedirect (const juce::URL& from, const juce::URL& to);

    /** The CRC-32 of the bytes (ISO 3309, as zlib and PNG compute it): the hash a documentation
        server names for each cache file it serves. */
    static juce::uint32 crc32 (const void* data, size_t size) noexcept;

    /** Why the download failed (empty after success); read after done. */
    juce::String getFailure() const;

    /** Signalled when the download has ended, whichever way. */
    juce::WaitableEvent done;
    std::atomic<bool> succeeded { false };

    /** The body, when no file was given; read after done. */
    juce::MemoryBlock body;

private:
    void run() override;
    bool fetch();
    bool fetchOnce (const juce::URL& address, juce::URL& redirect);
    bool read (juce::WebInputStream& s);
    bool fail (const juce::String& reason);

    const juce::URL url;
    const int connectionTimeout;
    const juce::int64 maxBytes;
    const juce::File target;
    const ProgressFunction progress;
    juce::CriticalSection streamLock;
    juce::WebInputStream* stream = nullptr;
    bool cancelled = false;
    juce::String failure;

    JUCE_DECLARE_NON_COPYABLE (BoundedDownload)
};
} // namespace ovra
