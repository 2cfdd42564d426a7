// ovra-sample-fixtures <folder> [soundfont.sf2]
// Writes monolith sets of real recordings (from Debian's fluid-soundfont-gm by default) with the
// sample maps that record them: Fixture_Mono (mono recordings), Fixture_Stereo (left/right
// pairs), Fixture_Mics (two microphone parts) and Fixture_Split (two split parts), each as
// <name>.pfvN and <name>.xml.
#include "tools/samplefixtures/MonolithFixture.h"

#include <cstdio>

namespace fixtureMain
{
int run (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: ovra-sample-fixtures <folder> [soundfont.sf2]\n");
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto sf2 = argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])
                              : ovra::fixtures::SoundFontSamples::getDefaultFile();

    ovra::fixtures::SoundFontSamples soundFont;
    if (! soundFont.open (sf2))
    {
        std::fprintf (stderr, "%s\n", soundFont.getError().toRawUTF8());
        return 1;
    }

    juce::String error;
    const auto mono = ovra::fixtures::pickRecordings (soundFont, 4, 0, error);
    const auto stereo = ovra::fixtures::pickRecordings (soundFont, 0, 3, error);
    if (mono.empty() || stereo.empty())
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    using Layout = ovra::fixtures::MonolithLayout;
    const std::pair<const char*, std::pair<const std::vector<ovra::fixtures::Recording>*, Layout>> sets[] = {
        { "Fixture_Mono", { &mono, Layout::onePart } },
        { "Fixture_Stereo", { &stereo, Layout::onePart } },
        { "Fixture_Mics", { &stereo, Layout::microphones } },
        { "Fixture_Split", { &mono, Layout::split } },
    };

    for (const auto& [name, what] : sets)
    {
        const auto set = ovra::fixtures::writeMonolithSet (*what.first, folder, juce::String (name).replaceCharacter ('_', '/'), what.second);
        folder.getChildFile (juce::String (name) + ".xml").replaceWithText (set.sampleMap.toXmlString());
        std::printf ("%s: %d files, %d samples\n", name, set.files.size(), set.sampleMap.getNumChildren());
    }

    return 0;
}
} // namespace fixtureMain

int main (int argc, char* argv[])
{
    return fixtureMain::run (argc, argv);
}
