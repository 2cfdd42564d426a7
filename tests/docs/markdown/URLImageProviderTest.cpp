// The web image provider against a loopback server of the test's own: a good picture is kept and
// scaled, a stalled answer is given up at the provider's own time-out, an HTML body and bodies over
// the size limit give nothing and leave no file (so the next call asks again), and paths out of the
// image folder and schemes other than http and https are refused before anything is asked.
#include "docs/markdown/MarkdownImageProviders.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace URLImageProviderTest
{
using namespace ovra;
using Outcome = MarkdownParser::URLImageProvider::Outcome;

juce::MemoryBlock pngOf (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** Answers GET requests on 127.0.0.1, one connection at a time, by path. Bounded: it serves
    until it is destroyed, and each answer ends when the client goes. */
class LoopbackServer : public test::LoopbackHttpServer
{
public:
    LoopbackServer() : LoopbackHttpServer ("loopback image server") { startServer(); }
    ~LoopbackServer() override { stopServer(); }

    std::atomic<int> requests { 0 };

    /** What the last streamed answer had written when the client went: at least what it read. */
    std::atomic<juce::int64> streamed { 0 };

private:
    void answer (juce::StreamingSocket& c, const juce::String& path) override
    {
        ++requests;

        if (path.endsWith ("/good.png"))
            send (c, "200 OK", "image/png", pngOf (400, 200));
        else if (path.endsWith ("/page.png"))
            send (c, "200 OK", "text/html", textBlock ("<html><body>No picture here</body></html>"));
        else if (path.endsWith ("/missing.png"))
            send (c, "404 Not Found", "image/png", pngOf (10, 10));
        else if (path.endsWith ("/stalled.png"))
            stall (c);
        else if (path.endsWith ("/declared-oversize.png"))
            stream (c, true);
        else if (path.endsWith ("/oversize.png"))
            stream (c, false);
        else
            send (c, "404 Not Found", "text/plain", textBlock ("no"));
    }

    static juce::MemoryBlock textBlock (const char* text) { return { text, strlen (text) }; }

    /** The header and a few bytes of a picture, then nothing until the client gives up. */
    void stall (juce::StreamingSocket& c)
    {
        const auto png = pngOf (400, 200);
        writeHeader (c, "200 OK", "image/png", (juce::int64) png.getSize());
        writeAll (c, png.getData(), 16);

        while (! threadShouldExit())
        {
            if (c.waitUntilReady (true, 50) > 0 && c.read (&buffer, 1, false) <= 0)
                return; // the client went
        }
    }

    /** A PNG header followed by 40 MB, with or without its length declared; ends when the client
        goes. */
    void stream (juce::StreamingSocket& c, bool declareLength)
    {
        constexpr juce::int64 total = (juce::int64) 40 * 1024 * 1024;
        writeHeader (c, "200 OK", "image/png", declareLength ? total : -1);
        juce::HeapBlock<char> chunk (65536, true);
        const auto png = pngOf (10, 10);
        memcpy (chunk.get(), png.getData(), 16);

        for (juce::int64 sent = 0; sent < total && ! threadShouldExit(); sent += 65536)
        {
            if (! writeAll (c, chunk.get(), 65536))
                return;

            streamed = sent + 65536;
        }
    }

    char buffer = 0;
};

MarkdownLink webLink (const juce::String& address)
{
    // Made by hand: a link text's second ":" (the port) would go to the extra text.
    MarkdownLink link;
    link.type = MarkdownLink::WebLink;
    link.url = address;
    return link;
}

/** Every file below the folder, hidden ones included. */
juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
        names.add (f.getRelativePathFrom (folder));

    names.sort (false);
    return names;
}

struct Fixture : ::testing::Test
{
    Fixture()
    {
        // Requests to the loopback server go straight to it, never through a proxy of the machine.
        unsetenv ("http_proxy");
    }

    test::ScopedTempDir temp;
    juce::File folder { temp.dir.getChildFile ("web images") };
    LoopbackServer server;
};

TEST_F (Fixture, AGoodPictureIsKeptAndScaledAndTheKeptFileIsReadLater)
{
    ASSERT_TRUE (server.listening);
    MarkdownParser::URLImageProvider provider (folder, nullptr);
    EXPECT_TRUE (folder.isDirectory()) << "made by the constructor";

    const auto link = webLink (server.address ("/images/good.png"));
    const auto image = provider.getImage (link, 200.0f);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    EXPECT_EQ (provider.getLastOutcome(), Outcome::downloaded);
    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "images/good.png" })) << "no temporary file left";
    EXPECT_EQ (provider.getLocalFile (link), folder.getChildFile ("images/good.png"));

    EXPECT_EQ (provider.getImage (link, 1000.0f).getWidth(), 400);
    EXPECT_EQ (provider.getLastOutcome(), Outcome::fromFile);
    EXPECT_EQ (server.requests.load(), 1);
}

