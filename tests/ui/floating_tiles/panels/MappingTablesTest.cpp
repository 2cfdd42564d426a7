// The MIDI-learn and macro tables over a real tree, driven through the table's own components:
// row order and texts, range edits that are refused or stored, the mode button, the Delete key,
// the columns, and edits while an audio thread applies the same mappings.

#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "tests/support/AllocationCounter.h"
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/MessageLoop.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"
#include "tests/vq_core/threading/ThreadingTestHelpers.h"
#include "ui/floating_tiles/panels/FrontendMacroPanel.h"
#include "ui/floating_tiles/panels/MidiLearnPanel.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <tuple>

namespace MappingTablesTest
{
using namespace ovra;
using namespace ovra::test;

using Handler = MidiControllerAutomationHandler;
using Table = TableFloatingTileBase;
using Range = juce::NormalisableRange<double>;

// The reference stays good for as long as the controller lives; `Rig` keeps it as a member for the
// whole test.
Handler& handlerOf (MainController& mc) { return *mc.getMacroManager().getMidiControlAutomationHandler(); }

/** A mapping of a processor attribute with a range inside 0 to 1. */
Handler::AutomationData mapping (Processor* p, int attribute, Range range = { 0.0, 1.0 })
{
    // Fields that are not set here keep the defaults of the struct. The audio thread test sets
    // `macroIndex` on the copy it gets back.
    Handler::AutomationData a;
    a.processor = p;
    a.attribute = attribute;
    a.parameterRange = range;
    a.fullRange = { 0.0, 1.0 };
    return a;
}

// Takes a column id. The cell component exists once the table has been updated and the row is on
// screen, so call this after `updateContent`, on a table with enough height.
Table::ValueSliderColumn& slider (Table& t, int column, int row)
{
    auto* c = dynamic_cast<Table::ValueSliderColumn*> (t.getTable().getCellComponent (column, row));
    EXPECT_NE (c, nullptr) << "column " << column << " row " << row;
    return *c;
}

// The reference lasts as long as the table keeps this cell's component; the mode button test
// checks that a refresh does keep it.
Table::InvertedButton& modeButton (Table& t, int row)
{
    auto* c = dynamic_cast<Table::InvertedButton*> (t.getTable().getCellComponent (Table::Mode, row));
    EXPECT_NE (c, nullptr) << "row " << row;
    return *c;
}

// Delete works on the selection, so the row is selected first. The key goes straight to the table,
// which needs neither a window nor keyboard focus.
void pressDelete (Table& t, int row)
{
    t.getTable().selectRow (row);
    t.getTable().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
}

/** A tree, its handler and a root tile 500 by 300 for one table. */
struct Rig
{
    // The tile gets its size before a panel is built, so the table has room for its rows and
    // creates their cell components.
    Rig() { root.setBounds (0, 0, 500, 300); }
    // Clears the mappings while the controller and its processors are still alive, since the
    // members are destroyed after this body.
    virtual ~Rig() { handler.clear(); }

    // The update at the end creates rows and cells at once and not at a later message, so add the
    // mappings first when a test wants to reach their sliders or buttons.
    template <class PanelClass>
    PanelClass& build (const char* type)
    {
        auto& p = buildPanel<PanelClass> (root, juce::String ("{\"Type\": \"") + type + "\"}");
        p.getTable().updateContent();
        return p;
    }

