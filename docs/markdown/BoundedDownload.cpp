/*
 * Downloads one address on its own thread, into a file or into memory, with a limit on the bytes
 * and on the redirects. The thread goes from run to fetch, which calls fetchOnce for each address
 * in turn, and read copies the body of a successful answer. Another thread may cancel at any
 * moment: streamLock guards the current stream, the cancelled flag and the failure text that both
 * sides use. The result is set before the done event is signalled.
 */
#include "docs/markdown/BoundedDownload.h"

#include <array>
#include <memory>
#include <utility>

namespace ovra
{
BoundedDownload::BoundedDownload (const juce::String& threadName, const juce::URL& u, int connectionTimeoutMs,
                                  juce::int64 limit, const juce::File& file, ProgressFunction p)
    : juce::Thread (threadName), url (u), connectionTimeout (connectionTimeoutMs), maxBytes (limit), target (file),
      progress (std::move (p))
{
}

// Cancelling first ends a connect or read that blocks; the wait then has no time limit, because
// the thread uses this object's members until it returns.
BoundedDownload::~BoundedDownload()
{
    cancel();
    stopThread (-1);
}

void BoundedDownload::cancel()
{
    signalThreadShouldExit();
    const juce::ScopedLock sl (streamLock);
    // Remembered for the gap between two streams: a cancel that finds no stream is still seen by
    // fetchOnce before it connects.
    cancelled = true;

    if (stream != nullptr)
        stream->cancel();
}

void BoundedDownload::run()
{
    succeeded = fetch();
    done.signal();
}

// The table-driven CRC-32 known from zip and PNG, least significant bit first. The table is built
// once, on the first call, and entry n is the effect of byte n after eight shifts. For size 0 no
// byte is read and the result is 0.
juce::uint32 BoundedDownload::crc32 (const void* data, size_t size) noexcept
{
    static const auto table = [] {
        std::array<juce::uint32, 256> t {};

        for (juce::uint32 n = 0; n < 256; ++n)
        {
            auto c = n;

            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;

            t[n] = c;
        }

        return t;
    }();

    juce::uint32 crc = 0xffffffffu;
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);

    return ~crc;
}

juce::String BoundedDownload::getFailure() const
{
    const juce::ScopedLock sl (streamLock);
    return failure;
}

// Keeps the first reason, so a later, more general failure cannot hide the cause. The result is
// false so that callers can return it directly.
bool BoundedDownload::fail (const juce::String& reason)
{
    const juce::ScopedLock sl (streamLock);

    if (failure.isEmpty())
        failure = reason;

    return false;
}

// Only the same host is accepted, ignoring case; a subdomain counts as another host.
bool BoundedDownload::isAllowedRedirect (const juce::URL& from, const juce::URL& to)
{
    const auto scheme = to.getScheme().toLowerCase();
    return (scheme == "http" || scheme == "https") && to.getDomain().equalsIgnoreCase (from.getDomain());
}

bool BoundedDownload::fetch()
{
    auto address = url;

    for (int redirects = 0;; ++redirects)
    {
        juce::URL next;

        if (fetchOnce (address, next))
            return true;

        if (next.isEmpty())
            return false;

        // Tested after the request, so maxRedirects redirects are followed and one more request
        // than that can be made: with a maximum of 2, the third answer may not redirect again.
        if (redirects == maxRedirects)
            return fail ("more than " + juce::String (maxRedirects) + " redirects");

        if (! isAllowedRedirect (url, next))
            return fail ("a redirect to " + next.toString (false) + " is not followed (only http and https on "
                         + url.getDomain() + ")");

        // Moved: juce::URL's copy assignment hands memcpy a null pointer for an empty body.
        address = std::move (next);
    }
}

// Makes one request. False means failure or redirect, and fetch goes on only when the redirect
// address is not empty.
bool BoundedDownload::fetchOnce (const juce::URL& address, juce::URL& redirect)
{
    juce::WebInputStream s (address, false);
    s.withConnectionTimeout (connectionTimeout);
    // The stream follows none itself, so each redirect comes back to fetch and passes
    // isAllowedRedirect.
    s.withNumRedirectsToFollow (0);

    {
        const juce::ScopedLock sl (streamLock);

        if (cancelled)
            return false;

        stream = &s;
    }

    // Connects outside the lock: cancel needs that lock to interrupt a connect that blocks.
    auto ok = s.connect (nullptr) && ! threadShouldExit();

    if (ok)
    {
        const auto status = s.getStatusCode();

        if (status >= 300 && status < 400)
        {
            // The address the server names, relative to the one asked when it is not absolute.
            const auto location = s.getResponseHeaders().getValue ("Location", {}).trim();
            // A port is kept only when the address names one: "/a" asked from port 8080 stays on
            // port 8080.
            const auto origin = address.getScheme() + "://" + address.getDomain()
                                + (address.getPort() > 0 ? ":" + juce::String (address.getPort()) : juce::String());
            redirect = juce::URL (location.contains ("://") ? location : origin + (location.startsWith ("/") ? "" : "/") + location);
            ok = location.isNotEmpty() ? false : fail ("a redirect without an address");
        }
        else
        {
            ok = read (s);
        }
    }
    else if (! threadShouldExit())
    {
        fail ("no connection to " + address.getDomain());
    }

    const juce::ScopedLock sl (streamLock);
    // Cleared under the lock before the local stream is destroyed, so cancel never reaches a dead
    // one.
    stream = nullptr;

    if (cancelled)
    {
        // Emptied so that fetch stops here instead of asking the next address.
        redirect = {};
        return false;
    }

    return ok;
}

bool BoundedDownload::read (juce::WebInputStream& s)
{
    const auto status = s.getStatusCode();
    const auto total = s.getTotalLength();

    if (status < 200 || status >= 300)
        return fail ("the server answered " + juce::String (status));

    // An unknown length is negative and passes here; the count in the loop then enforces the
    // limit.
    if (total > maxBytes)
        return fail ("the file is larger than " + juce::String (maxBytes) + " bytes");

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
        // With a known length the loop ends without another read, which could wait on a connection
        // kept open.
        if (total >= 0 && received == total)
            break;

        const auto n = s.read (buffer.get(), chunk);

        if (n < 0 || s.isError())
            return fail ("the connection failed");

        if (n == 0)
        {
            if (s.isExhausted())
                break;

            continue;
        }

        received += n;

        // Checked before the write, so the target never receives more than maxBytes.
        if (received > maxBytes)
            return fail ("the file is larger than " + juce::String (maxBytes) + " bytes");

        if (! out->write (buffer.get(), (size_t) n))
            return fail ("the file could not be written");

        if (progress)
            progress (received, total);
    }

    // The file stream writes its buffered rest here, so its status is final only afterwards.
    out->flush();

    if (auto* f = dynamic_cast<juce::FileOutputStream*> (out.get()))
        if (f->getStatus().failed())
            return false;

    if (! threadShouldExit() && total >= 0 && received != total)
        return fail ("the file ended after " + juce::String (received) + " of " + juce::String (total) + " bytes");

    return ! threadShouldExit();
}
} // namespace ovra
