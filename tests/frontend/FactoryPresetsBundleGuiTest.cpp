// The factory presets stepped through with the interface's arrow in the built VST 3's editor in the
// test host, as a person clicks it: after each step the plug-in has told the host the preset's
// values, and the demo rendered then sounds unlike the one of the step before.
#include <gtest/gtest.h>

#include "tests/frontend/ProductRenders.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestPaths.h"

#include <iostream>

namespace factoryPresetsBundleGuiTest
{
using namespace ovra::test::productRenders;

namespace
{
// The arrow to the next preset: 32 x 20 at 506, 74 of the 900 x 580 interface.
const juce::String nextArrow = "522,84";

// The host parameters in the interface's order, and how a control's value becomes the host's.
struct HostParameter
{
    const char* control;
    double (*normalised) (double value);
};

const HostParameter hostParameters[] = {
    { "Tone", [] (double v) { return v / 10.0; } },
    { "Chorus", [] (double v) { return v; } },
    { "Voicing", [] (double v) { return (v - 1.0) / 2.0; } },
    { "Space", [] (double v) { return v; } },
    { "Release", [] (double v) { return (v - 50.0) / 2950.0; } },
    { "Piano", [] (double v) { return v; } },
    { "Strings", [] (double v) { return v; } },
    { "Pad", [] (double v) { return v; } },
};

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}
} // namespace

TEST (FactoryPresetsBundle, EachClickOnTheNextArrowLoadsTheNextPresetAndTheSoundChanges)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    const auto host = ovra::test::binaryDir().getChildFile ("bin/ovra-host");
    const auto demo = readDemo();

    // The first start installs the presets; their path order is the arrow's.
    std::vector<juce::AudioBuffer<float>> renders;
    juce::StringArray names;
    juce::Array<juce::File> presets;

    for (int clicks = 1;; ++clicks)
    {
        juce::StringArray steps { "wait 1000" };
        for (int i = 0; i < clicks; ++i)
            steps.addArray ({ "press " + nextArrow, "release " + nextArrow, "wait 300" });
        steps.add ("wait 1000");

        const auto log = home.temp.dir.getChildFile ("gestures.txt");
        const auto wav = home.temp.dir.getChildFile ("step.wav");
        wav.deleteFile();
        juce::String output;
        ASSERT_EQ (ovra::test::runToEnd ({ host.getFullPathName(), "--plugin", ovra::test::vst3Bundle().getFullPathName(), "--gestures",
                                           steps.joinIntoString ("; "), "--gesture-log", log.getFullPathName(), "--midi",
                                           ovra::test::sourceDir().getChildFile ("frontend/data/demo.mid").getFullPathName(),
                                           "--length", "4", "--out", wav.getFullPathName() },
                                         output, 120000),
                   0)
            << output;

        if (presets.isEmpty())
        {
            presets = home.appData().getChildFile ("Quenthal Presets").findChildFiles (juce::File::findFiles, true, "*.kvx");
            presets.sort();
            ASSERT_GE (presets.size(), 8);
        }

        // The last value the plug-in told the host of each parameter is the preset's.
        std::map<int, double> reported;
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());

        for (const auto& line : lines)
            if (const auto words = juce::StringArray::fromTokens (line, " ", ""); words.size() == 3 && words[0] == "change")
                reported[words[1].getIntValue()] = words[2].getDoubleValue();

        const auto preset = presets[(clicks - 1) % presets.size()];
        const auto content = juce::ValueTree::fromXml (preset.loadFileAsString()).getChildWithName ("Content");

        for (int i = 0; i < (int) std::size (hostParameters); ++i)
        {
            const auto control = content.getChildWithProperty ("id", hostParameters[i].control);
            ASSERT_TRUE (control.isValid()) << preset.getFileName() << " " << hostParameters[i].control;
            ASSERT_EQ (reported.count (i), 1u) << "step " << clicks << " to " << preset.getFileName() << ": " << lines.joinIntoString (" | ");
            EXPECT_NEAR (reported[i], hostParameters[i].normalised ((double) control["value"]), 1.0e-3)
                << preset.getFileName() << " " << hostParameters[i].control;
        }

        renders.push_back (readWav (wav));
        names.add (preset.getFileNameWithoutExtension());
        ASSERT_GE (renders.back().getNumSamples(), demoSamples - 1024) << output;

        if (clicks == presets.size())
            break;
    }

    for (size_t i = 1; i < renders.size(); ++i)
    {
        const auto d = differenceOf (renders[i - 1], renders[i], demo);
        std::cout << names[(int) i - 1] << " -> " << names[(int) i] << ": shape " << d.shapeDb << " dB, loudness " << d.loudnessDb
                  << " LU, tail " << d.tailDb << " dB, side " << d.sideDb << " dB" << std::endl;
        EXPECT_TRUE (d.heard()) << names[(int) i - 1] << " and " << names[(int) i] << " sound alike";
    }
}
} // namespace factoryPresetsBundleGuiTest
