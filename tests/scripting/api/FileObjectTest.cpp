// The "File" object through scripts of a MIDI script processor, on files in a temporary home
// folder: text forms, navigation, deletion, text, JSON, encrypted JSON and audio files.
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "scripting/api/ScriptFileObjects.h"
#include "scripting/engine/RootObject.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>

namespace FileObjectTest
{
using namespace ovra;
using namespace ovra::test;

/** The tree with `f` bound to a File object for the path. */
struct FileScript : public ApiScriptTree
{
    // A failed expectation here is reported, but the test body still runs: gtest's ASSERT macros
    // return from the function and cannot be used in a constructor.
    FileScript()
    {
        EXPECT_TRUE (compile ("").result.wasOk());
        folder = home.temp.dir.getChildFile ("files");
        EXPECT_TRUE (folder.createDirectory());
    }

    /** Binds `f` to the path and evaluates the expression. */
    juce::var on (const juce::File& target, const juce::String& expression)
    {
        // The binding outlives the call, so a following eval() in the same test still finds `f` on
        // the target given last.
        bind ("f", target);
        return eval (expression);
    }

    // Sets a property on the script's root object, so an expression can use the name without a new
    // compile. Binding the same name again replaces the earlier File object.
    void bind (const juce::String& name, const juce::File& target)
    {
        // The script lock is held until the method returns and covers both the creation of the
        // File object and the change to the root object. In on() it is released again before the
        // expression is evaluated.
        const LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
        p->getScriptEngine()->getRoot()->setProperty (juce::Identifier (name),
                                                             juce::var (new ScriptingObjects::ScriptFile (p, target)));
    }

    /** Every file in the folder, hidden ones included (temporary files must not stay behind). */
    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;

        // The search is not recursive, but it lists directories too, so a stray folder would
        // change the result as much as a stray file.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        // A directory iterator promises no order, so the names are sorted, with case respected, to
        // be comparable with a fixed list.
        names.sort (false);
        return names;
    }

    juce::File folder;
};

juce::String pathOf (const juce::var& v)
{
    auto* f = ScriptingObjects::ScriptFile::fromVar (v);
    return f != nullptr ? f->getFile().getFullPathName() : juce::String ("<none>");
}

// Results are compared as one-line JSON text because two juce::var objects are equal only if they
// are the same instance. The text compares nested content, and one array such as "[false, true]"
// can check several calls at once.
juce::String json (const juce::var& v)
{
    return juce::JSON::toString (v, true);
}

TEST (FileObject, TextFormsFollowTheLastSlash)
{
    FileScript t;

    struct Case
    {
        // The name is relative to the test folder. The three fields after it are the expected
        // results of toString(1), toString(2) and toString(3).
        const char* name;
        const char* noExtension;
        const char* extension;
        const char* filename;
    };

    // The split is at the last dot of the last path part: "archive.tar.gz" gives "archive.tar" and
    // ".gz". In ".hidden" that dot is the first character, so the whole name is the extension and
    // nothing is left before it.
    const Case cases[] = {
        { "song.wav", "song", ".wav", "song.wav" },
        { "archive.tar.gz", "archive.tar", ".gz", "archive.tar.gz" },
        { "README", "README", "", "README" },
        { ".hidden", "", ".hidden", ".hidden" },
        { "win\\dir\\take.aif", "take", ".aif", "take.aif" }, // "\" is read as "/"
        { "v1.2\\notes", "notes", "", "notes" },              // a dot before the last separator is no extension
    };

    for (const auto& c : cases)
    {
        const auto target = t.folder.getChildFile (c.name);
        // Format 7 does not exist. It must give an empty text and a console line, not a script
        // error, since an error would end the expression before the array of five is built.
        const auto forms = t.on (target, "[f.toString(0), f.toString(1), f.toString(2), f.toString(3), f.toString(7)]");
        // This has to be an ASSERT, because the lines below index into the array.
        ASSERT_EQ (forms.size(), 5) << c.name;
        EXPECT_EQ (forms[0].toString(), target.getFullPathName()) << c.name;
        EXPECT_EQ (forms[1].toString(), c.noExtension) << c.name;
        EXPECT_EQ (forms[2].toString(), c.extension) << c.name;
        EXPECT_EQ (forms[3].toString(), c.filename) << c.name;
        EXPECT_EQ (forms[4].toString(), "") << c.name;
    }

    // The named constants have the same values 0 to 3 that the calls above pass as plain numbers.
    EXPECT_EQ (json (t.on (t.folder, "[f.FullPath, f.NoExtension, f.Extension, f.Filename]")), "[0, 1, 2, 3]");
    EXPECT_TRUE (t.takeConsoleMessages().contains ("Illegal formatType argument 7"));
}

