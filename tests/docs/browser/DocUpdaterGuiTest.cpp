// The documentation updater against a loopback server of the test's own that serves
// "cache/hash.json", "cache/content.dat" and "cache/images.dat" (or a slow, endless, truncated or
// oversized body): the outcome bits and the message of each case, what was downloaded, that a
// refused file leaves the installed file and its hash as they were (so the next update asks again),
// the stop during a download, addresses that are not http or https, the silent mode, the cache
// build's message, the HTML export's refusals and a good export's pages, and the dialog's controls
// and help buttons on the display (screenshots/DocUpdater.png).
#include "codec/zstd/ZCompressor.h"
#include "docs/browser/DocUpdater.h"
#include "docs/browser/ProjectDocDatabaseHolder.h"
#include "docs/export/DocumentationCache.h"
#include "docs/help/MarkdownHelpButton.h"
#include "docs/markdown/BoundedDownload.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/support/ZstdBombs.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>

namespace DocUpdaterGuiTest
{
using namespace ovra;
using test::pumpUntil;

// Builds a content cache as the tests serve or install it: an "Item" root with one page child,
// compressed without a dictionary. The tests count on equal names giving equal bytes, since they
// compare an installed file with the result of a second call instead of keeping the first block.
juce::MemoryBlock cacheFrame (const juce::String& pageName)
{
    juce::ValueTree root ("Item");
    juce::ValueTree page ("Item");
    page.setProperty ("TocString", pageName, nullptr);
    page.setProperty ("URL", "/" + pageName.toLowerCase(), nullptr);
    root.appendChild (page, nullptr);

    juce::MemoryBlock frame;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    // A failed compression is reported without ending the test, and the frame is returned as it
    // stands. When a later comparison of bytes or hashes fails too, look at this expectation
    // first.
    EXPECT_TRUE (compressor.compress (root, frame).wasOk());
    return frame;
}

// The counterpart for "images.dat". Its root type is "Images" where cacheFrame uses "Item", and
// the name goes in lower case into the image's address: "OldImages" becomes
// "/images/oldimages.png".
juce::MemoryBlock imagesFrame (const juce::String& name)
{
    juce::ValueTree root ("Images");
    juce::ValueTree image ("Image");
    image.setProperty ("URL", "/images/" + name.toLowerCase() + ".png", nullptr);
    root.appendChild (image, nullptr);

    juce::MemoryBlock frame;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    EXPECT_TRUE (compressor.compress (root, frame).wasOk());
    return frame;
}

/** A frame header claiming 4 GB of content, followed by one raw block of one byte. */
juce::MemoryBlock frameClaimingFourGigabytes()
{
    const juce::uint8 bytes[] = { 0x28, 0xb5, 0x2f, 0xfd, 0xe0, 0, 0, 0, 0, 1, 0, 0, 0, 0x09, 0, 0, 'x' };
    return { bytes, sizeof (bytes) };
}

juce::MemoryBlock textBlock (const juce::String& text)
{
    // The byte count leaves out the terminating zero, so a file installed from this block holds
    // exactly the text and can be compared with the string it came from.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** The hash a documentation server names for a cache file: the CRC-32 of its bytes. */
juce::int64 hashOf (const juce::MemoryBlock& bytes)
{
    // Kept in 64 bits because the value travels as a JSON number and is read back as juce::int64.
    // In a signed 32-bit integer a CRC of 0x80000000 or more would turn negative and no longer
    // match.
    return (juce::int64) BoundedDownload::crc32 (bytes.getData(), bytes.getSize());
}

// Serves both as the server's answer and as the installed "hash.json". It is a single line without
// a line break, which lets a test tell a file the updater has rewritten (with "\r\n" in it) from
// the one the test installed.
juce::String hashText (juce::int64 content, juce::int64 image)
{
    return "{ \"content-hash\": " + juce::String (content) + ", \"image-hash\": " + juce::String (image) + " }";
}

/** What the server answers for one path. */
struct Answer
{
    enum Kind
    {
        body,      // the bytes, with their length
        truncated, // the length of the bytes declared, half of them sent, then the connection closed
        slow,      // a declared megabyte, 1 kB every 20 ms until the client goes
        endless,   // no length, 64 kB chunks until the client goes (at most 1 GB)
        redirect   // 302 to the address the bytes hold
    };

    // A default Answer is a complete body of zero bytes. The kinds slow and endless make up their
    // own data and ignore the bytes.
    Kind kind = body;
    juce::MemoryBlock bytes;
};

/** Answers GET requests on 127.0.0.1, one connection at a time, by path; a path it has no answer
    for gets 404. Bounded: every answer ends when the client goes or the server is destroyed. */
class DocServer : public test::LoopbackHttpServer
{
public:
    // The server starts in this constructor's body, when the lock and both maps already exist,
    // because answer() uses them from the server's thread.
    DocServer() : LoopbackHttpServer ("loopback documentation server") { startServer(); }
    // Stopped here and not left to the base class: by the time a base destructor runs, the maps
    // and the lock that answer() works with are gone.
    ~DocServer() override { stopServer(); }

    // The final slash matters, since the updater's relative paths such as "cache/hash.json" are
    // appended to it. answer() cuts the "/docs/" part off again, so the maps are keyed by the
    // relative path.
    juce::URL base() const { return juce::URL ("http://127.0.0.1:" + juce::String (port) + "/docs/"); }

    // Replaces an earlier answer for the path and leaves the request counts alone, so a test can
    // change what is served between two updates and go on counting. The lock is needed because the
    // server's thread may be looking up an answer at that moment.
    void set (const juce::String& path, Answer a)
    {
        const juce::ScopedLock sl (lock);
        answers[path] = std::move (a);
    }

    void setBody (const juce::String& path, const juce::MemoryBlock& bytes) { set (path, { Answer::body, bytes }); }

    // The path is relative to "/docs/", as in set(). The count includes requests that were
    // answered with 404, and a path that was not asked for gives 0 without being added to the map.
    int requestsOf (const juce::String& path) const
    {
        const juce::ScopedLock sl (lock);
        const auto it = requests.find (path);
        return it == requests.end() ? 0 : it->second;
    }

    int totalRequests() const
    {
        const juce::ScopedLock sl (lock);
        int n = 0;

        for (const auto& [path, count] : requests)
            n += count;

        return n;
    }

    // Written by the server's thread and polled by the test's, hence atomic. They grow after a
    // chunk was written in full, so slowBytesSent moves in steps of 1024 and endlessBytesSent in
    // steps of 65536.
    std::atomic<juce::int64> slowBytesSent { 0 }, endlessBytesSent { 0 };

private:
    // Counts the request and copies its answer under the lock, then sends with the lock released.
    // A slow answer takes about 20 s, and holding the lock for that time would block set() and
    // requestsOf() on the test's thread.
    void answer (juce::StreamingSocket& c, const juce::String& requestPath) override
    {
        // "/docs/cache/hash.json" becomes "cache/hash.json". A request without "/docs/" gives an
        // empty path, which no test sets an answer for, so it ends in the 404 below.
        const auto path = requestPath.fromFirstOccurrenceOf ("/docs/", false, false);

        Answer a;
        bool known = false;

        {
            const juce::ScopedLock sl (lock);
            // Counted before the lookup and before the first byte is sent, so unknown paths count
            // as well, and so does a download that is broken off later.
            ++requests[path];

            if (auto it = answers.find (path); it != answers.end())
            {
                a = Answer (it->second); // a moved copy: MemoryBlock's copy assignment hands memcpy a null body
                known = true;
            }
        }

        if (! known)
        {
            writeHeader (c, "404 Not Found", 2);
            writeAll (c, "no", 2);
            return;
        }

        switch (a.kind)
        {
            case Answer::body:
                writeHeader (c, "200 OK", (juce::int64) a.bytes.getSize());
                writeAll (c, a.bytes.getData(), (int) a.bytes.getSize());
                break;

            case Answer::truncated:
                writeHeader (c, "200 OK", (juce::int64) a.bytes.getSize());
                // The header has promised the full size; the halving rounds down. For 101 bytes
                // the client is told 101 and gets 50, then the connection closes.
                writeAll (c, a.bytes.getData(), (int) a.bytes.getSize() / 2);
                break;

            case Answer::slow:
            {
                // The declared length equals what the loop sends at most, 1024 chunks of 1024
                // bytes. The client needs it to work out its progress.
                writeHeader (c, "200 OK", 1024 * 1024);
                char chunk[1024] = {};

                // At 20 ms a chunk the whole body takes at least 1024 * 20 ms, about 20 s, which
                // leaves the tests time to step in. The exit check lets the server's destructor
                // end the answer early.
                for (int i = 0; i < 1024 && ! threadShouldExit(); ++i)
                {
                    // A failed write means the client has gone. That is the normal end of this
                    // answer in the tests that stop a download, and the chunk is then not counted.
                    if (! writeAll (c, chunk, (int) sizeof (chunk)))
                        return;

                    slowBytesSent += (juce::int64) sizeof (chunk);
                    juce::Thread::sleep (20);
                }

                break;
            }

            // The address is put into the header as it is, so a test can give a full address or a
            // path on this host such as "/docs/cache/moved.dat".
            case Answer::redirect:
            {
                // Not as the first header: JUCE's curl backend drops the first line after the
                // status line (real servers begin with Date or Server).
                const auto header = "HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: " + a.bytes.toString()
                                    + "\r\nConnection: close\r\n\r\n";
                writeAll (c, header.toRawUTF8(), (int) header.getNumBytesAsUTF8());
                break;
            }

            case Answer::endless:
            {
                // The -1 stands for an unknown length: the client can't refuse the body by its
                // declared size and has to stop by counting what arrives.
                writeHeader (c, "200 OK", -1);
                juce::HeapBlock<char> chunk (65536, true);

                // 16384 chunks of 65536 bytes make 1 GB, the bound for a client that does not stop
                // reading. A client that stops shows here as a failed write.
                for (int i = 0; i < 16384 && ! threadShouldExit(); ++i)
                {
                    if (! writeAll (c, chunk.get(), 65536))
                        return;

                    endlessBytesSent += 65536;
                }

                break;
            }
        }
    }

    // Hides the base class's function of the same name and fixes the content type, so each answer
    // written through it is sent as plain bytes whatever the path's extension.
    static void writeHeader (juce::StreamingSocket& c, const juce::String& status, juce::int64 length)
    {
        LoopbackHttpServer::writeHeader (c, status, "application/octet-stream", length);
    }

    // Guards answers and requests, which the test's thread and the server's thread both use. The
    // two byte counters are atomics and do not need it.
    juce::CriticalSection lock;
    std::map<juce::String, Answer> answers;
    std::map<juce::String, int> requests;
};

/** A holder whose cache folder and root are a fresh folder, with a base address the test sets. */
struct TestHolder : MarkdownDatabaseHolder
{
    // No resolvers and no item generators are added, so what a test's database holds comes from
    // the cache files it installs and not from markdown pages.
    void installResolvers (MarkdownContentProcessor&) override {}
    void createItemGenerators (MarkdownDataBase&) override {}
    // Only the path is made here; the folder appears with the first install().
    // OnlyHttpAndHttpsAddressesAreFetched relies on that when it expects the folder not to exist
    // after a refused update.
    juce::File getCachedDocFolder() const override { return temp.dir.getChildFile ("Documentation"); }
    // The same folder as the cache, so the export tests put their "template" folder next to
    // "content.dat".
    juce::File getDatabaseRootDirectory() const override { return getCachedDocFolder(); }

    juce::File file (const juce::String& name) const { return getCachedDocFolder().getChildFile (name); }

    // Writes the bytes unchanged, with no conversion of line ends, because the tests compare files
    // and hashes byte for byte. Creates the folder first, as several tests delete it or start
    // without it.
    void install (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        getCachedDocFolder().createDirectory();
        EXPECT_TRUE (file (name).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // A file that is missing gives an empty block and no failure of its own; the comparison in the
    // test then reports it.
    juce::MemoryBlock bytesOf (const juce::String& name) const
    {
        juce::MemoryBlock b;
        file (name).loadFileAsData (b);
        return b;
    }

    test::ScopedTempDir temp;
};

// Records the holder's notifications. They can arrive after the dialog has gone, so a test that
// checks finished pumps the message loop until the expected number of entries is there.
struct UpdateListener : MarkdownDatabaseHolder::ServerUpdateListener
{
    void serverUpdateStarted() override { ++started; }
    void serverUpdateFinished (bool ok) override { finished.add (ok); }

    int started = 0;
    juce::Array<bool> finished;
};

/** Records the message windows instead of showing them. */
struct Messages : ModalDialogs::Handler
{
    struct Shown
    {
        juce::String title, text;
        int type;
    };

    // Returns at once where a real message window would wait for the user, so the updater runs on
    // to its end in a test without anybody at the screen.
    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        const juce::ScopedLock sl (lock);
        shown.push_back ({ title, text, type });
    }

    // Questions are answered with yes and a request for a name with an empty string, so neither
    // can hold up a test.
    bool askYesNo (const juce::String&, const juce::String&, int) override { return true; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    // Returns a copy made under the lock, so the caller can look through it while further messages
    // are being added.
    std::vector<Shown> all() const
    {
        const juce::ScopedLock sl (lock);
        return shown;
    }

    juce::CriticalSection lock;
    std::vector<Shown> shown;
};

// Looks at the direct children only and compares the component's name, not the text on the button.
// The nullptr for no match is a result that tests use: the silent dialog is expected to have no
// "OK".
juce::TextButton* buttonOf (juce::Component& c, const juce::String& name)
{
    for (auto* child : c.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getName() == name)
            return b;

    return nullptr;
}

/** What one update from the server ended with. */
struct Outcome
{
    // The -1 means that finishCallback has not run. It lies outside the updater's own values, the
    // lowest of which here is 0.
    int result = -1;
    std::vector<Messages::Shown> messages;
    // Stays false when the wait ran out. The other fields then say nothing about a finished
    // update, so tests check closed first.
    bool closed = false;
};

struct DocUpdaterServer : ::testing::Test
{
    DocUpdaterServer()
    {
        // Requests to the loopback server go straight to it, never through a proxy of the machine.
        unsetenv ("http_proxy");
        unsetenv ("HTTP_PROXY");
        unsetenv ("all_proxy");
        // The default address for the tests; some replace it with a server of their own or with an
        // address that must be refused.
        holder.setBaseURL (server.base());
        holder.addServerUpdateListener (&listener);
    }

    // The listener is a member declared after the holder and so is destroyed before it. It has to
    // leave the holder's list while both still exist.
    ~DocUpdaterServer() override { holder.removeServerUpdateListener (&listener); }

    /** A dialog on "Update docs from server", started with OK. */
    DocUpdater* start()
    {
        // The two flags are silent mode and editing mode. The dialog owns itself and is deleted
        // when its work ends, so the returned pointer holds only until then; callers that pump the
        // message loop keep a SafePointer beside it.
        auto* d = new DocUpdater (holder, false, false);
        // The result has to be fetched in this callback, while the dialog still exists. Afterwards
        // there is no object left to ask, so the value is kept in the fixture.
        d->finishCallback = [this, d] { lastResult = d->getResult(); };
        lastResult = -1;
        d->getComboBoxComponent ("action")->setSelectedItemIndex (DocUpdater::updateFromServerAction, juce::dontSendNotification);
        // Calls the dialog's handler directly as a click on "OK" would. No window has to be on the
        // display for this.
        d->buttonClicked (buttonOf (*d, "OK"));
        return d;
    }

    /** Runs an update to its end. bytesSent, when given, counts what the server has sent: the
        wait goes on while it grows (a large body takes long in a sanitizer build), and only
        20 s without a new byte count as a hang. */
    Outcome update (std::function<juce::int64()> bytesSent = {})
    {
        Messages messages;
        ModalDialogs::ScopedHandler scoped (messages);
        // Becomes null when the dialog is deleted, and that is the sign that the update has ended.
        juce::Component::SafePointer<juce::Component> watch (start());
        Outcome o;
        juce::int64 lastSent = -1;

        do
        {
            lastSent = bytesSent ? bytesSent() : 0;
            // The wait ends on either event, the dialog gone or more bytes sent, but closed
            // becomes true for the first only. If 65536 bytes were noted and 131072 are sent now,
            // closed is false and the loop starts another 20 s from the new count. With no growth
            // and the dialog still there, the loop ends with closed false. Without bytesSent there
            // is a single wait of 20 s.
            o.closed = pumpUntil ([&] { return watch == nullptr || (bytesSent && bytesSent() != lastSent); }, 20000)
                       && watch == nullptr;
        } while (! o.closed && bytesSent && bytesSent() != lastSent);

        // Read after the wait, because finishCallback stores the result while the message loop is
        // being pumped. After a timeout it is still the -1 set by start().
        o.result = lastResult;
        o.messages = messages.all();
        return o;
    }

    // Declared before the holder, so it is destroyed after it: the address the holder points to
    // keeps answering for as long as the holder exists.
    DocServer server;
    TestHolder holder;
    UpdateListener listener;
    int lastResult = -1;
};

TEST_F (DocUpdaterServer, ServerUpdateCases)
{
    ASSERT_TRUE (server.listening);
    const auto oldContent = cacheFrame ("Old");
    const auto oldImages = imagesFrame ("OldImages");
    const auto newContent = cacheFrame ("New");
    const auto newImages = imagesFrame ("NewImages");

    // A bit flipped in the middle of a good file: still a frame of a valid tree? Its bytes are
    // what the server's hash is checked against.
    auto flipped = newContent;
    // A single changed bit is certain to change a CRC-32, so the hash of the good file can't match
    // these bytes. The copy is altered and newContent stays intact for the other cases.
    static_cast<char*> (flipped.getData())[flipped.getSize() / 2] ^= 0x10;

    // One row of the table: what is installed, what the server states and serves, and what must
    // come of it. The two installed flags refer to the state after the update, so false means that
    // the old file must still be there.
    struct Case
    {
        const char* name;
        bool localImages;               // "images.dat" installed before
        Answer content;                 // the server's "content.dat"
        int serverContentHash;          // 1 = the installed one, 2 = that of the served bytes, 3 = another
        int serverImageHash;            // 1 = the installed one (the server serves it), 2 = the new one
        int result;
        const char* message;
        int messageType;
        int contentRequests, imageRequests;
        bool contentInstalled, imagesInstalled;
    };

    // The results are sums of bits: 4, plus 1 for the images and 2 for the content, so 7 is both
    // updated. 14 is 8 + 4 + 2 for refused content. In the fourth row refused content meets
    // updated images: 14 | 5 = 15, which has no message text. Where the content hash column is 2,
    // the stated hash fits the bytes set for the answer, so a served "not a cache" or an oversized
    // frame must be refused for what it contains and not for a wrong hash.
    const std::vector<Case> cases {
        { "equal hashes, both files there", true, { Answer::body, newContent }, 1, 1, 4, "Everything is up to date", 0, 0, 0, false, false },
        { "images.dat missing locally", false, { Answer::body, newContent }, 1, 1, 5, "Updated Image blob", 0, 0, 1, false, true },
        { "both newer", true, { Answer::body, newContent }, 2, 2, 7, "Updated Content and Image blob", 0, 1, 1, true, true },
        { "a corrupt content.dat, a good images.dat", true, { Answer::body, textBlock ("not a cache") }, 2, 2, 15, "", 3, 1, 1, false, true },
        { "an endless content.dat", true, { Answer::endless, {} }, 2, 1, 14, "The Content.dat file is corrupt", 3, 1, 0, false, false },
        { "a frame claiming 4 GB", true, { Answer::body, frameClaimingFourGigabytes() }, 2, 1, 14, "The Content.dat file is corrupt", 3, 1, 0, false, false },
        { "a truncated content.dat", true, { Answer::truncated, newContent }, 2, 1, 14, "The Content.dat file is corrupt", 3, 1, 0, false, false },
        { "a 64 kB frame of 2 GB", true, { Answer::body, test::rleFrame ((juce::uint64) 2048 * 1024 * 1024, true) }, 2, 1, 14, "The Content.dat file is corrupt", 3, 1, 0, false, false },
        { "a 1.3 MB frame declaring 40 GB", true, { Answer::body, test::rleFrame ((juce::uint64) 40960 * 1024 * 1024, true) }, 2, 1, 14, "The Content.dat file is corrupt", 3, 1, 0, false, false },
        { "a bit-flipped content.dat", true, { Answer::body, flipped }, 3, 1, 14, "The Content.dat file is corrupt", 3, 1, 0, false, false },
        { "a hash that names other bytes", true, { Answer::body, newContent }, 3, 1, 14, "The Content.dat file is corrupt", 3, 1, 0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from an empty folder, or a file that the previous case installed would
        // decide the result of this one.
        holder.getCachedDocFolder().deleteRecursively();
        holder.install ("content.dat", oldContent);

        if (c.localImages)
            holder.install ("images.dat", oldImages);

        // The image hash goes into "hash.json" even when "images.dat" is not installed. That is
        // the point of the second row: the hashes agree, and the file must be fetched all the same
        // because it is missing.
        const auto localContentHash = hashOf (oldContent), localImageHash = hashOf (oldImages);
        holder.install ("hash.json", textBlock (hashText (localContentHash, localImageHash)));

        // What the server states: the installed file's hash, that of the bytes it serves, or
        // that of the good file while it serves damaged bytes.
        const auto servedImages = c.serverImageHash == 1 ? oldImages : newImages;
        // For the value 3, suppose the good file hashes to 1000. When the flipped copy is served
        // the server states 1000, which its bytes don't have. When the good file itself is served,
        // 1000 would be right, so 1 is added and 1001 is stated.
        const auto serverContentHash = c.serverContentHash == 1   ? localContentHash
                                       : c.serverContentHash == 2 ? hashOf (c.content.bytes)
                                                                  : hashOf (newContent) + (c.content.bytes == newContent ? 1 : 0);
        const auto serverImageHash = hashOf (servedImages);

        DocServer fresh; // counts from zero
        holder.setBaseURL (fresh.base());
        fresh.setBody ("cache/hash.json", textBlock (hashText (serverContentHash, serverImageHash)));
        fresh.set ("cache/content.dat", c.content);
        fresh.setBody ("cache/images.dat", servedImages);

        // Capturing by reference is fine, since update() returns before the server goes. The
        // growing count keeps the wait alive for the endless body, which can take longer than 20 s
        // to reach the cap.
        const auto o = update ([&fresh] { return fresh.endlessBytesSent.load() + fresh.slowBytesSent.load(); });
        ASSERT_TRUE (o.closed);
        EXPECT_EQ (o.result, c.result);
        // Exactly one message, also when both files were handled: the update reports once at its
        // end and not once for each file.
        ASSERT_EQ (o.messages.size(), (size_t) 1);
        EXPECT_EQ (o.messages[0].title, "Update finished");
        EXPECT_EQ (o.messages[0].text, c.message);
        EXPECT_EQ (o.messages[0].type, c.messageType);
        EXPECT_EQ (fresh.requestsOf ("cache/content.dat"), c.contentRequests);
        EXPECT_EQ (fresh.requestsOf ("cache/images.dat"), c.imageRequests);

        // Refused or not asked for: the installed file byte for byte.
        EXPECT_EQ (holder.bytesOf ("content.dat"), c.contentInstalled ? newContent : oldContent);

        if (c.imagesInstalled)
        {
            EXPECT_EQ (holder.bytesOf ("images.dat"), servedImages);
        }
        else if (c.localImages)
        {
            EXPECT_EQ (holder.bytesOf ("images.dat"), oldImages);
        }

        // Downloads go into files with "temp" in their names, next to the installed ones. None may
        // remain, whether the download was installed or refused.
        EXPECT_TRUE (holder.getCachedDocFolder().findChildFiles (juce::File::findFiles, false, "*temp*").isEmpty());

        // An endless body is stopped soon after the cap, not read on (the socket buffers add a
        // little).
        EXPECT_LT (fresh.endlessBytesSent.load(), 2 * DocUpdater::maxDownloadBytes);

        // What is installed now is what "hash.json" says: a refused file keeps its old hash.
        const auto hashes = juce::JSON::parse (holder.file ("hash.json"));
        EXPECT_EQ ((juce::int64) hashes["content-hash"], c.contentInstalled ? serverContentHash : localContentHash);
        // The server's image hash holds for every row: where it differs from the installed one the
        // new images are installed, and otherwise the two are equal.
        EXPECT_EQ ((juce::int64) hashes["image-hash"], serverImageHash);
        // The test installed a file without line breaks, so finding one shows that the updater
        // wrote "hash.json" anew, even in the case where nothing had to be downloaded.
        EXPECT_TRUE (holder.file ("hash.json").loadFileAsString().contains ("\r\n"));

        // The server of this case ends with the loop's body, so the holder is pointed back to the
        // fixture's server, which lives on.
        holder.setBaseURL (server.base());
    }
}

TEST_F (DocUpdaterServer, ARefusedContentIsFetchedAgainByTheNextUpdate)
{
    const auto images = imagesFrame ("Images");
    const auto good = cacheFrame ("Fixed");
    holder.install ("content.dat", cacheFrame ("Old"));
    holder.install ("images.dat", images);
    holder.install ("hash.json", textBlock (hashText (hashOf (cacheFrame ("Old")), hashOf (images))));
    // The hash names the good file from the start while the server still sends other bytes.
    // Between the two updates only the body changes, so the second one can succeed only by asking
    // again.
    server.setBody ("cache/hash.json", textBlock (hashText (hashOf (good), hashOf (images))));
    server.setBody ("cache/content.dat", textBlock ("corrupt"));

    // If the refused download had stored the server's hash, the second update would find equal
    // hashes and fetch nothing. The result 6 and the second request below show that the old hash
    // was kept.
    EXPECT_EQ (update().result, 14);
    EXPECT_EQ (server.requestsOf ("cache/content.dat"), 1);

    server.setBody ("cache/content.dat", good);
    EXPECT_EQ (update().result, 6);
    // The same server is used for both updates and its counts run on, so 2 means one request for
    // each update.
    EXPECT_EQ (server.requestsOf ("cache/content.dat"), 2);
    EXPECT_EQ (holder.bytesOf ("content.dat"), good);
    EXPECT_EQ ((juce::int64) juce::JSON::parse (holder.file ("hash.json"))["content-hash"], hashOf (good));
}

TEST_F (DocUpdaterServer, AnInstallThatCannotReplaceTheOldFileKeepsItAndItsHash)
{
    // A folder where "content.dat" belongs cannot be replaced by a file: the rename fails and
    // nothing of what was there is lost.
    holder.getCachedDocFolder().getChildFile ("content.dat").createDirectory();
    holder.file ("content.dat").getChildFile ("kept.txt").replaceWithText ("kept");
    holder.install ("images.dat", imagesFrame ("Images"));
    // The 1 is a marker for the installed content: it must still be there at the end. The image
    // hashes agree, so the content is the only file to be fetched.
    holder.install ("hash.json", textBlock (hashText (1, hashOf (imagesFrame ("Images")))));
    server.setBody ("cache/hash.json", textBlock (hashText (hashOf (cacheFrame ("New")), hashOf (imagesFrame ("Images")))));
    server.setBody ("cache/content.dat", cacheFrame ("New"));

    const auto o = update();
    // The download itself is good and passes its checks, yet the result is the same 14 as for a
    // corrupt file, because it could not be put in place.
    EXPECT_EQ (o.result, 14);
    EXPECT_EQ (holder.file ("content.dat").getChildFile ("kept.txt").loadFileAsString(), "kept");
    EXPECT_TRUE (holder.getCachedDocFolder().findChildFiles (juce::File::findFiles, false, "*temp*").isEmpty());
    EXPECT_EQ ((int) juce::JSON::parse (holder.file ("hash.json"))["content-hash"], 1);
}

TEST_F (DocUpdaterServer, RedirectsAreFollowedOnlyOverHttpOnTheFirstHost)
{
    const auto oldContent = cacheFrame ("Old");
    const auto newContent = cacheFrame ("New");
    const auto images = imagesFrame ("Images");

    // Stand-ins for an FTP server and for another host: whatever reaches them was followed.
    juce::StreamingSocket ftp;
    // Port 0 lets the system choose a free one. Nothing accepts on this socket, but a connection
    // attempt would still leave it ready to read, which is checked after the loop.
    ASSERT_TRUE (ftp.createListener (0, "127.0.0.1"));
    DocServer elsewhere;
    // The other server has the right bytes to offer. If the redirect were followed, the file would
    // pass its hash check and be installed, and the test would notice.
    elsewhere.setBody ("cache/content.dat", newContent);
    // The same machine under another name and port: "localhost" in place of the numeric address is
    // enough to make it another host.
    const auto otherHost = "http://localhost:" + juce::String (elsewhere.port) + "/docs/cache/content.dat";

    struct Case
    {
        const char* name;
        juce::String location;
        bool installed;
    };

    const std::vector<Case> cases {
        { "to ftp", "ftp://127.0.0.1:" + juce::String (ftp.getBoundPort()) + "/docs/cache/content.dat", false },
        { "to another host", otherHost, false },
        { "to file", "file:///etc/passwd", false },
        { "on the same host", "/docs/cache/moved.dat", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        holder.getCachedDocFolder().deleteRecursively();
        holder.install ("content.dat", oldContent);
        holder.install ("images.dat", images);
        holder.install ("hash.json", textBlock (hashText (hashOf (oldContent), hashOf (images))));
        // The stated hash is that of the new content, so whether the file is installed depends on
        // the redirect being followed and on nothing else.
        server.setBody ("cache/hash.json", textBlock (hashText (hashOf (newContent), hashOf (images))));
        server.set ("cache/content.dat", { Answer::redirect, textBlock (c.location) });
        // Available in every case, but the count after the loop must be 1: the last case alone
        // leads to it.
        server.setBody ("cache/moved.dat", newContent);

        const auto o = update();
        ASSERT_TRUE (o.closed);
        // 6 is 4 + 2, content updated. A redirect that is not followed ends like a corrupt file,
        // with 14, and the installed content stays.
        EXPECT_EQ (o.result, c.installed ? 6 : 14);
        EXPECT_EQ (holder.bytesOf ("content.dat"), c.installed ? newContent : oldContent);
    }

    // waitUntilReady gives 0 when the time runs out with nothing to read, and 1 if a connection
    // were pending. A wait of 0 ms is enough, since the updates are over.
    EXPECT_EQ (ftp.waitUntilReady (true, 0), 0) << "nothing connected to the ftp address";
    EXPECT_EQ (elsewhere.totalRequests(), 0);
    EXPECT_EQ (server.requestsOf ("cache/moved.dat"), 1);
}

TEST_F (DocUpdaterServer, TwoUpdatersAtOnceEachInstallAVerifiedFile)
{
    // Two plug-in instances share the documentation folder: each downloads into a file of its own,
    // so neither checks or deletes the other's download.
    const auto content = cacheFrame ("Both");
    const auto images = imagesFrame ("Both");
    // No files and no "hash.json" are installed, so both updaters have both files to fetch.
    server.setBody ("cache/hash.json", textBlock (hashText (hashOf (content), hashOf (images))));
    server.setBody ("cache/content.dat", content);
    server.setBody ("cache/images.dat", images);

    Messages messages;
    ModalDialogs::ScopedHandler scoped (messages);
    int results[2] = { -1, -1 };
    juce::Component::SafePointer<juce::Component> watches[2];

    // Both dialogs are built before either is started, and the loop further down starts them one
    // right after the other without running the message loop between, so that their downloads
    // overlap.
    for (int i = 0; i < 2; ++i)
    {
        auto* d = new DocUpdater (holder, false, false);
        d->finishCallback = [&results, i, d] { results[i] = d->getResult(); };
        d->getComboBoxComponent ("action")->setSelectedItemIndex (DocUpdater::updateFromServerAction, juce::dontSendNotification);
        watches[i] = d;
    }

    for (auto& w : watches)
        dynamic_cast<DocUpdater*> (w.getComponent())->buttonClicked (buttonOf (*w, "OK"));

    ASSERT_TRUE (pumpUntil ([&] { return watches[0] == nullptr && watches[1] == nullptr; }, 20000));
    // 7 is 4 + 2 + 1 for both. Had one updater removed or spoilt the other's download, that one
    // would end with a refusal such as 14.
    EXPECT_EQ (results[0], 7);
    EXPECT_EQ (results[1], 7);
    EXPECT_EQ (holder.bytesOf ("content.dat"), content);
    EXPECT_EQ (holder.bytesOf ("images.dat"), images);
    EXPECT_TRUE (holder.getCachedDocFolder().findChildFiles (juce::File::findFiles, false, "*temp*").isEmpty());
}

TEST_F (DocUpdaterServer, NoServerGivesCantConnect)
{
    // Binding a socket and closing it again gives a port on which nothing listens any more, so the
    // connection is refused at once and the test does not have to wait for a timeout.
    juce::StreamingSocket closed;
    ASSERT_TRUE (closed.createListener (0, "127.0.0.1"));
    const auto port = closed.getBoundPort();
    closed.close();
    holder.setBaseURL (juce::URL ("http://127.0.0.1:" + juce::String (port) + "/docs/"));

    const auto o = update();
    EXPECT_EQ (o.result, 8);
    ASSERT_EQ (o.messages.size(), (size_t) 1);
    EXPECT_EQ (o.messages[0].text, "Can't connect to server");
    EXPECT_EQ (o.messages[0].type, 3);
    // The dialog can be gone before the listener is told, so the notification needs a wait of its
    // own.
    ASSERT_TRUE (pumpUntil ([&] { return listener.finished.size() == 1; }));
    EXPECT_FALSE (listener.finished[0]);
}

TEST_F (DocUpdaterServer, OnlyHttpAndHttpsAddressesAreFetched)
{
    for (const auto* address : { "file:///tmp/docs/", "ftp://127.0.0.1/docs/", "javascript:alert(1)" })
    {
        SCOPED_TRACE (address);
        // The same listener serves all three addresses. Cleared here, its list must hold exactly
        // one entry after each update.
        listener.finished.clear();
        holder.setBaseURL (juce::URL (address));
        const auto o = update();
        EXPECT_EQ (o.result, 8);
        // This holds because the test installs nothing itself; install() would have created the
        // folder.
        EXPECT_FALSE (holder.getCachedDocFolder().exists()) << "nothing was downloaded or written";
        ASSERT_TRUE (pumpUntil ([&] { return listener.finished.size() == 1; }));
        EXPECT_FALSE (listener.finished[0]);
    }

    EXPECT_EQ (server.totalRequests(), 0);
}

TEST_F (DocUpdaterServer, AStopDuringASlowDownloadAbortsAndLeavesNoTemporaryFile)
{
    holder.install ("content.dat", cacheFrame ("Old"));
    holder.install ("images.dat", imagesFrame ("Images"));
    // The hashes 1 and 2 are plain markers. They differ for both files, so both are due; the
    // content comes first and is slow, and the stop must keep the images from being asked for at
    // all.
    holder.install ("hash.json", textBlock (hashText (1, 1)));
    server.setBody ("cache/hash.json", textBlock (hashText (2, 2)));
    server.set ("cache/content.dat", { Answer::slow, {} });
    const auto before = holder.bytesOf ("content.dat");

    Messages messages;
    ModalDialogs::ScopedHandler scoped (messages);
    // start() and not update(), since the test has to act while the download is running.
    auto* d = start();
    juce::Component::SafePointer<juce::Component> watch (d);

    const auto temporaryFiles = [&] { return holder.getCachedDocFolder().findChildFiles (juce::File::findFiles, false, "*temp*"); };
    // The counter grows by 1024, so more than 256 means that at least one chunk has gone out. The
    // single temporary file shows that the updater has begun to write, which gives the check for
    // leftovers at the end its meaning.
    ASSERT_TRUE (pumpUntil ([&] { return server.slowBytesSent.load() > 256 && temporaryFiles().size() == 1; }, 10000));

    // The dialog's progress follows the bytes received of the declared length.
    ASSERT_TRUE (pumpUntil ([&] { return d->DialogWindowWithBackgroundThread::progress.load() > 0.0; }, 10000));
    // Half of the declared megabyte takes 512 chunks of 20 ms, more than 10 s, so soon after the
    // first bytes the value must be well below that. A larger one would mean that it does not
    // follow the declared length.
    EXPECT_LT (d->DialogWindowWithBackgroundThread::progress.load(), 0.5);
    ASSERT_NE (d->getWorker(), nullptr);
    // This only sets the worker's flag. The worker ends by itself, and the dialog closes after it,
    // so the test goes on pumping.
    d->getWorker()->signalThreadShouldExit();

    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }, 10000));
    // 24 is 16 + 8, the value for an abort. It has its own message and no bit for either file.
    EXPECT_EQ (lastResult, 24);
    ASSERT_EQ (messages.all().size(), (size_t) 1);
    EXPECT_EQ (messages.all()[0].text, "Operation aborted by user");
    EXPECT_TRUE (temporaryFiles().isEmpty());
    EXPECT_EQ (holder.bytesOf ("content.dat"), before);
    EXPECT_EQ (server.requestsOf ("cache/images.dat"), 0);
    // The comparison covers the whole text: a finished update writes the file anew with other line
    // ends, an aborted one must not touch it.
    EXPECT_EQ (holder.file ("hash.json").loadFileAsString(), hashText (1, 1)) << "nothing new was installed";
}

/** A left click at a point of the screen through the XTest extension: a real X event that the
    windowing system delivers to whatever window lies there. Loaded at run time, so the program
    links no X library of its own. */
bool clickOnScreen (juce::Point<int> p)
{
    // Static, so the libraries are loaded at the first call and stay loaded. If one of them is
    // missing, getFunction gives nullptr and the check below turns that into false.
    static juce::DynamicLibrary x11 ("libX11.so.6"), xtest ("libXtst.so.6");
    using Open = void* (*) (const char*);
    using Motion = int (*) (void*, int, int, int, unsigned long);
    using Button = int (*) (void*, unsigned int, int, unsigned long);
    using Flush = int (*) (void*);
    using Close = int (*) (void*);

    auto open = (Open) x11.getFunction ("XOpenDisplay");
    auto flush = (Flush) x11.getFunction ("XFlush");
    auto close = (Close) x11.getFunction ("XCloseDisplay");
    auto motion = (Motion) xtest.getFunction ("XTestFakeMotionEvent");
    auto button = (Button) xtest.getFunction ("XTestFakeButtonEvent");

    if (open == nullptr || flush == nullptr || close == nullptr || motion == nullptr || button == nullptr)
        return false;

    // A null name takes the display from the environment. This is a connection of its own, apart
    // from the one the windows under test use.
    auto* display = open (nullptr);

    if (display == nullptr)
        return false;

    // The pointer has to be moved first, since a button event carries no position and goes to
    // whatever lies under the pointer. The screen number -1 means the screen the pointer is on.
    motion (display, -1, p.x, p.y, 0);
    // The third argument is 1 for the press and 0 for the release; a button sees a click once both
    // have arrived.
    button (display, 1, 1, 0);
    button (display, 1, 0, 0);
    flush (display);
    close (display);
    // True says that the events were sent, not that they reached a button. The caller has to wait
    // for the effect.
    return true;
}

TEST_F (DocUpdaterServer, CancelByARealClickShowsTheAbortAndNeverWaitsOnTheMessageThread)
{
    holder.install ("content.dat", cacheFrame ("Old"));
    holder.install ("images.dat", imagesFrame ("Images"));
    const auto hashes = hashText (hashOf (cacheFrame ("Old")), hashOf (imagesFrame ("Images")));
    holder.install ("hash.json", textBlock (hashes));
    server.setBody ("cache/hash.json", textBlock (hashText (1, 2)));
    server.set ("cache/content.dat", { Answer::slow, {} });

    Messages messages;
    ModalDialogs::ScopedHandler scoped (messages);
    auto* d = start();
    juce::Component::SafePointer<juce::Component> watch (d);
    // A real click needs the dialog on the display at a known place, unlike the tests that call
    // buttonClicked themselves.
    test::ScopedWindow window (*d, d->getWidth(), d->getHeight());
    ASSERT_TRUE (pumpUntil ([&] { return server.slowBytesSent.load() > 256; }, 10000));

    // The message thread keeps running while the worker ends: a timer of its own counts on.
    struct Ticks : juce::Timer
    {
        void timerCallback() override { ++count; }
        int count = 0;
    } ticks;
    ticks.startTimer (5);

    auto* cancel = buttonOf (*d, "Cancel");
    ASSERT_NE (cancel, nullptr);
    bool clicked = false;

    // Notes the moment the button is clicked, so that the state of the dialog can be checked
    // before the worker has had time to end.
    struct ClickSeen : juce::Button::Listener
    {
        explicit ClickSeen (bool& f) : flag (f) {}
        void buttonClicked (juce::Button*) override { flag = true; }
        bool& flag;
    } seen (clicked);
    cancel->addListener (&seen);

    ASSERT_TRUE (clickOnScreen (cancel->getScreenBounds().getCentre()));
    // The wait also ends when the dialog has gone, so that the test does not sit out the time
    // limit if the click closed it at once; the expectation on watch below then reports it.
    ASSERT_TRUE (pumpUntil ([&] { return clicked || watch == nullptr; }, 10000)) << "the click reached the button";
    const auto ticksAtClick = ticks.count;

    // The click only asked the worker to stop: the dialog is still there, and closes once the
    // worker has ended, with the abort's message.
    EXPECT_NE (watch, nullptr);

    // The button is a child of the dialog, so its pointer may be used only while the dialog
    // exists. The listener is a local object and has to be taken off the button before it goes out
    // of scope.
    if (watch != nullptr)
        cancel->removeListener (&seen);

    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }, 10000));
    EXPECT_GT (ticks.count, ticksAtClick) << "the message thread ran on while the worker stopped";
    EXPECT_EQ (lastResult, 24);
    ASSERT_EQ (messages.all().size(), (size_t) 1);
    EXPECT_EQ (messages.all()[0].text, "Operation aborted by user");
    EXPECT_EQ (holder.bytesOf ("content.dat"), cacheFrame ("Old"));
    EXPECT_EQ (holder.file ("hash.json").loadFileAsString(), hashes);
    EXPECT_TRUE (holder.getCachedDocFolder().findChildFiles (juce::File::findFiles, false, "*temp*").isEmpty());
}

