/*
 * Builds small sample maps in memory, lays out some of their files in a temporary sample folder,
 * and checks which reference checkSampleMapReferences reports as unresolved. A table pairs each
 * map with its files, the expected text and the number of warning windows; an empty text stands
 * for a map with nothing to report. The dialogs are replaced by a recorder, so a warning becomes a
 * string to compare instead of a window.
 */
#include "sampler/SampleMapReferences.h"
#include "tests/support/TestPaths.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace SampleMapReferencesTest
{
using namespace ovra;

// Joins title, text and type into one string, so a whole window is compared at once. The two
// questions are answered with no and with an empty name and leave no trace in the list, so only
// messages are counted.
struct WindowRecorder : ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        windows.add (title + " | " + text + " | " + juce::String (type));
    }
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::StringArray windows;
};

juce::ValueTree sampleWithFile (const juce::String& fileName)
{
    juce::ValueTree s ("sample");
    s.setProperty ("FileName", fileName, nullptr);
    return s;
}

// The layout for several microphone positions: the sample has no file name of its own, and each
// name goes into a child, in the order given.
juce::ValueTree sampleWithMics (const juce::StringArray& fileNames)
{
    juce::ValueTree s ("sample");
    for (const auto& f : fileNames)
    {
        juce::ValueTree mic ("file");
        mic.setProperty ("FileName", f, nullptr);
        s.appendChild (mic, nullptr);
    }
    return s;
}

// The monolith names in the table come from this fixed ID: "Strings/Long" with its slash turned
// into an underscore, then ".pfv" and the part number from 1. The extra step runs last and on the
// same tree, so it can add properties the other arguments don't cover.
juce::ValueTree map (int saveMode, const juce::String& micPositions, std::vector<juce::ValueTree> samples,
                     std::function<void (juce::ValueTree&)> extra = {})
{
    juce::ValueTree m ("samplemap");
    m.setProperty ("ID", "Strings/Long", nullptr);
    m.setProperty ("SaveMode", saveMode, nullptr);
    m.setProperty ("MicPositions", micPositions, nullptr);
    for (auto& s : samples)
        m.appendChild (s, nullptr);
    if (extra)
        extra (m);
    return m;
}

TEST (SampleMapReferences, MapsAreCheckedAgainstTheFilesOfTheSampleFolder)
{
    struct Case
    {
        const char* name;
        juce::ValueTree sampleMap;
        juce::StringArray files; // relative to the sample folder
        juce::String expected;   // "{folder}/" stands for the sample folder
        // Only the row with an absolute path among several positions expects a window; the one
        // with a single position reports the path without one.
        int windows = 0;
        bool noFolder = false;
    };

    // A function and not a shared value, because a ValueTree has one parent: appending the same
    // sample to a second map would take it out of the first.
    const auto monolithMics = [] { return std::vector<juce::ValueTree> { sampleWithMics ({ "", "", "" }) }; };

    const Case cases[] = {
        { "file in a sub-folder", map (0, ";", { sampleWithFile ("{PROJECT_FOLDER}Strings/c3.wav") }), { "Strings/c3.wav" }, "" },
        { "file missing", map (0, ";", { sampleWithFile ("{PROJECT_FOLDER}Strings/c3.wav"), sampleWithFile ("{PROJECT_FOLDER}Strings/d3.wav") }),
          { "Strings/c3.wav" }, "{folder}/Strings/d3.wav" },
        { "monolith parts in the folder", map (2, "Close;Room;Far;", monolithMics()),
          { "Strings_Long.pfv1", "Strings_Long.pfv2", "Strings_Long.pfv3" }, "" },
        { "monolith part missing", map (2, "Close;Room;Far;", monolithMics()), { "Strings_Long.pfv1", "Strings_Long.pfv2" },
          "{folder}/Strings_Long.pfv3" },
        { "monolith part in a sub-folder", map (2, "Close;Room;Far;", monolithMics()),
          { "Strings_Long.pfv1", "Strings_Long.pfv2", "sub/Strings_Long.pfv3" }, "{folder}/Strings_Long.pfv3" },
        { "absolute path, one position", map (0, ";", { sampleWithFile ("/elsewhere/c3.wav") }), {}, "/elsewhere/c3.wav", 0 },
        { "absolute path, several positions", map (0, "Close;Room;", { sampleWithMics ({ "{PROJECT_FOLDER}c3_close.wav", "D:\\Room\\c3.wav" }) }),
          { "c3_close.wav" }, "D:\\Room\\c3.wav", 1 },
        { "no children", map (2, "Close;", {}), {}, "", 0, true },
        { "no sample folder", map (2, "Close;", monolithMics()), {}, "Sample Root folder does not exist", 0, true },

        // The files the map's own load opens: its monolith reference and its part count.
        { "monolith named by its reference", map (2, "Close;", { sampleWithFile ("") }, [] (juce::ValueTree& m) { m.setProperty ("MonolithReference", "Other/Name", nullptr); }),
          { "Strings_Long.pfv1" }, "{folder}/Other_Name.pfv1" },
        { "split monolith without positions", map (2, "", { sampleWithFile ("") }, [] (juce::ValueTree& m) { m.setProperty ("MonolithSplitAmount", 3, nullptr); }),
          { "Strings_Long.pfv1", "Strings_Long.pfv2" }, "{folder}/Strings_Long.pfv3" },
        // Every file, whatever "MicPositions" holds.
        { "samples without a position text", map (0, "", { sampleWithFile ("{PROJECT_FOLDER}c3.wav") }), {}, "{folder}/c3.wav" },
        { "positions without a position text", map (0, "", { sampleWithMics ({ "{PROJECT_FOLDER}a.wav", "{PROJECT_FOLDER}b.wav" }) }),
          { "a.wav" }, "{folder}/b.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::ScopedTempDir temp;
        const auto folder = temp.dir.getChildFile ("Samples");

        if (! c.noFolder)
        {
            ASSERT_TRUE (folder.createDirectory());
        }

        // create() also makes missing parent folders, which is how the sub-folder rows work, and
        // why a row without a sample folder must list no files.
        for (const auto& f : c.files)
            ASSERT_TRUE (folder.getChildFile (f).create());

        juce::StringArray existing;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            existing.add (f.getFullPathName());

        WindowRecorder recorder;
        // Installed before the check and removed ahead of the recorder it refers to, as locals are
        // destroyed in reverse order.
        const ModalDialogs::ScopedHandler scoped (recorder);

        const auto result = checkSampleMapReferences (nullptr, c.sampleMap, folder, existing);
        EXPECT_EQ (result, c.expected.replace ("{folder}", folder.getFullPathName()));
        // Stops here on a wrong count, so windows[0] below is read only when it exists.
        ASSERT_EQ (recorder.windows.size(), c.windows);

        if (c.windows > 0)
        {
            EXPECT_EQ (recorder.windows[0], "Absolute File path detected | The sample " + c.expected
                                                + " is a absolute path which will not be resolved when using the library on another system | 3");
        }
    }
}
} // namespace SampleMapReferencesTest
