#include "docs/export/DatabaseCrawler.h"
#include "tests/docs/export/DocumentationFixture.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace DatabaseCrawlerThreadTest
{
using ovra::DatabaseCrawler;
using namespace ovra::test::docs;

/** The documentation updater's thread as far as the walks see it: a JUCE thread that can be asked
    to stop. */
struct Worker : juce::Thread
{
    explicit Worker (std::function<void()> jobToRun) : juce::Thread ("Documentation crawl"), job (std::move (jobToRun)) {}
    ~Worker() override { stopThread (-1); }
    void run() override
    {
        job();
        finished = true;
    }

    std::function<void()> job;
    std::atomic<bool> finished { false };
};

/** The time the updater's dialog gives its thread to stop. */
constexpr int stopTimeoutMs = ovra::test::sanitizerBuild ? 30000 : 5000;

/** Asked first for every page; on its n-th question (on the worker, under the message-manager
    lock) it calls freeze, which hands the message thread a job that keeps it from granting the
    next lock. */
struct Freezer : ovra::MarkdownParser::LinkResolver
{
    Freezer (int questionToFreezeAt, std::function<void()> freezeToUse) : freezeAt (questionToFreezeAt), freeze (std::move (freezeToUse)) {}

    juce::String getContent (const ovra::MarkdownLink&) override
    {
        if (++questions == freezeAt)
            freeze();

        return {};
    }

    LinkResolver* clone (ovra::MarkdownParser*) const override { return new Freezer (freezeAt, freeze); }
    juce::Identifier getId() const override { return "Freezer"; }
    int getPriority() const override { return 9; }

    int freezeAt;
    std::function<void()> freeze;
    int questions = 0;
};

TEST (DatabaseCrawlerThreads, CancelWhileWaitingForTheMessageLockEndsWithinTheStopTimeOut)
{
    // The message thread stops granting locks, as while the updater's dialog waits for the thread:
    // before the first lock (the database read), and in the middle of the walk (a resolver query).
    for (const int freezeAt : { 0, 2 })
    {
        FixtureHolder holder;
        DatabaseCrawler crawler (holder);
        std::unique_ptr<Worker> worker;
        std::atomic<bool> done { false };
        bool ended = false;

        // Waits (on the message thread) until the worker asks for a lock, then stops the worker.
        auto stopWhileItWaits = [&] (int requestsBefore) {
            while (crawler.getNumMessageLockRequests() <= requestsBefore && ! worker->finished)
                juce::Thread::sleep (1);

            worker->signalThreadShouldExit();
            ended = worker->waitForThreadToExit (stopTimeoutMs);
            done = true;
        };

        if (freezeAt > 0)
        {
            // Queued while the worker holds the lock, so before its next request: the message
            // thread runs the job first and grants nothing while it runs.
            crawler.linkResolvers.insert (0, new Freezer (freezeAt, [&] {
                const auto requests = crawler.getNumMessageLockRequests();
                juce::MessageManager::callAsync ([&, requests] { stopWhileItWaits (requests); });
            }));
        }

        worker = std::make_unique<Worker> ([&] { crawler.createContentTree(); });
        worker->startThread();

        if (freezeAt == 0)
            stopWhileItWaits (0);
        else
            ASSERT_TRUE (ovra::test::pumpUntil ([&] { return done.load(); }, ovra::test::sanitizerBuild ? 120000 : 30000));

        EXPECT_TRUE (ended) << "still waiting for the lock after " << stopTimeoutMs << " ms (freezing at " << freezeAt << ")";
        EXPECT_FALSE (worker->finished && crawler.getNumResolved() + crawler.getNumUnresolved() >= 6) << "the walk stopped early";

        if (! ended)
            ovra::test::pumpUntil ([&] { return ! worker->isThreadRunning(); }, 60000); // let it end before it is destroyed

        worker.reset();
        ovra::test::runMessageLoopFor (10); // the abandoned lock request is answered
    }
}

/** The picture walk's counterpart: on its n-th question it calls freeze. Counts its live copies
    (one per renderer the walk makes) and those deleted without the message-manager lock. */
struct FreezingProvider : ovra::MarkdownParser::ImageProvider
{
    FreezingProvider (ovra::MarkdownParser* p, int questionToFreezeAt, std::function<void()> freezeToUse)
        : ImageProvider (p), freezeAt (questionToFreezeAt), freeze (std::move (freezeToUse))
    {
        ++live;
    }

    ~FreezingProvider() override
    {
        --live;
        deletedUnlocked += juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager() ? 0 : 1;
    }

    int getPriority() const override { return 9; }
    juce::Image getImage (const ovra::MarkdownLink&, float) override
    {
        if (++questions() == freezeAt)
            freeze();

        return {};
    }

    ImageProvider* clone (ovra::MarkdownParser* newParent) const override { return new FreezingProvider (newParent, freezeAt, freeze); }
    juce::Identifier getId() const override { return "FreezingProvider"; }

    static int& questions()
    {
        static int n = 0;
        return n;
    }

    int freezeAt;
    std::function<void()> freeze;
    static inline std::atomic<int> live { 0 }, deletedUnlocked { 0 };
};

TEST (DatabaseCrawlerThreads, CancelledPictureWalkLeavesItsRendererToTheMessageThread)
{
    FixtureHolder holder;
    DatabaseCrawler crawler (holder);
    crawler.createContentTree();

    std::unique_ptr<Worker> worker;
    std::atomic<bool> done { false };
    bool ended = false;
    FreezingProvider::questions() = 0;
    FreezingProvider::deletedUnlocked = 0;

    // The second picture question of a page: the walk then holds a renderer.
    crawler.addImageProvider (new FreezingProvider (nullptr, 2, [&] {
        const auto requests = crawler.getNumMessageLockRequests();
        juce::MessageManager::callAsync ([&, requests] {
            while (crawler.getNumMessageLockRequests() <= requests && ! worker->finished)
                juce::Thread::sleep (1);

            worker->signalThreadShouldExit();
            ended = worker->waitForThreadToExit (stopTimeoutMs);
            done = true;
        });
    }));

    worker = std::make_unique<Worker> ([&] { crawler.createImageTree(); });
    worker->startThread();
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return done.load(); }, ovra::test::sanitizerBuild ? 120000 : 30000));

    EXPECT_TRUE (ended) << "still waiting for the lock after " << stopTimeoutMs << " ms";

    if (! ended)
        ovra::test::pumpUntil ([&] { return ! worker->isThreadRunning(); }, 60000);

    worker.reset();

    // The renderer the stopped walk held (with its copy of the provider) is deleted on the
    // message thread; only the crawler's own provider is left.
    EXPECT_TRUE (ovra::test::pumpUntil ([] { return FreezingProvider::live.load() == 1; })) << FreezingProvider::live.load();
    EXPECT_EQ (FreezingProvider::deletedUnlocked.load(), 0);
}

