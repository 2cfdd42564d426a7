/*
 * Tests the Engine object that scripts use, mostly by evaluating expressions in an ApiScriptTree
 * and comparing the result with a value or with the state of the main controller. An empty script
 * is compiled first where such a test has no script of its own. Some tests go past the interpreter
 * and call the C++ object or its static functions, to count allocations or to check regex and
 * address rules. Settings and answers that arrive through the message loop or the next audio block
 * need a pump or a block before they can be read.
 */
#include "tests/scripting/api/ScriptApiTestHelpers.h"
#include "tests/pools/PoolTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include "scripting/api/ScriptDataObjects.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "vq_core/data/VariantBuffer.h"
#include "vq_core/midi/CustomKeyboardState.h"
#include "vq_core/notification/text/RegexFunctions.h"

namespace ScriptingApiEngineTest
{
using namespace ovra;
using namespace ovra::test;

TEST (ScriptingApiEngine, TheTableHoldsItsMethodsByArgumentCount)
{
    AudioTestController mc;
    ApiProbedProcessor p (&mc, "s");
    ScriptingApi::Engine engine (&p);

    juce::Array<juce::Identifier> names;
    engine.getAllFunctionNames (names);

    int counts[ApiClass::numTables] = {};

    for (auto& n : names)
    {
        int index = -1, numArgs = -1;
        engine.getIndexAndNumArgsForFunction (n, index, numArgs);
        // numArgs starts at -1 and is used as an index on the next line, so a name without a slot
        // has to stop the test here.
        ASSERT_GE (numArgs, 0) << n.toString();
        ++counts[numArgs];
    }

    EXPECT_EQ (names.size(), 98);
    // The four counts add up to the total: 37 + 46 + 14 + 1 = 98. A new method changes the total
    // and the count for its number of arguments.
    EXPECT_EQ (counts[0], 37);
    EXPECT_EQ (counts[1], 46);
    EXPECT_EQ (counts[2], 14);
    EXPECT_EQ (counts[3], 1);
    EXPECT_EQ (engine.getObjectName().toString(), "Engine");
}

TEST (ScriptingApiEngine, ConversionsAndQueriesAt44100HzAnd120Bpm)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());

    struct Case
    {
        const char* expression;
        juce::var expected;
    };

    // At 120 BPM a quarter lasts 0.5 s, or 22050 samples at 44100 Hz. At 140 BPM it is 44100 * 60
    // / 140 = 18900 samples, so 1.5 quarters give 28350. A tempo of 0 gives the result for 120
    // BPM. Decibels stop at -100 in both directions: a gain of 1e-10 would be -200 dB and reads
    // -100, and -100 dB gives a gain of 0 instead of 0.00001. Note 69.9 is cut to 69, hence 440
    // Hz.
    const Case cases[] = {
        { "Engine.getGainFactorForDecibels(0)", 1.0 },
        { "Engine.getGainFactorForDecibels(-100)", 0.0 },
        { "Engine.getGainFactorForDecibels(-6)", std::pow (10.0, -0.3) },
        { "Engine.getDecibelsForGainFactor(0)", -100.0 },
        { "Engine.getDecibelsForGainFactor(-1)", -100.0 },
        { "Engine.getDecibelsForGainFactor(1)", 0.0 },
        { "Engine.getDecibelsForGainFactor(0.0000000001)", -100.0 },
        { "Engine.getFrequencyForMidiNoteNumber(69)", 440.0 },
        { "Engine.getFrequencyForMidiNoteNumber(81)", 880.0 },
        { "Engine.getFrequencyForMidiNoteNumber(69.9)", 440.0 },
        { "Engine.getPitchRatioFromSemitones(12)", 2.0 },
        { "Engine.getSemitonesFromPitchRatio(2)", 1200.0 },
        { "Engine.getMidiNoteName(60)", "C3" },
        { "Engine.getMidiNoteName(70)", "A#3" },
        { "Engine.getMidiNoteName(0)", "C-2" },
        { "Engine.getMidiNoteName(128)", "" },
        { "Engine.getMidiNoteFromName(\"C3\")", 60 },
        { "Engine.getMidiNoteFromName(\"c3\")", -1 },
        { "Engine.getMidiNoteFromName(Engine.getMidiNoteName(127))", -1 },
        { "Engine.getSamplesForQuarterBeats(1)", 22050.0 },
        { "Engine.getQuarterBeatsForSamples(44100)", 2.0 },
        { "Engine.getMilliSecondsForQuarterBeats(1)", 500.0 },
        { "Engine.getQuarterBeatsForMilliSeconds(1000)", 2.0 },
        { "Engine.getSamplesForQuarterBeatsWithTempo(1.5, 140)", 28350.0 },
        { "Engine.getSamplesForQuarterBeatsWithTempo(1, 0)", 22050.0 },
        { "Engine.getSamplesForQuarterBeatsWithTempo(1, -120)", -22050.0 },
        { "Engine.getSamplesForQuarterBeatsWithTempo(1, 1e-30)", 0.0 },
        { "Engine.getQuarterBeatsForSamplesWithTempo(18900, 140)", 1.0 },
        { "Engine.getMilliSecondsForTempo(5)", 500.0 },
        { "Engine.getMilliSecondsForTempo(25)", 500.0 },
        { "Engine.getMilliSecondsForTempo(-3)", 500.0 },
        { "Engine.getMilliSecondsForTempo(0)", 2000.0 },
        { "Engine.getSamplesForMilliSeconds(1000)", 44100.0 },
        { "Engine.getMilliSecondsForSamples(22050)", 500.0 },
        { "Engine.getSampleRate()", 44100.0 },
        { "Engine.getHostBpm()", 120.0 },
        { "Engine.getControlRateDownsamplingFactor()", 8.0 },
        { "Engine.doubleToString(2.5, 2)", "2.50" },
        { "Engine.getOS()", "LINUX" },
        { "Engine.getDeviceType()", "Desktop" },
        { "Engine.getDeviceResolution()[3]", 768 },
        { "Engine.getVersion()", "3.0.0" },
        { "Engine.getName()", "Orvenilde3" },
        { "Engine.isPlugin()", true },
        { "Engine.isControllerUsedByAutomation(1)", -1 },
        { "Engine.matchesRegex(\"abc\", \"b\")", true },
        { "Engine.matchesRegex(\"abc\", \"^b\")", false },
        { "Engine.matchesRegex(\"abc\", \"(\")", false },
        { "Engine.getRegexMatches(\"a1b2\", \"([a-z])(\\\\d)\").join(\",\")", "a1,a,1" },
        { "typeof Engine.getRegexMatches(\"abc\", \"x\")", "undefined" },
        { "typeof Engine.getRegexMatches(\"abc\", \"(\")", "undefined" },
        { "Engine.getSystemTime(true).length > Engine.getSystemTime(false).length", true },
    };

    for (const auto& c : cases)
    {
        const auto v = t.eval (c.expression);
        ASSERT_TRUE (t.lastResult.wasOk()) << c.expression << ": " << t.lastResult.getErrorMessage();

        // Names have to be compared as text: converted to a double, a non-numeric string is 0, so
        // two different names would match. Numbers get a tolerance because the conversions round.
        if (c.expected.isString() || c.expected.isBool())
            EXPECT_EQ (v.toString(), c.expected.toString()) << c.expression;
        else
            EXPECT_NEAR ((double) v, (double) c.expected, 1e-9) << c.expression;
    }
}

