// The "Server" object and the global server's "Server Thread", against a loopback HTTP server the
// tests start on 127.0.0.1: request addresses, the queue and its order, answers, headers,
// downloads, refused schemes, isOnline and shutting down mid-request.
#include "tests/scripting/api/LoopbackHttpServer.h"
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "scripting/api/GlobalServer.h"
#include "scripting/api/ScriptDownloadObject.h"
#include "scripting/api/ScriptingApiServer.h"

#include <memory>

namespace ServerObjectTest
{
using namespace ovra;
using namespace ovra::test;

// Chooses the answer by path alone: the query is cut off first, so "/first?a=1&b=x" is handled as
// "/first". A path without a branch of its own gets an object that echoes the path, so a test can
// tell which request an answer belongs to.
LoopbackHttpServer::Answer answerFor (const LoopbackHttpServer::Request& r)
{
    LoopbackHttpServer::Answer a;
    const auto path = r.target.upToFirstOccurrenceOf ("?", false, false);

    if (path == "/array")
        a.body = "[1, 2]";
    else if (path == "/text")
        a.body = "plain words";
    else if (path == "/slow")
    {
        // The delay holds this request open while others wait behind it, so requests sent side by
        // side would show up in getMaxConcurrent().
        a.delayMs = 150;
        a.body = "{\"slow\": true}";
    }
    else if (path == "/hang")
        a.hang = true;
    else if (path.startsWith ("/file"))
    {
        // Keeps a download running long enough for a test to see it in that state and join it. The
        // body names the path, so the files of two downloads can be told apart.
        a.delayMs = 400;
        a.body = "content of " + path;
    }
    else if (path == "/big")
        a.body = "[\"" + juce::String::repeatedString ("x", 300000) + "\"]";
    else if (path == "/trickle")
    {
        // About 60 s for the whole answer, a byte at a time.
        a.body = "[\"" + juce::String::repeatedString ("x", 600) + "\"]";
        // The gap between two bytes stays well below a read time-out of 500 ms, so only a limit on
        // the whole answer can end this request early.
        a.chunkBytes = 1;
        a.chunkDelayMs = 100;
    }
    else if (path == "/drip")
    {
        // 5 bytes a second: JUCE's connection gives up on it after 10 s, long before the deadline.
        a.body = "[\"" + juce::String::repeatedString ("x", 600) + "\"]";
        // The 604 characters would need about 120 s at this pace, so the answer is still
        // incomplete when the connection gives up.
        a.chunkBytes = 1;
        a.chunkDelayMs = 200;
    }
    else if (path == "/wide")
        a.body = "[" + juce::String::repeatedString ("0,", 60000) + "0]"; // 120 kB, about 1 MB once read
    else if (path == "/empty")
        a.body = "";
    else if (path == "/deep")
        a.body = juce::String::repeatedString ("[", 100000);
    else if (path == "/missing")
    {
        // The body is valid JSON, so the status alone marks the failure.
        a.status = 404;
        a.body = "{}";
    }
    else
        a.body = "{\"path\": \"" + path + "\"}";

    return a;
}

// Reaches the server that the tree's scripts use, so that tests can set its limits and read its
// queue from C++.
GlobalServer& globalServerOf (ApiScriptTree& t)
{
    return *dynamic_cast<GlobalServer*> (t.mc.getJavascriptThreadPool().getGlobalServer());
}

/** A tree with audio running (the thread sends only then) and the loopback server. */
struct ServerFixture
{
    // Leaves the script with an empty log array. The callbacks of the requests push to it, and the
    // tests poll its length to learn that answers have arrived.
    ServerFixture()
    {
        tree = std::make_unique<ApiScriptTree>();
        EXPECT_TRUE (tree->compile ("var log = [];").result.wasOk());
        tree->at.block (512);
    }

    ApiScriptTree& t() { return *tree; }

