// Script objects that read and write outside data, fed hostile input: 100,000-deep JSON in files,
// encrypted files, stored JSON and floating-tile data; values that hold themselves written as
// JSON; a FIFO under a file name; links out of a folder; a regular expression that backtracks
// exponentially. Each is refused with a console message or handled within its limit.
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "pools/PoolFileHandler.h"
#include "scripting/api/ScriptFileObjects.h"
#include "scripting/engine/RootObject.h"
#include "vq_core/data/DataBase64.h"

#include <juce_cryptography/juce_cryptography.h>

#include <sys/stat.h>
#include <unistd.h>

namespace OutsideDataTest
{
using namespace ovra;
using namespace ovra::test;

const juce::String deepJson = juce::String::repeatedString ("[", 100000);

struct OutsideScript : public ApiScriptTree
{
    OutsideScript()
    {
        EXPECT_TRUE (compile ("var c = {}; c.self = c; var list = [1, c];").result.wasOk());
        folder = home.temp.dir.getChildFile ("files");
        EXPECT_TRUE (folder.createDirectory());
        presets = mc.getMainFileHandler().getSubDirectory (PoolFileHandler::UserPresets);
        EXPECT_TRUE (presets.createDirectory());
        bind ("dir", folder);
    }

    ~OutsideScript() { breakCycle(); }

    /** The value that holds itself goes with its interpreter only once the cycle is cut. */
    void breakCycle()
    {
        if (! cycleCut)
            run ("c.self = 0;");

        cycleCut = true;
    }

    /** Compiles another script (the cycle of the first cut) and binds `dir` again. */
    JavascriptProcessor::CompileOutcome recompile (const juce::String& onInit, const juce::String& callbacks = {})
    {
        breakCycle();
        const auto outcome = compile (onInit, callbacks);
        bind ("dir", folder);
        return outcome;
    }

    bool cycleCut = false;

    void bind (const juce::String& name, const juce::File& target)
    {
        const LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
        p->getScriptEngine()->getRoot()->setProperty (juce::Identifier (name), juce::var (new ScriptingObjects::ScriptFile (p, target)));
    }

    juce::File folder, presets;
};

/** The file form of writeEncryptedObject: the text with its zero byte, Blowfish, base64. */
juce::String encrypted (const juce::String& text, const char* key)
{
    juce::MemoryBlock data (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    juce::BlowFish (key, (int) strlen (key)).encrypt (data);
    return DataBase64::encode (data);
}

TEST (OutsideData, HostileFilesAndValuesAreRefusedWithAMessage)
{
    OutsideScript t;
    ASSERT_TRUE (t.folder.getChildFile ("deep.json").replaceWithText (deepJson));
    ASSERT_TRUE (t.folder.getChildFile ("deep.enc").replaceWithText (encrypted (deepJson, "key")));
    ASSERT_TRUE (t.presets.getChildFile ("deep.json").replaceWithText (deepJson));
    ASSERT_TRUE (t.folder.getChildFile ("ok.json").replaceWithText ("{\"a\": [1, 2]}"));
    ASSERT_EQ (::mkfifo (t.folder.getChildFile ("fifo.json").getFullPathName().toRawUTF8(), 0600), 0);

    struct Case
    {
        const char* name;
        const char* expression;
        const char* result;       // the value, as JSON ("" for void or undefined)
        const char* consolePart;  // empty: no message
    };

    const Case cases[] = {
        { "File.loadAsObject, deep", "dir.getChildFile(\"deep.json\").loadAsObject()", "", "loadAsObject: " },
        { "File.loadEncryptedObject, deep", "dir.getChildFile(\"deep.enc\").loadEncryptedObject(\"key\")", "", "loadEncryptedObject: JSON nested more than 256 levels" },
        { "Engine.loadFromJSON, deep", "Engine.loadFromJSON(\"deep.json\")", "", "nested more than 256 levels" },
        { "File.loadAsObject, fine", "dir.getChildFile(\"ok.json\").loadAsObject()", "{\"a\": [1, 2]}", "" },
        { "File.loadAsString, FIFO", "dir.getChildFile(\"fifo.json\").loadAsString()", "\"\"", "is not a regular file" },
        { "File.loadAsObject, FIFO", "dir.getChildFile(\"fifo.json\").loadAsObject()", "", "is not a regular file" },
        { "File.writeObject, cycle", "dir.getChildFile(\"c.json\").writeObject(list)", "false", "writeObject: The value refers to itself" },
        { "File.writeEncryptedObject, cycle", "dir.getChildFile(\"c.enc\").writeEncryptedObject(c, \"key\")", "false", "writeEncryptedObject: The value refers to itself" },
        { "Engine.dumpAsJSON, cycle", "Engine.dumpAsJSON(c, \"c.json\")", "", "dumpAsJSON: The value refers to itself" },
        { "JSON.stringify, fine", "JSON.stringify({\"b\": [2]}).length > 0", "true", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        t.takeConsoleMessages();
        const auto v = t.eval (c.expression);
        EXPECT_TRUE (t.lastResult.wasOk()) << t.lastResult.getErrorMessage();
        EXPECT_EQ (v.isVoid() || v.isUndefined() ? juce::String() : juce::JSON::toString (v, true), c.result);
        const auto console = t.takeConsoleMessages().joinIntoString ("\n");

        if (juce::String (c.consolePart).isEmpty())
        {
            EXPECT_TRUE (console.isEmpty()) << console;
        }
        else
        {
            EXPECT_TRUE (console.contains (c.consolePart)) << console;
        }
    }

    // Nothing was written for a refused value, and no temporary file stayed.
    EXPECT_FALSE (t.folder.getChildFile ("c.json").exists());
    EXPECT_FALSE (t.folder.getChildFile ("c.enc").exists());
    EXPECT_FALSE (t.presets.getChildFile ("c.json").exists());
}

TEST (OutsideData, FloatingTileDataIsReadAsABoundedLayout)
{
    OutsideScript t;
    ASSERT_TRUE (t.recompile ("const var ft = Content.addFloatingTile(\"ft\", 0, 0);\n"
                            "ft.set(\"Data\", \"{\\\"kept\\\": 1}\");").result.wasOk());
    t.takeConsoleMessages();
    EXPECT_TRUE (t.run ("ft.set(\"Data\", \"" + deepJson + "\");").wasOk());
    EXPECT_TRUE (t.takeConsoleMessages().joinIntoString ("\n").contains ("Data: The layout nests more than 32 containers"));
}

TEST (OutsideData, LinksDoNotLeadOutOfAFolder)
{
    OutsideScript t;
    const auto outside = t.home.temp.dir.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.getChildFile ("secret.txt").replaceWithText ("secret"));
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), t.folder.getChildFile ("escape").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), t.presets.getChildFile ("escape").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (t.folder.getChildFile ("inside.txt").replaceWithText ("x"));