TEST (ScriptingApiEngine, QueriesAndConversionsAllocateNothing)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());
    // The object is called directly so that the interpreter's own allocations stay out of the
    // count.
    juce::ReferenceCountedObjectPtr<ScriptingApi::Engine> engine (new ScriptingApi::Engine (t.p));

    struct Call
    {
        const char* method;
        juce::Array<juce::var> args;
    };

    const Call calls[] = {
        { "getUptime", {} }, { "getHostBpm", {} }, { "getCpuUsage", {} }, { "getNumVoices", {} }, { "getMemoryUsage", {} },
        { "getSampleRate", {} }, { "getLatencySamples", {} }, { "getPlayHead", {} }, { "isMpeEnabled", {} },
        { "getPreloadProgress", {} }, { "getMilliSecondsForTempo", { 5 } },
        { "getSamplesForQuarterBeats", { 1.5 } }, { "getQuarterBeatsForSamples", { 44100 } },
        { "getGainFactorForDecibels", { -6.0 } }, { "getDecibelsForGainFactor", { 0.5 } },
        { "getFrequencyForMidiNoteNumber", { 60 } }, { "getSemitonesFromPitchRatio", { 1.5 } },
        { "getMasterPeakLevel", { 1 } }, { "isControllerUsedByAutomation", { 7 } },
        { "getSamplesForQuarterBeatsWithTempo", { 1, 140 } }, { "getMilliSecondsForQuarterBeatsWithTempo", { 1, 90 } },
    };

    for (const auto& c : calls)
    {
        int index = -1, numArgs = -1;
        engine->getIndexAndNumArgsForFunction (c.method, index, numArgs);
        ASSERT_EQ (numArgs, c.args.size()) << c.method;
        // The arguments are copied and the result var is created before counting starts, because
        // copying a filled juce::Array allocates.
        auto args = c.args;
        juce::var result;

        {
            ScopedAllocationCount counting;
            result = engine->callFunction (index, args.getRawDataPointer(), numArgs);
            EXPECT_EQ (allocationCount.load(), 0) << c.method;
        }
    }

    // The counter does see this thread: a text result allocates.
    int index = -1, numArgs = -1;
    engine->getIndexAndNumArgsForFunction ("getMidiNoteName", index, numArgs);
    juce::var note[1] = { 60 };
    ScopedAllocationCount counting;
    const auto name = engine->callFunction (index, note, 1);
    EXPECT_GT (allocationCount.load(), 0);
}