    // Declared before the tree and therefore destroyed after it, so the loopback server still
    // exists while the tree shuts its server thread down.
    LoopbackHttpServer http { answerFor };
    std::unique_ptr<ApiScriptTree> tree;
};

TEST (ServerObject, Constants)
{
    ServerFixture f;
    EXPECT_EQ (f.t().eval ("[Server.StatusNoConnection, Server.StatusOK, Server.StatusNotFound, Server.StatusServerError,"
                           " Server.StatusAuthenticationFail].join(\",\")")
                   .toString(),
               "0,200,404,500,403");
}

TEST (ServerObject, RequestAddressesFromSubUrlAndParameters)
{
    AudioTestController mc;
    GlobalServer server (&mc);

    auto* params = new juce::DynamicObject();
    // b is set before a and the expected address keeps that order, so parameters are not sorted by
    // name. The space has to arrive as %20.
    params->setProperty ("b", "x y");
    params->setProperty ("a", 1);
    const juce::var object (params);

    struct Case
    {
        const char* base;
        const char* sub;
        juce::var parameters;
        const char* expected;
    };

    // Exactly one slash joins base and sub address, whether neither or both bring one, and an
    // empty sub address adds none. Parameters that are not an object, here an array and the number
    // 5, add no query.
    const Case cases[] = {
        { "http://h/api", "items", object, "http://h/api/items?b=x%20y&a=1" },
        { "http://h/api/", "/items", juce::var(), "http://h/api/items" },
        { "http://h/api", "items", juce::var (juce::Array<juce::var> { 1, 2 }), "http://h/api/items" },
        { "http://h/api", "", 5, "http://h/api" },
    };

    for (const auto& c : cases)
    {
        server.setBaseURL (c.base);
        EXPECT_EQ (server.getWithParameters (c.sub, c.parameters).toString (true), c.expected) << c.base << " " << c.sub;
    }

    // The scheme is compared without regard to case, and an http address without a host is refused
    // as well.
    for (const auto& [url, allowed] : { std::pair { "http://h/x", true }, { "HTTPS://h/x", true }, { "file:///etc/passwd", false },
                                        { "ftp://h/x", false }, { "http://", false }, { "data:text/plain,x", false } })
        EXPECT_EQ (GlobalServer::isAllowedURL (juce::URL (url)), allowed) << url;
}

TEST (ServerObject, NothingIsSentBeforeTheBaseUrlThenRequestsGoOutInOrder)
{
    ServerFixture f;
    auto& t = f.t();

    // Queued before any base URL: kept, not sent; its address has no host, so it is answered as
    // no connection once the thread runs.
    t.run ("Server.setServerCallback(function(busy) { Probe.record(busy); });"
           "Server.callWithGET(\"early\", 0, function(status, r) { log.push(\"early:\" + status); });"
           "Server.callWithGET(\"early2\", 0, function(status, r) { log.push(\"early2:\" + status); });");
    EXPECT_EQ (globalServerOf (t).getNumPendingCallbacks(), 2);
    // Gives the server thread 300 ms in which it could wrongly start; the queue must still hold
    // both requests afterwards.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_FALSE (globalServerOf (t).isThreadRunning());
    EXPECT_EQ (globalServerOf (t).getNumPendingCallbacks(), 2);

    // Setting the base URL sets the queue going. The log ends up with six entries: the two early
    // requests and the four here that have a function. The POST whose callback is not a function
    // is dropped, so it neither logs nor reaches the server.
    t.run ("Server.setBaseURL(\"" + f.http.getBaseURL() + "/\");"
           "Server.callWithGET(\"first\", {a: 1, b: \"x\"}, function(status, r) { log.push(status + \":\" + r.path); });"
           "Server.callWithGET(\"/slow\", [1, 2], function(status, r) { log.push(status + \":\" + r.slow); });"
           "Server.callWithPOST(\"never\", {}, \"not a function\");"
           "Server.callWithGET(\"array\", 0, function(status, r) { log.push(status + \":\" + r.length + \":\" + Array.isArray(r)); });"
           "Server.callWithGET(\"text\", 0, function(status, r) { log.push(status + \":\" + (r.error.length > 0)); });");
    ASSERT_TRUE (pumpUntil ([&] { return t.eval ("log.length") == juce::var (6); }, 10000));

    // The script's true is joined as 1, hence "200:2:1" for the array of two elements. The plain
    // text is not JSON, so it is reported as 500 with an error text although the server answered
    // 200.
    EXPECT_EQ (t.eval ("log.join(\"|\")").toString(), "early:0|early2:0|200:/first|200:1|200:2:1|500:1");

    const auto requests = f.http.getRequests();
    // Four and not six: the early requests were answered with status 0 without reaching the
    // loopback server.
    ASSERT_EQ (requests.size(), 4);
    EXPECT_EQ (requests[0].target, "/first?a=1&b=x");
    // The array [1, 2] passed as parameters leaves no query behind.
    EXPECT_EQ (requests[1].target, "/slow");
    EXPECT_EQ (requests[2].target, "/array");
    EXPECT_EQ (requests[3].target, "/text");
    EXPECT_EQ (f.http.getMaxConcurrent(), 1);

    // The server callback: busy when the first request was queued (not for the second), idle
    // once the queue was worked off.
    const bool idle = pumpUntil ([&] { return t.p->probe.size() >= 2 && ! (bool) t.p->probe.get().getLast().value; });
    const auto busy = t.p->probe.get();

    // Asserted first because the wait also guarantees two records, which the indexed reads below
    // depend on.
    ASSERT_TRUE (idle);
    EXPECT_EQ (busy[0].value, juce::var (true));
    EXPECT_EQ (busy.getLast().value, juce::var (false));

    // Busy changes have to reach the script on the scripting thread, whichever thread caused them.
    for (const auto& r : busy)
        EXPECT_EQ (r.threadKind, (int) MainController::KillStateHandler::ScriptingThread);
}

TEST (ServerObject, TheExtraHeaderIsSentButNeverLogged)
{
    ServerFixture f;
    auto& t = f.t();
    // Empties the console first, so that the check at the end sees only what setting the header
    // and sending the request print.
    t.takeConsoleMessages();

    t.run ("Server.setHttpHeader(\"X-Token: s3cr3t\"); Server.setBaseURL(\"" + f.http.getBaseURL() + "\");"
           "Server.callWithPOST(\"post\", {q: 1}, function(status, r) { log.push(status); });");
    ASSERT_TRUE (pumpUntil ([&] { return t.eval ("log.length") == juce::var (1); }, 10000));

    const auto requests = f.http.getRequests();
    ASSERT_EQ (requests.size(), 1);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_TRUE (requests[0].headers.contains ("X-Token: s3cr3t"));
    EXPECT_FALSE (t.takeConsoleMessages().joinIntoString ("\n").contains ("s3cr3t"));
}

TEST (ServerObject, AnswersStopAtTheSizeLimitAndTheReadTimeOutAndHeadersCannotAddLines)
{
    ServerFixture f;
    auto& t = f.t();
    auto& server = globalServerOf (t);
    // The defaults are checked before they are lowered. With 200000 bytes the 300004 bytes of /big
    // are too many, and 500 ms cut /trickle off after a few of its bytes.
    EXPECT_EQ (server.getMaximumAnswerBytes(), (juce::int64) 64 * 1024 * 1024);
    EXPECT_EQ (server.getReadTimeout(), 30000);
    server.setMaximumAnswerBytes (200000);
    server.setReadTimeout (500);

    // Port 0 lets the system pick a free port. Closing the socket again leaves a port number on
    // which nothing is expected to listen.
    juce::StreamingSocket closed;
    ASSERT_TRUE (closed.createListener (0, "127.0.0.1"));
    const auto closedPort = closed.getBoundPort();
    closed.close();

    // A header with a line break would send a header of its own: refused, the old one stays.
    t.takeConsoleMessages();
    t.run ("Server.setHttpHeader(\"X-Probe: 1\"); Server.setHttpHeader(\"X-Probe: 1\\r\\nX-Injected: yes\");");
    EXPECT_TRUE (t.takeConsoleMessages().joinIntoString ("\n").contains ("setHttpHeader: a header with a line break (CR or LF) is refused"));

    // Builds a callback that logs name, status and either the error text or the whole answer as
    // JSON. The type check is needed because only failed answers carry an error string.
    auto record = [] (const char* name) {
        return juce::String ("function(status, r) { log.push(\"") + name + ":\" + status + \":\" + (typeof(r.error) == \"string\" ? r.error : JSON.stringify(r))); }";
    };

    // All five requests wait in one queue, with failing ones ahead of good ones, so the log also
    // shows that a failure does not hold up what follows.
    t.run ("Server.setBaseURL(\"" + f.http.getBaseURL() + "\");"
           "Server.callWithGET(\"big\", 0, " + record ("big") + ");"
           "Server.callWithGET(\"trickle\", 0, " + record ("trickle") + ");"
           "Server.callWithGET(\"deep\", 0, " + record ("deep") + ");"
           "Server.callWithGET(\"empty\", 0, " + record ("empty") + ");"
           "Server.callWithGET(\"after\", 0, " + record ("after") + ");");
    ASSERT_TRUE (pumpUntil ([&] { return t.eval ("log.length") == juce::var (5); }, 20000)) << t.eval ("log.join(\"|\")").toString();

    const auto log = juce::StringArray::fromTokens (t.eval ("log.join(\"|\")").toString(), "|", "");
    EXPECT_EQ (log[0], "big:413:The answer is larger than 200000 bytes");
    EXPECT_EQ (log[1], "trickle:408:The answer did not arrive within 500 ms");
    // The 100000 brackets stay below the limit of 200000 bytes, so this answer gets as far as the
    // parser and is refused there for its depth.
    EXPECT_EQ (log[2], "deep:500:JSON nested more than 256 levels deep is refused");
    // Line breaks and spaces are removed so that the comparison does not depend on how the JSON is
    // laid out. An empty body counts as success and gives an empty object.
    EXPECT_EQ (log[3].removeCharacters ("\r\n\t "), "empty:200:{}");
    EXPECT_EQ (log[4].removeCharacters ("\r\n\t "), "after:200:{\"path\":\"/after\"}") << "the queue moved on after the time-out";

    const auto requests = f.http.getRequests();
    ASSERT_GE (requests.size(), 1);
    EXPECT_TRUE (requests[0].headers.contains ("X-Probe: 1"));
    EXPECT_FALSE (requests[0].headers.contains ("X-Injected"));

    // An address nobody answers: the function gets the empty object.
    t.run ("Server.setBaseURL(\"http://127.0.0.1:" + juce::String (closedPort) + "\");"
           "Server.callWithGET(\"x\", 0, function(status, r) { log.push(\"closed:\" + status + \":\" + JSON.stringify(r) + \":\" + typeof(r)); });");
    // The log still holds the five earlier entries, so the answer to this request is the sixth, at
    // index 5.
    ASSERT_TRUE (pumpUntil ([&] { return t.eval ("log.length") == juce::var (6); }, 20000));
    EXPECT_EQ (t.eval ("log[5]").toString().removeCharacters ("\r\n\t "), "closed:0:{}:object");
}

TEST (ServerObject, AnAnswerCutOffSlowlyIsATimeOutAndTheSizeLimitHoldsForTheReadAnswer)
{
    ServerFixture f;
    auto& t = f.t();
    auto& server = globalServerOf (t);
    server.setMaximumAnswerBytes (200000);
    // 25 s is longer than the 10 s or so after which the connection gives up on /drip, so the
    // request ends by the broken-off answer and not by this deadline. That is why the error text
    // differs from the one for /trickle.
    server.setReadTimeout (25000);

    auto record = [] (const char* name) {
        return juce::String ("function(status, r) { log.push(\"") + name + ":\" + status + \":\" + (typeof(r.error) == \"string\" ? r.error : JSON.stringify(r))); }";
    };

    t.run ("Server.setBaseURL(\"" + f.http.getBaseURL() + "\");"
           "Server.callWithGET(\"drip\", 0, " + record ("drip") + ");"
           "Server.callWithGET(\"wide\", 0, " + record ("wide") + ");"
           "Server.callWithGET(\"array\", 0, " + record ("array") + ");");
    ASSERT_TRUE (pumpUntil ([&] { return t.eval ("log.length") == juce::var (3); }, 40000)) << t.eval ("log.join(\"|\")").toString();

    const auto log = juce::StringArray::fromTokens (t.eval ("log.join(\"|\")").toString(), "|", "");
    EXPECT_EQ (log[0], "drip:408:The answer stopped arriving before it was complete");
    // The text of 120003 bytes passes the limit of 200000. The values made from it take more
    // memory than that, so the refusal comes only at the second check.
    EXPECT_EQ (log[1], "wide:413:The answer is larger than 200000 bytes once read");
    EXPECT_EQ (log[2].removeCharacters ("\r\n\t "), "array:200:[1,2]");
}

TEST (ServerObject, OnlyHttpAndHttpsAreOpened)
{
    ServerFixture f;
    auto& t = f.t();
    // The same file that the script reaches through FileSystem.UserHome further down.
    const auto target = t.home.temp.dir.getChildFile ("x.txt");

    t.run ("Server.setBaseURL(\"file:///etc\");"
           "Server.callWithGET(\"passwd\", 0, function(status, r) { log.push(status + \":\" + JSON.stringify(r)); });");
    // A request with a refused scheme is still answered, with status 0 and an empty object, so a
    // script waiting for its callback is not left hanging.
    ASSERT_TRUE (pumpUntil ([&] { return t.eval ("log.length") == juce::var (1); }, 10000));
    EXPECT_EQ (t.eval ("log[0]").toString().removeCharacters ("\r\n\t "), "0:{}");

    t.run ("var target = FileSystem.getFolder(FileSystem.UserHome).getChildFile(\"x.txt\");");
    // A refused download differs from a refused GET: the call returns undefined at once and adds
    // nothing to the list of downloads.
    EXPECT_TRUE (t.eval ("Server.downloadFile(\"passwd\", 0, target, function() {})").isVoid());
    EXPECT_EQ (globalServerOf (t).getNumDownloads(), 0);
    EXPECT_FALSE (target.exists());
}

TEST (ServerObject, NothingIsSentWhileTheAudioIsNotRunning)
{
    // ServerFixture is not used here because its constructor already renders a block. The server
    // again comes before the tree, so it outlives it.
    LoopbackHttpServer http { answerFor };
    ApiScriptTree t; // no audio block yet: not initialised
    ASSERT_TRUE (t.compile ("var log = [];").result.wasOk());

    t.run ("Server.setBaseURL(\"" + http.getBaseURL() + "\"); Server.callWithGET(\"a\", 0, function(s, r) { log.push(s); });");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (700);
    EXPECT_EQ (http.getNumRequests(), 0);

    // One block releases the request that is already queued; the script does not have to ask
    // again.
    t.at.block (512);
    EXPECT_TRUE (pumpUntil ([&] { return t.eval ("log.length") == juce::var (1); }, 10000));
    EXPECT_EQ (http.getNumRequests(), 1);
}

TEST (ServerObject, DownloadsJoinByUrlAndRunOneAfterTheOther)
{
    ServerFixture f;
    auto& t = f.t();
    const auto folder = t.home.temp.dir;

    t.run ("var home = FileSystem.getFolder(FileSystem.UserHome);"
           "Server.setBaseURL(\"" + f.http.getBaseURL() + "\");"
           "var d1 = Server.downloadFile(\"file1\", 0, home.getChildFile(\"one.txt\"), function() { log.push(\"first\"); });"
           "var d2 = Server.downloadFile(\"file1\", 0, home.getChildFile(\"one.txt\"), function() { log.push(\"second:\" + this.getStatusText()); });"
           "var d3 = Server.downloadFile(\"file2\", 0, home.getChildFile(\"two.txt\"), function() {});");

    // d1 and d2 name the same address and target, so the second call returns the first download.
    // That makes two pending downloads from three calls.
    EXPECT_EQ (t.eval ("d1 == d2"), juce::var (true));
    EXPECT_EQ (t.eval ("d1 == d3"), juce::var (false));
    EXPECT_EQ (t.eval ("Server.getPendingDownloads().length"), juce::var (2));
    EXPECT_TRUE (t.eval ("Server.downloadFile(\"file3\", 0, home, function() {})").isVoid()); // a folder
    EXPECT_TRUE (t.eval ("Server.downloadFile(\"file3\", 0, \"x.txt\", function() {})").isVoid()); // no File

    // Joining a running download leaves its transfer alone.
    ASSERT_TRUE (pumpUntil ([&] { return t.eval ("d1.isRunning()") == juce::var (true); }, 10000));
    // A call that joins while bytes are on their way also gets d1 back. Inside the callback, this
    // is the download, which is how the status gets into the log.
    EXPECT_EQ (t.eval ("Server.downloadFile(\"file1\", 0, home.getChildFile(\"one.txt\"), function() { log.push(\"third:\" + this.getStatusText()); }) == d1"),
               juce::var (true));

    // A download writes into its target as the bytes arrive: the files are whole once both end.
    ASSERT_TRUE (pumpUntil ([&] { return t.eval ("d1.getStatusText() + d3.getStatusText()") == juce::var ("CompletedCompleted"); }, 10000));
    // The content must be there exactly once: a transfer restarted by the joining call must not
    // leave a doubled or partial file.
    EXPECT_EQ (folder.getChildFile ("one.txt").loadFileAsString(), "content of /file1");
    EXPECT_EQ (folder.getChildFile ("two.txt").loadFileAsString(), "content of /file2");
    EXPECT_EQ (f.http.getMaxConcurrent(), 1);

    const auto log = t.eval ("log.join(\"|\")").toString();
    // Looks for one entry instead of comparing the whole log, because the other functions may have
    // logged as well.
    EXPECT_TRUE (log.contains ("third:Completed")) << log;

    // A failing status leaves no file; cleaning drops finished downloads.
    t.run ("Server.downloadFile(\"missing\", 0, home.getChildFile(\"missing.txt\"), function() {});");
    // The two finished downloads stay in the list until they are cleaned, so this one is at index
    // 2. Its status text is "Completed" in spite of the 404, so the absence of the file is what
    // shows the failure.
    ASSERT_TRUE (pumpUntil ([&] { return t.eval ("Server.getPendingDownloads()[2].getStatusText()") == juce::var ("Completed"); }, 10000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (700);
    EXPECT_FALSE (folder.getChildFile ("missing.txt").exists());

    t.run ("Server.cleanFinishedDownloads();");
    EXPECT_TRUE (pumpUntil ([&] { return t.eval ("Server.getPendingDownloads().length") == juce::var (0); }, 5000));
}

TEST (ServerObject, IsOnlineTriesTheConfiguredAddresses)
{
    ServerFixture f;
    auto& t = f.t();
    // The addresses are static and shared by all servers, so they are put back at the end for the
    // tests that follow.
    const auto previous = GlobalServer::getOnlineCheckAddresses();

    juce::StreamingSocket closed;
    ASSERT_TRUE (closed.createListener (0, "127.0.0.1"));
    const auto closedAddress = "http://127.0.0.1:" + juce::String (closed.getBoundPort()) + "/";
    closed.close();

    // The first address has nothing listening, so true shows that the next one is tried after a
    // failure.
    GlobalServer::setOnlineCheckAddresses ({ closedAddress, f.http.getBaseURL() + "/online" });
    EXPECT_EQ (t.eval ("Server.isOnline()"), juce::var (true));

    // A file address does not count as being online, whether or not the file can be read.
    GlobalServer::setOnlineCheckAddresses ({ closedAddress, "file:///etc/passwd" });
    EXPECT_EQ (t.eval ("Server.isOnline()"), juce::var (false));

    // On the audio thread the answer is false at once, without a request.
    GlobalServer::setOnlineCheckAddresses ({ f.http.getBaseURL() + "/online" });
    const int before = f.http.getNumRequests();
    // Called from C++ on an object of its own, so that isOnline() runs directly inside the audio
    // callback.
    ScriptingApi::Server server (t.p);
    // Starts as true, so the false checked below must come from the call.
    bool online = true;
    t.at.call ([&] { online = server.isOnline(); });
    EXPECT_FALSE (online);
    EXPECT_EQ (f.http.getNumRequests(), before);

    GlobalServer::setOnlineCheckAddresses (previous);
}

TEST (ServerObject, ClosingMidRequestEndsTheServerThread)
{
    ServerFixture f;
    auto& t = f.t();

    t.run ("Server.setBaseURL(\"" + f.http.getBaseURL() + "\"); Server.callWithGET(\"hang\", 0, function(s, r) { log.push(s); });");
    // Waits until the request has reached the server, so that the tree is closed while the server
    // thread is waiting for an answer that never comes.
    ASSERT_TRUE (pumpUntil ([&] { return f.http.getNumRequests() == 1; }, 10000));

    const auto start = juce::Time::getMillisecondCounter();
    f.tree.reset();
    // The limit of 10 s is below the default read time-out of 30 s, so the test passes only if
    // closing interrupts the request instead of waiting it out. The unsigned difference stays
    // right even if the counter wraps around.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
}
} // namespace ServerObjectTest