    ScopedHome home;
    AudioTestController mc;
    FloatingTile root { &mc, nullptr };
    // Initialised from `mc`, so it has to stay declared after it.
    Handler& handler = handlerOf (mc);
};

// Gives each TEST_F one rig. Tests that loop over cases use plain TEST and make their own `Rig`
// per pass, so that no edit carries over.
struct Tables : public ::testing::Test,
                public Rig
{
};

// ------------------------------------------------------------------------------------ MIDI learn

/** Names its parameters after their components, as the script processor kinds do. */
struct NamingScriptProcessor : public TestScriptProcessor
{
    using TestScriptProcessor::TestScriptProcessor;
    // The destination text falls back to this identifier when a component has no plug-in parameter
    // name, as "Plain" shows below.
    juce::Identifier getIdentifierForParameterIndex (int index) const override { return getParameterIdForIndex (index); }
};

TEST_F (Tables, MidiLearnRowsFollowTheControllerNumbersAndNameTheirDestination)
{
    NamingScriptProcessor script (&mc);
    ASSERT_TRUE (script.compileNow ({ R"(const var Named = Content.addKnob("Named", 0, 0);
Named.set("pluginParameterName", "Tone Colour");
const var Plain = Content.addKnob("Plain", 0, 50);
)" }).result.wasOk());

    // Held by a pointer so that it can be deleted while a mapping still refers to it.
    auto gone = std::make_unique<ovra::test::SineSynth> (&mc, "Gone", 1);

    // Added in the order 1, 1, 0, 9 but expected as 0, 1, 1, 9: rows sort by controller, and the
    // two on controller 1 keep the order in which they were added.
    handler.addMidiControlledParameter (1, mapping (mc.synth, ModulatorSynth::Gain));
    handler.addMidiControlledParameter (1, mapping (&script, script.indexOf ("Plain")));
    handler.addMidiControlledParameter (0, mapping (&script, script.indexOf ("Named")));
    handler.addMidiControlledParameter (9, mapping (gone.get(), ModulatorSynth::Balance));
    // Deleted before the panel is built. The mapping still counts as a row, with both texts blank,
    // and sorts last because of its controller number 9.
    gone.reset();

    auto& panel = build<MidiLearnPanel> ("MidiLearnPanel");
    EXPECT_EQ (panel.getName(), "MIDI Control List");
    EXPECT_EQ (panel.getTable().getHeader().getColumnName (Table::Index), "CC #");
    ASSERT_EQ (panel.getNumRows(), 4);

    struct Row
    {
        const char* index;
        juce::String destination;
    };

    const Row expected[] = {
        { "0", "Tone Colour" },
        { "1", mc.synth->getIdentifierForParameterIndex (ModulatorSynth::Gain).toString() },
        // An empty plug-in parameter name falls back to the identifier, as a processor without an
        // interface does.
        { "1", script.getIdentifierForParameterIndex (script.indexOf ("Plain")).toString() },
        { "", "" }, // the processor was deleted
    };

    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ (panel.getCellText (r, Table::Index), expected[r].index) << r;
        EXPECT_EQ (panel.getCellText (r, Table::Destination), expected[r].destination) << r;
        // The mode cell has no text of its own; its button component shows the state.
        EXPECT_EQ (panel.getCellText (r, Table::Mode), "") << r;
    }

    // The expected texts above come from the same identifiers the table reads, so these literals
    // make sure that they are not both empty or both wrong.
    EXPECT_EQ (expected[1].destination, "Gain");
    EXPECT_EQ (expected[2].destination, "Plain");
    // The text cells have no component of ours; the others have theirs.
    EXPECT_EQ (dynamic_cast<Table::ValueSliderColumn*> (panel.getTable().getCellComponent (Table::Destination, 0)), nullptr);
    EXPECT_EQ (dynamic_cast<Table::InvertedButton*> (panel.getTable().getCellComponent (Table::Index, 0)), nullptr);
    EXPECT_EQ (modeButton (panel, 0).getButton().getButtonText(), "Normal");
    EXPECT_EQ (modeButton (panel, 0).getButton().getTooltip(), "Direction Type");
}

TEST_F (Tables, AnEmptyHandlerOrATileWithoutAControllerGivesAnEmptyTable)
{
    auto& panel = build<MidiLearnPanel> ("MidiLearnPanel");
    EXPECT_EQ (panel.getNumRows(), 0);
    pressDelete (panel, 0);
    // Queries for rows that do not exist answer with an empty text and the range 0 to 1 instead of
    // failing.
    EXPECT_EQ (panel.getCellText (0, Table::Index), "");
    EXPECT_EQ (panel.getRangeForRow (3).getRange(), juce::Range<double> (0.0, 1.0));

    // A tile without a controller. The panels are made directly on the stack, after the tile they
    // point to, so they are destroyed before it.
    FloatingTile bare (nullptr, nullptr);
    MidiLearnPanel midi (&bare);
    FrontendMacroPanel macros (&bare);

    for (Table* t : { static_cast<Table*> (&midi), static_cast<Table*> (&macros) })
    {
        t->setBounds (0, 0, 400, 100);
        t->getTable().updateContent();
        EXPECT_EQ (t->getNumRows(), 0);
        // A refused range is reported by the return value. The two calls below return nothing, so
        // for them the test is that they come back without harm.
        EXPECT_FALSE (t->setRangeForRow (0, { 0.1, 0.2 }));
        t->setRowInverted (0, true);
        t->removeRow (0);
    }
}

/** What a range edit test needs of one kind of table. */
struct RangeSource
{
    // Also tells the kinds apart: the mode button test compares it with "macro" to pick the flag
    // it reads.
    const char* name;
    std::function<Table& (Rig&, Range)> make; ///< one row with this range in a full range 0 to 1
    // Reads the handler or the macro data and not the table, so a slider that shows the right
    // value without storing it is still caught.
    std::function<Range (Rig&)> stored;
};

// The order counts, since the whole-range test takes index 0 as MIDI learn. Call `make` once per
// rig, because `stored` reads the first entry.
std::vector<RangeSource> rangeSources()
{
    return {
        { "MIDI learn",
          [] (Rig& t, Range r) -> Table& {
              t.handler.addMidiControlledParameter (3, mapping (t.mc.synth, ModulatorSynth::Gain, r));
              return t.build<MidiLearnPanel> ("MidiLearnPanel");
          },
          [] (Rig& t) { return t.handler.getMappingAt (0).parameterRange; } },
        { "macro",
          [] (Rig& t, Range r) -> Table& {
              // Must come before the panel is built: with macros off the table has no rows, and
              // there would be no slider to fetch.
              t.mc.setFrontendMacrosEnabled (true);
              t.mc.root->getMacroControlData (2)->addParameter (t.mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
              auto* c = t.mc.root->getMacroControlData (2)->getParameter (0);
              // Adding the parameter sets the full range 0 to 1; this narrows the current range
              // within it.
              c->setRange (r.start, r.end);
              return t.build<FrontendMacroPanel> ("FrontendMacroPanel");
          },
          [] (Rig& t) { return t.mc.root->getMacroControlData (2)->getParameter (0)->getMacroRange(); } },
    };
}

TEST (MappingTables, RangeSlidersRefuseACrossedBoundAndStoreAValidOne)
{
    // `shown` is the slider's value after the edit, which differs from the stored bound when an
    // edit is refused.
    struct Case
    {
        int column;
        double moveTo;
        double storedStart, storedEnd, shown;
    };

    // The row starts at 0.2 to 0.8.
    const Case cases[] = {
        { Table::Minimum, 0.9, 0.2, 0.8, 0.8 }, // above the maximum: the slider goes to it
        { Table::Minimum, 0.8, 0.2, 0.8, 0.8 }, // onto the maximum: refused as well
        { Table::Minimum, 0.3, 0.3, 0.8, 0.3 },
        { Table::Maximum, 0.1, 0.2, 0.8, 0.2 },
        { Table::Maximum, 0.2, 0.2, 0.8, 0.2 },
        { Table::Maximum, 0.6, 0.2, 0.6, 0.6 },
    };

    for (const auto& source : rangeSources())
    {
        for (const auto& c : cases)
        {
            const auto context = juce::String (source.name) + " column " + juce::String (c.column) + " to " + juce::String (c.moveTo);
            // A fresh rig for each of the 2 * 6 combinations, so every case starts from 0.2 to
            // 0.8.
            Rig t;
            auto& panel = source.make (t, { 0.2, 0.8 });
            auto& s = slider (panel, c.column, 0).getSlider();
            EXPECT_DOUBLE_EQ (s.getValue(), c.column == Table::Minimum ? 0.2 : 0.8) << context;

            // The synchronous notification runs the table's reaction before this call returns, so
            // the stored range can be read on the next line.
            s.setValue (c.moveTo, juce::sendNotificationSync);

            const auto stored = source.stored (t);
            EXPECT_DOUBLE_EQ (stored.start, c.storedStart) << context;
            EXPECT_DOUBLE_EQ (stored.end, c.storedEnd) << context;
            // After a refusal the slider rests on the bound it ran into and not on its own stored
            // value: minimum moved to 0.9 shows 0.8, while the stored start is still 0.2.
            EXPECT_DOUBLE_EQ (s.getValue(), c.shown) << context;
        }
    }
}

TEST (MappingTables, AStoredRangeIsWholeForMidiLearnAndStartAndEndOnlyForMacros)
{
    // Interval and skew differ from the 0.01 and 0.5 both rows start with, so the result tells
    // which of the four values were taken over.
    const Range edited (0.1, 0.7, 0.05, 2.0);

    {
        Rig t;
        auto& panel = rangeSources()[0].make (t, { 0.0, 1.0, 0.01, 0.5 });
        ASSERT_TRUE (panel.setRangeForRow (0, edited));
        const auto r = t.handler.getMappingAt (0).parameterRange;
        EXPECT_EQ (std::make_tuple (r.start, r.end, r.interval, r.skew), std::make_tuple (0.1, 0.7, 0.05, 2.0));
        EXPECT_FALSE (panel.setRangeForRow (1, edited)) << "no mapping";
        // Goes to the handler directly, which has to refuse a bound that is not finite by itself.
        // The end stays at 0.7 from the edit before.
        EXPECT_FALSE (t.handler.setMappingRangeAt (0, { 0.1, std::nan (""), 0.0, 1.0 })) << "not finite";
        EXPECT_DOUBLE_EQ (t.handler.getMappingAt (0).parameterRange.end, 0.7);
    }

    {
        Rig t;
        t.mc.setFrontendMacrosEnabled (true);
        auto* m = t.mc.root->getMacroControlData (0);
        // The interval and skew given here are the ones expected to survive; the edit below
        // replaces start and end alone.
        m->addParameter (t.mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0, 0.01, 0.5 });
        auto& panel = t.build<FrontendMacroPanel> ("FrontendMacroPanel");
        ASSERT_TRUE (panel.setRangeForRow (0, edited));
        const auto r = m->getParameter (0)->getMacroRange();
        EXPECT_EQ (std::make_tuple (r.start, r.end, r.interval, r.skew), std::make_tuple (0.1, 0.7, 0.01, 0.5));
        EXPECT_FALSE (panel.setRangeForRow (1, edited)) << "no data";
    }
}

TEST (MappingTables, TheModeButtonFlipsItsTextAndTheFlag)
{
    for (const auto& source : rangeSources())
    {
        Rig t;
        auto& panel = source.make (t, { 0.0, 1.0 });
        auto& b = modeButton (panel, 0).getButton();
        const bool macro = juce::String (source.name) == "macro";
        // Reads the flag where it is stored, for whichever kind of table the pass is about.
        auto flag = [&] {
            return macro ? t.mc.root->getMacroControlData (2)->getParameter (0)->isInverted() : t.handler.getMappingAt (0).inverted;
        };

        for (bool expected : { true, false })
        {
            // The click is delivered by a posted message, so the state changes once the message
            // loop has run, hence the pumping.
            b.triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return b.getToggleState() == expected; })) << source.name;
            EXPECT_EQ (b.getButtonText(), expected ? "Inverted" : "Normal") << source.name;
            EXPECT_EQ (flag(), expected) << source.name;
        }