TEST (ScriptingApiEngine, LongTextsDoNotExhaustTheRegexStack)
{
    const auto longText = juce::String::repeatedString ("a", 50000) + "c";
    // The group repeats once for each of the 50,000 letters before the c, so a matcher that
    // recursed per repetition would go that many calls deep.
    EXPECT_TRUE (ScriptingApi::Engine::matchesRegex (longText, "(a|b)*c"));
    EXPECT_EQ (ScriptingApi::Engine::getRegexMatches (longText, ".*")[0].toString().length(), longText.length());

    // Beyond the bound the search is refused.
    EXPECT_FALSE (ScriptingApi::Engine::matchesRegex (juce::String::repeatedString ("a", RegexLimits::maxTextLength + 1), "a"));
}

TEST (ScriptingApiEngine, SettingsReachTheMainController)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());

    // The rate is limited to 1 to 384000: 1000000 is lowered to the upper end, and 0 is raised to
    // 1.
    t.eval ("Engine.setMinimumSampleRate(1000000)");
    EXPECT_EQ (t.mc.getMinimumInternalSampleRate(), 384000.0);
    t.eval ("Engine.setMinimumSampleRate(0)");
    EXPECT_EQ (t.mc.getMinimumInternalSampleRate(), 1.0);

    // Above the fixed-tempo range: the tempo holds until the next block takes the stored limit.
    t.eval ("Engine.setHostBpm(300)");
    EXPECT_EQ ((double) t.eval ("Engine.getHostBpm()"), 300.0);
    t.at.block (512);
    EXPECT_EQ ((double) t.eval ("Engine.getHostBpm()"), 280.0);
    t.eval ("Engine.setHostBpm(0)");
    t.at.block (512);
    EXPECT_EQ ((double) t.eval ("Engine.getHostBpm()"), 120.0);

    t.eval ("Engine.setKeyColour(127, 0xFF00FF00)");
    t.eval ("Engine.setKeyColour(60, 0xFFFF0000)");
    EXPECT_EQ (t.mc.getKeyboardState().getColourForSingleKey (60), juce::Colour (0xFFFF0000));

    // Zoom is limited to 0.25 to 2, so 0.1 and 3 land on the two ends. The new factor arrives
    // later through the message loop, which is why each step pumps until it is there; without the
    // first wait the lower end might never be seen.
    t.eval ("Engine.setZoomLevel(0.1)");
    ASSERT_TRUE (pumpUntil ([&] { return t.mc.getScaleFactor() == 0.25f; }));
    t.eval ("Engine.setZoomLevel(3)");
    ASSERT_TRUE (pumpUntil ([&] { return t.mc.getScaleFactor() == 2.0f; }));
    EXPECT_EQ ((double) t.eval ("Engine.getZoomLevel()"), 2.0);

    t.eval ("Engine.allNotesOff()");
    EXPECT_TRUE (t.mc.isAllNotesOffPending());
}