TEST (FileObject, ChildrenStayInsideTheFolder)
{
    FileScript t;
    const auto& folder = t.folder;

    // In "./sub//../a.wav" the "." and the empty part are skipped and ".." cancels "sub", which
    // leaves "a.wav"; "sub" does not have to exist for that. "..name" is an ordinary name, as only
    // a part that is exactly ".." goes up.
    const std::pair<const char*, juce::File> inside[] = {
        { "a.wav", folder.getChildFile ("a.wav") },
        { "sub/deep.wav", folder.getChildFile ("sub").getChildFile ("deep.wav") },
        { "sub\\deep.wav", folder.getChildFile ("sub").getChildFile ("deep.wav") },
        { "./sub//../a.wav", folder.getChildFile ("a.wav") },
        { "..name", folder.getChildFile ("..name") },
    };

    for (const auto& [name, expected] : inside)
    {
        // The name is pasted into a script string literal, so each backslash is doubled to reach
        // the method as a single one.
        EXPECT_EQ (pathOf (t.on (folder, "f.getChildFile(\"" + juce::String (name).replace ("\\", "\\\\") + "\")")), expected.getFullPathName()) << name;
        EXPECT_TRUE (t.lastResult.wasOk()) << name << ": " << t.lastResult.getErrorMessage();
    }

    // Each of these ends the call with a script error that names it.
    for (const char* name : { "../escape", "sub/../../x", "..\\x", "/etc/passwd", "~/x", "", ".", "sub/.." })
    {
        // "sub/../../x" enters "sub", returns to the folder and then climbs above it. The empty
        // text, "." and "sub/.." all end at the folder itself, which is not a child. "/etc/passwd"
        // and "~/x" do not start from the folder at all.
        t.on (folder, "f.getChildFile(\"" + juce::String (name).replace ("\\", "\\\\") + "\")");
        EXPECT_FALSE (t.lastResult.wasOk()) << name;
        // The error must quote the name as the script passed it, with its own separators, and not
        // the path it resolves to.
        EXPECT_TRUE (t.lastResult.getErrorMessage().contains (juce::String (name).quoted())) << name << ": " << t.lastResult.getErrorMessage();
    }

    // "x.txt" is not created anywhere in this test: the parent is found from the path alone.
    EXPECT_EQ (pathOf (t.on (folder.getChildFile ("x.txt"), "f.getParentDirectory()")), folder.getFullPathName());
}

