// The watch table over a real script MIDI processor whose callbacks run on a host audio thread
// at the pace of real time, while the table reads the values on the message thread.

#include "devtools/editor/ScriptWatchTable.h"
#include "scripting/components/ScriptComponentSelection.h"
#include "scripting/engine/PublishedScriptValues.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/threading/LockHelpers.h"

#include "vq_core/fonts/EmbeddedFonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ScriptWatchTableGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** The holder the editors see: the processor's engine is its provider. A recompile replaces the
    engine on the scripting thread, so the holder has no provider from the compile's request until
    the message thread hears that it finished (message thread only). */
struct ProcessorHolder : public ApiProviderBase::Holder
{
    ApiProviderBase* getProviderBase() override { return provider; }
    ApiProviderBase* provider = nullptr;
};

struct Rig
{
    Rig()
    {
        p = new JavascriptMidiProcessor (&mc, "Script");
        p->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        mc.prepareToPlay (44100.0, 512);
    }

    ~Rig() { stopAudio(); }

    bool compile (const juce::String& onInit, const juce::String& callbacks)
    {
        setMidiScriptSnippets (*p, onInit, callbacks);
        holder.provider = nullptr;
        auto outcome = std::make_shared<std::atomic<int>> (0);
        p->requestCompile ([outcome] (const JavascriptProcessor::CompileOutcome& o) { outcome->store (o.result.wasOk() ? 1 : 2); });

        // Once audio has run, the compile goes to the scripting thread.
        if (! pumpUntil ([&] { return outcome->load() != 0; }))
            return false;

        holder.provider = p->getScriptEngine();
        holder.rebuild();
        return outcome->load() == 1;
    }

    /** Blocks of 512 samples at 44.1 kHz, one every 11.6 ms, each with the notes asked for. */
    void startAudio()
    {
        running = true;
        audio = std::thread ([this] {
            while (running.load())
            {
                juce::MidiBuffer midi;

                for (int n = notesToPlay.exchange (0); n > 0; --n)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60 + n, (juce::uint8) 100), n);

                at.block (512, midi);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (11610));
            }
        });
    }

    void stopAudio()
    {
        running = false;

        if (audio.joinable())
            audio.join();
    }

    /** Plays n notes and waits (pumping the message loop) until the audio thread has run a block
        after the one that took them. */
    void playNotes (int n)
    {
        const int target = blocks.load() + 2;
        notesToPlay += n;
        ASSERT_TRUE (pumpUntil ([&] { return blocks.load() >= target; }));
    }

    AudioTestController mc;
    JavascriptMidiProcessor* p = nullptr;
    HostAudioThread at { mc };
    ProcessorHolder holder;
    std::thread audio;
    std::atomic<bool> running { false };
    std::atomic<int> notesToPlay { 0 }, blocks { 0 };
};

juce::StringArray shownNames (ScriptWatchTable& t)
{
    juce::StringArray names;

    for (int i = 0; i < t.getNumShownRows(); ++i)
        names.add (t.getShownRow (i)->name);

    return names;
}

int rowOf (ScriptWatchTable& t, const juce::String& name)
{
    for (int i = 0; i < t.getNumShownRows(); ++i)
        if (t.getShownRow (i)->name == name)
            return i;

    return -1;
}

/** Types into the search field; the field tells its listeners on the message loop. */
void search (ScriptWatchTable& t, const juce::String& text, const std::function<bool()>& applied)
{
    t.getSearchField().setText (text, true);
    pumpUntil (applied);
}