TEST_F (DocUpdaterServer, DeletingTheDialogDuringADownloadStopsItWithoutWaitingForALock)
{
    // Without "content.dat" and with hashes that differ from the server's, the update goes
    // straight to the slow download.
    holder.install ("hash.json", textBlock (hashText (1, 1)));
    server.setBody ("cache/hash.json", textBlock (hashText (2, 2)));
    server.set ("cache/content.dat", { Answer::slow, {} });
    // Compared again after the deletion: the dialog and its crawler register with the holder and
    // must both be off its list, or the holder would keep pointers to deleted objects.
    const auto processorsBefore = holder.getNumContentProcessors();

    auto* d = start();
    EXPECT_EQ (holder.getNumContentProcessors(), processorsBefore + 2) << "the dialog and its crawler";
    ASSERT_TRUE (pumpUntil ([&] { return server.slowBytesSent.load() > 256; }, 10000));

    // Deleting the dialog stops the worker in the destructor, which then lets go of the holder.
    juce::Component::SafePointer<juce::Component> watch (d);
    // No message loop runs between the delete and the checks, so the worker must have ended and
    // its temporary file must be gone by the time the destructor returns.
    delete d;
    EXPECT_EQ (watch, nullptr);
    EXPECT_TRUE (holder.getCachedDocFolder().findChildFiles (juce::File::findFiles, false, "*temp*").isEmpty());
    EXPECT_EQ (holder.getNumContentProcessors(), processorsBefore);
}