TEST (FileObject, ExistenceAndDeletion)
{
    FileScript t;
    const auto missing = t.folder.getChildFile ("missing.txt");
    // Deleting something that does not exist returns false and lets the script go on.
    EXPECT_EQ (json (t.on (missing, "[f.isFile(), f.isDirectory(), f.deleteFileOrDirectory()]")), "[false, false, false]");

    const auto tree = t.folder.getChildFile ("tree");
    // create() also makes the missing parent folders, so the deletion below has to remove a tree
    // with two levels of folders and a file.
    ASSERT_TRUE (tree.getChildFile ("a/b/c.txt").create());
    EXPECT_EQ (json (t.on (tree, "[f.isFile(), f.isDirectory()]")), "[false, true]");
    EXPECT_EQ (t.on (tree, "f.deleteFileOrDirectory()"), juce::var (true));
    EXPECT_FALSE (tree.exists());

    // A link is removed, never followed.
    const auto kept = t.folder.getChildFile ("kept");
    ASSERT_TRUE (kept.getChildFile ("inside.txt").create());
    const auto link = t.folder.getChildFile ("link");
    ASSERT_TRUE (kept.createSymbolicLink (link, true));
    EXPECT_EQ (t.on (link, "f.deleteFileOrDirectory()"), juce::var (true));
    EXPECT_TRUE (kept.getChildFile ("inside.txt").existsAsFile());
    // exists() follows links, so a false result could also come from a link whose target is gone.
    // The check above rules that out, as the target's content is still there.
    EXPECT_FALSE (link.exists());

    // The home folder and the folders that hold it are refused. Home lies deep inside the test's
    // own folder here, so nothing outside it is at risk if the refusal ever failed.
    const auto outer = t.folder.getChildFile ("outer");
    const auto homeFolder = outer.getChildFile ("home");
    ASSERT_TRUE (homeFolder.getChildFile ("keep.txt").create());
    // HOME belongs to the whole process, so its value is saved and put back after the loop. The
    // loop must keep to EXPECT: an ASSERT would return early and leave the tests that follow with
    // the wrong home folder.
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", homeFolder.getFullPathName().toRawUTF8(), 1);
    // Earlier console lines are dropped, so that index 0 at the end of the test is the message of
    // the first refusal.
    t.takeConsoleMessages();

    // The third path reaches "outer" by a detour: from "home" up to "outer", up to the test
    // folder, and down into "outer" again. It must be refused like the direct path.
    for (const auto& protectedFolder : { homeFolder, outer, juce::File (homeFolder.getFullPathName() + "/../../outer") })
        EXPECT_EQ (t.on (protectedFolder, "f.deleteFileOrDirectory()"), juce::var (false)) << protectedFolder.getFullPathName();

    ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    EXPECT_TRUE (homeFolder.getChildFile ("keep.txt").existsAsFile());
    EXPECT_TRUE (t.takeConsoleMessages()[0].contains ("never deleted"));
}

TEST (FileObject, TextAndJson)
{
    FileScript t;
    const auto target = t.folder.getChildFile ("text.txt");

    EXPECT_EQ (t.on (target, "f.writeString(\"a\\nb\\r\\nc\")"), juce::var (true));
    // The raw bytes are checked because JUCE's text loading strips a byte-order mark. The lone
    // "\n" must become "\r\n", while the "\r\n" already in the text must not turn into "\r\r\n".
    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "a\r\nb\r\nc"); // no byte-order mark, every line end "\r\n"

    // The text is valid both as a script literal and as JSON, so the same string is what the
    // script writes and what the expected value is parsed from.
    const juce::String object = "{\"name\": \"Grüße\", \"list\": [1, 2.5, -3, [\"deep\", null]], \"inner\": {\"x\": 0.1}}";
    EXPECT_EQ (t.on (target, "f.writeObject(" + object + ")"), juce::var (true));
    EXPECT_TRUE (target.loadFileAsString().contains ("\r\n"));
    EXPECT_EQ (json (t.eval ("f.loadAsObject()")), json (juce::JSON::parse (object)));

    // A JSON text cut off in the middle must load as a void value, not as a partly filled object.
    ASSERT_TRUE (target.replaceWithText ("{\"open\": "));
    EXPECT_TRUE (t.eval ("f.loadAsObject()").isVoid());

    const auto missing = t.folder.getChildFile ("missing.json");
    // For a missing file the two loaders differ: the text form gives an empty string, the object
    // form gives null.
    EXPECT_EQ (json (t.on (missing, "[f.loadAsString(), f.loadAsObject()]")), "[\"\", null]");

    // A directory in the way is a failed write and stays.
    const auto directory = t.folder.getChildFile ("dir");
    ASSERT_TRUE (directory.createDirectory());
    EXPECT_EQ (json (t.on (directory, "[f.writeString(\"x\"), f.writeObject({})]")), "[false, false]");
    EXPECT_TRUE (directory.isDirectory());
}

