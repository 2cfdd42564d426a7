// The MIDI-player overlay panel over a real tree under Xvfb: the overlay and height each "Index"
// gives, the panel's colours and font on the overlay (read back and in pixels), its connection
// list, what a tree without a player or a processor of another kind gives, an overlay replaced
// or left behind by its player, and the overlay factory shared by the process.

#include "tests/support/GuiTestSupport.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/panels/MidiOverlayPanel.h"
#include "ui/floating_tiles/panels/MidiOverlays.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "vq_core/chains/MidiProcessorChain.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "vq_core/main/CodeHandler.h"

namespace MidiOverlayPanelGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** One 4/4 bar holding a single note over its first quarter. */
OvraMidiSequence::Ptr makeQuarterNote()
{
    // The note runs from tick 0 to tick 960, which is one quarter at 960 ticks per quarter.
    auto* t = new juce::MidiMessageSequence();
    t->addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    t->addEvent (juce::MidiMessage::noteOff (1, 60), 960);
    // Links the note-on to its note-off. A juce::MidiMessageSequence does not know where a note
    // ends until this has run after the last event was added.
    t->updateMatchedPairs();

    OvraMidiSequence::Ptr s = new OvraMidiSequence();
    s->setId ("bar");
    s->createEmptyTrack();
    // The helper neither deletes t nor touches it after handing it over here.
    s->swapCurrentSequence (t);
    // Four quarters make the note a quarter of the bar. On a viewer 300 pixels wide it spans about
    // x 0 to 75, which leaves the rest of the width free for the background check.
    s->setLengthInQuarters (4.0);
    return s;
}

// Builds the JSON of one panel. The text in extra goes straight behind the index, so it has to
// begin with a comma, as in `, "FontSize": 21`. Nothing is escaped.
juce::String layout (int index, const juce::String& processorId = "player", const juce::String& extra = {})
{
    return R"({"Type": "MidiOverlayPanel", "ProcessorId": ")" + processorId + R"(", "Index": )" + juce::String (index) + extra + "}";
}

/** A root tile over a tree whose sine generator's MIDI chain holds the player "player". */
struct MidiOverlayPanels : public ::testing::Test
{
    // Panel types are registered first, since the layouts name the panel by its "Type" string. The
    // player is in the chain before any test builds a layout that looks it up by id.
    MidiOverlayPanels()
    {
        registerPanelTypes();
        player = new MidiPlayer (&mc, "player");
        player->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (player, nullptr);
        player->prepareToPlay (48000.0, 512);
        root.setBounds (0, 0, 300, 100);
    }

    // Every call loads into the same root tile, so a reference from an earlier call should not be
    // used after the next one.
    MidiOverlayPanel& build (const juce::String& json) { return buildPanel<MidiOverlayPanel> (root, json); }

    // Members are destroyed in reverse order: the root tile and its panels go first, then the
    // controller with its processors, and the scoped home last.
    ScopedHome home;
    AudioTestController mc;
    // Not owned by the fixture: the synth's MIDI chain holds the player. A test that removes it
    // has to set this to null.
    MidiPlayer* player = nullptr;
    FloatingTile root { &mc, nullptr };
};

