// Debug names of the script objects built here, and the playable range of an audio-file object.
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "scripting/api/ScriptDataObjects.h"
#include "scripting/api/ScriptDownloadObject.h"
#include "scripting/api/ScriptFileObjects.h"
#include "scripting/api/ScriptingApiMessage.h"

namespace ScriptObjectNamesTest
{
using namespace ovra;
using namespace ovra::test;

TEST (ScriptObjectNames, NamesAndDebugValues)
{
    AudioTestController mc;
    ApiProbedProcessor p (&mc, "s");

    ScriptingObjects::ScriptingMessageHolder h1 (&p), h2 (&p);
    EXPECT_EQ (h1.getObjectName(), juce::Identifier ("MessageHolder"));
    // Two separate holders must report the same name, because the name belongs to the type and not
    // to an instance.
    EXPECT_EQ (h1.getObjectName(), h2.getObjectName());

    const juce::File target ("/tmp/some/file.txt");
    // The downloads differ in their URL and share one target file, so equal names show that the
    // address does not enter the name.
    ScriptingObjects::ScriptDownloadObject d1 (&p, juce::URL ("http://127.0.0.1/a"), target, {});
    ScriptingObjects::ScriptDownloadObject d2 (&p, juce::URL ("http://127.0.0.1/b"), target, {});
    EXPECT_EQ (d1.getObjectName(), juce::Identifier ("Download"));
    EXPECT_EQ (d1.getObjectName(), d2.getObjectName());
    EXPECT_EQ (d1.getDebugName(), "Download");
    EXPECT_EQ (d1.getStatusText(), "Waiting");
    // Construction alone is enough for the start to be requested: no start call comes before this
    // line, and the status still reads Waiting.
    EXPECT_TRUE (d1.isStartRequested());

    ScriptingObjects::ScriptFile f (&p, target);
    EXPECT_EQ (f.getObjectName(), juce::Identifier ("File"));
    EXPECT_EQ (f.getDebugName(), "File");
    EXPECT_EQ (f.getDebugValue(), target.getFullPathName());

    ScriptingObjects::ScriptAudioFile a (&p);
    EXPECT_EQ (a.getObjectName(), juce::Identifier ("AudioFile"));
}

TEST (ScriptObjectNames, AudioFileRangeStaysInsideTheBuffer)
{
    struct Case
    {
        int minimum, maximum, length, start, end;
    };

    // Each row gives the three arguments and then the expected start and end. For { 20, 500, 100 }
    // the maximum is cut to the length, giving 20 to 100; for { -5, 50, 100 } the minimum is
    // raised to 0.
    const Case cases[] = {
        { 10, 50, 100, 10, 50 },    { 10, 5, 100, 10, 10 },     // maximum below minimum: empty
        { 150, 200, 100, 100, 100 }, // minimum beyond the buffer: clamped to its length
        { -5, 50, 100, 0, 50 },      { 20, 500, 100, 20, 100 }, { 0, 10, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto r = ScriptingObjects::ScriptAudioFile::makeRange (c.minimum, c.maximum, c.length);
        EXPECT_EQ (r.getStart(), c.start) << c.minimum << " " << c.maximum << " " << c.length;
        EXPECT_EQ (r.getEnd(), c.end) << c.minimum << " " << c.maximum << " " << c.length;
    }

    AudioTestController mc;
    ApiProbedProcessor p (&mc, "s");
    ScriptingObjects::ScriptAudioFile a (&p);
    // With no file loaded the length is 0, so 10 to 100 collapses to an empty range, as in the
    // table's last row. getBuffer() is dereferenced below and therefore has to return an object
    // even here.
    a.setRange (10, 100);
    EXPECT_EQ (a.getNumSamples(), 0); // nothing loaded
    EXPECT_EQ (a.getBuffer()->range.getLength(), 0);
}
} // namespace ScriptObjectNamesTest