TEST_F (DocUpdaterServer, SilentModeShowsNothingStartsAtOnceAndDeletesItself)
{
    // The content hash is 1 on both sides and the file is there, so the content is not due.
    // "images.dat" is missing, which leaves one file to download.
    holder.install ("hash.json", textBlock (hashText (1, 1)));
    holder.install ("content.dat", cacheFrame ("Old"));
    server.setBody ("cache/hash.json", textBlock (hashText (1, hashOf (imagesFrame ("Images")))));
    server.setBody ("cache/images.dat", imagesFrame ("Images"));

    Messages messages;
    ModalDialogs::ScopedHandler scoped (messages);
    auto* d = new DocUpdater (holder, true, false);
    juce::Component::SafePointer<juce::Component> watch (d);

    EXPECT_NE (d->getWorker(), nullptr) << "started by the constructor";
    EXPECT_FALSE (d->isVisible());
    EXPECT_FALSE (d->isShowing());
    EXPECT_EQ (buttonOf (*d, "OK"), nullptr);
    EXPECT_NE (buttonOf (*d, "Cancel"), nullptr);
    // Both accessors give nullptr for controls that the silent dialog does not create, so code
    // that uses them has to check for it.
    EXPECT_EQ (d->getComboBoxComponent ("action"), nullptr);
    EXPECT_EQ (d->getActionHelp(), nullptr);

    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }, 20000));
    ASSERT_TRUE (pumpUntil ([&] { return listener.finished.size() == 1; }));
    EXPECT_EQ (listener.started, 1);
    EXPECT_TRUE (listener.finished[0]);
    EXPECT_TRUE (messages.all().empty());
    // One request comes from the probe and one from reading the hashes.
    EXPECT_EQ (server.requestsOf ("cache/hash.json"), 2) << "the reachability probe asks the server itself";
    EXPECT_EQ (server.requestsOf ("cache/images.dat"), 1);
    EXPECT_EQ (holder.bytesOf ("images.dat"), imagesFrame ("Images"));
}