        // A refresh shows the stored flag on the same button.
        if (macro)
        {
            t.mc.root->getMacroControlData (2)->getParameter (0)->setInverted (true);
        }
        else
        {
            t.handler.setMappingInvertedAt (0, true);
        }

        panel.getTable().updateContent();
        // The refresh has to update the existing component and not replace it, which also keeps
        // the reference `b` usable.
        EXPECT_EQ (&modeButton (panel, 0).getButton(), &b) << source.name;
        EXPECT_EQ (b.getButtonText(), "Inverted") << source.name;
    }
}

TEST_F (Tables, DeleteRemovesEveryMappingOfTheParameterAndTheHandlerMessageRefreshes)
{
    // Rows are Gain on 1, Balance on 1 and Gain on 7. Deleting row 0 takes row 2 with it, as both
    // map the same parameter, and 3 - 2 = 1 is left.
    handler.addMidiControlledParameter (1, mapping (mc.synth, ModulatorSynth::Gain));
    handler.addMidiControlledParameter (1, mapping (mc.synth, ModulatorSynth::Balance));
    handler.addMidiControlledParameter (7, mapping (mc.synth, ModulatorSynth::Gain));
    auto& panel = build<MidiLearnPanel> ("MidiLearnPanel");

    // Nothing selected: nothing goes.
    panel.getTable().deselectAllRows();
    // Sent directly, since `pressDelete` would select a row first.
    panel.getTable().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (handler.getNumMappings(), 3);

    pressDelete (panel, 0);
    ASSERT_EQ (handler.getNumMappings(), 1) << "the Gain mappings on 1 and 7 went";
    EXPECT_EQ (handler.getMappingAt (0).attribute, (int) ModulatorSynth::Balance);

    // A mapping removed elsewhere: the table follows on the handler's change message.
    panel.getTable().selectRow (0);
    // The selection serves as a probe: it stays until the table is updated, and an update with no
    // rows left drops it. The handler's message arrives asynchronously, so the row is still
    // selected right after this call.
    handler.removeMapping (mc.synth, ModulatorSynth::Balance, juce::sendNotification);
    EXPECT_EQ (panel.getTable().getSelectedRow(), 0) << "not refreshed yet";
    EXPECT_TRUE (pumpUntil ([&] { return panel.getTable().getSelectedRow() == -1; }));
}

