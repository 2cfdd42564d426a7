/*
 * Checks the scripted table and slider pack: which data object each one works on, what it falls
 * back to when that object is missing, how its contents survive saving and recompiling, and how
 * bad input is held. The fixture compiles a short script that creates both components, and the
 * tests then drive them from C++. The data can be the component's own, belong to a processor, or
 * be an object given to referToData. Many checks build on the state left by earlier steps in the
 * same test, and console output is drained between steps. The last test edits on one thread while
 * another reads.
 */
#include "tests/scripting/components/ComponentTestHelpers.h"

#include "scripting/api/ScriptDataObjects.h"
#include "tests/support/AllocationCounter.h"
#include "vq_core/data/MidiTable.h"

#include <cmath>
#include <thread>

namespace DataComponentsTest
{
using namespace ovra;
using namespace ovra::test;
using Table = ScriptingApi::Content::ScriptTable;
using Pack = ScriptingApi::Content::ScriptSliderPack;

// Both accessors look the component up by name on each call and give null if it has another type.
// Ask again after a recompile instead of keeping an old pointer, because the script then adds its
// components anew.
struct DataComponents : public ContentFixture
{
    void SetUp() override { compile ("const var t = Content.addTable(\"T\", 0, 0);\nconst var s = Content.addSliderPack(\"S\", 0, 0);\n"); }