TEST_F (DocUpdaterServer, TheProjectHolderUpdatesOncePerAddress)
{
    // Declared before the project holder and so destroyed after it: the holder's documentation
    // folder lies under this home, and the update writes into it.
    test::ScopedHome home;
    ProjectDocDatabaseHolder project (nullptr);
    UpdateListener updates;
    project.addServerUpdateListener (&updates);
    server.setBody ("cache/hash.json", textBlock (hashText (hashOf (cacheFrame ("Served")), hashOf (imagesFrame ("Images")))));
    server.setBody ("cache/content.dat", cacheFrame ("Served"));
    server.setBody ("cache/images.dat", imagesFrame ("Images"));

    project.setServerUpdateURL (server.base());
    // The same address for the second time must not start a second update. The counts below, one
    // start and one request for the content, prove it.
    project.setServerUpdateURL (server.base());
    EXPECT_EQ (project.getBaseURL().toString (true), server.base().toString (true)); // not URL::==, a null memcmp
    // Both conditions are needed, because the end of the dialog and the listener's call do not
    // have to come in the same turn of the message loop.
    ASSERT_TRUE (pumpUntil ([&] { return project.getRunningUpdate() == nullptr && updates.finished.size() == 1; }, 20000));
    EXPECT_EQ (updates.started, 1);
    EXPECT_TRUE (updates.finished[0]);
    EXPECT_EQ (server.requestsOf ("cache/content.dat"), 1);

    // The update rebuilt the database from what it installed.
    ASSERT_TRUE (pumpUntil ([&] { return ! project.getDatabase().getRootItem().children.empty(); }));

    // A file address starts no download; it is told as a failed update.
    project.setServerUpdateURL (juce::URL ("file:///tmp/docs/"));
    ASSERT_TRUE (pumpUntil ([&] { return project.getRunningUpdate() == nullptr && updates.finished.size() == 2; }, 20000));
    EXPECT_FALSE (updates.finished[1]);
    EXPECT_EQ (server.requestsOf ("cache/content.dat"), 1);
    // The listener was declared after the holder and is destroyed before it, so it must be taken
    // off the list by hand.
    project.removeServerUpdateListener (&updates);
}

