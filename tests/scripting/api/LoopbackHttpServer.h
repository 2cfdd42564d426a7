#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the web tests: one connection at a time on its own
// thread, every request recorded (method, target, headers), answers chosen by a function of the
// target. It records how many requests were being answered at once.

#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace ovra::test
{
class LoopbackHttpServer : public juce::Thread
{
public:
    struct Request
    {
        juce::String method, target, headers;
    };

    struct Answer
    {
        int status = 200;
        juce::String body = "{}";
        int delayMs = 0;
        bool hang = false; ///< accept and never answer

        std::shared_ptr<const juce::MemoryBlock> data; ///< sent instead of body when set
        juce::String headers;                          ///< more header lines, each ending "\r\n"
        bool noContentLength = false;                  ///< the body runs until the connection closes
        int chunkBytes = 0, chunkDelayMs = 0;          ///< the body in pieces, a pause after each
    };

    using Responder = std::function<Answer (const Request&)>;

    explicit LoopbackHttpServer (Responder r) : juce::Thread ("Loopback HTTP"), responder (std::move (r))
    {
        // Loopback requests never go through a proxy of the machine that runs the tests.
        for (const char* name : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
            unsetenv (name);

        // A client that closes early (a request that only wants the status) must not end the
        // test program when the server writes on.
        std::signal (SIGPIPE, SIG_IGN);

        for (int p = 18080; p < 18200 && port == 0; ++p)
            if (listener.createListener (p, "127.0.0.1"))
                port = p;

        startThread();
    }

    ~LoopbackHttpServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);

        // The connection threads use this object: wait for them.
        while (liveConnections.load() > 0)
            juce::Thread::sleep (5);
    }

    juce::String getBaseURL() const { return "http://127.0.0.1:" + juce::String (port); }
    int getPort() const noexcept { return port; }

    juce::Array<Request> getRequests() const
    {
        const juce::ScopedLock sl (lock);
        return requests;
    }

    int getNumRequests() const
    {
        const juce::ScopedLock sl (lock);
        return requests.size();
    }

    int getMaxConcurrent() const noexcept { return maxConcurrent.load(); }

    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> s (listener.waitForNextConnection());

            if (s == nullptr)
                continue;

            // Each connection on its own thread, so that overlapping requests would show.
            ++liveConnections;
            std::thread ([this, socket = std::shared_ptr<juce::StreamingSocket> (s.release())] { serve (*socket); }).detach();
        }
    }

private:
    void serve (juce::StreamingSocket& s)
    {
        juce::String text;
        char buffer[4096];

        while (! text.contains ("\r\n\r\n"))
        {
            if (s.waitUntilReady (true, 2000) != 1)
                break;

            const int n = s.read (buffer, (int) sizeof (buffer), false);

            if (n <= 0)
                break;

            text += juce::String (juce::CharPointer_UTF8 (buffer), (size_t) n);
        }

        // The reads above left the socket non-blocking; writes of a long body must wait instead.
        s.read (buffer, 0, true);

        if (text.isEmpty())
        {
            --liveConnections;
            return;
        }

        Request r;
        const auto firstLine = text.upToFirstOccurrenceOf ("\r\n", false, false);
        r.method = firstLine.upToFirstOccurrenceOf (" ", false, false);
        r.target = firstLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
        r.headers = text.fromFirstOccurrenceOf ("\r\n", false, false).upToFirstOccurrenceOf ("\r\n\r\n", false, false);

        {
            const juce::ScopedLock sl (lock);
            requests.add (r);
        }

        const auto answer = responder (r);

        const int now = ++answering;
        for (int seen = maxConcurrent.load(); now > seen && ! maxConcurrent.compare_exchange_weak (seen, now);)
        {
        }

        if (answer.hang)
        {
            while (! threadShouldExit() && s.isConnected())
                juce::Thread::sleep (20);
        }
        else
        {
            if (answer.delayMs > 0)
                juce::Thread::sleep (answer.delayMs);

            const auto body = answer.data != nullptr ? answer.data
                                                     : std::make_shared<const juce::MemoryBlock> (answer.body.toRawUTF8(), answer.body.getNumBytesAsUTF8());
            auto head = "HTTP/1.1 " + juce::String (answer.status) + " X\r\nContent-Type: application/json\r\n";

            if (! answer.noContentLength)
                head << "Content-Length: " << juce::String ((juce::int64) body->getSize()) << "\r\n";

            head << answer.headers << "Connection: close\r\n\r\n";
            s.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());

            const size_t piece = answer.chunkBytes > 0 ? (size_t) answer.chunkBytes : (size_t) 65536;

            for (size_t done = 0; done < body->getSize() && ! threadShouldExit();)
            {
                const auto n = juce::jmin (piece, body->getSize() - done);

                // A write may take only part of the piece while the client is behind.
                for (size_t written = 0; written < n;)
                {
                    const int w = s.write (static_cast<const char*> (body->getData()) + done + written, (int) (n - written));

                    if (w <= 0)
                        return finishConnection (s);

                    written += (size_t) w;
                }

                done += n;

                if (answer.chunkDelayMs > 0 && done < body->getSize())
                    juce::Thread::sleep (answer.chunkDelayMs);
            }
        }

        finishConnection (s);
    }

    void finishConnection (juce::StreamingSocket& s)
    {
        --answering;
        s.close();
        --liveConnections;
    }

    Responder responder;
    juce::StreamingSocket listener;
    int port = 0;
    juce::CriticalSection lock;
    juce::Array<Request> requests;
    std::atomic<int> answering { 0 }, maxConcurrent { 0 }, liveConnections { 0 };
};
} // namespace ovra::test