TEST (ScriptingApiEngine, UptimeInANoteCallbackAddsTheNotesOffset)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("Probe.record(Engine.getUptime());", "function onNoteOn()\n{\n\tProbe.record(Engine.getUptime());\n}\n")
                     .result.wasOk());

    // Outside a note callback no offset is added, so the recorded time equals the controller's
    // uptime exactly.
    ASSERT_EQ (t.p->probe.size(), 1);
    EXPECT_EQ ((double) t.p->probe.get()[0].value, t.mc.getUptime());

    // Both notes fall in one block, at samples 0 and 256. The block's own time is the same for
    // both, so the difference comes from their offsets: 256 / 44100, about 5.8 ms.
    t.at.block (512, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                               { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 256 } }));

    const auto entries = t.p->probe.get();
    ASSERT_EQ (entries.size(), 3);
    EXPECT_NEAR ((double) entries[2].value - (double) entries[1].value, 256.0 / 44100.0, 1e-12);
}

TEST (ScriptingApiEngine, SortingWithAScriptFunction)
{
    ApiScriptTree t;
    // The pairs check that equal keys keep their order: k is 1, 0, 1, 0 for a, b, c, d, so the two
    // zeros come first as b, d and the ones follow as a, c, giving bdac. The remaining calls pass
    // a string as the function, a single element, a number as the array, and a function with
    // random answers.
    ASSERT_TRUE (t.compile ("var a = [3, 1, 2];\n"
                            "var okNumbers = Engine.sortWithFunction(a, function(x, y) { return x - y; });\n"
                            "var pairs = [{k: 1, n: \"a\"}, {k: 0, n: \"b\"}, {k: 1, n: \"c\"}, {k: 0, n: \"d\"}];\n"
                            "Engine.sortWithFunction(pairs, function(x, y) { return x.k - y.k; });\n"
                            "var order = \"\";\n"
                            "for (var i = 0; i < pairs.length; i++) order += pairs[i].n;\n"
                            "var b = [2, 1];\n"
                            "var okText = Engine.sortWithFunction(b, \"x - y\");\n"
                            "var single = Engine.sortWithFunction([1], function(x, y) { return 0; });\n"
                            "var notArray = Engine.sortWithFunction(5, function(x, y) { return 0; });\n"
                            "var c = [5, 4, 3, 2, 1];\n"
                            "var liar = Engine.sortWithFunction(c, function(x, y) { return Math.random() - 0.5; });\n")
                     .result.wasOk());

    EXPECT_EQ (t.eval ("okNumbers").toString(), "1");
    EXPECT_EQ (t.eval ("a.join(\",\")").toString(), "1,2,3");
    EXPECT_EQ (t.eval ("order").toString(), "bdac");
    // A string is not accepted as a function: the call returns false and b keeps its order 2,1.
    EXPECT_FALSE ((bool) t.eval ("okText"));
    EXPECT_EQ (t.eval ("b.join(\",\")").toString(), "2,1");
    EXPECT_TRUE ((bool) t.eval ("single"));
    EXPECT_FALSE ((bool) t.eval ("notArray"));

    // An inconsistent function still leaves every element in the array.
    EXPECT_TRUE ((bool) t.eval ("liar"));
    EXPECT_EQ ((int) t.eval ("c.length"), 5);
    // Length 5 and the sum 15 together would reveal a lost or doubled element, without demanding
    // an order that random answers cannot give.
    EXPECT_EQ ((int) t.eval ("c[0] + c[1] + c[2] + c[3] + c[4]"), 15);
}

