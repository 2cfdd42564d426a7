// The "Download" object against a loopback HTTP server on 127.0.0.1, driven by the global server's
// "Server Thread": whole files, throttled callbacks, resuming with a range request (honoured,
// ignored, answered wrongly or not at all), a target that is already complete, stop, resume and
// abort in the middle of a transfer.
#include "tests/scripting/api/LoopbackHttpServer.h"
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "scripting/api/ScriptDownloadObject.h"

#include <memory>

namespace DownloadObjectTest
{
using namespace ovra;
using namespace ovra::test;

constexpr int smallSize = 1000;
constexpr int slowSize = 96 * 32768; // about 2 s: the server thread takes up to 500 ms to act on a stop

std::shared_ptr<const juce::MemoryBlock> makeResource (int size)
{
    auto m = std::make_shared<juce::MemoryBlock> ((size_t) size);

    for (int i = 0; i < size; ++i)
        static_cast<char*> (m->getData())[i] = (char) ('a' + (i * 7 + i / 26) % 26);

    return m;
}

const juce::MemoryBlock& smallResource()
{
    static const auto r = makeResource (smallSize);
    return *r;
}

const juce::MemoryBlock& slowResource()
{
    static const auto r = makeResource (slowSize);
    return *r;
}

/** The first byte of "Range: bytes=A-B", or -1. */
juce::int64 rangeStartOf (const LoopbackHttpServer::Request& r)
{
    for (const auto& line : juce::StringArray::fromLines (r.headers))
        if (line.startsWithIgnoreCase ("Range: bytes="))
            return line.fromFirstOccurrenceOf ("=", false, false).upToFirstOccurrenceOf ("-", false, false).getLargeIntValue();

    return -1;
}

LoopbackHttpServer::Answer partOf (const juce::MemoryBlock& whole, juce::int64 from)
{
    LoopbackHttpServer::Answer a;
    a.data = std::make_shared<const juce::MemoryBlock> (static_cast<const char*> (whole.getData()) + from, whole.getSize() - (size_t) from);

    if (from > 0)
    {
        a.status = 206;
        a.headers = "Content-Range: bytes " + juce::String (from) + "-" + juce::String ((juce::int64) whole.getSize() - 1) + "/"
                    + juce::String ((juce::int64) whole.getSize()) + "\r\n";
    }

    return a;
}

LoopbackHttpServer::Answer answerFor (const LoopbackHttpServer::Request& r)
{
    const auto path = r.target.upToFirstOccurrenceOf ("?", false, false);
    const auto from = juce::jmax ((juce::int64) 0, rangeStartOf (r));

    if (path == "/file")
        return partOf (smallResource(), from);

    if (path == "/slow")
    {
        auto a = partOf (slowResource(), from);
        a.chunkBytes = 32768;
        a.chunkDelayMs = 20;
        return a;
    }

    if (path == "/ignores")
        return partOf (smallResource(), 0);

    if (path == "/wrongstart")
    {
        auto a = partOf (smallResource(), 0);

        if (from > 0)
        {
            a.status = 206;
            a.headers = "Content-Range: bytes 0-999/1000\r\n";
        }

        return a;
    }

    if (path == "/nolength")
    {
        auto a = partOf (smallResource(), 0);
        a.noContentLength = true;
        return a;
    }

    if (path == "/moved" || path == "/tofile")
    {
        LoopbackHttpServer::Answer a;
        a.status = 302;
        a.body = {};
        a.headers = "Location: " + juce::String (path == "/moved" ? "/file" : "file:///etc/passwd") + "\r\n";
        return a;
    }

    LoopbackHttpServer::Answer missing;
    missing.status = 404;
    return missing;
}

/** A tree with audio running, the loopback server as base URL and `log`, which the download's
    function fills with the status text of every call. */
struct DownloadFixture
{
    DownloadFixture()
    {
        EXPECT_TRUE (t.compile ("var log = []; var d; var home = FileSystem.getFolder(FileSystem.UserHome);").result.wasOk());
        t.at.block (512);
        t.run ("Server.setBaseURL(\"" + http.getBaseURL() + "\");");
    }