// ------------------------------------------------------------------------------------ macros

TEST_F (Tables, MacroRowsGoMacroByMacroOnlyWhileTheFrontInterfaceHasMacros)
{
    auto* root = mc.root.get();
    // Connected in the order 3, 0, 2, so the row order checked below can only come from the macro
    // index.
    root->getMacroControlData (3)->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
    root->getMacroControlData (0)->addParameter (mc.synth, ModulatorSynth::Balance, "Balance", { -1.0, 1.0 });
    root->getMacroControlData (2)->addParameter (mc.synth, ModulatorSynth::VoiceLimit, "VoiceLimit", { 1.0, 8.0 });
    root->getMacroControlData (0)->setMacroName ("Width");

    auto& panel = build<FrontendMacroPanel> ("FrontendMacroPanel");
    EXPECT_EQ (panel.getName(), "Macro Edit Table");
    EXPECT_EQ (panel.getTable().getHeader().getColumnName (Table::Index), "Source");
    EXPECT_EQ (panel.getNumRows(), 0) << "macros are off";
    EXPECT_EQ (panel.getCellText (0, Table::Index), "");

    mc.setFrontendMacrosEnabled (true);
    // No table update in between: the panel counts its rows from the current state at each call.
    ASSERT_EQ (panel.getNumRows(), 3);
    // Default names count from 1, so index 2 reads "Macro 3" and index 3 reads "Macro 4".
    const char* expected[][2] = { { "Width", "Balance" }, { "Macro 3", "VoiceLimit" }, { "Macro 4", "Gain" } };

    for (int r = 0; r < 3; ++r)
    {
        EXPECT_EQ (panel.getCellText (r, Table::Index), expected[r][0]) << r;
        EXPECT_EQ (panel.getCellText (r, Table::Destination), expected[r][1]) << r;
        EXPECT_TRUE (panel.isRowInUse (r));
    }

    EXPECT_EQ (panel.getFullRangeForRow (0).getRange(), juce::Range<double> (-1.0, 1.0));
    EXPECT_FALSE (panel.isRowInUse (3));

    // A connection made elsewhere shows up at once.
    root->getMacroControlData (1)->addParameter (mc.synth, ModulatorSynth::KillFadeTime, "KillFadeTime", { 0.0, 100.0 });
    // Macro index 1 falls between 0 and 2, so the new connection is row 1 and the later rows move
    // down by one.
    EXPECT_EQ (panel.getCellText (1, Table::Destination), "KillFadeTime");
}