/** Pixels of the value cell of a shown row in the table's own picture. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) == colour)
                ++n;

    return n;
}

juce::Rectangle<int> valueCell (ScriptWatchTable& t, int shownRow)
{
    auto& list = t.getList();
    auto cell = list.getCellPosition (4, shownRow, true);
    return t.getLocalArea (&list, cell);
}

const juce::String script = "reg count = 0;\nconst var LIMIT = 5;\nreg Gain = 1.0;\nreg myGain = 0.5;\nreg biggain = 2;\n";
const juce::String countingNotes = "function onNoteOn()\n{\n\tcount = count + 1;\n}\n";

TEST (ScriptWatchTable, ShowsTheRunningScriptsValuesAndMarksThoseThatChanged)
{
    Rig r;
    ASSERT_TRUE (r.compile (script, countingNotes));

    ScriptWatchTable table;
    table.setSize (420, 300);
    ScopedWindow window (table, 420, 300);
    table.setHolder (&r.holder);
    EXPECT_TRUE (table.isTimerRunning());

    // One row per entry, in the provider's order.
    auto* engine = r.p->getScriptEngine();
    ASSERT_EQ (table.getNumShownRows(), engine->getNumDebugObjects());

    for (int i = 0; i < table.getNumShownRows(); ++i)
        EXPECT_EQ (table.getShownRow (i)->name, engine->getDebugInformation (i)->getTextForName()) << i;

    const int countRow = rowOf (table, "count"), limitRow = rowOf (table, "LIMIT");
    ASSERT_GE (countRow, 0);
    ASSERT_GE (limitRow, 0);
    EXPECT_EQ (table.getShownRow (countRow)->dataType, "int");
    EXPECT_EQ (table.getShownRow (countRow)->value, "0");
    EXPECT_EQ (table.getShownRow (countRow)->kind, 0);
    EXPECT_EQ (table.getShownRow (limitRow)->kind, 2);

    r.startAudio();
    r.playNotes (3);

    const juce::Colour orange (0xffff4500);
    table.refreshChangedValues();
    EXPECT_EQ (table.getShownRow (countRow)->value, "3");
    EXPECT_TRUE (table.isShownRowChanged (countRow));
    EXPECT_FALSE (table.isShownRowChanged (limitRow));

    auto picture = table.createComponentSnapshot (table.getLocalBounds());
    EXPECT_GT (countPixels (picture, valueCell (table, countRow), orange), 0);
    EXPECT_EQ (countPixels (picture, valueCell (table, limitRow), orange), 0);
    window.saveScreenshot (screenshotFile ("script-watch-table"));

    // Nothing played since: white again at the next refresh.
    table.refreshChangedValues();
    EXPECT_FALSE (table.isShownRowChanged (countRow));
    picture = table.createComponentSnapshot (table.getLocalBounds());
    EXPECT_EQ (countPixels (picture, valueCell (table, countRow), orange), 0);
    EXPECT_GT (countPixels (picture, valueCell (table, countRow), juce::Colours::white), 0);

    // Refreshing all the while never made a callback give way: numbers need no lock.
    for (int i = 0; i < 20; ++i)
    {
        r.playNotes (1);
        table.refreshChangedValues();
    }

    EXPECT_EQ (table.getShownRow (countRow)->value, "23");
    EXPECT_EQ (r.p->getNumSkippedEvents(), 0);
    EXPECT_EQ (engine->getNumSkippedInspections(), 0);

    // A recompile (while audio runs: the compile waits for the audio thread to step aside) that
    // adds a variable reaches the table through the holder.
    ASSERT_TRUE (r.compile (script + "reg added = 7;\n", countingNotes));
    EXPECT_GE (rowOf (table, "added"), 0);
    r.stopAudio();

    table.setHolder (nullptr);
    EXPECT_EQ (table.getNumShownRows(), 0);
    EXPECT_FALSE (table.isTimerRunning());
}

TEST (ScriptWatchTable, SearchIsCaseSensitiveAndTheTableFitsItsRows)
{
    Rig r;
    ASSERT_TRUE (r.compile (script, countingNotes));

    ScriptWatchTable table;
    table.setBounds (0, 0, 400, 300);
    table.setHolder (&r.holder);
    const auto all = shownNames (table);

    struct Case
    {
        const char* term;
        juce::StringArray shown;
    };

    const Case cases[] = { { "gain", { "biggain" } },
                           { "my", { "myGain" } },
                           { "Gain", { "Gain", "myGain" } },
                           { "GAIN", {} } };

    for (const auto& c : cases)
    {
        search (table, c.term, [&] { return shownNames (table) == c.shown; });
        EXPECT_EQ (shownNames (table), c.shown) << c.term;
    }

    search (table, {}, [&] { return shownNames (table) == all; });
    EXPECT_EQ (shownNames (table), all) << "cleared: every row in provider order";

    table.setFitToContent (true);
    const int h = table.getList().getRowHeight();
    search (table, "ain", [&] { return table.getNumShownRows() == 3; });
    ASSERT_EQ (table.getNumShownRows(), 3);
    EXPECT_EQ (table.getHeight(), 22 + 3 * h + 24);
    search (table, "biggain", [&] { return table.getNumShownRows() == 1; });
    EXPECT_EQ (table.getHeight(), 22 + 1 * h + 24);
    search (table, "nothing of that name", [&] { return table.getNumShownRows() == 0; });
    EXPECT_EQ (table.getHeight(), 46);
}

/** Sends presses through the window's peer, as the mouse does. */
struct PeerClicks
{
    explicit PeerClicks (juce::Component& w) : window (w) {}

    void click (juce::Component& c, juce::Point<int> local, juce::ModifierKeys button, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            send (c, local, button, 40);
            send (c, local, {}, 10);
        }

        time += 1000;
    }

    void send (juce::Component& c, juce::Point<int> local, juce::ModifierKeys mods, int advance)
    {
        time += advance;
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, window.getLocalPoint (&c, local).toFloat(), mods,
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST (ScriptWatchTable, TheNameColumnTakesTheWidthItsLongestNameNeedsAsFarAsTheValueKeepsItsOwn)
{
    Rig r;
    const juce::String longName = "aVariableWhoseNameIsLongerThanTheColumnWas";
    ASSERT_TRUE (r.compile ("var " + longName + " = 1;\nvar x = 2;\n", countingNotes));

    ScriptWatchTable table;
    table.setBounds (0, 0, 900, 300);
    table.setHolder (&r.holder);
    table.rebuildLines();

    auto& header = table.getList().getHeader();
    const auto font = ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::SourceCodeProRegular, 14.0f);
    const auto nameWidth = font.getStringWidthFloat (longName);

    // wide: the whole name fits inside the cell's margins, the value has the rest
    EXPECT_GE ((float) header.getColumnWidth (3) - 10.0f, nameWidth);
    EXPECT_EQ (header.getColumnWidth (1) + header.getColumnWidth (2) + header.getColumnWidth (3) + header.getColumnWidth (4),
               900);
    EXPECT_GE (header.getColumnWidth (4), 150);

    // narrow: the value keeps its 150 pixels, the name gives way
    table.setBounds (0, 0, 450, 300);
    EXPECT_GE (header.getColumnWidth (4), 150);
    EXPECT_LT ((float) header.getColumnWidth (3), nameWidth);
}