    juce::File folder() const { return t.home.temp.dir; }
    juce::File target() const { return folder().getChildFile ("target.bin"); }

    void download (const juce::String& path)
    {
        ASSERT_TRUE (t.run ("d = Server.downloadFile(\"" + path + "\", 0, home.getChildFile(\"target.bin\"),"
                            " function() { log.push(this.getStatusText()); });")
                         .wasOk());
    }

    juce::String status() { return t.eval ("d.getStatusText()").toString(); }

    /** Until the status reads so and, when it is an end, the function has heard of it. */
    bool waitFor (const juce::String& text, int timeoutMs = 15000)
    {
        const bool ok = pumpUntil ([&] { return status() == text && t.eval ("log.length > 0 ? log[log.length - 1] : \"\"").toString() == text; }, timeoutMs);
        return ok;
    }

    juce::StringArray callLog() { return juce::StringArray::fromTokens (t.eval ("log.join(\",\")").toString(), ",", ""); }

    juce::int64 data (const char* name) { return (juce::int64) t.eval ("d.data." + juce::String (name)); }

    /** The files in the folder besides the target (a sibling left behind would show). */
    int numOtherFiles() const { return folder().getNumberOfChildFiles (juce::File::findFiles) - (target().existsAsFile() ? 1 : 0); }

    juce::MemoryBlock targetBytes() const
    {
        juce::MemoryBlock m;
        target().loadFileAsData (m);
        return m;
    }