TEST (ScriptingApiEngine, JsonFilesStayInTheUserPresetFolder)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());
    const auto folder = t.mc.getMainFileHandler().getSubDirectory (PoolFileHandler::UserPresets);

    ASSERT_TRUE (t.run ("Engine.dumpAsJSON({a: 1, b: [1, 2.5], c: {d: \"x\"}}, \"Sub/state.json\");").wasOk());
    EXPECT_TRUE (folder.getChildFile ("Sub/state.json").existsAsFile());
    // The loaded value is a different object from the literal, so the two are compared by their
    // JSON text.
    EXPECT_TRUE ((bool) t.eval ("JSON.stringify(Engine.loadFromJSON(\"Sub/state.json\")) == JSON.stringify({a: 1, b: [1, 2.5], c: {d: \"x\"}})"));

    ASSERT_TRUE (t.run ("Engine.dumpAsJSON(5, \"number.json\");").wasOk());
    EXPECT_FALSE (folder.getChildFile ("number.json").exists());

    const auto absolute = t.home.temp.dir.getChildFile ("absolute.json");
    ASSERT_TRUE (t.run ("Engine.dumpAsJSON({z: 2}, \"" + absolute.getFullPathName() + "\");").wasOk());
    EXPECT_TRUE (absolute.existsAsFile());

    // Empties the console so that the count of 2 further down covers just the refused write and
    // the refused read.
    t.takeConsoleMessages();
    const auto outside = folder.getParentDirectory().getChildFile ("escaped.json");
    // Leaving the folder by a relative path is refused with a console message, not a script error,
    // so run still reports success.
    ASSERT_TRUE (t.run ("Engine.dumpAsJSON({z: 2}, \"../escaped.json\");").wasOk());
    EXPECT_FALSE (outside.exists());
    // The file is created outside the folder so that the empty result below comes from the refusal
    // and not from a missing file. The read uses a backslash, which must be treated like the slash
    // in the write.
    ASSERT_TRUE (outside.replaceWithText ("{\"secret\": 1}"));
    EXPECT_TRUE (t.eval ("Engine.loadFromJSON(\"..\\\\escaped.json\")").isVoid());
    EXPECT_EQ (t.takeConsoleMessages().size(), 2);

    ASSERT_TRUE (folder.getChildFile ("broken.json").replaceWithText ("{ not json"));
    EXPECT_TRUE (t.eval ("Engine.loadFromJSON(\"broken.json\")").isVoid());
    EXPECT_TRUE (t.eval ("Engine.loadFromJSON(\"missing.json\")").isVoid());
}

TEST (ScriptingApiEngine, FactoriesAndRegisteredData)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());

    // Table data is kept by index: asking for 0 twice returns the one object that the processor
    // also holds for that index.
    const auto table1 = t.eval ("Engine.createAndRegisterTableData(0)");
    const auto table2 = t.eval ("Engine.createAndRegisterTableData(0)");
    ASSERT_NE (dynamic_cast<ScriptingObjects::ScriptTableData*> (table1.getObject()), nullptr);
    EXPECT_EQ (table1.getObject(), table2.getObject());
    EXPECT_EQ (t.p->getOrCreateTableData (0), table1.getObject());

    const auto pack1 = t.eval ("Engine.createSliderPackData()");
    const auto pack2 = t.eval ("Engine.createSliderPackData()");
    ASSERT_NE (dynamic_cast<ScriptingObjects::ScriptSliderPackData*> (pack1.getObject()), nullptr);
    EXPECT_NE (pack1.getObject(), pack2.getObject());

    // The count of 1 means that the returned var is the sole owner; a factory that kept a
    // reference would raise it.
    EXPECT_EQ (t.eval ("Engine.createMessageHolder()").getObject()->getReferenceCount(), 1);
    EXPECT_NE (t.eval ("Engine.createMidiList()").getObject(), nullptr);
    EXPECT_NE (t.eval ("Engine.createTimerObject()").getObject(), nullptr);
    EXPECT_EQ (t.eval ("Engine.getPlayHead()").getObject(), t.mc.getHostInfoObject());
    EXPECT_EQ ((int) t.eval ("Engine.getFilterModeList().MoogLP"), 8);
    EXPECT_EQ ((int) t.eval ("Engine.getFilterModeList().RingMod"), 17);

    // The script processor holds networks: an id gives the same network every time, and a script
    // reaches it through the module id of its holder.
    const auto network = t.eval ("Engine.createDspNetwork(\"n\")");
    ASSERT_NE (dynamic_cast<vennet::DspNetwork*> (network.getObject()), nullptr);
    EXPECT_EQ (t.eval ("Engine.createDspNetwork(\"n\")").getObject(), network.getObject());
    EXPECT_EQ (t.eval ("Engine.getDspNetworkReference(\"Script\", \"n\")").getObject(), network.getObject());
    EXPECT_TRUE (t.eval ("Engine.getDspNetworkReference(\"Script\", \"missing\")").isVoid());
    EXPECT_TRUE (t.eval ("Engine.getDspNetworkReference(\"Nobody\", \"n\")").isVoid());
}