TEST (FileObject, EncryptedObjectsReadBackWithTheirKeyOnly)
{
    FileScript t;
    const auto target = t.folder.getChildFile ("secret.dat");
    const juce::String object = "{\"licence\": \"A-1\", \"seats\": [1, 2, 3]}";

    EXPECT_EQ (t.on (target, "f.writeEncryptedObject(" + object + ", \"my key\")"), juce::var (true));
    EXPECT_FALSE (target.loadFileAsString().contains ("licence"));
    // The stored text starts with a decimal byte count, followed by a dot and the encoded data.
    EXPECT_TRUE (target.loadFileAsString().upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));

    EXPECT_EQ (json (t.eval ("f.loadEncryptedObject(\"my key\")")), json (juce::JSON::parse (object)));

    // These keys differ by one changed letter, by a trailing space and by being a mere prefix, so
    // a key must be neither trimmed nor shortened. The test asks only for a different result,
    // since decoding with another key may give anything.
    for (const char* other : { "my kez", "my key ", "m" })
        EXPECT_NE (json (t.eval ("f.loadEncryptedObject(\"" + juce::String (other) + "\")")), json (juce::JSON::parse (object))) << other;

    // Only the first 72 characters make the key.
    const auto longKey = juce::String::repeatedString ("k", 72);
    // The two long keys share their first 72 characters and differ from the 73rd on ("one" and
    // "two"), so the text written with one must load with the other.
    EXPECT_EQ (t.eval ("f.writeEncryptedObject(" + object + ", \"" + longKey + "one\")"), juce::var (true));
    EXPECT_EQ (json (t.eval ("f.loadEncryptedObject(\"" + longKey + "two\")")), json (juce::JSON::parse (object)));

    // An empty key cannot key the cipher; a text whose byte count its characters cannot carry is
    // refused before anything is allocated.
    EXPECT_EQ (json (t.eval ("[f.writeEncryptedObject({}, \"\"), f.loadEncryptedObject(\"\")]")), "[false, null]");

    // The first text claims almost 100 billion bytes but brings four characters. The others have a
    // negative count, no dot and no content at all.
    for (const char* stored : { "99999999999.abcd", "-5.abcd", "no dot", "" })
    {
        ASSERT_TRUE (target.replaceWithText (stored));
        EXPECT_TRUE (t.eval ("f.loadEncryptedObject(\"my key\")").isVoid()) << stored;
    }
}

/** The channels of an audio file, with its format's description. */
struct ReadBack
{
    // If no format can read the file, the fields keep their defaults: no name, zero rates and an
    // empty buffer. The tests then fail on these values. The reader is closed when the constructor
    // ends, so the file can be rewritten afterwards.
    explicit ReadBack (const juce::File& f)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (f));

        if (reader == nullptr)
            return;

        formatName = reader->getFormatName();
        bitDepth = (int) reader->bitsPerSample;
        sampleRate = reader->sampleRate;
        samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        // The buffer takes the whole file, and JUCE converts integer samples to floats, so one
        // comparison works for every bit depth.
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    }

    juce::String formatName;
    int bitDepth = 0;
    double sampleRate = 0.0;
    juce::AudioBuffer<float> samples;
};

TEST (FileObject, ThreeChannelsOfSixteenBitFlacReadBackWithinOneStep)
{
    FileScript t;
    const auto target = t.folder.getChildFile ("three.flac");
    t.bind ("f", target);
    // Each channel has its own frequency and peak (0.9, 0.6 and 0.3), so swapped or repeated
    // channels cannot pass as correct.
    t.run ("var b = [Buffer.create(1000), Buffer.create(1000), Buffer.create(1000)];"
           "for (var c = 0; c < 3; c++) for (var i = 0; i < 1000; i++) b[c][i] = Math.sin(0.01 * i * (c + 1)) * (0.9 - 0.3 * c);");

    EXPECT_EQ (t.eval ("f.writeAudioFile(b, 48000, 16)"), juce::var (true));

    const ReadBack file (target);
    ASSERT_EQ (file.samples.getNumChannels(), 3);
    ASSERT_EQ (file.samples.getNumSamples(), 1000);
    EXPECT_EQ (file.bitDepth, 16);
    EXPECT_EQ (file.sampleRate, 48000.0);

    // The tolerance is one step of a 16-bit sample, 1 / 32768 or about 0.00003, which leaves room
    // for either rounding or truncation.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR (file.samples.getSample (c, i), (float) (std::sin (0.01 * i * (c + 1)) * (0.9 - 0.3 * c)), 1.0 / 32768.0) << c << " " << i;
}

