// The tooltip and performance panels: the tooltip bar's fixed height in the containers and the
// colours and font it is given, and the performance line's figures, also while the audio thread
// plays.

#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"
#include "ui/floating_tiles/ResizableFloatingTileContainer.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "ui/floating_tiles/panels/StatusPanels.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <atomic>
#include <limits>
#include <thread>

namespace StatusPanelsTest
{
using namespace ovra;
using namespace ovra::test;

using StatusPanels = TileFixture;

// Follows the tooltip panel's settings from the tile's JSON into the bar it owns, then checks the
// same panel side by side with a spacer and with no settings at all.
TEST_F (StatusPanels, TheTooltipBarKeepsThirtyPixelsInAHorizontalTileAndTakesThePanelsColoursAndFont)
{
    // Called before the first setContent(), as the JSON below names its panels by type and a tile
    // can only build types that are registered.
    registerPanelTypes();
    FloatingTile root (&mc, nullptr);
    root.setBounds (0, 0, 400, 300);

    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [
        {"Type": "Spacer"},
        {"Type": "TooltipPanel", "Font": "Oxygen", "FontSize": 18,
         "ColourData": {"bgColour": "ff102030", "textColour": "ffa0b0c0", "itemColour1": "ff405060"}}]})")).wasOk());

    auto& tile = *root.getContainer()->getComponent (1);
    auto* panel = dynamic_cast<TooltipPanel*> (tile.getCurrentFloatingPanel());
    ASSERT_NE (panel, nullptr);
    // 30 of the root's 300 pixels go to the bar, so the spacer can have 270 at the most. The
    // looser bound of 200 below leaves room for whatever the container keeps between its tiles.
    EXPECT_EQ (tile.getHeight(), 30);
    EXPECT_GT (root.getContainer()->getComponent (0)->getHeight(), 200) << "the spacer takes what is left";
    EXPECT_FALSE (tile.showsTitleBar());
    EXPECT_EQ (panel->getBar().getBounds(), juce::Rectangle<int> (0, 0, 400, 30));

    auto& bar = panel->getBar();
    // Three differently named JSON colours end up in three colour ids of the bar: bgColour as
    // background, textColour as text and itemColour1 as icon. The hex text is read as alpha, red,
    // green, blue.
    EXPECT_EQ (bar.findColour (TooltipBar::backgroundColour), juce::Colour (0xff102030));
    EXPECT_EQ (bar.findColour (TooltipBar::textColour), juce::Colour (0xffa0b0c0));
    EXPECT_EQ (bar.findColour (TooltipBar::iconColour), juce::Colour (0xff405060));
    // Compared with the panel's own font and not with "Oxygen" and 18, so this proves that the
    // font is handed on, whatever typeface the panel found for the name.
    EXPECT_EQ (bar.getFont().getHeight(), panel->getFont().getHeight());
    EXPECT_EQ (bar.getFont().getTypefaceName(), panel->getFont().getTypefaceName());

    // Side by side it has no width of its own.
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "VerticalTile", "Content": [
        {"Type": "TooltipPanel"}, {"Type": "Spacer"}]})")).wasOk());
    // Equal widths show that the 30 pixels apply to the height in a horizontal tile only; as a
    // column the panel shares the width like any tile without a fixed size.
    EXPECT_EQ (root.getContainer()->getComponent (0)->getWidth(), root.getContainer()->getComponent (1)->getWidth());
    EXPECT_GT (root.getContainer()->getComponent (0)->getHeight(), 200);

    // The defaults reach the bar without any colour data, and are not written back.
    auto& plain = buildPanel<TooltipPanel> (root, R"({"Type": "TooltipPanel"})");
    EXPECT_EQ (plain.getBar().findColour (TooltipBar::backgroundColour), juce::Colour (0xff383838));
    EXPECT_EQ (plain.getBar().findColour (TooltipBar::textColour), juce::Colour (0xccffffff));
    EXPECT_EQ (plain.getBar().findColour (TooltipBar::iconColour), juce::Colour (0x33ffffff));
    // ColourData has to be written as an object even when it holds no colour, as
    // getDynamicObject() gives null for anything else and the check calls through it.
    EXPECT_FALSE (plain.toDynamicObject()["ColourData"].getDynamicObject()->hasProperty ("bgColour"));
}