TEST (ScriptWatchTable, ClicksRunTheEntrysOwnActionOnlyWithARowSelected)
{
    Rig r;
    ASSERT_TRUE (r.compile ("const var k = Content.addKnob(\"K\", 0, 0);\nreg x = 1;\n", ""));

    ScriptWatchTable table;
    table.setSize (420, 300);
    ScopedWindow window (table, 420, 300);
    table.setHolder (&r.holder);
    ScopedWindow::pump (50);

    auto& selection = r.mc.getScriptComponentSelection();
    PeerClicks mouse (*table.getTopLevelComponent());
    const int kRow = rowOf (table, "k");
    ASSERT_GE (kRow, 0);
    const auto kCell = table.getList().getCellPosition (3, kRow, true);

    // Nothing selected yet: a right click runs nothing and selects the row it meets; the
    // double click then puts the component into the edit selection.
    mouse.click (table.getList(), kCell.getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (selection.getNumSelected(), 0);
    mouse.click (table.getList(), kCell.getCentre(), juce::ModifierKeys::leftButtonModifier, 2);
    ASSERT_EQ (selection.getNumSelected(), 1);
    EXPECT_EQ (selection.getSelection()[0]->getName().toString(), "K");

    selection.setSelection (nullptr);
    table.getList().deselectAllRows();
    table.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                              &table, &table, juce::Time(), {}, juce::Time(), 2, false));
    EXPECT_EQ (selection.getNumSelected(), 0) << "no row selected: nothing runs";
}

TEST (ScriptWatchTable, TextValuesWaitForTheScriptAndNumbersArePublishedWithoutAllocating)
{
    Rig r;
    ASSERT_TRUE (r.compile ("reg s = \"start\";\nreg n = 0;\n", "function onNoteOn()\n{\n\tn = n + 1;\n\ts = \"note \" + n;\n}\n"));

    ScriptWatchTable table;
    table.setBounds (0, 0, 400, 300);
    table.setHolder (&r.holder);
    const int sRow = rowOf (table, "s");
    ASSERT_GE (sRow, 0);
    EXPECT_EQ (table.getShownRow (sRow)->value, "start");

    // Refreshes while the callbacks assign texts: a text is read only when the script is free,
    // otherwise the row keeps what it had (the race this guards shows under ThreadSanitizer).
    r.startAudio();

    for (int i = 0; i < 20; ++i)
    {
        r.playNotes (1);
        table.refreshChangedValues();
        const auto text = table.getShownRow (sRow)->value;
        EXPECT_TRUE (text == "start" || text.startsWith ("note ")) << text;
    }

    r.stopAudio();
    table.refreshChangedValues();
    EXPECT_EQ (table.getShownRow (sRow)->value, "note 20");

    // While another thread holds the script, the text keeps what it was.
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;

    // That thread holds the script, as a callback does, and changes the text inside it.
    std::thread holderThread ([&] {
        LockHelpers::SafeLock sl (&r.mc, LockHelpers::ScriptLock);
        r.p->getScriptEngine()->execute ("s = \"changed\";");
        {
            std::lock_guard<std::mutex> g (m);
            held = true;
        }
        cv.notify_all();
        std::unique_lock<std::mutex> lk (m);
        cv.wait (lk, [&] { return release; });
    });

    {
        std::unique_lock<std::mutex> lk (m);
        cv.wait (lk, [&] { return held; });
    }

    const int skippedBefore = r.p->getScriptEngine()->getNumSkippedInspections();
    table.refreshChangedValues();
    EXPECT_EQ (table.getShownRow (sRow)->value, "note 20");
    EXPECT_GT (r.p->getScriptEngine()->getNumSkippedInspections(), skippedBefore) << "it tried and gave up at once";

    {
        std::lock_guard<std::mutex> g (m);
        release = true;
    }
    cv.notify_all();
    holderThread.join();
    table.refreshChangedValues();
    EXPECT_EQ (table.getShownRow (sRow)->value, "changed") << "read once the script is free";

    // The writer: no allocation, whatever the values hold.
    auto* published = r.p->getScriptEngine()->getPublishedValues();
    ASSERT_NE (published, nullptr);
    EXPECT_GE (published->getNumSlots(), 2);
    const int publishesBefore = published->getNumPublishes();
    {
        ScopedAllocationCount count;
        published->publish();
    }
    EXPECT_EQ (allocationCount.load(), 0);
    EXPECT_EQ (published->getNumPublishes(), publishesBefore + 1);
}
} // namespace ScriptWatchTableGuiTest