TEST (FileObject, EveryFormatAndEveryKindOfData)
{
    FileScript t;

    struct Case
    {
        const char* name;
        const char* data;
        int bitDepth;
        const char* formatName;
        int numChannels;
    };

    // A flat list of numbers or a single Buffer is one channel, while a list of lists has one
    // channel for each inner list. "upper.WAV" checks that the case of the extension does not
    // matter.
    const Case cases[] = {
        { "two.wav", "[[0.0, 0.5], [0.0, -0.5]]", 24, "WAV file", 2 },
        { "upper.WAV", "[[0.0, 0.5], [0.0, -0.5]]", 16, "WAV file", 2 },
        { "two.aiff", "[[0.0, 0.5], [0.0, -0.5]]", 24, "AIFF file", 2 },
        { "two.aif", "[[0.0, 0.5], [0.0, -0.5]]", 16, "AIFF file", 2 },
        { "mono.flac", "[0.0, 0.25, 0.5, 0.25]", 24, "FLAC file", 1 },
        { "buffer.wav", "Buffer.create(4)", 32, "WAV file", 1 },
        { "tone.ogg", "[[0.0, 0.5, 0.0, -0.5], [0.0, 0.5, 0.0, -0.5]]", 16, "Ogg-Vorbis file", 2 },
    };

    for (const auto& c : cases)
    {
        const auto target = t.folder.getChildFile (c.name);
        EXPECT_EQ (t.on (target, "f.writeAudioFile(" + juce::String (c.data) + ", 44100, " + juce::String (c.bitDepth) + ")"), juce::var (true)) << c.name;

        const ReadBack file (target);
        EXPECT_EQ (file.formatName, c.formatName) << c.name;
        EXPECT_EQ (file.samples.getNumChannels(), c.numChannels) << c.name;
        EXPECT_EQ (file.sampleRate, 44100.0) << c.name;

        if (file.formatName != "Ogg-Vorbis file") // lossy, and written in blocks of its own
        {
            EXPECT_EQ (file.bitDepth, c.bitDepth) << c.name;
            EXPECT_GE (file.samples.getNumSamples(), 2) << c.name;
        }
    }

    // The second sample is 0.5 in one channel and -0.5 in the other, which shows that order and
    // sign survive. The tolerance of 0.000001 is several times the 24-bit step of about
    // 0.00000012.
    const ReadBack two (t.folder.getChildFile ("two.wav"));
    ASSERT_EQ (two.samples.getNumSamples(), 2);
    EXPECT_NEAR (two.samples.getSample (0, 1), 0.5f, 1.0e-6f);
    EXPECT_NEAR (two.samples.getSample (1, 1), -0.5f, 1.0e-6f);

    // The names in the table are all different, so the folder must hold exactly one entry for each
    // case.
    EXPECT_EQ (t.namesInFolder().size(), (int) std::size (cases)); // no temporary file left
}

