#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace ovra
{
/** One HTTP or HTTPS GET through libcurl, run to its end by the thread that calls perform, its
    body handed on in pieces as large as libcurl's receive buffer (512 KB). juce::WebInputStream
    takes a select and a transfer step per piece of at most 16 KB and moves what it buffered down
    on every read; a download of a large file spends most of its time there.

    The session is set up as juce::WebInputStream sets up its own: up to five redirects, curl's
    user agent, the connection timeout also as the time allowed below 100 bytes per second; TLS
    peer and host verification stay on (libcurl's defaults, set explicitly). Only http and https
    are ever opened, redirects included.

    perform on one thread; cancel from any. */
class CurlGet
{
public:
    /** Receives the answer, on the thread that performs. */
    struct Receiver
    {
        virtual ~Receiver() = default;

        /** The final answer's status and headers are in: called once, before its first body byte,
            or when the transfer ends without a body. False refuses the body (the transfer ends). */
        virtual bool begin (const CurlGet& answer) = 0;

        /** A piece of the body; false ends the transfer. */
        virtual bool write (const void* data, size_t numBytes) = 0;
    };

    /** extraHeaders: lines "Name: value", separated by newlines (may be empty). */
    CurlGet (const juce::URL& url, const juce::String& extraHeaders, int connectionTimeoutMs);
    ~CurlGet();

    /** Blocking. True when the answer came to its end without an error (whatever its status);
        false on a failed connection, a refused or failed write, an error of the transfer or a
        cancel. */
    bool perform (Receiver& receiver);

    /** Makes a running or later perform return soon, with false (any thread). */
    void cancel() noexcept;

    bool isCancelled() const noexcept { return cancelled.load(); }

    /** Whether an answer's headers arrived. */
    bool hasAnswer() const noexcept { return answered; }

    int getStatusCode() const noexcept { return statusCode; }

    /** The answer's Content-Length, or -1 when it states none. */
    juce::int64 getTotalLength() const noexcept { return totalLength; }

    /** The final answer's headers (names compared without case). */
    const juce::StringPairArray& getResponseHeaders() const noexcept { return headers; }

private:
    struct Session;

    static size_t headerCallback (char* data, size_t size, size_t count, void* self);
    static size_t writeCallback (char* data, size_t size, size_t count, void* self);

    bool beginAnswer();

    std::unique_ptr<Session> session;
    Receiver* receiver = nullptr;
    std::atomic<bool> cancelled { false };
    bool answered = false, begun = false, accepted = false, headersComplete = false;
    int statusCode = 0;
    juce::int64 totalLength = -1;
    juce::StringPairArray headers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurlGet)
};
} // namespace ovra
