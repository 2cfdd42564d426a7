// Audio-file nodes between threads (meant to run under ThreadSanitizer as well): a test file
// player reads the node's buffer on an audio thread while the message thread loads files into it.
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"
#include "tests/nodegraph/support/AudioFileNodeTestObjects.h"

#include <atomic>
#include <thread>

namespace AudioFileNodeThreadsTest
{
using namespace vennet;
using namespace vennet::test;

TEST (AudioFileNodeThreads, APlayerReadsWhileFilesAreLoadedAndSeesOnlyWholeBuffers)
{
    NetworkRig t;
    const juce::String refs[] = { writeRampFile (t.home, "a.wav"), writeRampFile (t.home, "b.wav"), "" };
    NodeBase::Ptr node (new FileNode (&t.network(), nodeTree ({ { "SampleIndex", 0 } })));
    auto& obj = dynamic_cast<FileNode&> (*node).obj;
    auto* file = dynamic_cast<ovra::ComplexDataHolder*> (t.p)->getOrCreateAudioFile (0);

    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 }, torn { 0 };

    std::thread player ([&]
                        {
                            const AudioFileNodeBase::Buffer* last = nullptr;

                            while (! stop.load())
                            {
                                const AudioFileNodeBase::ScopedBufferRead r (obj, last);

                                // A whole buffer: empty, or 500 samples rising to 0.5.
                                if (const auto* b = r.get(); b != nullptr && ! b->isEmpty)
                                {
                                    const auto& audio = b->all;

                                    if (audio.getNumSamples() != 500 || audio.getSample (0, 499) < 0.49f)
                                        ++torn;
                                }

                                ++reads;
                            }
                        });

    // Deterministic stepping: each load is delivered before the next.
    for (int i = 0; i < 30; ++i)
    {
        const auto& ref = refs[i % 3];
        file->loadFile (ref);
        ovra::test::pumpUntil ([&] { return obj.getCurrentBuffer()->reference == ref; });
    }

    ovra::test::pumpUntil ([&] { return reads.load() > 100; });
    stop.store (true);
    player.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (obj.file.getPropertyTree()[PropertyIds::Value].toString(), refs[29 % 3]);
}
} // namespace AudioFileNodeThreadsTest