// Walks the index through three stages: the overlays built from numeric layouts, the console
// output for raw stored values, and what the panel reports about itself.
TEST_F (MidiOverlayPanels, TheIndexChoosesTheOverlayAndTheHeight)
{
    struct Case
    {
        int index;
        const char* overlayId; // null: no overlay
        int height;
    };

    // Indexes 0 to 2 are the valid range. The others are the value for "none" (-1), the first one
    // past the end (3) and one far outside it.
    const Case cases[] = { { 0, "Drag 'n Drop", 40 }, { 1, "Midi Viewer", 80 }, { 2, "Looper", 92 },
                           { -1, nullptr, 0 },        { 3, nullptr, 0 },         { 1000, nullptr, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        auto& panel = build (layout (c.index));
        EXPECT_EQ (panel.getConnectedProcessor(), player);
        EXPECT_EQ (panel.getFixedPanelHeight(), c.height);

        // A cast across from the component to the overlay interface. With no content it gives
        // null, which the next branch expects for the cases without an overlay.
        auto* overlay = dynamic_cast<MidiPlayerBaseType*> (panel.getContent());

        if (c.overlayId == nullptr)
        {
            EXPECT_EQ (panel.getContent(), nullptr);
            // The checks of the saved layout below therefore run only for indexes that have an
            // overlay.
            continue;
        }

        ASSERT_NE (overlay, nullptr);
        EXPECT_EQ (overlay->getPlayer(), player);
        // Index 2 is the last branch, the only one left once the cases without an overlay have
        // been skipped.
        const bool rightClass = c.index == 0   ? dynamic_cast<MidiFileDragAndDropper*> (overlay) != nullptr
                                : c.index == 1 ? dynamic_cast<SimpleMidiViewer*> (overlay) != nullptr
                                               : dynamic_cast<MidiLooper*> (overlay) != nullptr;
        EXPECT_TRUE (rightClass) << c.overlayId;

        // Written back as read.
        const auto saved = panel.toDynamicObject();
        EXPECT_EQ (saved["Type"].toString(), "MidiOverlayPanel");
        EXPECT_EQ (saved["ProcessorId"].toString(), "player");
        EXPECT_EQ ((int) saved["Index"], c.index);
    }

    // What names no overlay says so once on the console; what does, and -1 (none), says nothing.
    const auto consoleLines = [this]
    {
        // Empties the console queue on each call, so the result holds just what was written since
        // the call before.
        juce::StringArray lines;
        MainController::CodeHandler::ConsoleMessage m;
        while (mc.getConsoleHandler().popMessage (m))
            lines.add (m.text);
        return lines;
    };

    // Throws away what the cases above wrote, since 3 and 1000 were among them. Otherwise the
    // first count below would include their lines.
    consoleLines();
    // The values are JSON text and not ints, so that a fraction, a number too large for an int and
    // a quoted string can be stored too. Both -1 and -7 give no overlay, but only -7 is reported.
    const struct { const char* stored; bool said; } stored[] = {
        { "0", false }, { "2", false }, { "-1", false }, { "3", true }, { "1000", true },
        { "-7", true }, { "1.5", true }, { "1e30", true }, { "\"two\"", true },
    };

    for (const auto& st : stored)
    {
        SCOPED_TRACE (st.stored);
        build (R"({"Type": "MidiOverlayPanel", "ProcessorId": "player", "Index": )" + juce::String (st.stored) + "}");
        const auto lines = consoleLines();
        // An ASSERT, because lines[0] is read next and must exist when a message is expected.
        ASSERT_EQ (lines.size(), st.said ? 1 : 0) << lines.joinIntoString ("\n");

        if (st.said)
        {
            EXPECT_TRUE (lines[0].contains ("\"Index\"") && lines[0].contains ("names no entry")) << lines[0];
        }
    }

    auto& panel = build (layout (1));
    EXPECT_EQ (panel.getTypeId().toString(), "MidiOverlayPanel");
    EXPECT_EQ (panel.getProcessorTypeId().toString(), "MidiPlayer");
    EXPECT_TRUE (panel.hasSubIndex());

    juce::StringArray names;
    panel.fillIndexList (names);
    EXPECT_EQ (names, juce::StringArray ({ "Drag 'n Drop", "Midi Viewer", "Looper" }));

    juce::StringArray modules;
    panel.fillModuleList (modules);
    // The sine generator is in the tree as well, but only the player is listed, since the list
    // holds the processors this panel can show.
    EXPECT_EQ (modules, juce::StringArray ({ "player" }));
}

TEST_F (MidiOverlayPanels, TheOverlayGetsThePanelsColoursAndFont)
{
    // Constructed colours are current and default, so a layout without them keeps them.
    {
        // Made directly on the tile and not from a layout, so no stored colour can have touched
        // it.
        MidiOverlayPanel panel (&root);
        // Indexed by panel colour id in the loop below, so the table needs exactly
        // numPanelColourIds entries, in the order of the ids.
        const juce::uint32 expected[] = { 0x25000000, 0xffffffff, 0xff888888, 0xff444444, 0xffffffff };

        for (int id = 0; id < FloatingTileContent::numPanelColourIds; ++id)
        {
            EXPECT_EQ (panel.getPanelColour (id).getARGB(), expected[id]) << id;
            EXPECT_EQ (panel.getColourHolder().getDefaultColour (id).getARGB(), expected[id]) << id;
        }

        EXPECT_EQ (panel.getFixedPanelHeight(), 0);
    }

    player->addSequence (makeQuarterNote());
    // All five colours differ from each other and from the constructed ones, so a colour that
    // lands on the wrong id shows up in the checks below.
    auto& panel = build (layout (1, "player",
                                 R"(, "Font": "Arial", "FontSize": 21, "ColourData": {"bgColour": "0xff203040", "textColour": "0xff102030",
                                   "itemColour1": "0xffc08040", "itemColour2": "0xffff00ff", "itemColour3": "0xff00ff00"})"));
    auto* viewer = panel.getContent<SimpleMidiViewer>();
    ASSERT_NE (viewer, nullptr);

    // The panel's names map to the overlay's ids as follows: itemColour1 is the note fill,
    // itemColour2 the play line and itemColour3 the note outline.
    EXPECT_EQ (viewer->findColour (backgroundColourId).getARGB(), 0xff203040u);
    EXPECT_EQ (viewer->findColour (itemColourId).getARGB(), 0xffc08040u);
    EXPECT_EQ (viewer->findColour (itemColour2Id).getARGB(), 0xffff00ffu);
    EXPECT_EQ (viewer->findColour (textColourId).getARGB(), 0xff102030u);
    EXPECT_EQ (viewer->findColour (outlineColourId).getARGB(), 0xff00ff00u);
    EXPECT_EQ (viewer->getFont(), panel.getFont());
    EXPECT_EQ (viewer->getFont().getHeight(), 21.0f);

    // In pixels: background, note fill and outline, and the play line at 0. A note is 1/128 of
    // the height, so the tile is made tall enough for the outline to leave a filled middle.
    root.setBounds (0, 0, 300, 640);
    ScopedWindow window (root, 300, 640);
    ScopedWindow::pump (30);
    // The pixel checks rely on this height: 640 / 128 gives a note 5 pixels high, so one row of
    // outline at the top and bottom leaves 3 filled rows.
    ASSERT_EQ (viewer->getHeight(), 640);
    ASSERT_EQ (viewer->getNoteRectangles().getNumRectangles(), 1);
    const auto note = viewer->getNoteRectangles().getRectangle (0).toNearestInt();
    ASSERT_GE (note.getHeight(), 4);
    const auto shot = viewer->createComponentSnapshot (viewer->getLocalBounds());
    // x is 300 * 3 / 4 = 225, well to the right of the note, which ends after the first quarter of
    // the width.
    EXPECT_EQ (shot.getPixelAt (viewer->getWidth() * 3 / 4, 100).getARGB(), 0xff203040u) << "background";
    EXPECT_EQ (shot.getPixelAt (note.getCentreX(), note.getCentreY()).getARGB(), 0xffc08040u) << "note";
    EXPECT_EQ (shot.getPixelAt (note.getCentreX(), note.getY()).getARGB(), 0xff00ff00u) << "note outline";
    EXPECT_EQ (shot.getPixelAt (0, 100).getARGB(), 0xffff00ffu) << "play line";
}

TEST_F (MidiOverlayPanels, NoPlayerOrAnotherProcessorGivesNoContent)
{
    // Another kind of processor, named in the layout or connected.
    auto& panel = build (layout (1, "Sine"));
    // The panel does connect to the sine generator. It is the missing player that leaves it
    // without an overlay, not a failed lookup.
    EXPECT_EQ (panel.getConnectedProcessor(), mc.synth);
    EXPECT_EQ (panel.getContent(), nullptr);
    EXPECT_EQ (panel.getFixedPanelHeight(), 0);
    // With the player connected, index 2 would give the looper, so the empty content comes from
    // the kind of processor and not from the index.
    panel.connectTo (mc.synth, 2);
    EXPECT_EQ (panel.getContent(), nullptr);

    // The player goes while shown: the panel lets go of the overlay.
    panel.connectTo (player, 1);
    // A SafePointer becomes null when its component is deleted, which lets the test see the
    // deletion without touching freed memory.
    juce::Component::SafePointer<juce::Component> overlay (panel.getContent());
    // Without this precondition the null check after the removal would also pass if there had
    // never been an overlay.
    ASSERT_NE (overlay, nullptr);
    mc.synth->getMidiProcessorChain()->getHandler()->remove (player, false);
    // The deletion is announced by hand after the removal from the chain. The announcement still
    // needs the pointer, so it comes before the fixture's copy is cleared.
    mc.getModuleChangeAnnouncer().announceProcessorChange (player, ModuleChangeAnnouncer::Delete);
    player = nullptr;
    // Gives the message loop 50 ms for whatever the announcement posts, before the panel is
    // checked.
    ScopedWindow::pump (50);
    EXPECT_EQ (overlay, nullptr);
    EXPECT_EQ (panel.getContent(), nullptr);
    EXPECT_EQ (panel.getFixedPanelHeight(), 0);

    // A tree without a player.
    juce::StringArray modules;
    panel.fillModuleList (modules);
    EXPECT_TRUE (modules.isEmpty());
    auto& missing = build (layout (1));
    // The layout still names "player", but no processor has that id any more, so the panel stays
    // unconnected.
    EXPECT_EQ (missing.getConnectedProcessor(), nullptr);
    EXPECT_EQ (missing.getContent(), nullptr);
}

TEST_F (MidiOverlayPanels, ChangingTheIndexReplacesTheOverlay)
{
    auto& panel = build (layout (1));
    juce::Component::SafePointer<juce::Component> viewer (panel.getContent());
    ASSERT_NE (dynamic_cast<SimpleMidiViewer*> (viewer.getComponent()), nullptr);

    // Loads the new layout into the existing panel instead of building another. The panel itself
    // has to swap its overlay, and the reference stays valid.
    panel.fromDynamicObject (juce::JSON::parse (layout (2)));
    EXPECT_EQ (viewer, nullptr) << "the old overlay is deleted";
    ASSERT_NE (panel.getContent<MidiLooper>(), nullptr);
    EXPECT_EQ (panel.getContent()->getParentComponent(), &panel);
    EXPECT_EQ (panel.getFixedPanelHeight(), 92);

    // The player stays connected. Index -1 alone takes the overlay away and brings the height back
    // to 0.
    panel.connectTo (player, -1);
    EXPECT_EQ (panel.getContent(), nullptr);
    EXPECT_EQ (panel.getFixedPanelHeight(), 0);
}

TEST_F (MidiOverlayPanels, InAStackTheTileFollowsTheOverlaysHeight)
{
    ASSERT_TRUE (root.setContent (juce::JSON::parse (
                     R"({"Type": "HorizontalTile", "Content": [)" + layout (0) + R"(, {"Type": "Spacer"}]})")).wasOk());
    auto* stack = root.getContainer();
    ASSERT_NE (stack, nullptr);
    ASSERT_EQ (stack->getNumComponents(), 2);
    auto* tile = stack->getComponent (0);
    auto* panel = dynamic_cast<MidiOverlayPanel*> (tile->getCurrentFloatingPanel());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (tile->getHeight(), 40);
    // The space between the two tiles is measured and not assumed, so the check after the change
    // holds whatever the stack puts between them.
    const int gap = stack->getComponent (1)->getY() - tile->getBottom();

    // The height changes from 40 to 92, which still fits in the root's 100 pixels.
    panel->connectTo (player, 2);
    EXPECT_EQ (tile->getHeight(), 92) << "the looper's height reaches the stack";
    EXPECT_EQ (stack->getComponent (1)->getY(), tile->getBottom() + gap) << "the spacer moved down";
}

TEST_F (MidiOverlayPanels, TheThreeVariantsOnScreen)
{
    player->addSequence (makeQuarterNote());
    const int heights[] = { 40, 80, 92 };
    // Declared before the tiles, so the tiles are destroyed while their parent still exists.
    // addAndMakeVisible does not take ownership; the vector does.
    juce::Component column;
    column.setSize (300, 40 + 80 + 92);
    std::vector<std::unique_ptr<FloatingTile>> tiles;
    int y = 0;

    for (int i = 0; i < 3; ++i)
    {
        tiles.push_back (std::make_unique<FloatingTile> (&mc, nullptr));
        auto& panel = buildPanel<MidiOverlayPanel> (*tiles.back(), layout (i, "player", R"(, "ColourData": {"bgColour": "0xff202428"})"));
        EXPECT_EQ (panel.getFixedPanelHeight(), heights[i]);
        column.addAndMakeVisible (*tiles.back());
        // Stacks the tiles without gaps: the bands start at y 0, 40 and 120 and end at 212. The
        // pixel checks below count on these positions.
        tiles.back()->setBounds (0, y, 300, heights[i]);
        y += heights[i];
    }

    ScopedWindow window (column, 300, y);
    ScopedWindow::pump (50);
    const auto shot = column.createComponentSnapshot (column.getLocalBounds());
    const auto f = screenshotFile ("midi-overlay-panel-variants");
    f.getParentDirectory().createDirectory();
    // A juce::FileOutputStream appends to an existing file, so a picture from an earlier run has
    // to go first.
    f.deleteFile();
    {
        // The inner scope closes the stream, so the whole picture is on disk before its size is
        // read.
        juce::FileOutputStream out (f);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
    }
    EXPECT_GT (f.getSize(), 0);

    // Each band shows its overlay over the panel's background, nothing of the window behind.
    EXPECT_EQ (shot.getPixelAt (290, 40 + 40).getARGB(), 0xff202428u) << "viewer background";
    // The looper's band starts at 120 and is 92 high, so 120 + 91 = 211 is its last row, below its
    // controls. The viewer's point, y 80, is the middle of the band from 40 to 120.
    EXPECT_EQ (shot.getPixelAt (1, 120 + 91).getARGB(), 0xff202428u) << "looper background";
}

TEST_F (MidiOverlayPanels, TheFactoryIsOneForTheProcessAndGoesAtShutdown)
{
    // Checked at compile time: JUCE deletes such objects when it shuts down, so no panel has to
    // own the factory.
    static_assert (std::is_base_of<juce::DeletedAtShutdown, MidiOverlayFactory>::value);

    auto& a = build (layout (0));
    FloatingTile other { &mc, nullptr };
    auto& b = buildPanel<MidiOverlayPanel> (other, layout (2));
    ASSERT_NE (a.getContent(), nullptr);
    ASSERT_NE (b.getContent(), nullptr);

    // This getter never creates the factory, so a non-null result shows that building the two
    // panels did.
    auto* factory = MidiOverlayFactory::getInstanceWithoutCreating();
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (&MidiOverlayFactory::getInstance(), factory);
    EXPECT_EQ (factory->getIdList(), juce::Array<juce::Identifier> ({ "Drag 'n Drop", "Midi Viewer", "Looper" }));

    // Deleted (as the shutdown does), it is gone for everyone, and the next use makes it again.
    delete factory;
    EXPECT_EQ (MidiOverlayFactory::getInstanceWithoutCreating(), nullptr);
    // Going from the looper to the viewer needs a new overlay, so the panel has to ask for the
    // factory again after its deletion. A pointer kept from before would dangle here.
    b.connectTo (player, 1);
    EXPECT_NE (b.getContent<SimpleMidiViewer>(), nullptr);
    EXPECT_NE (MidiOverlayFactory::getInstanceWithoutCreating(), nullptr);
}
} // namespace MidiOverlayPanelGuiTest