TEST (FileObject, RefusedAudioWritesKeepTheOldFile)
{
    FileScript t;
    const auto target = t.folder.getChildFile ("old.wav");
    ASSERT_TRUE (target.replaceWithText ("the old file"));
    const auto directory = t.folder.getChildFile ("dir.wav");
    ASSERT_TRUE (directory.createDirectory());

    struct Case
    {
        juce::File file;
        const char* call;
        const char* message; // part of the console line
    };

    // A refusal is a false result with a console line, not a script error. The cases cover bad bit
    // depths, sample rates and data, extensions that cannot be written, and a directory as the
    // target.
    const Case cases[] = {
        { target, "f.writeAudioFile([0.5], 44100, 13)", "Can't write the bit depth 13: WAV file files are written with 8, 16, 24, 32 bits" },
        { target, "f.writeAudioFile([0.5], 44100, 0)", "Can't write the bit depth 0" },
        { target, "f.writeAudioFile([0.5], 44100, 1e9)", "Can't write the bit depth 1e+09" },
        { target, "f.writeAudioFile([0.5], 44100, 16.5)", "Can't write the bit depth 16.5" },
        { target, "f.writeAudioFile([0.5], 1e30, 16)", "Invalid sample rate 1e+30: audio files are written at 1 to 1.536e+06 Hz" },
        { target, "f.writeAudioFile(5, 44100, 16)", "Incompatible data" },
        { target, "f.writeAudioFile([], 44100, 16)", "Incompatible data" },
        { target, "f.writeAudioFile([Buffer.create(2), [0.5, 0.5]], 44100, 16)", "Incompatible data" },
        { target, "f.writeAudioFile([[0.5], 0.5], 44100, 16)", "Incompatible data" },
        { target, "f.writeAudioFile([[0.5, \"loud\"]], 44100, 16)", "Incompatible data" },
        { target, "f.writeAudioFile([0.5, {}], 44100, 16)", "Incompatible data" },
        { target, "f.writeAudioFile([0.5], 0, 16)", "Invalid sample rate 0" },
        { t.folder.getChildFile ("take.xyz"), "f.writeAudioFile([0.5], 44100, 16)", "Can't find audio format for file extension .xyz" },
        { t.folder.getChildFile ("take"), "f.writeAudioFile([0.5], 44100, 16)", "Can't find audio format for file extension " },
        { t.folder.getChildFile ("take.mp3"), "f.writeAudioFile([0.5], 44100, 16)", "is only read" },
        { directory, "f.writeAudioFile([0.5], 44100, 16)", "Can't write audio data to a directory target" },
    };

    for (const auto& c : cases)
    {
        // The console is emptied before each case, so a message left by an earlier one cannot
        // satisfy the check.
        t.takeConsoleMessages();
        EXPECT_EQ (t.on (c.file, c.call), juce::var (false)) << c.call;
        EXPECT_TRUE (t.lastResult.wasOk()) << c.call;

        const auto console = t.takeConsoleMessages().joinIntoString ("\n");
        EXPECT_TRUE (console.contains (c.message)) << c.call << ": " << console;
    }

    // More channels than an audio file may hold (JUCE's writers overran their tables beyond 256).
    for (auto* call : { "(function() { var many = []; for (var c = 0; c < 65; c++) many.push([0.5]); return f.writeAudioFile(many, 44100, 16); })()",
                        "(function() { var lots = []; for (var c = 0; c < 5000; c++) lots.push([0.5]); return f.writeAudioFile(lots, 44100, 16); })()" })
    {
        // 65 channels is the first count over the limit of 64, and 5000 is far beyond it. The
        // lists are built inside a function called on the spot, so the whole job is one expression
        // for eval().
        t.takeConsoleMessages();
        EXPECT_EQ (t.on (target, call), juce::var (false)) << call;
        EXPECT_TRUE (t.takeConsoleMessages().joinIntoString ("\n").contains ("an audio file holds 1 to 64")) << call;
    }

    EXPECT_EQ (target.loadFileAsString(), "the old file");
    EXPECT_TRUE (directory.isDirectory());
    // Neither a temporary file nor an empty "take.xyz", "take" or "take.mp3" may be left by the
    // refused calls.
    EXPECT_EQ (t.namesInFolder(), juce::StringArray ({ "dir.wav", "old.wav" }));

    // A successful write replaces it.
    EXPECT_EQ (t.on (target, "f.writeAudioFile([0.5], 44100, 16)"), juce::var (true));
    EXPECT_EQ (ReadBack (target).samples.getNumSamples(), 1);
}