    // getChildFile refuses a name that leads out through the link.
    t.eval ("dir.getChildFile(\"escape/secret.txt\")");
    EXPECT_TRUE (t.lastResult.getErrorMessage().contains ("is no name inside")) << t.lastResult.getErrorMessage();
    EXPECT_EQ (t.eval ("dir.getChildFile(\"inside.txt\").loadAsString()").toString(), "x");

    // Engine's JSON files stay in the user-preset folder.
    t.takeConsoleMessages();
    t.eval ("Engine.dumpAsJSON({\"a\": 1}, \"escape/dumped.json\")");
    EXPECT_FALSE (outside.getChildFile ("dumped.json").exists());
    EXPECT_TRUE (t.takeConsoleMessages().joinIntoString ("\n").contains ("lies outside the user-preset folder"));

    // storeAllControlsAsPreset writes nothing through the link.
    ASSERT_TRUE (t.recompile ("Content.addKnob(\"K\", 0, 0);\nContent.storeAllControlsAsPreset(\"escape/p.xml\");").result.wasOk());
    EXPECT_FALSE (outside.getChildFile ("p.xml").exists());
    EXPECT_TRUE (t.takeConsoleMessages().joinIntoString ("\n").contains ("leaves the user-preset folder"));

    // A recursive listing neither lists nor follows links: two links to their own folder stay finite.
    ASSERT_EQ (::symlink (".", t.folder.getChildFile ("self").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (".", t.folder.getChildFile ("self2").getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ ((int) t.eval ("FileSystem.findFiles(dir, \"*\", true).length"), 1);
}

TEST (OutsideData, RegularExpressionsRunOnBoundedWork)
{
    OutsideScript t;

    // RE2 runs "(a+)+$" in linear time; PCRE2 takes the back-reference under its step budget.
    const auto letters = juce::String::repeatedString ("a", 40) + "!";
    ASSERT_TRUE (t.recompile ("var done = 0; var matched = true;",
                            "function onNoteOn()\n{\n\tmatched = Engine.matchesRegex(\"" + letters
                                + "\", \"(a+)+$\");\n\tdone++;\n}\n").result.wasOk());
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    t.at.block (512, midi);
    EXPECT_EQ ((int) t.eval ("done"), 1);
    EXPECT_FALSE ((bool) t.eval ("matched"));

    const auto many = juce::String::repeatedString ("a", 5000);
    EXPECT_FALSE ((bool) t.eval ("Engine.matchesRegex(\"" + many + "b\", \"^(a|aa)+\\\\1$\")"));
    EXPECT_TRUE ((bool) t.eval ("Engine.matchesRegex(\"aab aa\", \"(a+)b \\\\1\")"));
}
} // namespace OutsideDataTest
