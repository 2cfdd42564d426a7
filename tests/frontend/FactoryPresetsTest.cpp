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

#include <juce_dsp/juce_dsp.h>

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

/** The share of the energy in each third of an octave from 50 Hz to 16 kHz, in dB. */
std::vector<double> bandShape (const juce::AudioBuffer<float>& audio)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> sum (size / 2 + 1, 0.0);
    std::vector<float> frame ((size_t) size * 2);

    for (int offset = 0; offset + size <= audio.getNumSamples(); offset += size / 2)
    {
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = (float) ((0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size))
                                         * 0.5 * (audio.getSample (0, offset + i) + audio.getSample (1, offset + i)));

        std::fill (frame.begin() + size, frame.end(), 0.0f);
        fft.performFrequencyOnlyForwardTransform (frame.data());

        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] += (double) frame[k] * (double) frame[k];
    }

    double total = 0.0;
    for (size_t k = 1; k < sum.size(); ++k)
        total += sum[k];

    std::vector<double> bands;
    const double binHz = sampleRate / size;

    for (double low = 50.0; low < 16000.0; low *= std::pow (2.0, 1.0 / 3.0))
    {
        double e = 0.0;
        for (size_t k = 1; k < sum.size(); ++k)
            if ((double) k * binHz >= low && (double) k * binHz < low * std::pow (2.0, 1.0 / 3.0))
                e += sum[k];

        bands.push_back (10.0 * std::log10 (juce::jmax (1.0e-10, total > 0.0 ? e / total : 0.0)));
    }

    return bands;
}

/** How far two renders lie apart: the root-mean-square difference of their band shapes, and the
    differences of their loudness over the notes and of the energy after the last release, in dB. */
struct Difference
{
    double shapeDb, loudnessDb, tailDb, sideDb;
    bool heard() const { return shapeDb > 1.0 || std::abs (loudnessDb) > 1.0 || std::abs (tailDb) > 3.0 || std::abs (sideDb) > 3.0; }
};

Difference differenceOf (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, const Demo& demo)
{
    const auto tailDb = [&] (const juce::AudioBuffer<float>& x)
    {
        double e = 1.0e-12;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = demo.lastEvent + (int) (0.2 * sampleRate); i < x.getNumSamples(); ++i)
                e += (double) x.getSample (ch, i) * x.getSample (ch, i);
        return 10.0 * std::log10 (e);
    };
    const auto sideDb = [&] (const juce::AudioBuffer<float>& x)
    {
        double side = 1.0e-12, mid = 1.0e-12;
        for (int i = 0; i < demo.lastEvent; ++i)
        {
            const double l = x.getSample (0, i), r = x.getSample (1, i);
            side += (l - r) * (l - r);
            mid += (l + r) * (l + r);
        }
        return 10.0 * std::log10 (side / mid);
    };

    const auto sa = bandShape (a), sb = bandShape (b);
    double sum = 0.0;
    for (size_t i = 0; i < sa.size(); ++i)
        sum += (sa[i] - sb[i]) * (sa[i] - sb[i]);

    return { std::sqrt (sum / (double) sa.size()),
             integratedLoudness (b, 0, demo.lastEvent) - integratedLoudness (a, 0, demo.lastEvent), tailDb (b) - tailDb (a),
             sideDb (b) - sideDb (a) };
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
