// The factory presets the product carries: installed into the user-preset folder on the first
// start as banks, categories and tagged presets, and each one, stepped to as a player steps, sounds
// unlike the one before, with no allocation on the audio thread and nothing skipped or silenced.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/files/FrontendHandler.h"
#include "frontend/presets/PresetMetadata.h"
#include "frontend/presets/UserPresetHandler.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "tests/frontend/ProductRenders.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestPaths.h"

#include <iostream>

namespace factoryPresetsTest
{
using namespace ovra;
using ovra::test::ScopedHome;
using namespace ovra::test::productRenders;

juce::Array<juce::File> factoryPresets()
{
    auto files = FrontendHandler::getUserPresetDirectory().findChildFiles (juce::File::findFiles, true, "*.kvx");
    files.sort();
    return files;
}

TEST (FactoryPresets, TheFirstStartInstallsBanksOfCategoriesOfTaggedPresets)
{
    ScopedHome home;
    std::unique_ptr<FrontendProcessor> p (createFrontendProcessorFromEmbeddedData());
    const auto root = FrontendHandler::getUserPresetDirectory();
    const auto presets = factoryPresets();
    ASSERT_GE (presets.size(), 8);

    const auto tagList = p->getUserPresetHandler().getTagList();
    juce::StringArray banks, tagged;

    for (const auto& f : presets)
    {
        // <bank>/<category>/<name>.kvx under the root.
        const auto relative = juce::StringArray::fromTokens (f.getRelativePathFrom (root), "/", "");
        ASSERT_EQ (relative.size(), 3) << f.getFullPathName();
        banks.addIfNotAlreadyThere (relative[0]);

        for (const auto& tag : PresetMetadata::readTags (f))
        {
            EXPECT_TRUE (tagList.contains (tag)) << f.getFileName() << ": the tag " << tag << " is not in the interface's list";
            tagged.addIfNotAlreadyThere (f.getFileName());
        }
    }

    EXPECT_GE (banks.size(), 2) << banks.joinIntoString (",");
    EXPECT_GE (tagged.size(), presets.size() - 1) << "every preset but the start one has tags";
}

/** Host blocks of the demo: each block's events, sliced once so that rendering allocates nothing. */
std::vector<juce::MidiBuffer> demoBlocks (const Demo& demo, int blockSize, int numSamples)
{
    std::vector<juce::MidiBuffer> blocks ((size_t) (numSamples / blockSize));

    for (const auto meta : demo.events)
        if (const auto b = (size_t) (meta.samplePosition / blockSize); b < blocks.size())
            blocks[b].addEvent (meta.getMessage(), meta.samplePosition % blockSize);

    return blocks;
}

TEST (FactoryPresets, SteppingThroughThemChangesTheSoundEachTimeAndTheAudioThreadNeitherAllocatesNorSkips)
{
    ScopedHome home;
    std::unique_ptr<FrontendProcessor> p (createFrontendProcessorFromEmbeddedData());
    constexpr int blockSize = 512;
    p->prepareToPlay (sampleRate, blockSize);

    const auto demo = readDemo();
    const auto blocks = demoBlocks (demo, blockSize, demoSamples);
    const std::vector<juce::MidiBuffer> silence (blocks.size());
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer scratch;
    scratch.ensureSize (4096);
    int allocations = 0, numBlocks = 0;

    // Every block the engine renders here is counted: its allocations on this, the audio thread.
    const auto renderBlock = [&] (const juce::MidiBuffer& events)
    {
        scratch.clear();
        scratch.addEvents (events, 0, blockSize, 0);
        block.clear();
        {
            ovra::test::ScopedAllocationCount count;
            p->processBlock (block, scratch);
            allocations += ovra::test::allocationCount.load();
        }
        ++numBlocks;
    };

    const auto renderDemo = [&]
    {
        juce::AudioBuffer<float> out (2, (int) blocks.size() * blockSize);
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            renderBlock (blocks[b]);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, (int) b * blockSize, block, ch, 0, blockSize);
        }
        return out;
    };

    auto& handler = p->getUserPresetHandler();
    auto* interface = p->getFrontInterfaceProcessor();
    ASSERT_NE (interface, nullptr);

    // Renders silence while the message loop runs until the condition holds (the load runs on the
    // loading thread, the controls' callbacks on the script thread), then half a second more for
    // the glides.
    const auto renderUntil = [&] (auto condition)
    {
        for (int i = 0; i < 2000 && ! condition(); ++i)
        {
            renderBlock (silence.front());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        for (int i = 0; i < (int) (0.5 * sampleRate) / blockSize; ++i)
            renderBlock (silence.front());

        return condition();
    };

    const auto presets = factoryPresets();
    ASSERT_GE (presets.size(), 8);

    std::vector<juce::AudioBuffer<float>> renders;
    juce::StringArray names;

    // The player's first step lands on the first preset in path order; each further step on the
    // next one, all the way round to the first again.
    for (int step = 0; step <= presets.size(); ++step)
    {
        const int applied = handler.getNumPresetsApplied();
        handler.incPreset (true, false);
        const auto expected = presets[step % presets.size()];
        ASSERT_TRUE (renderUntil ([&] { return handler.getNumPresetsApplied() > applied && handler.getCurrentlyLoadedFile() == expected; }))
            << "step " << step << " to " << expected.getFileName() << " is current: " << handler.getCurrentlyLoadedFile().getFileName();

        // The preset's values reached the controls.
        const auto preset = juce::ValueTree::fromXml (expected.loadFileAsString()).getChildWithName ("Content");
        ASSERT_TRUE (preset.isValid()) << expected.getFileName();
        ASSERT_TRUE (renderUntil ([&] {
            for (const auto& control : preset)
            {
                auto* c = interface->getContent()->getComponentWithName (juce::Identifier (control["id"].toString()));
                if (c == nullptr || std::abs ((double) c->getValue() - (double) control["value"]) > 1.0e-6)
                    return false;
            }
            return true;
        })) << expected.getFileName();

        renders.push_back (renderDemo());
        names.add (expected.getFileNameWithoutExtension());
        ASSERT_GT (integratedLoudness (renders.back(), 0, demo.lastEvent), -40.0) << names[step] << " plays";
    }

    for (size_t i = 1; i < renders.size(); ++i)
    {
        const auto d = differenceOf (renders[i - 1], renders[i], demo);
        std::cout << names[(int) i - 1] << " -> " << names[(int) i] << ": shape " << d.shapeDb << " dB, loudness " << d.loudnessDb
                  << " LU, tail " << d.tailDb << " dB, side " << d.sideDb << " dB" << std::endl;

        if (i < renders.size() - 1)
        {
            EXPECT_TRUE (d.heard()) << names[(int) i - 1] << " and " << names[(int) i] << " sound alike";
        }
    }

    // Round again to the first preset: the same sound as the first time.
    const auto again = differenceOf (renders.front(), renders.back(), demo);
    EXPECT_LT (again.shapeDb, 0.3);
    EXPECT_NEAR (again.loudnessDb, 0.0, 0.2);

    EXPECT_GT (numBlocks, 1000);
    EXPECT_EQ (allocations, 0) << "allocations on the audio thread over " << numBlocks << " blocks";
    EXPECT_EQ (interface->getNumSkippedEvents(), 0) << "events the interface script let pass while it was busy";
    EXPECT_EQ (p->getNumSilencedBlocks(), 0);
}
} // namespace factoryPresetsTest