TEST (FileObject, ChannelsAreFittedToTheFirst)
{
    FileScript t;
    const auto target = t.folder.getChildFile ("fitted.wav");
    t.bind ("f", target);

    // The Buffers have 3, 1 and 4 samples, and "<<" fills each with one value. They hold the same
    // data as the nested lists below, so both kinds of input must give the same file.
    t.run ("var b0 = Buffer.create(3); b0 << 0.5; var b1 = Buffer.create(1); b1 << 0.25; var b2 = Buffer.create(4); b2 << 0.75;");

    for (const char* data : { "[[0.5, 0.5, 0.5], [0.25], [0.75, 0.75, 0.75, 0.75]]", "[b0, b1, b2]" })
    {
        t.takeConsoleMessages();
        EXPECT_EQ (t.eval ("f.writeAudioFile(" + juce::String (data) + ", 44100, 24)"), juce::var (true)) << data;
        const auto messages = t.takeConsoleMessages();
        // Channels count from 0 in these messages: channel 1 is the one that is too short and
        // channel 2 the one that is too long.
        EXPECT_TRUE (messages.contains ("Size mismatch at channel 1")) << data;
        EXPECT_TRUE (messages.contains ("Size mismatch at channel 2")) << data;

        const ReadBack file (target);
        ASSERT_EQ (file.samples.getNumChannels(), 3) << data;
        ASSERT_EQ (file.samples.getNumSamples(), 3) << data;

        // The first channel sets the length of 3. The single sample 0.25 is followed by zeros, and
        // the fourth 0.75 is cut off.
        const float expected[3][3] = { { 0.5f, 0.5f, 0.5f }, { 0.25f, 0.0f, 0.0f }, { 0.75f, 0.75f, 0.75f } };

        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR (file.samples.getSample (c, i), expected[c][i], 1.0e-6f) << data << " " << c << " " << i;
    }
}

/** Records where "show" sends its files, and on which thread. */
struct RecordingRevealer : public ScriptingObjects::ScriptFile::Revealer
{
    // The flag is overwritten by each call, so after several files it tells the thread of the last
    // one.
    void reveal (const juce::File& f) override
    {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        revealed.add (f);
    }

    juce::Array<juce::File> revealed;
    bool onMessageThread = false;
};

TEST (FileObject, ShowRevealsLaterOnTheMessageThread)
{
    FileScript t;
    RecordingRevealer revealer;
    // The revealer is shared by all File objects and points to a local variable here, so it has to
    // be reset before this test returns.
    ScriptingObjects::ScriptFile::setRevealer (&revealer);

    // The file does not exist, and its path must still reach the revealer unchanged.
    const auto missing = t.folder.getChildFile ("not there.txt");
    EXPECT_TRUE (t.on (missing, "f.show()").isUndefined());
    EXPECT_TRUE (t.lastResult.wasOk());
    EXPECT_TRUE (revealer.revealed.isEmpty()); // not inside the call

    juce::Component shown;
    const juce::MouseEvent doubleClick (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                        0.0f, &shown, &shown, juce::Time(), {}, juce::Time(), 2, false);
    // This File object is a temporary that is gone at the end of the statement, before the message
    // loop runs. The reveal must still arrive later with the right path.
    ScriptingObjects::ScriptFile (t.p, t.folder).doubleClickCallback (doubleClick, &shown);

    EXPECT_TRUE (pumpUntil ([&] { return revealer.revealed.size() == 2; }));
    // The reset comes before the ASSERT below, which could leave the test early and let the shared
    // pointer outlive the local revealer.
    ScriptingObjects::ScriptFile::setRevealer (nullptr);

    ASSERT_EQ (revealer.revealed.size(), 2);
    // The order is part of the check: show() was called first, the double click came second.
    EXPECT_EQ (revealer.revealed[0], missing);
    EXPECT_EQ (revealer.revealed[1], t.folder);
    EXPECT_TRUE (revealer.onMessageThread);
}

TEST (FileObject, PathsFromFilesOrTexts)
{
    const juce::File f ("/tmp/x/song.wav");
    using ScriptingObjects::ScriptFile;

    EXPECT_EQ (ScriptFile::getPathFromFileOrText ("rel/path.wav"), "rel/path.wav");
    // The path is read from the File object even though it has no processor and the file need not
    // exist.
    EXPECT_EQ (ScriptFile::getPathFromFileOrText (juce::var (new ScriptFile (nullptr, f))), f.getFullPathName());
    // A number is not turned into the text "5". A value that is neither a text nor a File object
    // gives an empty path, and so does the plain object below.
    EXPECT_EQ (ScriptFile::getPathFromFileOrText (5), "");
    EXPECT_EQ (ScriptFile::getPathFromFileOrText (juce::var (new juce::DynamicObject())), "");
}
} // namespace FileObjectTest