TEST_F (Tables, AParameterOnTwoMacrosNamesTheFirstAndDeleteRemovesOnlyItsFirstConnection)
{
    auto* root = mc.root.get();
    mc.setFrontendMacrosEnabled (true);
    // Index 1 holds the parameter twice and index 4 once, which makes three rows for one
    // parameter. Each asks for the first macro that has it, so all three read "Macro 2".
    root->getMacroControlData (1)->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
    root->getMacroControlData (1)->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
    root->getMacroControlData (4)->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });

    auto& panel = build<FrontendMacroPanel> ("FrontendMacroPanel");
    ASSERT_EQ (panel.getNumRows(), 3);

    for (int r = 0; r < 3; ++r)
        EXPECT_EQ (panel.getCellText (r, Table::Index), "Macro 2") << r;

    // The row of macro 4 names macro 1, and so does its deletion.
    pressDelete (panel, 2);
    // Although the row of index 4 was selected, index 1 goes from two connections to one and index
    // 4 keeps its own.
    EXPECT_EQ (root->getMacroControlData (1)->getNumParameters(), 1);
    EXPECT_EQ (root->getMacroControlData (4)->getNumParameters(), 1);
    EXPECT_EQ (panel.getNumRows(), 2);

    // Off the front interface the table empties at its next update, and Delete removes nothing.
    mc.setFrontendMacrosEnabled (false);
    panel.getTable().updateContent();
    pressDelete (panel, 0);
    EXPECT_EQ (root->getMacroControlData (1)->getNumParameters(), 1);
}