    Table* table() { return dynamic_cast<Table*> (component ("T")); }
    Pack* pack() { return dynamic_cast<Pack*> (component ("S")); }
    int queued() { return mc.getGlobalUIUpdater()->getNumQueued(); }
};

// ------------------------------------------------------------------------------------ table

TEST_F (DataComponents, TheOwnTableReadsClampedAndMovesTheRuler)
{
    auto* t = table();
    ASSERT_NE (t, nullptr);
    ASSERT_EQ (t->getTable(), t->getReadPosition().getTable());

    // A read has side effects: index 64 becomes the component's value, the ruler moves to 64 / 128
    // = 0.5, and one message is queued for the UI. The queue is compared with a count taken just
    // before, so messages left over from the compile do not matter.
    const int before = queued();
    EXPECT_FLOAT_EQ (t->getTableValue (64), 0.5f) << "the default rising line";
    EXPECT_EQ ((int) t->getValue(), 64);
    EXPECT_FLOAT_EQ (t->getReadPosition().getIndex(), 0.5f);
    EXPECT_EQ (queued(), before + 1);

    // Indexes outside the lookup read its ends.
    struct Case { int index; float expected; };
    // With 128 entries the rising line holds index / 128, so 500 is clamped to 127 and reads 127 /
    // 128, while -7 reads entry 0. The case for 127 comes last on purpose: the ruler check after
    // the loop sees the position of the last read.
    for (auto c : { Case { 500, 127.0f / 128.0f }, Case { -7, 0.0f }, Case { 127, 127.0f / 128.0f } })
        EXPECT_FLOAT_EQ (t->getTableValue (c.index), c.expected) << c.index;

    EXPECT_FLOAT_EQ (t->getReadPosition().getIndex(), 127.0f / 128.0f);
}

TEST_F (DataComponents, TableConnectionsAndTheirFallbacks)
{
    auto* t = table();
    // The processor must hold a table at index 0 before the component connects, so that there is
    // an object whose address can be compared.
    auto* held = p->getOrCreateTableData (0);
    ASSERT_NE (held, nullptr);

    t->connectToOtherTable (p->getId(), 0);
    ASSERT_TRUE (t->usesOtherTable());
    EXPECT_EQ (t->getTable(), &held->getTable());
    EXPECT_FLOAT_EQ (t->getTableValue (600), held->getTable().getReadPointer()[511]) << "a sampled table reads its last entry";

    for (auto* id : { "", " " })
    {
        // Index 3 differs from the connected index 0, so a call that was acted on could not leave
        // table 0 current.
        t->connectToOtherTable (id, 3);
        EXPECT_EQ (t->getTable(), &held->getTable()) << "'" << id << "' changes nothing";
    }

    // An unknown id makes the own table current but keeps the processor.
    t->setScriptObjectProperty ("processorId", "Nowhere");
    EXPECT_FALSE (t->usesOtherTable());
    EXPECT_NE (dynamic_cast<MidiTable*> (t->getTable()), nullptr);
    EXPECT_EQ (t->getTableProcessor(), static_cast<LookupTableProcessor*> (p));

    // A negative index names no table: the own table is current.
    t->connectToOtherTable (p->getId(), -1);
    EXPECT_FALSE (t->usesOtherTable());
    EXPECT_NE (dynamic_cast<MidiTable*> (t->getTable()), nullptr);

    // An index the processor has no table for: nothing is current and reads give -1.
    t->connectToOtherTable (p->getId(), 5);
    EXPECT_EQ (t->getTable(), nullptr);
    EXPECT_FLOAT_EQ (t->getTableValue (3), -1.0f);
}

TEST_F (DataComponents, ReferToDataFollowsTheObjectUntilItDies)
{
    auto* t = table();
    {
        // The inner scope holds the lasting reference to the data object. When it closes the
        // object is deleted, which works only because the component does not keep it alive itself.
        ScriptingObjects::ScriptTableData::Ptr data (new ScriptingObjects::ScriptTableData (p, &mc));
        t->referToData (juce::var (data.get()));
        EXPECT_EQ (t->getTable(), &data->getTable());
    }
    EXPECT_EQ (t->getTable(), nullptr) << "a dead reference is no table";
    EXPECT_FALSE (t->exportAsValueTree().hasProperty ("data"));

    // The temporary var is the sole owner of this object, so it is gone after the statement. What
    // counts is its type: a slider pack is refused as a table and the component goes back to its
    // own, whereas a table object that died leaves it with none.
    t->referToData (juce::var (new ScriptingObjects::ScriptSliderPackData (p, &mc)));
    EXPECT_NE (dynamic_cast<MidiTable*> (t->getTable()), nullptr) << "not a table object: the own table";
    t->referToData (3);
    EXPECT_FALSE (t->usesOtherTable());
}

TEST_F (DataComponents, TableCurveIsSavedRestoredAndKeptAcrossARecompile)
{
    auto* t = table();
    t->setScriptObjectProperty ("parameterId", "Gain");
    EXPECT_FALSE (t->getPropertyTree().hasProperty ("parameterId"));

    // The default curve has two points, so this third one tells a restored curve from a default
    // one in the checks below. Its x of 0.5 is where index 64 reads, since 64 / 128 = 0.5, and
    // that read must come out near 0.9 after the recompile.
    t->getTable()->addTablePoint (0.5f, 0.9f);
    const auto state = t->exportAsValueTree();
    ASSERT_TRUE (state.getProperty ("data").toString().isNotEmpty());

    auto withoutData = state.createCopy();
    withoutData.removeProperty ("data", nullptr);
    t->restoreFromValueTree (withoutData);
    EXPECT_EQ (t->getTable()->getNumCurvePoints(), 2) << "no data: the default curve";

    t->restoreFromValueTree (state);
    EXPECT_EQ (t->getTable()->getNumCurvePoints(), 3);

    // Calling SetUp again compiles the same script a second time. From here on the table is
    // fetched through table(), not through t.
    SetUp();
    EXPECT_EQ (table()->getTable()->getNumCurvePoints(), 3) << "the recompile restored the curve";
    EXPECT_NEAR (table()->getTableValue (64), 0.9f, 1e-3f);
}

// ------------------------------------------------------------------------------------ slider pack

TEST_F (DataComponents, ANewPackAndItsOwnRangeProperties)
{
    ASSERT_NE (pack(), nullptr);
    EXPECT_EQ (pack()->getSliderValueAt (0), 0.0) << "a compile resets packs missing from the state to their default";

    // Built directly, without a compile, so the reset that gives the fixture's pack 0.0 does not
    // touch it and the constructor's 1.0 stays visible. The Ptr owns the component for the rest of
    // the test.
    ScriptingApi::Content::ScriptComponent::Ptr fresh (new Pack (p, &content(), "Fresh", 0, 0));
    auto* s = dynamic_cast<Pack*> (fresh.get());
    EXPECT_EQ (s->getNumSliders(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (s->getSliderValueAt (i), 1.0);
    EXPECT_EQ ((int) s->getScriptObjectPropertyById ("sliderAmount"), 16);
    EXPECT_EQ ((double) s->getScriptObjectPropertyById ("stepSize"), 0.01);

    s->setScriptObjectProperty ("max", 10);
    EXPECT_EQ (s->getSliderPackData()->getStepSize(), 0.01);
    EXPECT_EQ (s->getSliderPackData()->getRange().getEnd(), 10.0);
    // A minimum above the current maximum of 10 pushes the end up with it, giving the empty range
    // 20 ... 20 instead of an inverted one.
    s->setScriptObjectProperty ("min", 20);
    EXPECT_EQ (s->getSliderPackData()->getRange(), juce::Range<double> (20.0, 20.0));
}

TEST_F (DataComponents, PackValuesReadsAndWidths)
{
    auto* s = pack();
    // An array sets the number of sliders as well as their values, so five entries make a pack of
    // five.
    s->setValue (juce::Array<juce::var> { 0.1, 0.2, 0.3, 0.4, 0.5 });
    EXPECT_EQ (s->getNumSliders(), 5);
    EXPECT_FLOAT_EQ ((float) s->getSliderValueAt (4), 0.5f);

    s->setValue (7);
    EXPECT_EQ (s->getNumSliders(), 5) << "a number changes no slider";

    // Runs the updater's timer step by hand before the baseline is taken, so that messages from
    // the calls above are not mixed up with the two reads being counted.
    mc.getGlobalUIUpdater()->timerCallback();
    const int before = queued();
    s->getSliderValueAt (2);
    s->getSliderValueAt (2);
    EXPECT_EQ (queued(), before + 1) << "the same index twice: one pooled message";
    EXPECT_EQ (s->getSliderValueAt (100), 0.0);

    // Slider 99 does not exist in a pack of five. The write must not grow the pack, which the size
    // check after setAllValues confirms.
    s->setSliderAtIndex (99, 3.0);
    s->setAllValues (0.25);
    EXPECT_EQ (s->getValue().getArray()->size(), 5);
    EXPECT_FLOAT_EQ ((float) s->getSliderValueAt (3), 0.25f);

    // Five sliders call for six entries, one more than there are sliders. The first array has five
    // and is the wrong length, and the added entry makes it fit.
    juce::Array<juce::var> widths;
    for (int i = 0; i < 5; ++i)
        widths.add (1.0);
    s->setWidthArray (widths);
    EXPECT_EQ (s->getWidthArray().size(), 5) << "a wrong length is reported but stored";
    widths.add (1.0);
    s->setWidthArray (widths);
    EXPECT_EQ (s->getWidthArray().size(), 6);
}

TEST_F (DataComponents, PackOtherDataAndItsFallbacks)
{
    auto* s = pack();
    auto* own = s->getSliderPackData();
    {
        ScriptingObjects::ScriptSliderPackData::Ptr data (new ScriptingObjects::ScriptSliderPackData (p, &mc));
        // Four sliders here against sixteen in the pack's own data, so the counts below show which
        // of the two objects a call reached.
        data->setNumSliders (4);
        s->referToData (juce::var (data.get()));
        EXPECT_EQ (s->getSliderPackData(), &data->getSliderPackData());

        // Unlike the table, which returns to its own data when given something invalid, the pack
        // stays with the object it already refers to.
        s->referToData (3);
        EXPECT_EQ (s->getSliderPackData(), &data->getSliderPackData()) << "an invalid object keeps the other data";

        s->setScriptObjectProperty ("sliderAmount", 3);
        EXPECT_EQ (s->getNumSliders(), 4);
        EXPECT_EQ ((int) s->getScriptObjectPropertyById ("sliderAmount"), 16) << "dropped while other data is current";
    }
    EXPECT_EQ (s->getSliderPackData(), own) << "the own data once the other dies";

    auto* held = p->getOrCreateSliderPackData (0);
    s->setScriptObjectProperty ("processorId", p->getId());
    EXPECT_EQ (s->getSliderPackData(), &held->getSliderPackData());

    struct Case { const char* property; juce::var value; };
    for (auto c : { Case { "SliderPackIndex", -1 }, Case { "SliderPackIndex", 9 } })
    {
        // Reconnects to index 0 before each case. Without this the second case would start on the
        // pack's own data and pass without testing anything. Both -1 and the unused index 9 lead
        // back to the own data, while a table connected to an unused index has no data at all.
        s->setScriptObjectProperty ("SliderPackIndex", 0);
        ASSERT_EQ (s->getSliderPackData(), &held->getSliderPackData());
        s->setScriptObjectProperty (c.property, c.value);
        EXPECT_EQ (s->getSliderPackData(), own) << c.value.toString();
    }

    s->setScriptObjectProperty ("SliderPackIndex", 0);
    s->setScriptObjectProperty ("processorId", "Nowhere");
    EXPECT_EQ (s->getSliderPackData(), own);
}

TEST_F (DataComponents, PackValuesAreSavedAndRestored)
{
    auto* s = pack();
    // The three values are exact in binary floating point, so the trip through the stored text
    // cannot round them.
    s->setValue (juce::Array<juce::var> { 0.5, 0.75, 0.25 });
    const auto state = s->exportAsValueTree();
    EXPECT_EQ (state.getProperty ("data").toString(), s->getSliderPackData()->toBase64());

    s->setAllValues (0.0);
    s->restoreFromValueTree (state);
    EXPECT_EQ (s->getNumSliders(), 3);
    EXPECT_FLOAT_EQ ((float) s->getSliderValueAt (2), 0.25f);

    auto withoutData = state.createCopy();
    withoutData.removeProperty ("data", nullptr);
    // A state without data is treated differently by the two components: the pack keeps its
    // current values, the table goes back to its default curve.
    s->restoreFromValueTree (withoutData);
    EXPECT_EQ (s->getNumSliders(), 3) << "no data leaves the values";
}

// Empties the console queue, so each call returns just the messages since the previous one. Call
// it before a step whose output is to be checked alone.
juce::String drainConsole (MainController& mc)
{
    juce::StringArray texts;
    MainController::CodeHandler::ConsoleMessage m;

    while (mc.getConsoleHandler().popMessage (m))
        texts.add (MainController::CodeHandler::getDisplayText (m));

    return texts.joinIntoString ("\n");
}

// Builds stored slider data by hand, with values the setters would refuse or clamp. The floats are
// written as raw 4-byte values and encoded with JUCE's own Base64 form, which puts the byte count
// in front: 4 floats give 16 bytes.
juce::String floatsAsBase64 (int count, float (*valueAt) (int))
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
        out.writeFloat (valueAt (i));
    return out.getMemoryBlock().toBase64Encoding();
}

TEST_F (DataComponents, PackCountsAndValuesFromOutsideAreHeldWhereTheyEnter)
{
    // The script API: a count far beyond the declared 0..128, during onInit.
    compile ("const var s = Content.addSliderPack(\"S\", 0, 0);\ns.set(\"sliderAmount\", 100000000);\n");
    auto* s = pack();
    EXPECT_EQ ((int) s->getScriptObjectPropertyById ("sliderAmount"), 128) << "the property shows the held count";
    EXPECT_TRUE (drainConsole (mc).contains ("sliderAmount: 100000000 is held to 128")) << "the console says what was held";

    // Properties that are no finite number keep the old value; a text that is a number (a stored
    // tree read from XML) is one.
    const struct { const char* property; juce::var value; int expected; } counts[] = {
        { "sliderAmount", 100000000, 128 }, { "sliderAmount", std::nan (""), 128 }, { "sliderAmount", HUGE_VAL, 128 },
        { "sliderAmount", -5, 0 },
        { "sliderAmount", "12", 12 },           { "sliderAmount", "lots", 12 },    { "sliderAmount", 1e30, 128 },
    };

    // The cases run in order on one pack, and a refused value shows the count of the case before
    // it. NaN and infinity leave the 128 from the first case, and "lots" leaves the 12 from "12".
    // 1e30 is huge but finite, so it is clamped to 128, not refused.
    for (const auto& c : counts)
    {
        s->setScriptObjectProperty (c.property, c.value);
        EXPECT_EQ (s->getNumSliders(), c.expected) << c.value.toString();
    }

    s->setScriptObjectProperty ("max", std::nan (""));
    EXPECT_EQ (s->getSliderPackData()->getRange(), juce::Range<double> (0.0, 1.0)) << "a NaN maximum keeps the range";
    drainConsole (mc);

    // setValue: an array longer than the bound is held, entries that are no finite number keep
    // the slider's old value.
    s->setValue (juce::Array<juce::var> { 0.1, 0.2, 0.3 });
    // 300 entries, with an infinity at index 1 and a text at index 2. Those two sliders must keep
    // the 0.2 and 0.3 set just before, and all others up to the bound become 0.5.
    juce::Array<juce::var> long300;
    for (int i = 0; i < 300; ++i)
        long300.add (i == 1 ? juce::var (HUGE_VAL) : i == 2 ? juce::var ("x") : juce::var (0.5));
    s->setValue (long300);
    EXPECT_EQ (s->getNumSliders(), 128);
    EXPECT_FLOAT_EQ ((float) s->getSliderValueAt (0), 0.5f);
    EXPECT_FLOAT_EQ ((float) s->getSliderValueAt (1), 0.2f) << "an infinity keeps the old value";
    EXPECT_FLOAT_EQ ((float) s->getSliderValueAt (2), 0.3f);
    const auto held = drainConsole (mc);
    EXPECT_TRUE (held.contains ("300 values held to 128 sliders")) << held;
    EXPECT_TRUE (held.contains ("2 values that are not finite numbers keep the old value")) << held;

    // Single values from the script.
    s->setSliderAtIndex (5, std::nan (""));
    s->setAllValues (-HUGE_VAL);
    EXPECT_FLOAT_EQ ((float) s->getSliderValueAt (5), 0.5f);
    EXPECT_TRUE (drainConsole (mc).contains ("not a finite number is refused"));

    // A state ("data" of a preset or host state) with 300,000 values and infinities in them.
    auto state = s->exportAsValueTree();
    // Every third value is an infinity, starting at index 0. Among the 128 that are kept these are
    // indexes 0, 3, ... 126, which makes the 43 reported below; the ones past the bound are not
    // counted.
    state.setProperty ("data", floatsAsBase64 (300000, [] (int i) { return i % 3 == 0 ? INFINITY : 0.25f; }), nullptr);
    s->restoreFromValueTree (state);
    EXPECT_EQ (s->getNumSliders(), 128);
    EXPECT_FLOAT_EQ ((float) s->getSliderValueAt (0), 0.5f) << "the old value stays where the state holds an infinity";
    EXPECT_FLOAT_EQ ((float) s->getSliderValueAt (1), 0.25f);
    const auto restored = drainConsole (mc);
    EXPECT_TRUE (restored.contains ("300000 stored values held to 128 sliders")) << restored;
    EXPECT_TRUE (restored.contains ("43 values that are not finite numbers")) << restored;

    for (int i = 0; i < s->getNumSliders(); ++i)
        ASSERT_TRUE (std::isfinite (s->getSliderValueAt (i))) << i;

    // The script's own slider array is held to the same bound.
    ScriptingObjects::ScriptSliderPackData::Ptr data (new ScriptingObjects::ScriptSliderPackData (p, &mc));
    data->setNumSliders (100000000);
    EXPECT_EQ (data->getNumSliders(), 128);
    data->setValue (0, std::nan (""));
    EXPECT_FLOAT_EQ (data->getValue (0), 1.0f);
}

TEST_F (DataComponents, PackValuesOutsideTheRangeAreHeldToItWithOneConsoleLinePerEntry)
{
    // A 0 ... 1 pack of 4 sliders, and the script's own slider array; every way a value enters.
    compile ("const var s = Content.addSliderPack(\"S\", 0, 0);\ns.set(\"sliderAmount\", 4);\n");
    auto* s = pack();
    ScriptingObjects::ScriptSliderPackData::Ptr data (new ScriptingObjects::ScriptSliderPackData (p, &mc));
    data->setNumSliders (4);
    // Discards what the compile and the setup printed, because each entry below must find exactly
    // one line.
    drainConsole (mc);

    auto state = s->exportAsValueTree();
    state.setProperty ("data", floatsAsBase64 (4, [] (int i) { return i == 2 ? 1.0e30f : 0.5f; }), nullptr);

    // Each entry writes through one way in, reads back a slider that write touched, and names a
    // piece of the expected message. The lambdas capture by reference and run in order, so the
    // values one entry leaves are the starting point of the next.
    const struct { const char* name; std::function<void()> enter; std::function<float()> read; float expected; const char* line; } entries[] = {
        { "setAllValues", [&] { s->setAllValues (7.0); }, [&] { return (float) s->getSliderValueAt (3); }, 1.0f, "setAllValues: 7 is held to the range 0 ... 1" },
        { "setSliderAtIndex", [&] { s->setSliderAtIndex (0, 1.0e30); }, [&] { return (float) s->getSliderValueAt (0); }, 1.0f, "held to the range 0 ... 1" },
        { "setSliderAtIndex below", [&] { s->setSliderAtIndex (1, -3.0); }, [&] { return (float) s->getSliderValueAt (1); }, 0.0f, "held to the range 0 ... 1" },
        { "a JSON array", [&] { s->setValue (juce::JSON::parse ("[0.5, 0.5, 0.5, -1e30]")); }, [&] { return (float) s->getSliderValueAt (3); }, 0.0f, "1 values held to the range 0 ... 1" },
        { "a stored state", [&] { s->restoreFromValueTree (state); }, [&] { return (float) s->getSliderValueAt (2); }, 1.0f, "1 values held to the range 0 ... 1" },
        { "the data object", [&] { data->setValue (2, 5.0); }, [&] { return data->getValue (2); }, 1.0f, "SliderPackData.setValue: 5 at slider 2 is held to the range 0 ... 1" },
    };

    for (const auto& e : entries)
    {
        SCOPED_TRACE (e.name);
        e.enter();
        EXPECT_EQ (e.read(), e.expected);
        // One call gives one line, however many sliders it changes: setAllValues with 7 clamps
        // four sliders and still reports once.
        const auto lines = juce::StringArray::fromLines (drainConsole (mc).trim());
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains (e.line)) << lines[0];
    }

    // A value inside the range says nothing.
    s->setSliderAtIndex (0, 0.25);
    EXPECT_FLOAT_EQ ((float) s->getSliderValueAt (0), 0.25f);
    EXPECT_TRUE (drainConsole (mc).trim().isEmpty());
}

// ------------------------------------------------------------------------------------ threads

TEST_F (DataComponents, AudioThreadReadsAllocateNothingWhileTheDataIsEdited)
{
    auto* t = table();
    auto* s = pack();
    std::atomic<bool> done { false };
    // Starts at -1, so a reader that never stored its result cannot pass for one that allocated
    // nothing.
    std::atomic<int> readerAllocations { -1 };
    float sink = 0.0f;

    std::thread reader ([&]
                        {
                            ScopedAllocationCount count;

                            // 20000 rounds pass over all 128 table indexes and all 16 sliders many
                            // times, while the other thread is editing.
                            for (int i = 0; i < 20000; ++i)
                                sink += t->getTableValue (i % 128) + (float) s->getSliderValueAt (i % 16);

                            readerAllocations.store (allocationCount.load());
                            done.store (true);
                        });

    // The editor keeps changing the curve and the sliders until the reader is through.
    for (int i = 0; ! done.load(); ++i)
    {
        // The first point's height cycles through 0.0 to 0.9; round 23 gives 3 / 10 = 0.3. The
        // slider value is the plain round number, so from round 2 on it lies above the pack's
        // range and takes the clamping path.
        t->getTable()->setTablePoint (0, 0.0f, (float) (i % 10) / 10.0f, 0.5f);
        s->setSliderAtIndex (i % 16, (double) i);
    }

    // The join must come before sink is read: sink is a plain float written by the reader, and the
    // join is what orders that write before the check.
    reader.join();
    EXPECT_EQ (readerAllocations.load(), 0);
    EXPECT_TRUE (std::isfinite (sink));
}
} // namespace DataComponentsTest
