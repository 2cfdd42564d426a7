// Parsing reference texts against the plug-in's folders (HOME points at a fresh folder), equality
// by hash, the var form, validity and streams.
#include <gtest/gtest.h>

#include "frontend/files/FrontendHandler.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

namespace poolReferenceTest
{
using ovra::PoolFileHandler;
using ovra::PoolReference;

// Members are built in declaration order, so HOME is already redirected when the controller is
// constructed, and the controller is destroyed before the redirected folder goes. Swapping the two
// would construct the controller outside the redirected home. GoogleTest makes a new fixture for
// each test, so files written by one test are not shared with another.
struct ReferenceFixture : public ::testing::Test
{
    ovra::test::ScopedHome home;
    ovra::test::TestMainController mc;

    juce::File samples() const { return home.defaultSamples(); }
    juce::File audioFiles() const { return home.appData().getChildFile ("AudioFiles"); }
};

// One row of the parse table: a text and a type go in, the other fields are what the parsed
// reference must report.
struct ParseCase
{
    const char* text;
    int type;
    PoolReference::Mode mode;
    const char* expectedText; // null: the text unchanged
    // At most one of the two file fields is set in a row. When both are null, the reference must
    // hold an empty juce::File.
    const char* fileBelowSamples;
    const char* fileBelowAudioFiles;
};

TEST_F (ReferenceFixture, ParsingFollowsTheRulesOfEachFileType)
{
    // The same text can give different modes: "{PROJECT_FOLDER}Knob.png" is Embedded as an image
    // but a ProjectFile on disk as a sample. Invalid rows expect "" because a rejected reference
    // drops its text. In the "Sub\\a.wav" row the backslash stays in the text, and so in the hash,
    // while the file is found under "Sub/a.wav".
    const ParseCase cases[] = {
        { "", PoolFileHandler::Images, PoolReference::Invalid, "", nullptr, nullptr },
        { "", PoolFileHandler::Samples, PoolReference::Invalid, "", nullptr, nullptr },
        { "{PROJECT_FOLDER}Knob.png", PoolFileHandler::Images, PoolReference::Embedded, nullptr, nullptr, nullptr },
        { "{PROJECT_FOLDER}Knob.png", PoolFileHandler::Samples, PoolReference::ProjectFile, nullptr, "Knob.png", nullptr },
        { "{PROJECT_FOLDER}Sub\\a.wav", PoolFileHandler::Samples, PoolReference::ProjectFile, nullptr, "Sub/a.wav", nullptr },
        { "MyMap", PoolFileHandler::SampleMaps, PoolReference::Embedded, nullptr, nullptr, nullptr },
        { "Knob.png", PoolFileHandler::Images, PoolReference::Invalid, "", nullptr, nullptr },
        { "Sub/a.wav", PoolFileHandler::Samples, PoolReference::Invalid, "", nullptr, nullptr },
        { "{AUDIO_FILES}Loops/a.wav", PoolFileHandler::AudioFiles, PoolReference::AbsoluteFile, nullptr, nullptr, "Loops/a.wav" },
        { "{AUDIO_FILES}Loops/a.wav", PoolFileHandler::Images, PoolReference::Invalid, "", nullptr, nullptr },
        { "{EXP::Strings}bg.png", PoolFileHandler::Images, PoolReference::Invalid, "", nullptr, nullptr },
        // A relative part that climbs out of its folder names nothing.
        { "{PROJECT_FOLDER}../../secret.wav", PoolFileHandler::Samples, PoolReference::Invalid, "", nullptr, nullptr },
        { "{PROJECT_FOLDER}Sub\\..\\..\\secret.wav", PoolFileHandler::Samples, PoolReference::Invalid, "", nullptr, nullptr },
        { "{AUDIO_FILES}../GeneralSettings.xml", PoolFileHandler::AudioFiles, PoolReference::Invalid, "", nullptr, nullptr },
        { "{AUDIO_FILES}", PoolFileHandler::AudioFiles, PoolReference::Invalid, "", nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        // Names the row in a failure message, since all rows share the same assertions.
        SCOPED_TRACE (juce::String (c.text) + " as type " + juce::String (c.type));
        const PoolReference r (&mc, c.text, c.type);

        EXPECT_EQ (r.getMode(), c.mode);
        const juce::String expectedText = c.expectedText != nullptr ? c.expectedText : c.text;
        EXPECT_EQ (r.getReferenceString(), expectedText);
        // The hash is taken from the text kept after parsing, not from the input, so an Invalid
        // row must hash like "", which is 0.
        EXPECT_EQ (r.getHashCode(), expectedText.hashCode64());
        EXPECT_EQ (r.getFileType(), c.type);

        if (c.fileBelowSamples != nullptr)
            EXPECT_EQ (r.getFile(), samples().getChildFile (c.fileBelowSamples));
        else if (c.fileBelowAudioFiles != nullptr)
            EXPECT_EQ (r.getFile(), audioFiles().getChildFile (c.fileBelowAudioFiles));
        else
            EXPECT_EQ (r.getFile(), juce::File());

        // Callers skip the parse for a bare name: that shortcut must never hide a file.
        if (PoolReference::isBareName (c.text, c.type))
        {
            // The check runs one way only: a bare name must parse as Invalid, but an Invalid text
            // need not be bare. The empty text is Invalid and still not a bare name.
            EXPECT_EQ (r.getMode(), PoolReference::Invalid);
        }
    }

    // For samples, a bare name is a non-empty text with no folder wildcard in front and no
    // absolute path in either Unix or Windows style. Sample maps are excluded because plain
    // "MyMap" is a usable Embedded reference there, and skipping its parse would lose it.
    EXPECT_TRUE (PoolReference::isBareName ("Sub/a.wav", PoolFileHandler::Samples));
    EXPECT_TRUE (PoolReference::isBareName ("take 7", PoolFileHandler::Samples));
    EXPECT_FALSE (PoolReference::isBareName ("", PoolFileHandler::Samples));
    EXPECT_FALSE (PoolReference::isBareName ("{PROJECT_FOLDER}a.wav", PoolFileHandler::Samples));
    EXPECT_FALSE (PoolReference::isBareName ("/abs/a.wav", PoolFileHandler::Samples));
    EXPECT_FALSE (PoolReference::isBareName ("C:\\a.wav", PoolFileHandler::Samples));
    EXPECT_FALSE (PoolReference::isBareName ("MyMap", PoolFileHandler::SampleMaps));
}

TEST_F (ReferenceFixture, AbsolutePathsKeepTheirTextAndAreValidOnlyForAnExistingFile)
{
    const auto file = home.temp.dir.getChildFile ("a.wav");
    // The file does not exist yet, so the mode, text and file checked below must come from the
    // path alone.
    const PoolReference r (&mc, file.getFullPathName(), PoolFileHandler::AudioFiles);

    EXPECT_EQ (r.getMode(), PoolReference::AbsoluteFile);
    EXPECT_EQ (r.getReferenceString(), file.getFullPathName());
    EXPECT_EQ (r.getFile(), file);
    EXPECT_FALSE (r.isValid());
    EXPECT_EQ (r.createInputStream(), nullptr);

    ASSERT_TRUE (file.replaceWithText ("x"));
    // The same object turns valid once the file exists, without being parsed again: isValid() has
    // to ask the disk on each call and must not cache the answer from construction.
    EXPECT_TRUE (r.isValid());
    std::unique_ptr<juce::InputStream> stream (r.createInputStream());
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->readEntireStreamAsString(), "x");

    const PoolReference folder (&mc, home.temp.dir.getFullPathName(), PoolFileHandler::AudioFiles);
    // The folder exists, so existence alone is not enough: the path must lead to a file.
    EXPECT_FALSE (folder.isValid());

    // Stored on Windows: "\" separates, a drive names nothing here.
    const PoolReference windows (&mc, "C:\\Samples\\a.wav", PoolFileHandler::AudioFiles);
    EXPECT_EQ (windows.getMode(), PoolReference::AbsoluteFile);
    EXPECT_EQ (windows.getReferenceString(), "C:\\Samples\\a.wav");
    EXPECT_FALSE (windows.isValid());

    // Modes that never look at the disk.
    EXPECT_TRUE (PoolReference (&mc, "{PROJECT_FOLDER}missing.png", PoolFileHandler::Images).isValid());
    EXPECT_TRUE (PoolReference (&mc, "{PROJECT_FOLDER}missing.wav", PoolFileHandler::Samples).isValid());
    EXPECT_FALSE (PoolReference().isValid());
    // A valid reference does not promise a stream. This Embedded one passes isValid() and still
    // yields null, so callers must test the pointer.
    EXPECT_EQ (PoolReference (&mc, "{PROJECT_FOLDER}missing.png", PoolFileHandler::Images).createInputStream(), nullptr);
}

TEST_F (ReferenceFixture, EqualityIsTheHashOfTheTextWhateverTheType)
{
    const PoolReference image (&mc, "{PROJECT_FOLDER}a.wav", PoolFileHandler::Images);
    const PoolReference sample (&mc, "{PROJECT_FOLDER}a.wav", PoolFileHandler::Samples);
    const PoolReference other (&mc, "{PROJECT_FOLDER}b.wav", PoolFileHandler::Samples);

    // Makes sure that the two references really differ in mode, so the equality below proves that
    // mode and type are ignored.
    EXPECT_NE (image.getMode(), sample.getMode());
    EXPECT_TRUE (image == sample);
    EXPECT_FALSE (image == other);

    // JUCE's 64-bit hash: h = h x 101 + c, wrapping.
    juce::uint64 h = 0;
    // For "ab" the loop gives 97, then 97 x 101 + 98 = 9895. The sum is unsigned because signed
    // overflow would be undefined; the cast below only reinterprets the result to match
    // getHashCode().
    for (auto c : juce::String ("{PROJECT_FOLDER}a.wav"))
        h = h * 101 + (juce::uint64) c;
    EXPECT_EQ (image.getHashCode(), (juce::int64) h);
    EXPECT_EQ (PoolReference().getHashCode(), 0);
}

TEST_F (ReferenceFixture, TheVarFormReadsBackTheSameFieldsAndRecomputesTheHash)
{
    const PoolReference original (&mc, "{PROJECT_FOLDER}Sub/a.wav", PoolFileHandler::Samples);
    const auto v = original.toVar();

    // The object belongs to the var, so the pointer is good only while v lives. Changes made
    // through it are seen by later reads of v, which the altered hash below relies on.
    auto* object = v.getDynamicObject();
    ASSERT_NE (object, nullptr);
    const juce::StringArray names { "HashCode", "Mode", "Reference", "Type", "File" };
    // Stops the test on a size mismatch, as the loop below reads properties by index. It also pins
    // their order, not just their names.
    ASSERT_EQ (object->getProperties().size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (object->getProperties().getName (i).toString(), names[i]);

    // No controller is passed here, so the file has to be restored from what the var holds.
    const PoolReference back (v);
    EXPECT_EQ (back.getReferenceString(), original.getReferenceString());
    EXPECT_EQ (back.getMode(), original.getMode());
    EXPECT_EQ (back.getHashCode(), original.getHashCode());
    EXPECT_EQ (back.getFileType(), original.getFileType());
    EXPECT_EQ (back.getFile(), original.getFile());

    // A stored hash that does not belong to the text is not believed.
    object->setProperty ("HashCode", (juce::int64) 12345);
    EXPECT_EQ (PoolReference (v).getHashCode(), original.getHashCode());

    // A var that holds no object, be it a string or void, gives an empty reference rather than an
    // error.
    EXPECT_EQ (PoolReference (juce::var ("text")).getMode(), PoolReference::Invalid);
    EXPECT_EQ (PoolReference (juce::var()).getHashCode(), 0);
}
} // namespace poolReferenceTest