// ------------------------------------------------------------------------------------ the base

/** A table whose rows are a vector, so that a row can be out of use. */
struct ListTable : public TableFloatingTileBase
{
    struct Row
    {
        bool used;
        Range range;
        bool inverted = false;
    };

    // `initTable` is called here and not by the base constructor, because virtual calls made there
    // would not reach the overrides of this class, such as the index column's name.
    explicit ListTable (FloatingTile* parent) : TableFloatingTileBase (parent) { initTable(); }

    juce::Identifier getTypeId() const override { return "ListTable"; }
    int getNumRows() override { return (int) rows.size(); }
    // Erases without a bounds check, as `setRangeForRow` stores without one: the base has to
    // filter out rows that are missing or out of use before it calls them.
    void removeRow (int row) override { rows.erase (rows.begin() + row); }

    bool setRangeForRow (int row, Range r) override
    {
        rows[(size_t) row].range = r;
        ++stores;
        return true;
    }

    Range getRangeForRow (int row) const override { return valid (row) ? rows[(size_t) row].range : unmappedRange(); }
    bool isRowInUse (int row) const override { return valid (row) && rows[(size_t) row].used; }
    bool isRowInverted (int row) const override { return valid (row) && rows[(size_t) row].inverted; }
    // Wide enough for the slider values 2, 3, 6 and 9 used below, so none of them is clipped on
    // the way.
    Range getFullRangeForRow (int) const override { return { 0.0, 10.0 }; }
    void setRowInverted (int row, bool inverted) override { rows[(size_t) row].inverted = inverted; }
    juce::String getIndexColumnName() const override { return "Index Name"; }
    juce::String getCellText (int row, int) const override { return "Row " + juce::String (row); }

    bool valid (int row) const { return juce::isPositiveAndBelow (row, (int) rows.size()); }

    std::vector<Row> rows;
    // Counts calls, so a refused edit can be told from one that stores the same value again.
    int stores = 0;
};

