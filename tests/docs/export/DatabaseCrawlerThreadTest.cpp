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

TEST (DatabaseCrawlerThreads, CancelWhileWaitingForTheMessageLockEndsWithinTheStopTimeOut)
{
    // Stopped at the first lock (the database read), and in the middle of the walk (a resolver
    // query): the message thread stops handling messages, as while its dialog waits for the thread.
    for (const int locksGranted : { 0, 3 })
    {
        FixtureHolder holder;
        DatabaseCrawler crawler (holder);
        Worker worker ([&] { crawler.createContentTree(); });
        worker.startThread();

        if (locksGranted > 0)
        {
            ASSERT_TRUE (ovra::test::pumpUntil ([&] { return crawler.getNumMessageLockRequests() > locksGranted; }));
        }

        // The worker asks for a lock the message thread never grants now.
        while (crawler.getNumMessageLockRequests() <= locksGranted && ! worker.finished)
            juce::Thread::sleep (1);

        ASSERT_FALSE (worker.finished.load()) << "the walk needs more locks than were granted";

        worker.signalThreadShouldExit();
        const auto ended = worker.waitForThreadToExit (stopTimeoutMs);
        EXPECT_TRUE (ended) << "still waiting for the lock after " << stopTimeoutMs << " ms (" << locksGranted << " granted)";

        if (! ended)
            ovra::test::pumpUntil ([&] { return ! worker.isThreadRunning(); }, 60000); // let it finish before it is destroyed

        EXPECT_LT (crawler.getNumResolved() + crawler.getNumUnresolved(), 6) << "the walk stopped early";
    }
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