TEST_F (Fixture, BodiesThatAreNoPictureOrTooLargeGiveNothingLeaveNoFileAndAreAskedAgain)
{
    ASSERT_TRUE (server.listening);
    MarkdownParser::URLImageProvider provider (folder, nullptr);

    int expectedRequests = 0;

    for (const auto* path : { "/page.png", "/missing.png", "/declared-oversize.png", "/oversize.png" })
    {
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            server.streamed = 0;
            EXPECT_FALSE (provider.getImage (webLink (server.address (path)), 200.0f).isValid()) << path;

            // Where the machine (or a sanitizer) is too slow to carry the limit's bytes within the
            // time-out, giving up on time is the right answer; once the limit was reached, only
            // the size refusal is.
            if (juce::String (path).contains ("oversize") && provider.getLastOutcome() == Outcome::timedOut)
                EXPECT_LT (server.streamed.load(), MarkdownParser::URLImageProvider::maxDownloadBytes) << path;
            else
                EXPECT_EQ (provider.getLastOutcome(), Outcome::downloadFailed) << path;

            EXPECT_EQ (filesBelow (folder), juce::StringArray()) << path;
            EXPECT_EQ (server.requests.load(), ++expectedRequests) << path << ": a failed download is tried again";
        }
    }
}

TEST_F (Fixture, PathsOutOfTheFolderAndOtherSchemesAreRefusedUnasked)
{
    ASSERT_TRUE (server.listening);
    MarkdownParser::URLImageProvider provider (folder, nullptr);

    struct Case
    {
        juce::String address;
        Outcome outcome;
    };

    const Case cases[] = { { server.address ("/../escape.png"), Outcome::pathRefused },
                           { server.address ("/images/../../../escape.png"), Outcome::pathRefused },
                           { server.address ("/"), Outcome::pathRefused },
                           { "file:///etc/hostname", Outcome::notAWebLink },
                           { "ftp://127.0.0.1:" + juce::String (server.port) + "/good.png", Outcome::notAWebLink },
                           { "httpx://127.0.0.1:" + juce::String (server.port) + "/good.png", Outcome::notAWebLink } };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (provider.getImage (webLink (c.address), 200.0f).isValid()) << c.address;
        EXPECT_EQ (provider.getLastOutcome(), c.outcome) << c.address;
    }

    // Links the parser makes from such texts are no web links at all.
    EXPECT_FALSE (provider.getImage (MarkdownLink::createWithoutRoot ("file:///etc/hostname"), 200.0f).isValid());
    EXPECT_FALSE (provider.getImage (MarkdownLink::createWithoutRoot ("ftp://example.com/a.png"), 200.0f).isValid());
    EXPECT_EQ (provider.getLastOutcome(), Outcome::notAWebLink);

    EXPECT_EQ (server.requests.load(), 0);
    EXPECT_FALSE (temp.dir.getChildFile ("escape.png").exists());
    EXPECT_EQ (filesBelow (folder), juce::StringArray());
}

TEST_F (Fixture, AStalledAnswerIsGivenUpAtTheProvidersTimeOut)
{
    ASSERT_TRUE (server.listening);
    MarkdownParser::URLImageProvider provider (folder, nullptr);
    EXPECT_EQ (MarkdownParser::URLImageProvider::downloadTimeoutMs, 5000);

    EXPECT_FALSE (provider.getImage (webLink (server.address ("/stalled.png")), 200.0f).isValid());
    EXPECT_EQ (provider.getLastOutcome(), Outcome::timedOut);
    EXPECT_EQ (filesBelow (folder), juce::StringArray()) << "the partial download is not kept";
}
} // namespace URLImageProviderTest