TEST_F (Tables, EditsAndDeleteOnARowOutOfUseStoreNothingAndPutTheSliderBack)
{
    ListTable table (&root);
    table.setBounds (0, 0, 500, 200);
    // Both rows hold the same range and differ in the flag alone, so any difference in behaviour
    // comes from it.
    table.rows = { { false, { 2.0, 6.0 } }, { true, { 2.0, 6.0 } } };
    table.getTable().updateContent();

    auto& minimum = slider (table, Table::Minimum, 0).getSlider();
    auto& maximum = slider (table, Table::Maximum, 0).getSlider();
    // Both moves would be valid on a row in use, since 3 lies below the maximum 6 and 9 above the
    // minimum 2. The sliders return to 2 and 6 because the row is out of use.
    minimum.setValue (3.0, juce::sendNotificationSync);
    maximum.setValue (9.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (minimum.getValue(), 2.0);
    EXPECT_DOUBLE_EQ (maximum.getValue(), 6.0);
    EXPECT_EQ (table.stores, 0);

    // The return value is what the slider should show: the stored start for a value that is not
    // finite, and the input unchanged for a column that holds no range.
    EXPECT_DOUBLE_EQ (table.applyRangeEdit (1, Table::Minimum, std::nan ("")), 2.0) << "not finite";
    EXPECT_DOUBLE_EQ (table.applyRangeEdit (1, Table::Destination, 4.0), 4.0) << "not a range column";
    EXPECT_EQ (table.stores, 0);

    // Row 0 is out of use and survives, so the size stays 2; row 1 is in use and goes.
    pressDelete (table, 0);
    EXPECT_EQ (table.rows.size(), 2u);
    pressDelete (table, 1);
    EXPECT_EQ (table.rows.size(), 1u);
}

TEST_F (Tables, TheColumnsAreFixedAndOnlyTheDestinationGrows)
{
    handler.addMidiControlledParameter (1, mapping (mc.synth, ModulatorSynth::Gain));
    auto& panel = buildPanel<MidiLearnPanel> (root, R"({"Type": "MidiLearnPanel", "Font": "Oxygen", "FontSize": 40})");
    auto& header = panel.getTable().getHeader();

    // Measured with the 13-point font plus 20 pixels, although the panel asks for 40 points: the
    // larger font reaches the table's text but not this width.
    const int indexWidth = (int) EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 13.0f).getStringWidthFloat ("CC #") + 20;
    EXPECT_EQ (header.getColumnWidth (Table::Index), indexWidth) << "the 13-point width stays";
    EXPECT_FLOAT_EQ (panel.getTableFont().getHeight(), 40.0f);

    EXPECT_EQ (header.getNumColumns (true), 5);
    const char* names[] = { "CC #", "Destination", "Mode", "Minimum", "Maximum" };
    // -1 marks the destination column, whose width depends on the panel and is left out of the
    // check below.
    const int fixed[] = { indexWidth, -1, 50, 70, 70 };

    // Column ids start at 1 and follow the order of both arrays, hence the index `id - 1`.
    for (int id = 1; id <= 5; ++id)
    {
        EXPECT_EQ (header.getColumnName (id), names[id - 1]);

        if (fixed[id - 1] > 0)
        {
            EXPECT_EQ (header.getColumnWidth (id), fixed[id - 1]) << id;
        }
    }

    EXPECT_EQ (header.getHeight(), 22);
    EXPECT_TRUE (header.isStretchToFitActive());
    // The columns fill the row exactly, so the destination gets what remains after the index width
    // and 50 + 70 + 70 = 190 pixels.
    EXPECT_EQ (header.getTotalWidth(), panel.getTable().getVisibleRowWidth());

    // Both start as true and are overwritten by the call, so a false result comes from the header
    // itself.
    bool self = true, children = true;
    header.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (panel.getTable().getViewport()->isHorizontalScrollBarShown());
}

// ------------------------------------------------------------------------------------ threads

/** Renders blocks as fast as it can with controller 20 at 64 in every block, and records every
    value the watched attribute takes. */
class RenderingAudio : public juce::Thread
{
public:
    // Does all allocation up front, and starts the thread last because `run` uses the buffers at
    // once.
    RenderingAudio (AudioTestController& c, int a) : juce::Thread ("Mapping Audio"), mc (c), attribute (a)
    {
        buffer.setSize (2, 512);
        midi.ensureSize (4096);
        seen.reserve (1 << 16);
        startThread (juce::Thread::Priority::highest);
    }

    // Waits for the thread here, before the buffers it works on are destroyed.
    ~RenderingAudio() override { stopThread (4000); }

    void run() override
    {
        // Warm-up blocks, so that memory allocated on first use is not counted against the edits.
        for (int i = 0; i < 8; ++i)
            mc.processBlockCommon (buffer, midi);

        ScopedAllocationCount count;

        for (int i = 0; ! threadShouldExit(); ++i)
        {
            midi.clear();
            // Alternates between 64 and 65, so consecutive blocks carry different values. Clearing
            // first keeps it at one event per block.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64 + (i % 2)), 0);
            mc.processBlockCommon (buffer, midi);

            // Stops recording when the reserved 65536 values are used up, since growing the vector
            // would allocate inside the counted loop.
            if (seen.size() < seen.capacity())
                seen.push_back (mc.synth->getAttribute (attribute));

            blocks.fetch_add (1);
        }

        // Written once, after the loop. Until then it is -1, so a thread that has not finished
        // cannot pass the check for 0.
        allocations.store (allocationCount.load());
    }

    AudioTestController& mc;
    const int attribute;
    juce::AudioSampleBuffer buffer;
    juce::MidiBuffer midi;
    // Not synchronised: the test reads it after the thread has ended.
    std::vector<float> seen;
    std::atomic<int> blocks { 0 }, allocations { -1 };
};

/** Every value a controller at 64 or 65 gives through range a or b, inverted or not; a range seen
    half-written gives none of them. */