// createText() is static and takes plain figures, so its format is tested without an engine, a
// panel or a timer.
TEST (PerformanceText, FiguresAreTruncatedRoundedAndSpacedAsShown)
{
    constexpr juce::uint64 mb = 1024 * 1024;

    struct Case
    {
        float cpu;
        juce::uint64 bytes;
        int voices;
        const char* text;
    };

    // The CPU figure is cut, not rounded: 99.9 gives 99. Memory is rounded to one decimal: 345.67
    // gives 345.7, 0.049 gives 0.0 and 0.051 gives 0.1. A CPU value that is not finite shows as 0,
    // and values above 100 are not limited.
    const Case cases[] = {
        { 12.0f, (juce::uint64) (345.67 * (double) mb), 8, "CPU: 12%, RAM: 345.7MB , Voices: 8" },
        { 99.9f, 0, 0, "CPU: 99%, RAM: 0.0MB , Voices: 0" },
        { 0.0f, (juce::uint64) (0.049 * (double) mb), 1, "CPU: 0%, RAM: 0.0MB , Voices: 1" },
        { 0.0f, (juce::uint64) (0.051 * (double) mb), 1, "CPU: 0%, RAM: 0.1MB , Voices: 1" },
        { 250.5f, 5ull * 1024 * mb, 256, "CPU: 250%, RAM: 5120.0MB , Voices: 256" },
        { std::numeric_limits<float>::quiet_NaN(), 0, 0, "CPU: 0%, RAM: 0.0MB , Voices: 0" },
        { std::numeric_limits<float>::infinity(), 0, 0, "CPU: 0%, RAM: 0.0MB , Voices: 0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PerformanceLabelPanel::createText (c.cpu, c.bytes, c.voices), juce::String (c.text)) << c.cpu;
}

// The members are built in their order of declaration and destroyed in reverse, so the audio
// helper, which is made from the controller, goes before it. The constructor body runs once all
// three exist.
struct PerformanceOverEngine : public ::testing::Test
{
    PerformanceOverEngine() { registerPanelTypes(); mc.prepareToPlay (44100.0, 512); }

    ScopedHome home;
    AudioTestController mc { true, true, 8 };
    HostAudioThread audio { mc };
};

TEST_F (PerformanceOverEngine, TheLabelShowsThePlayingVoicesAndNothingBeforeTheFirstTick)
{
    FloatingTile root (&mc, nullptr);
    auto& panel = buildPanel<PerformanceLabelPanel> (root, R"({"Type": "PerformanceLabel", "ColourData": {"textColour": "ff00ff00"}})");
    root.setBounds (0, 0, 300, 24);

    // The text is set by the timer callback alone, and no message loop has run since the panel was
    // built.
    EXPECT_TRUE (panel.getLabel().getText().isEmpty());
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), 200);
    EXPECT_FALSE (root.showsTitleBar());
    EXPECT_EQ (panel.getLabel().findColour (juce::Label::textColourId), juce::Colour (0xff00ff00));
    EXPECT_EQ (panel.getLabel().getBounds(), panel.getLocalBounds());
    EXPECT_FALSE (panel.getLabel().isEditableOnSingleClick() || panel.getLabel().isEditableOnDoubleClick());

    audio.block (512, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0 },
                                { juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0 } }));
    // Called directly, so the label shows the state right after the block without a wait of 200
    // ms.
    panel.timerCallback();

    // No sample pool exists and no expansion is loaded: no bytes.
    EXPECT_EQ (PerformanceLabelPanel::getSampleMemory (mc), 0u);
    // The CPU figure depends on the machine, so only the text around it is checked.
    EXPECT_TRUE (panel.getLabel().getText().endsWith ("%, RAM: 0.0MB , Voices: 3")) << panel.getLabel().getText();
    EXPECT_TRUE (panel.getLabel().getText().startsWith ("CPU: "));

    audio.block (512, midiOf ({ { juce::MidiMessage::noteOff (1, 60), 0 }, { juce::MidiMessage::noteOff (1, 64), 0 },
                                { juce::MidiMessage::noteOff (1, 67), 0 } }));
    // A voice may sound on after its note-off, so blocks are rendered until the count is zero.
    audio.renderUntil ([this] { return mc.getMainSynthChain()->getNumPlayingVoices() == 0; });
    panel.timerCallback();
    EXPECT_TRUE (panel.getLabel().getText().endsWith ("Voices: 0")) << panel.getLabel().getText();
}

TEST_F (PerformanceOverEngine, TicksWhileTheAudioThreadPlaysReadWholeFigures)
{
    FloatingTile root (&mc, nullptr);
    auto& panel = buildPanel<PerformanceLabelPanel> (root, R"({"Type": "PerformanceLabel"})");

    std::atomic<bool> stop { false };
    std::thread player ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            // The notes run from 40 to 79 and each is released 20 blocks after its start: block 0
            // starts note 40, block 20 releases it. About twenty notes are thus held at once, more
            // than the eight voices the label may show.
            const int note = 40 + i % 40;
            audio.block (64, midiOf ({ { juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0 },
                                       { juce::MidiMessage::noteOff (1, 40 + (i + 20) % 40), 10 } }));
        }
    });

    // Every text read under way is one of the shapes a whole set of figures gives.
    for (int i = 0; i < 300; ++i)
    {
        panel.timerCallback();
        const auto text = panel.getLabel().getText();
        // getIntValue() gives 0 for text without a number, so the voice range alone would accept a
        // broken line; the check of the line's shape has to go with it.
        const int voices = text.fromLastOccurrenceOf ("Voices: ", false, false).getIntValue();
        EXPECT_TRUE (text.startsWith ("CPU: ") && text.contains ("%, RAM: 0.0MB , Voices: ")) << text;
        EXPECT_TRUE (voices >= 0 && voices <= 8) << text;
    }

    // The flag has to be set before the join, or the player would never end. The loop above uses
    // EXPECT only, since an early return would destroy a thread that is still joinable and end the
    // process.
    stop = true;
    player.join();
}
} // namespace StatusPanelsTest
