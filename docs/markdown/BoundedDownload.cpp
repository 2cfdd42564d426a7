#include "docs/markdown/BoundedDownload.h"

#include <memory>

namespace ovra
{
BoundedDownload::BoundedDownload (const juce::String& threadName, const juce::URL& u, int connectionTimeoutMs,
                                  juce::int64 limit, const juce::File& file, ProgressFunction p)
    : juce::Thread (threadName), url (u), connectionTimeout (connectionTimeoutMs), maxBytes (limit), target (file),
      progress (std::move (p))
{
}

BoundedDownload::~BoundedDownload()
{
    cancel();
    stopThread (-1);
}

void BoundedDownload::cancel()
{
    signalThreadShouldExit();
    const juce::ScopedLock sl (streamLock);
    cancelled = true;

    if (stream != nullptr)
        stream->cancel();
}

void BoundedDownload::run()
{
    succeeded = fetch();
    done.signal();
}

bool BoundedDownload::fetch()
{
    juce::WebInputStream s (url, false);
    s.withConnectionTimeout (connectionTimeout);

    {
        const juce::ScopedLock sl (streamLock);

        if (cancelled)
            return false;

        stream = &s;
    }

    const auto ok = read (s);

    const juce::ScopedLock sl (streamLock);
    stream = nullptr;
    return ok && ! cancelled;
}

bool BoundedDownload::read (juce::WebInputStream& s)
{
    if (! s.connect (nullptr) || threadShouldExit())
        return false;

    const auto status = s.getStatusCode();
    const auto total = s.getTotalLength();

    if (status < 200 || status >= 300 || total > maxBytes)
        return false;

    std::unique_ptr<juce::OutputStream> out;

    if (target != juce::File())
    {
        // FileOutputStream appends: a left-over file would corrupt the new one.
        if (! target.deleteFile())
            return false;

        auto fileOut = std::make_unique<juce::FileOutputStream> (target);

        if (! fileOut->openedOk())
            return false;

        out = std::move (fileOut);
    }
    else
    {
        out = std::make_unique<juce::MemoryOutputStream> (body, false);
    }

    // A read returns when its buffer is full: small reads keep the progress moving on a slow
    // connection.
    constexpr int chunk = 8192;
    juce::HeapBlock<char> buffer (chunk);
    juce::int64 received = 0;

    while (! threadShouldExit())
    {
        if (total >= 0 && received == total)
            break;

        const auto n = s.read (buffer.get(), chunk);

        if (n < 0 || s.isError())
            return false;

        if (n == 0)
        {
            if (s.isExhausted())
                break;

            continue;
        }

        received += n;

        if (received > maxBytes || ! out->write (buffer.get(), (size_t) n))
            return false;

        if (progress)
            progress (received, total);
    }

    out->flush();

    if (auto* f = dynamic_cast<juce::FileOutputStream*> (out.get()))
        if (f->getStatus().failed())
            return false;

    return ! threadShouldExit() && (total < 0 || received == total);
}
} // namespace ovra