bool fromAWholeRange (float v, Range a, Range b)
{
    for (const auto& r : { a, b })
        for (int value : { 64, 65 })
            for (bool inverted : { false, true })
            {
                // Inversion mirrors the 0 to 1 position before the range is applied: 64 gives
                // 0.504 and inverted 0.496, which in the range 0.5 to 1 become about 0.752 and
                // 0.748.
                const double e = inverted ? 1.0 - value / 127.0 : value / 127.0;

                if (std::abs (v - (float) r.convertFrom0to1 (e)) < 1.0e-5f)
                    return true;
            }

    // Range a allows values from about 0.122 to 0.128 and range b from 0.744 to 0.756. A start of
    // a with an end of b would give 0.504 for controller value 64, far outside both.
    return false;
}

TEST (MappingTables, RangeAndModeEditsReachARenderingAudioThreadWhole)
{
    // a and b differ in both bounds, so a mix of the two is a value neither gives.
    const Range a (0.0, 0.25), b (0.5, 1.0);

    for (bool macro : { false, true })
    {
        AudioTestController amc;
        amc.prepareToPlay (44100.0, 512);
        FloatingTile tile (&amc, nullptr);
        tile.setBounds (0, 0, 500, 300);
        auto& h = handlerOf (amc);
        Table* panel = nullptr;

        if (macro)
        {
            amc.setFrontendMacrosEnabled (true);
            // Controller 20 moves macro 0 of the root chain, and that macro moves Gain. The range
            // edited through the macro table is the one of the second step.
            auto toMacro = mapping (amc.root.get(), -1);
            toMacro.macroIndex = 0;
            h.addMidiControlledParameter (20, toMacro);
            amc.root->getMacroControlData (0)->addParameter (amc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
            // Starts on a, so the first edit of the loop, which stores b, is a real change.
            amc.root->getMacroControlData (0)->getParameter (0)->setRange (a.start, a.end);
            panel = &buildPanel<FrontendMacroPanel> (tile, R"({"Type": "FrontendMacroPanel"})");
        }
        else
        {
            h.addMidiControlledParameter (20, mapping (amc.synth, ModulatorSynth::Gain, a));
            panel = &buildPanel<MidiLearnPanel> (tile, R"({"Type": "MidiLearnPanel"})");
        }

        // A block that meets a write is silent and leaves the attribute alone, so the value
        // before the first controller must be one of the allowed ones too.
        amc.synth->setAttribute (ModulatorSynth::Gain, (float) a.convertFrom0to1 (64.0 / 127.0), juce::dontSendNotification);
        panel->getTable().updateContent();
        auto& mode = modeButton (*panel, 0);
        // Both results are copied out here, because the thread object that records them ends with
        // the inner scope.
        int allocations = -1;
        std::vector<float> seen;

        {
            // Rendering begins in this constructor, so every edit below may meet a running block.
            RenderingAudio audio (amc, ModulatorSynth::Gain);

            for (int i = 0; i < 400; ++i)
            {
                ASSERT_TRUE (panel->setRangeForRow (0, i % 2 == 0 ? b : a));

                // Seven is odd, so the flips fall on edits to b (i = 0, 14) as well as on edits to
                // a (i = 7, 21), and both flag states meet both ranges.
                if (i % 7 == 0)
                    mode.getButton().setToggleState (! mode.getButton().getToggleState(), juce::sendNotificationSync);

                // Lets pending messages run now and then, so table refreshes happen between the
                // edits too.
                if (i % 50 == 0)
                    pumpMessages (1);
            }

            // Makes sure that more than 20 blocks were rendered even if the 400 edits finish
            // quickly.
            ASSERT_TRUE (waitUntil ([&] { return audio.blocks.load() > 20; }, 5000, true));
            audio.signalThreadShouldExit();
            // Wait for the end before reading: the allocation count is stored after the loop, and
            // the vector of values has no lock.
            audio.waitForThreadToExit (4000);
            allocations = audio.allocations.load();
            seen = audio.seen;
        }

        EXPECT_EQ (allocations, 0) << (macro ? "macro" : "MIDI learn");
        ASSERT_FALSE (seen.empty());

        for (auto v : seen)
            ASSERT_TRUE (fromAWholeRange (v, a, b)) << v << (macro ? " macro" : " MIDI learn");

        // The handler belongs to this pass's controller, so the mappings are removed before that
        // is destroyed.
        h.clear();
    }
}
} // namespace MappingTablesTest