TEST (DatabaseCrawlerThreads, CrawlBesideABrowserReadingTheDatabase)
{
    FixtureHolder holder;
    int expectedResolved = 0;

    {
        DatabaseCrawler alone (holder);
        alone.createContentTree();
        expectedResolved = alone.getNumResolved();
    }

    DatabaseCrawler crawler (holder);
    addFixtureProviders (crawler, holder);
    Worker worker ([&] {
        crawler.createContentTree();
        crawler.createImageTree();
    });
    worker.startThread();

    // The browser reads the database on the message thread while the crawl runs.
    int reads = 0;
    const auto done = ovra::test::pumpUntil (
        [&] {
            auto& db = holder.getDatabase();
            reads += db.getFlatList().size() > 0 ? 1 : 0;
            juce::ignoreUnused (db.getRootItem().createJSONObject(), db.createSearchIndex(), db.getLink ("/guide/first"));
            return worker.finished.load();
        },
        ovra::test::sanitizerBuild ? 120000 : 30000);

    ASSERT_TRUE (done);
    EXPECT_GT (reads, 0);
    EXPECT_EQ (crawler.getNumResolved(), expectedResolved);
    EXPECT_EQ (crawler.getImageTree().getNumChildren(), 3);
}
} // namespace DatabaseCrawlerThreadTest