TEST (ScriptingApiEngine, AudioFilesLoadIntoBuffersWithoutACopy)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());
    writeWave (t.home.appData().getChildFile ("AudioFiles/stereo.wav"), 2, 1000);

    const auto channels = t.eval ("Engine.loadAudioFileIntoBufferArray(\"{AUDIO_FILES}stereo.wav\")");
    ASSERT_TRUE (channels.isArray());
    ASSERT_EQ (channels.size(), 2);

    auto& pool = t.mc.getMainFileHandler().getPoolCollection()->getAudioSampleBufferPool();
    // FindOnly looks the file up without loading it, so a handle with data proves that the
    // script's call already put the file in the pool.
    const auto handle = pool.loadFromReference (PoolReference (&t.mc, "{AUDIO_FILES}stereo.wav", PoolFileHandler::AudioFiles),
                                                AudioSampleBufferPool::FindOnly);
    ASSERT_NE (handle.getData(), nullptr);

    for (int c = 0; c < 2; ++c)
    {
        auto* b = juce::VariantBuffer::getBuffer (channels[c]);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getNumSamples(), 1000);
        // The same address means that the script buffer refers to the pooled samples, so writing
        // to it would change the data for other users of the pool.
        EXPECT_EQ (b->getReadPointer(), handle.getData()->getReadPointer (c));
    }

    EXPECT_TRUE (t.eval ("Engine.loadAudioFileIntoBufferArray(\"{AUDIO_FILES}missing.wav\")").isVoid());
    EXPECT_TRUE (t.eval ("Engine.loadAudioFilesIntoPool().indexOf(\"{AUDIO_FILES}stereo.wav\") >= 0"));
}

TEST (ScriptingApiEngine, MessagesToTheUser)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());

    // With false as its second argument the error leaves the overlay state at 0; with true it is
    // shown, below, and neither a second error nor a later message replaces the first.
    t.run ("Engine.showErrorMessage(\"soft\", false);");
    EXPECT_EQ (t.mc.getCurrentOverlayState(), 0);
    t.run ("Engine.showMessage(\"hello\");");
    EXPECT_EQ (t.mc.getCurrentOverlayState(), 12);
    t.run ("Engine.showErrorMessage(\"first\", true);");
    t.run ("Engine.showErrorMessage(\"second\", true);");
    t.run ("Engine.showMessage(\"later\");");
    EXPECT_EQ (t.mc.getCurrentOverlayState(), 8);
    EXPECT_EQ (t.mc.getCurrentOverlayMessage(), "first");

    // The dialog seam answers; the answer reaches the script on the "Javascript Thread".
    // With audio running the answer is a task of the script thread.
    t.at.block (512);
    // Has to exist, with its answer queued, before the script opens the window, because the dialog
    // is answered from here.
    AnsweringDialogs dialogs;
    dialogs.answers.add (true);
    t.run ("Engine.showYesNoWindow(\"Title\", \"Sure?\", function(ok) { Probe.record(ok); });");
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 1; }));
    EXPECT_EQ (dialogs.questions[0], "Title: Sure?");
    EXPECT_TRUE ((bool) t.p->probe.get()[0].value);
    EXPECT_EQ (t.p->probe.get()[0].threadKind, (int) MainController::KillStateHandler::ScriptingThread);
}

TEST (ScriptingApiEngine, OnlyWebAndMailAddressesAreOpened)
{
    struct Case
    {
        const char* address;
        bool allowed;
    };

    // The scheme is compared without regard to case, and a bare mail address passes without
    // mailto. A scheme alone, such as http:, and an empty address are refused, as are files, paths
    // and other schemes.
    const Case cases[] = {
        { "https://example.com/page", true }, { "http://example.com", true }, { "HTTPS://example.com", true },
        { "mailto:someone@example.com", true }, { "someone@example.com", true }, { "file:///etc/passwd", false },
        { "javascript:alert(1)", false }, { "/usr/bin/xterm", false }, { "http:", false }, { "", false },
        { "smb://server/share", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScriptingApi::Engine::isAllowedWebsite (c.address), c.allowed) << c.address;

    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());

    juce::StringArray opened;
    // Replaces the step that opens the address with one that records it, so the test starts no
    // browser.
    ScriptingApi::Engine::setWebsiteOpener ([&opened] (const juce::URL& u) { opened.add (u.toString (true)); });

    t.run ("Engine.openWebsite(\"file:///etc/passwd\"); Engine.openWebsite(\"\"); Engine.openWebsite(\"https://example.com\");");
    EXPECT_TRUE (pumpUntil ([&] { return opened.size() == 1; }));
    // The loop runs on after the first arrival so that a further, unwanted opening would still be
    // recorded before the count is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    // The opener holds a reference to the local opened and must be removed before the test
    // returns. This comes ahead of the ASSERT, which can leave the function early.
    ScriptingApi::Engine::setWebsiteOpener ({});

    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], "https://example.com");
}
} // namespace ScriptingApiEngineTest