TEST_F (DocUpdaterServer, TheProjectHolderStopsARunningUpdateWhenItGoes)
{
    test::ScopedHome home;
    server.setBody ("cache/hash.json", textBlock (hashText (1, 1)));
    server.set ("cache/content.dat", { Answer::slow, {} });

    {
        ProjectDocDatabaseHolder project (nullptr);
        project.setServerUpdateURL (server.base());
        ASSERT_TRUE (pumpUntil ([&] { return server.slowBytesSent.load() > 256; }, 10000));
        ASSERT_NE (project.getRunningUpdate(), nullptr);
    }

    EXPECT_TRUE (home.appData().getChildFile ("Documentation").findChildFiles (juce::File::findFiles, false, "*temp*").isEmpty());
    test::runMessageLoopFor (50); // the posted listener calls find the holder gone
}

// ------------------------------------------------------------------------------------ HTML export

TEST (DocUpdaterHtml, AnEmptyBaseUrlIsTheTargetFolderAsAFileAddress)
{
    // A juce::File drops a final slash from its path, so both spellings of the folder give an
    // address with exactly one slash at the end.
    EXPECT_EQ (DocUpdater::getHtmlBaseURL ({}, juce::File ("/home/user/html")), "file:///home/user/html/");
    EXPECT_EQ (DocUpdater::getHtmlBaseURL ({}, juce::File ("/home/user/html/")), "file:///home/user/html/");
    EXPECT_EQ (DocUpdater::getHtmlBaseURL ("https://docs.example.com/", juce::File ("/x")), "https://docs.example.com/");
    // A text that is not empty comes back unchanged, even without its final slash. Refusing such
    // an address is left to the export, as ABaseUrlWithoutFinalSlashStopsBeforeAnythingIsCopied
    // shows.
    EXPECT_EQ (DocUpdater::getHtmlBaseURL ("https://docs.example.com", juce::File ("/x")), "https://docs.example.com");
}

