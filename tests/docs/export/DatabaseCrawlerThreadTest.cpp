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