    LoopbackHttpServer http { answerFor }; // outlives the tree, whose downloads talk to it
    ApiScriptTree t;
};

TEST (DownloadObject, ANewDownloadWaitsAndOnlyAStartedOneStops)
{
    AudioTestController mc;
    ApiProbedProcessor p (&mc, "s");
    ScriptingObjects::ScriptDownloadObject d (&p, juce::URL ("http://127.0.0.1:1/x"), juce::File ("/tmp/never/x.bin"), {});

    EXPECT_EQ (d.getStatusText(), "Waiting");
    EXPECT_FALSE (d.isRunning());
    EXPECT_EQ (d.getProgress(), 0.0);
    EXPECT_EQ (d.getDownloadSpeed(), 0);
    EXPECT_FALSE (d.stop());
    EXPECT_EQ (d.getStatusText(), "Waiting");
    EXPECT_TRUE (d.resume());

    // An abort before the start is kept: the download can no longer be resumed and never starts.
    EXPECT_FALSE (d.abort());
    EXPECT_FALSE (d.resume());
    d.start();
    EXPECT_EQ (d.getStatusText(), "Completed");
    EXPECT_FALSE (d.resume());
}

TEST (DownloadObject, AFileArrivesWholeWithAtMostOneProgressCallEvery100Ms)
{
    for (const auto& [path, resource] : { std::pair<const char*, const juce::MemoryBlock*> { "file", &smallResource() }, { "slow", &slowResource() } })
    {
        SCOPED_TRACE (path);
        DownloadFixture f;
        const auto begin = juce::Time::getMillisecondCounter();
        f.download (path);
        ASSERT_TRUE (f.waitFor ("Completed"));
        const auto elapsedMs = juce::Time::getMillisecondCounter() - begin;

        EXPECT_TRUE (f.targetBytes() == *resource);
        EXPECT_EQ (f.numOtherFiles(), 0);
        EXPECT_EQ (f.data ("numDownloaded"), (juce::int64) resource->getSize());
        EXPECT_EQ (f.data ("numTotal"), (juce::int64) resource->getSize());
        EXPECT_EQ (f.t.eval ("d.data.success"), juce::var (true));
        EXPECT_EQ (f.t.eval ("d.getProgress()"), juce::var (1.0));
        EXPECT_EQ (f.t.eval ("d.getDownloadSpeed()"), juce::var (0));

        // The start, the progress calls, then one call at the end.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        const auto log = f.callLog();
        const int progressCalls = log.size() - 2;
        EXPECT_GE (progressCalls, 0);
        EXPECT_LE (progressCalls, (int) (elapsedMs / 100) + 1) << "in " << elapsedMs << " ms";
    }
}

TEST (DownloadObject, ResumingFromThe400BytesOnDisk)
{
    struct Case
    {
        const char* path;
        bool success;
        double progress;
    };

    // A 206 from byte 400 is appended; a 200 (the range ignored) restarts the target; a 206 from
    // elsewhere, a 404 or an answer without a length leave the 400 bytes as they were.
    const Case cases[] = {
        { "file", true, 1.0 }, { "ignores", true, 1.0 }, { "wrongstart", false, 0.4 }, { "missing", false, 0.0 }, { "nolength", false, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        DownloadFixture f;
        const juce::MemoryBlock head (smallResource().getData(), 400);
        ASSERT_TRUE (f.target().replaceWithData (head.getData(), head.getSize()));

        f.download (c.path);
        ASSERT_TRUE (f.waitFor ("Completed"));

        EXPECT_EQ (f.t.eval ("d.data.success"), juce::var (c.success));
        EXPECT_EQ (f.numOtherFiles(), 0);
        EXPECT_TRUE (f.targetBytes() == (c.success ? smallResource() : head));

        const auto requests = f.http.getRequests();

        if (c.success)
        {
            ASSERT_EQ (requests.size(), 2);
            EXPECT_TRUE (requests[1].headers.contains ("Range: bytes=400-1000")) << requests[1].headers;
            EXPECT_EQ (f.data ("numTotal"), smallSize);
            EXPECT_EQ (f.data ("numDownloaded"), smallSize);
        }

        EXPECT_DOUBLE_EQ ((double) f.t.eval ("d.getProgress()"), c.progress);

        if (! c.success)
        {
            // Nothing was written: one call, at the end.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
            EXPECT_EQ (f.callLog().joinIntoString (","), "Completed");
        }
    }
}

TEST (DownloadObject, AnswersThatEndWithoutATransfer)
{
    // A complete target is reported at once; a failing status ends the download with one call.
    for (const bool complete : { true, false })
    {
        SCOPED_TRACE (complete);
        DownloadFixture f;

        if (complete)
        {
            ASSERT_TRUE (f.target().replaceWithData (smallResource().getData(), smallResource().getSize()));
        }

        f.download (complete ? "file" : "missing");
        ASSERT_TRUE (f.waitFor ("Completed"));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        EXPECT_EQ (f.callLog().joinIntoString (","), "Completed");
        EXPECT_EQ (f.http.getNumRequests(), 1);
        EXPECT_EQ (f.t.eval ("d.data.finished"), juce::var (true));
        EXPECT_EQ (f.t.eval ("d.data.success"), juce::var (complete));
        EXPECT_EQ (f.data ("numTotal"), 0);
        EXPECT_EQ (f.data ("numDownloaded"), 0);
        EXPECT_EQ (f.t.eval ("d.getProgress()"), juce::var (complete ? 1.0 : 0.0));
        EXPECT_EQ (f.target().existsAsFile(), complete);
        EXPECT_EQ (f.numOtherFiles(), 0);
        EXPECT_EQ (f.t.eval ("d.resume()"), juce::var (false));
    }
}

TEST (DownloadObject, RedirectsAreFollowedToWebAddressesOnly)
{
    // A redirect on the same server is followed; one to a local file is never opened.
    for (const bool toWeb : { true, false })
    {
        SCOPED_TRACE (toWeb);
        DownloadFixture f;
        f.download (toWeb ? "moved" : "tofile");
        ASSERT_TRUE (f.waitFor ("Completed"));

        EXPECT_EQ (f.t.eval ("d.data.success"), juce::var (toWeb));

        if (toWeb)
        {
            EXPECT_EQ (f.targetBytes(), smallResource());
        }
        else
        {
            EXPECT_FALSE (f.targetBytes().toString().contains ("root:")) << "the local file was copied";
        }
    }
}

TEST (DownloadObject, StoppedTwiceAndResumedTheFileEndsWhole)
{
    DownloadFixture f;
    f.download ("slow");

    juce::int64 stoppedAt = 0;

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (pumpUntil ([&] { return f.status() == "Downloading" && f.data ("numDownloaded") > stoppedAt + 16384; }, 15000));
        EXPECT_GT ((juce::int64) f.t.eval ("d.getDownloadSpeed()"), 0);
        EXPECT_EQ (f.t.eval ("d.stop()"), juce::var (true));
        ASSERT_TRUE (f.waitFor ("Paused"));

        // The bytes that arrived are in the target, none in a sibling.
        EXPECT_EQ (f.numOtherFiles(), 0);
        const auto size = f.target().getSize();
        EXPECT_GT (size, stoppedAt);
        EXPECT_LT (size, slowSize);
        EXPECT_EQ (f.t.eval ("d.isRunning()"), juce::var (false));
        EXPECT_EQ (f.t.eval ("d.data.success"), juce::var (false));
        EXPECT_EQ (f.t.eval ("d.stop()"), juce::var (false));
        stoppedAt = size;

        EXPECT_EQ (f.t.eval ("d.resume()"), juce::var (true));
    }

    ASSERT_TRUE (f.waitFor ("Completed"));
    EXPECT_TRUE (f.targetBytes() == slowResource());
    EXPECT_EQ (f.numOtherFiles(), 0);
    EXPECT_EQ (f.t.eval ("d.data.success"), juce::var (true));

    // The last transfer asked for the rest from where the second stop left it.
    const auto requests = f.http.getRequests();
    ASSERT_FALSE (requests.isEmpty());
    EXPECT_EQ (rangeStartOf (requests.getLast()), stoppedAt);
}

TEST (DownloadObject, AnAbortedTransferLeavesNoFileAndCannotResume)
{
    DownloadFixture f;
    f.download ("slow");

    ASSERT_TRUE (pumpUntil ([&] { return f.status() == "Downloading" && f.data ("numDownloaded") > 0; }, 15000));
    EXPECT_EQ (f.t.eval ("d.abort()"), juce::var (true));
    ASSERT_TRUE (f.waitFor ("Paused"));

    EXPECT_FALSE (f.target().exists());
    EXPECT_EQ (f.numOtherFiles(), 0);
    EXPECT_EQ (f.t.eval ("d.resume()"), juce::var (false));
    EXPECT_EQ (f.t.eval ("d.data.finished"), juce::var (true));
    EXPECT_EQ (f.t.eval ("d.data.success"), juce::var (false));
}

TEST (DownloadObject, AFullDiskEndsTheDownloadAsFailed)
{
    // Every write to /dev/full fails as on a full disk: the transfer must not report success for
    // bytes that never reached the file, whichever write of the body fails.
    const juce::File full ("/dev/full");

    if (! full.exists())
        GTEST_SKIP() << "no /dev/full";

    for (const char* path : { "/file", "/slow" })
    {
        SCOPED_TRACE (path);
        LoopbackHttpServer http { answerFor };
        ScriptingObjects::ScriptDownloadObject::Ptr d (
            new ScriptingObjects::ScriptDownloadObject (nullptr, juce::URL (http.getBaseURL() + path), full, {}));

        d->start();
        ASSERT_TRUE (pumpUntil ([&] { return d->isFinished(); }, 15000));

        EXPECT_LT (d->getProgress(), 1.0); // 1 once a download has succeeded
        EXPECT_EQ (http.getNumRequests(), 2); // the status, then the transfer
    }
}
} // namespace DownloadObjectTest