struct HtmlExport : DocUpdaterServer
{
    /** Runs the export with the base text into a fresh target; the last status it showed. */
    juce::String run (const juce::String& baseText)
    {
        // An empty return value means that the dialog closed by itself. A refusal leaves it open,
        // so the status is read from it and the dialog is then destroyed here.
        auto* d = new DocUpdater (holder, false, false);
        juce::Component::SafePointer<juce::Component> watch (d);
        auto* box = d->getComboBoxComponent ("action");
        // Sent synchronously, so that the dialog has reacted to the choice and enabled its target
        // chooser before the folder is set.
        box->setSelectedItemIndex (DocUpdater::exportHtmlAction, juce::sendNotificationSync);
        d->getTextEditor ("baseURL")->setText (baseText, false);
        d->getTargetChooser()->setCurrentFile (target.dir, false, juce::dontSendNotification);
        d->buttonClicked (buttonOf (*d, "OK"));

        // A refusal keeps the dialog open with its message; a finished export closes it.
        pumpUntil ([&] { return watch == nullptr || d->getWorker() == nullptr; }, 10000);
        juce::String status;

        if (watch != nullptr)
        {
            // Must come before destroy(), which deletes the dialog together with its status.
            status = d->getLastStatus();
            d->destroy();
        }

        return status;
    }

