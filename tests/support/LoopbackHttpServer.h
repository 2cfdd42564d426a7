#pragma once

// A small HTTP server on 127.0.0.1 for tests of the engine's downloads: one connection at a time,
// each GET handed to the subclass with its path. Bounded: every answer ends when the client goes
// or the server is destroyed.

#include <juce_core/juce_core.h>

#include <csignal>
#include <memory>

namespace ovra::test
{
class LoopbackHttpServer : public juce::Thread
{
public:
    explicit LoopbackHttpServer (const juce::String& name) : juce::Thread (name)
    {
        // A client that hangs up while an answer is written must not end the test program.
        std::signal (SIGPIPE, SIG_IGN);
        listening = listener.createListener (0, "127.0.0.1");
        port = listener.getBoundPort();
    }

    /** Subclasses call stopServer in their destructor, before their own members go. */
    ~LoopbackHttpServer() override { stopServer(); }

    juce::String address (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (port) + path; }

    bool listening = false;
    int port = -1;

    /** Accepted sockets do not block: a full send buffer is waited for (a bounded number of times;
        a client that went stays unwritable or fails every write). */
    static bool writeAll (juce::StreamingSocket& c, const void* data, int size)
    {
        for (int tries = 0; tries < 100; ++tries)
        {
            if (c.waitUntilReady (false, 100) < 0)
                return false;

            if (c.write (data, size) == size)
                return true;
        }

        return false;
    }

    /** A length below 0 declares none. */
    static void writeHeader (juce::StreamingSocket& c, const juce::String& status, const char* type, juce::int64 length)
    {
        juce::String header ("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\n");

        if (length >= 0)
            header << "Content-Length: " << length << "\r\n";

        header << "Connection: close\r\n\r\n";
        writeAll (c, header.toRawUTF8(), (int) header.getNumBytesAsUTF8());
    }

    static void send (juce::StreamingSocket& c, const juce::String& status, const char* type, const juce::MemoryBlock& body)
    {
        writeHeader (c, status, type, (juce::int64) body.getSize());
        writeAll (c, body.getData(), (int) body.getSize());
    }

protected:
    /** Starts answering; call it at the end of the subclass's constructor. */
    void startServer() { startThread(); }

    void stopServer()
    {
        signalThreadShouldExit();
        waitForThreadToExit (10000);
        listener.close();
    }

    /** On the server's thread: answer the GET of this path (as the request line has it). */
    virtual void answer (juce::StreamingSocket& client, const juce::String& path) = 0;

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 50) <= 0)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr)
                continue;

            juce::String request;
            char buffer[2048];
            bool complete = true;

            while (! request.contains ("\r\n\r\n"))
            {
                const auto n = client->waitUntilReady (true, 2000) > 0 ? client->read (buffer, (int) sizeof (buffer), false) : -1;

                if (n <= 0)
                {
                    complete = false;
                    break;
                }

                request += juce::String::fromUTF8 (buffer, n);
            }

            if (complete)
                answer (*client, request.fromFirstOccurrenceOf ("GET ", false, false).upToFirstOccurrenceOf (" ", false, false));
        }
    }

    juce::StreamingSocket listener;
};
} // namespace ovra::test