    void writeTemplate (const juce::String& header)
    {
        auto folder = holder.getDatabaseRootDirectory().getChildFile ("template");
        folder.createDirectory();
        folder.getChildFile ("header.html").replaceWithText (header);
        folder.getChildFile ("footer.html").replaceWithText ("</body>");
    }

    // The fixture is built anew for each test, so every export begins with an empty target.
    test::ScopedTempDir target;
};

TEST_F (HtmlExport, ABaseUrlWithoutFinalSlashStopsBeforeAnythingIsCopied)
{
    writeTemplate ("<base href=\"{BASE_URL}\"/>");
    EXPECT_EQ (run ("https://docs.example.com"), "The base URL needs to end with a slash!");
    // The address is checked before the template is copied. The missing wildcard in the next test
    // is found later, when the header is already in the target folder.
    EXPECT_FALSE (target.dir.getChildFile ("template").exists());
}

TEST_F (HtmlExport, AHeaderWithoutTheWildcardStops)
{
    writeTemplate ("<html><head></head>");
    EXPECT_EQ (run ("https://docs.example.com/"), "Your header file doesn't contain the {BASE_URL} wildcard");
    // The copy stays behind unchanged: the run stops after the copying and before anything is
    // filled in.
    EXPECT_EQ (target.dir.getChildFile ("template/header.html").loadFileAsString(), "<html><head></head>");
}

TEST_F (HtmlExport, TheHeaderGetsTheBaseUrlWithWindowsLineEnds)
{
    writeTemplate ("<head>\n<base href=\"{BASE_URL}\"/>\n</head>");
    run ({});
    const auto header = target.dir.getChildFile ("template/header.html").loadFileAsString();
    const auto expected = "file://" + target.dir.getFullPathName() + "/";
    // The whole text is compared, so a doubled carriage return or a wildcard left in place would
    // show as well.
    EXPECT_EQ (header, "<head>\r\n<base href=\"" + expected + "\"/>\r\n</head>");
    EXPECT_EQ (target.dir.getChildFile ("template/footer.html").loadFileAsString(), "</body>");
}

TEST_F (HtmlExport, AGoodRunFillsInTheHeaderAndWritesThePages)
{
    writeTemplate ("<html><head><base href=\"{BASE_URL}\"/></head><body>");
    juce::ValueTree content ("Item");
    content.setProperty ("URL", "/", nullptr);
    juce::ValueTree page ("Item");
    page.setProperty ("TocString", "Guide", nullptr);
    page.setProperty ("URL", "/guide", nullptr);
    page.setProperty ("LinkType", 3, nullptr);
    page.setProperty ("Content", "# Guide\n\nThe first page.", nullptr);
    content.appendChild (page, nullptr);
    // The export reads its pages from the cache, so the tree is written there in the cache's own
    // format and not as markdown files. The images tree has no children, as the page uses none.
    ASSERT_TRUE (DocumentationCache::writeFiles (content, juce::ValueTree ("Images"), holder.getCachedDocFolder()).wasOk());

    run ("https://docs.example.com/");

    EXPECT_TRUE (target.dir.getChildFile ("template/header.html").loadFileAsString().contains ("<base href=\"https://docs.example.com/\"/>"));
    EXPECT_TRUE (target.dir.getChildFile ("template/scripts/toc.json").existsAsFile());

    juce::StringArray pages;

    // The search goes through all subfolders and so finds the template's header and footer too.
    // They are parts of pages and are left out of the list.
    for (const auto& f : target.dir.findChildFiles (juce::File::findFiles, true, "*.html"))
        if (! f.isAChildOf (target.dir.getChildFile ("template")))
            pages.add (f.getRelativePathFrom (target.dir));

    // The root item with the address "/" gets no page of its own; the child "/guide" becomes
    // "guide.html" directly in the target folder.
    ASSERT_EQ (pages, juce::StringArray ("guide.html"));
    const auto html = target.dir.getChildFile (pages[0]).loadFileAsString();
    // The page begins with the header in its filled-in form, not with the template's text, so the
    // base address is in place before the pages are put together.
    EXPECT_TRUE (html.startsWith ("<html><head><base href=\"https://docs.example.com/\"/>")) << html;
    EXPECT_TRUE (html.contains ("The first page.")) << html;
}

TEST_F (HtmlExport, LinksInTheTemplateAreNotFollowed)
{
    writeTemplate ("<base href=\"{BASE_URL}\"/>");
    auto folder = holder.getDatabaseRootDirectory().getChildFile ("template");
    folder.getChildFile ("css").createDirectory();
    folder.getChildFile ("css/site.css").replaceWithText ("body {}");
    test::ScopedTempDir outside;
    outside.dir.getChildFile ("secret.txt").replaceWithText ("secret");
    // Called on the file the link points to, with the link's own place as the argument: the link
    // lies in the template folder and leads out of it.
    ASSERT_TRUE (outside.dir.getChildFile ("secret.txt").createSymbolicLink (folder.getChildFile ("secret.txt"), true));

    run ("https://docs.example.com/");
    // An ordinary file in a subfolder must still arrive. Without this check, a copy that left out
    // too much would pass the test.
    EXPECT_EQ (target.dir.getChildFile ("template/css/site.css").loadFileAsString(), "body {}");
    EXPECT_FALSE (target.dir.getChildFile ("template/secret.txt").exists());
    EXPECT_TRUE (target.dir.getChildFile ("template/header.html").loadFileAsString().contains ("https://docs.example.com/"));
}

// ----------------------------------------------------------------------------------- the dialog

TEST_F (DocUpdaterServer, TheDialogShowsItsControlsAndIndexTwoEnablesTheTarget)
{
    auto* d = new DocUpdater (holder, false, false);
    juce::Component::SafePointer<juce::Component> watch (d);

    auto* box = d->getComboBoxComponent ("action");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getNumItems(), 3);
    EXPECT_EQ (box->getItemText (0), "Update local cached file");
    EXPECT_EQ (box->getItemText (2), "Create local HTML offline docs");
    EXPECT_EQ (box->getSelectedItemIndex(), 1) << "not editing: the server update";
    ASSERT_NE (d->getTextEditor ("baseURL"), nullptr);
    EXPECT_TRUE (d->getTextEditor ("baseURL")->getText().isEmpty());
    // The repository chooser starts with the holder's root folder, so the user does not have to
    // pick it first.
    EXPECT_EQ (d->getRepositoryChooser()->getCurrentFile(), holder.getDatabaseRootDirectory());
    EXPECT_FALSE (d->getTargetChooser()->isEnabled());
    EXPECT_NE (buttonOf (*d, "OK"), nullptr);
    EXPECT_EQ (d->getName(), "Update documentation");

    test::ScopedWindow shown (*d, d->getWidth(), d->getHeight());
    // Gives the window time to appear and to paint before bounds and pixels are read.
    test::ScopedWindow::pump (200);

    // A help button above the right end of the action box and of the base-URL field, each with
    // its text in a popup 400 pixels wide.
    const std::pair<MarkdownHelpButton*, juce::Component*> helps[] = { { d->getActionHelp(), box },
                                                                      { d->getBaseUrlHelp(), d->getTextEditor ("baseURL") } };

    for (const auto& [help, control] : helps)
    {
        ASSERT_NE (help, nullptr);
        EXPECT_EQ (help->getParentComponent(), d);
        EXPECT_EQ (help->getOwner(), control);
        EXPECT_TRUE (help->isVisible());
        EXPECT_EQ (help->getPopupWidth(), 400);
        // The button is the dialog's child and not the control's, so both rectangles are in the
        // dialog's coordinates. For a control with its right end at 400 and its top at 100 the
        // button lies at (384, 84): flush with the right end and resting on the top edge.
        EXPECT_EQ (help->getBounds(), juce::Rectangle<int> (control->getRight() - 16, control->getY() - 16, 16, 16));
        EXPECT_NE (help->getRenderer(), nullptr);
    }

    EXPECT_EQ (d->getActionHelp()->getRenderer()->getCurrentText(), DocUpdater::getActionHelpText());

    const auto targetArea = d->getTargetChooser()->getBoundsInParent();
    // Taken before the export is chosen. The same rectangle is drawn again afterwards, and the two
    // pictures are compared pixel by pixel.
    const auto disabledLook = d->createComponentSnapshot (targetArea);
    EXPECT_TRUE (shown.saveScreenshot (test::screenshotFile ("DocUpdater")));

    // On its dark background the dialog draws its lighter controls.
    const auto whole = d->createComponentSnapshot (d->getLocalBounds());
    int light = 0;

    // Every second pixel in both directions is enough, about a quarter of the picture; the limit
    // of 100 refers to these samples and not to the full pixel count.
    for (int y = 0; y < whole.getHeight(); y += 2)
        for (int x = 0; x < whole.getWidth(); x += 2)
            light += whole.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

    EXPECT_GT (light, 100);
    // A point in the middle of the dialog's width that must show the bare background. A control
    // moved to this height would break the expectation.
    EXPECT_LT (whole.getPixelAt (whole.getWidth() / 2, 45).getBrightness(), 0.15f);

    box->setSelectedItemIndex (DocUpdater::exportHtmlAction, juce::sendNotificationSync);
    EXPECT_TRUE (d->getTargetChooser()->isEnabled());
    test::ScopedWindow::pump (100);

    const auto enabledLook = d->createComponentSnapshot (targetArea);
    int changed = 0;

    for (int y = 0; y < enabledLook.getHeight(); ++y)
        for (int x = 0; x < enabledLook.getWidth(); ++x)
            changed += enabledLook.getPixelAt (x, y) != disabledLook.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (changed, 50) << "the target chooser looks enabled once the export is chosen";

    // Back to an action that needs no target: the chooser stays enabled, as the choice of the
    // export switches it on and other choices do not switch it off.
    box->setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_TRUE (d->getTargetChooser()->isEnabled()) << "never disabled again";

    // The dialog was never started and will not close by itself. destroy() deletes it at once, so
    // watch is null without pumping the message loop.
    d->destroy();
    EXPECT_EQ (watch, nullptr);
}

TEST_F (DocUpdaterServer, TheCacheBuildWritesTheCacheOffTheMessageThreadAndForcesIt)
{
    // Set before the dialog is made, with no cache files there yet. The flag must still be set
    // when the build has ended.
    holder.setCacheForced (true);
    ASSERT_FALSE (holder.file ("content.dat").exists());
    Messages messages;
    ModalDialogs::ScopedHandler scoped (messages);
    // The last argument turns on editing, which preselects the cache build; no selection is made
    // by the test.
    auto* d = new DocUpdater (holder, false, true);
    juce::Component::SafePointer<juce::Component> watch (d);
    ASSERT_EQ (d->getComboBoxComponent ("action")->getSelectedItemIndex(), DocUpdater::buildCacheAction);

    // OK only starts the worker: the database is read from the markdown files on it.
    d->buttonClicked (buttonOf (*d, "OK"));

    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }, 20000));

    // What it says is true: both files are there and readable.
    juce::ValueTree content, images;
    // Reading the tree back with the expected root type checks more than the file's existence: the
    // frame must unpack and hold the right kind of tree.
    EXPECT_TRUE (DocumentationCache::readTree (holder.file ("content.dat"), DocumentationCache::contentRootType, content).wasOk());
    EXPECT_TRUE (DocumentationCache::readTree (holder.file ("images.dat"), DocumentationCache::imagesRootType, images).wasOk());
    // start() is not used here, so finishCallback is not set. The build shows its own message, and
    // a second one at the end of the dialog would make the count 2.
    ASSERT_EQ (messages.all().size(), (size_t) 1) << "no result, so no second message";
    EXPECT_EQ (messages.all()[0].title, "Cache was updated");
    EXPECT_EQ (messages.all()[0].text, "Press OK to rebuild the indexes");
    EXPECT_EQ (messages.all()[0].type, 0);
    EXPECT_TRUE (holder.isCacheForced());
}

TEST_F (DocUpdaterServer, EditingSelectsTheCacheBuild)
{
    auto* d = new DocUpdater (holder, false, true);
    EXPECT_EQ (d->getComboBoxComponent ("action")->getSelectedItemIndex(), 0);
    d->destroy();
}

TEST (DocUpdaterResult, MessagesOfTheFinalValues)
{
    // The values are bit sums: 4 + 1 and 4 + 2 for an updated image or content file, 8 + 4 + 1 and
    // 8 + 4 + 2 for a refused one, 16 + 8 for an abort. Each text belongs to one exact value and
    // is not put together from the bits, so 15, though it contains the bits of 13 and 14, gives an
    // empty text like 0 and 1.
    const std::pair<int, const char*> table[] = {
        { 4, "Everything is up to date" },   { 5, "Updated Image blob" },           { 6, "Updated Content blob" },
        { 7, "Updated Content and Image blob" }, { 8, "Can't connect to server" },  { 13, "The Image.dat file is corrupt" },
        { 14, "The Content.dat file is corrupt" }, { 24, "Operation aborted by user" }, { 15, "" }, { 0, "" }, { 1, "" },
    };

    for (const auto& [value, text] : table)
        EXPECT_EQ (DocUpdater::getResultMessage (value), text) << value;
}
} // namespace DocUpdaterGuiTest
