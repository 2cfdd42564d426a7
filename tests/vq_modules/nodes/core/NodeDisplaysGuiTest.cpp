// The displays of the core nodes, made by the nodes' own createDisplay and ticked through the
// main controller's pooled updater, painted into images and checked by pixels: the timer's dot
// over real ticks of a node firing every 100 ms, the MIDI meter following a note's velocity, the
// oscillator's icon against a reference painted from the icon factory, the sequencer's pack and
// its marked step, the tempo text, the table editor following the node's table, and displays
// whose node is gone.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/DisplayTestRig.h"
#include "tests/vq_modules/nodes/core/SequencerNodeRig.h"

#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_modules/nodes/core/MidiDisplay.h"
#include "vq_modules/nodes/core/OscDisplay.h"
#include "vq_modules/nodes/core/SequencerInterface.h"
#include "vq_modules/nodes/core/TableInterface.h"
#include "vq_modules/nodes/core/TempoDisplay.h"
#include "vq_modules/nodes/core/TimerDisplay.h"

namespace NodeDisplaysGuiTest
{
using namespace vennet;
using namespace vennet::displaytest;
using core::OscDisplay;
using core::TimerDisplay;

template <class T>
T& objectOf (NodeBase* node)
{
    return dynamic_cast<OvraDspNodeBase<T>*> (node)->getObject();
}

int alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }

TEST (NodeDisplaysGui, TheTimerDotFlashesAtEachTickAndFadesByATenthPerPooledTick)
{
    DisplayRig h;
    ASSERT_TRUE (h.compiled);
    auto* node = h.add ("t", "core.timer");
    ASSERT_NE (node, nullptr);
    node->getParameter (0)->setValueAndStoreAsync (100.0); // "Interval"
    h.prepare (441);

    auto display = h.displayOf (node);
    auto* d = dynamic_cast<TimerDisplay<1>*> (display.get());
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (0, 0, 256, 40));
    EXPECT_EQ (d->getDragHandle().getBounds(), juce::Rectangle<int> (0, 24, 256, 16));
    EXPECT_TRUE (d->getDragHandle().isVisible());

    // The dot: 20 x 20 at ((256 - 20) / 2, (24 - 20) / 2); its centre and a point beside it.
    const auto dot = TimerDisplay<1>::getDotArea (256, 40);
    EXPECT_EQ (dot, juce::Rectangle<int> (118, 2, 20, 20));

    // 30 ms of audio (1323 samples in blocks of 441) before each pooled tick; the node fires
    // every 4410 samples, the first time at sample 4409.
    constexpr int samplesPerTick = 1323, interval = 4410;
    float model = 0.0f;
    int flashes = 0;

    for (int k = 0; k < 40; ++k)
    {
        const int start = h.position;
        h.renderSilence (samplesPerTick, 441);
        bool fired = false;

        for (int t = interval - 1; t < start + samplesPerTick; t += interval)
            fired = fired || t >= start;

        model = fired ? 1.0f : juce::jmax (0.0f, model - 0.1f);
        flashes += fired ? 1 : 0;
        h.tick();

        SCOPED_TRACE ("tick " + juce::String (k));
        EXPECT_NEAR (d->getBrightness(), model, 1.0e-5f);
        const auto image = paintOf (*d);
        const int expected = model <= 0.0f ? 0 : (model >= 1.0f ? 255 : (int) (model * 255.996f));
        EXPECT_NEAR (alphaAt (image, dot.getCentreX(), dot.getCentreY()), expected, 1);
        EXPECT_EQ (alphaAt (image, dot.getX() - 4, dot.getCentreY()), 0);
    }

    EXPECT_EQ (flashes, 12);

    // A strip 20 high: the dot at y 0, the drag handle 0 high.
    d->setSize (256, 20);
    EXPECT_EQ (TimerDisplay<1>::getDotArea (256, 20), juce::Rectangle<int> (118, 0, 20, 20));
    EXPECT_EQ (d->getDragHandle().getHeight(), 0);
    EXPECT_EQ (d->getDragHandle().getY(), 20);
}

TEST (NodeDisplaysGui, TheMidiMeterFollowsTheVelocityOfEachNote)
{
    DisplayRig h;
    ASSERT_TRUE (h.compiled);
    auto* node = h.addInMidiChain ("m", "core.midi");
    ASSERT_NE (node, nullptr);
    node->getParameter (0)->setValueAndStoreAsync (1.0); // "Mode": Velocity
    h.prepare();

    auto display = h.displayOf (node);
    auto* d = dynamic_cast<core::MidiDisplay<1>*> (display.get());
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getMeter().getBounds(), juce::Rectangle<int> (0, 0, 256, 24));
    EXPECT_EQ (d->getDragHandle().getBounds(), juce::Rectangle<int> (0, 24, 256, 16));

    float lastWidth = -1.0f;

    for (const int velocity : { 127, 64, 16, 100 })
    {
        SCOPED_TRACE ("velocity " + juce::String (velocity));
        h.render (256, 256, [] (int, int) { return 0.0f; }, { { h.position + 10, ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, (juce::uint8) velocity, 1) } });
        h.tick();

        const float level = (float) velocity / 127.0f;
        EXPECT_FLOAT_EQ (d->getMeter().leftValue, level);
        const auto image = paintOf (*d);

        // The bar (2 pixels inside the outline) ends at (256 - 4) x level.
        const int end = 2 + (int) (252.0f * level);
        const auto inside = image.getPixelAt (juce::jmax (3, end - 3), 12);
        EXPECT_GT (inside.getBrightness(), juce::Colour (0xff333333).getBrightness() + 0.05f);

        if (end + 3 < 252)
        {
            EXPECT_EQ (image.getPixelAt (end + 3, 12), juce::Colour (0xff333333));
        }
        EXPECT_NE (d->getMeter().lastBarWidth, lastWidth);
        lastWidth = d->getMeter().lastBarWidth;
        EXPECT_NEAR (lastWidth, 252.0f * level, 0.01f);
    }
}

TEST (NodeDisplaysGui, APolyphonicMidiMeterShowsTheFirstVoice)
{
    sourcetest::Rig rig (true);
    auto* node = rig.add (sourcetest::withParameters (nodeTree ("m", "core.midi"), { { "Mode", 1.0, 0.0, 3.0 } }));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (44100.0, 64);
    ovra::PooledUIUpdater updater;

    std::unique_ptr<juce::Component> display (objectOf<core::MidiSourceNode<256>> (node).createDisplay (&updater));
    auto* d = dynamic_cast<core::MidiDisplay<256>*> (display.get());
    ASSERT_NE (d, nullptr);

    auto noteOn = [&] (int voice, int velocity)
    {
        rig.audio.call ([&] { rig.network.handleVoiceEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, (juce::uint8) velocity, 1), voice); });
        updater.timerCallback();
    };

    noteOn (5, 127);
    EXPECT_EQ (d->getMeter().leftValue, 0.0f);
    noteOn (0, 64);
    EXPECT_FLOAT_EQ (d->getMeter().leftValue, 64.0f / 127.0f);
    noteOn (9, 10);
    EXPECT_FLOAT_EQ (d->getMeter().leftValue, 64.0f / 127.0f);
}

/** What the oscillator's display must show for a waveform: the factory's icon fitted into the
    2h x h area, drawn as the look-and-feel draws waveforms. */
juce::Image referenceIcon (const juce::String& name, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    auto p = ovra::WaveformComponent::WaveformFactory().createPath (name);
    p.scaleToFit ((float) ((width - 2 * height) / 2), 0.0f, 2.0f * (float) height, (float) height, true);
    ovra::GlobalOvraLookAndFeel::drawWaveformPath (g, p, 2.0f * (float) height, (float) height, false);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return n;
}

int visiblePixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    return n;
}

TEST (NodeDisplaysGui, TheOscillatorShowsTheIconOfItsModeAndRepaintsOnlyOnAChange)
{
    DisplayRig h;
    ASSERT_TRUE (h.compiled);
    auto* node = h.add ("o", "core.oscillator");
    ASSERT_NE (node, nullptr);
    h.prepare();

    auto display = h.displayOf (node, 300);
    auto* d = dynamic_cast<OscDisplay<1>*> (display.get());
    ASSERT_NE (d, nullptr);
    ASSERT_EQ (d->getBounds(), juce::Rectangle<int> (0, 0, 300, 50));
    EXPECT_EQ (differingPixels (paintOf (*d), referenceIcon ("sine", 300, 50)), 0);

    // "Mode" 0 to 3: one repaint, with the square; the same mode again repaints nothing.
    node->getParameter (0)->setValueAndStoreAsync (3.0);
    h.renderSilence (64, 64);
    const int before = d->getNumRepaints();
    h.tick();
    EXPECT_EQ (d->getNumRepaints(), before + 1);
    EXPECT_EQ (d->getShownMode(), 3);
    h.tick();
    h.tick();
    EXPECT_EQ (d->getNumRepaints(), before + 1);

    const char* names[] = { "sine", "saw", "triangle", "square", "noise" };

    for (const int mode : { 3, 1, 2, 4, 0 })
    {
        SCOPED_TRACE (names[mode]);
        node->getParameter (0)->setValueAndStoreAsync ((double) mode);
        h.renderSilence (64, 64);
        h.tick();
        EXPECT_EQ (d->getShownMode(), mode);
        const auto image = paintOf (*d);
        EXPECT_EQ (differingPixels (image, referenceIcon (names[mode], 300, 50)), 0);
        EXPECT_GT (visiblePixels (image, { 100, 0, 100, 50 }), 200);
        // Nothing outside the 100 x 50 icon area.
        EXPECT_EQ (visiblePixels (image, { 0, 0, 99, 50 }) + visiblePixels (image, { 201, 0, 99, 50 }), 0);
    }
}

TEST (NodeDisplaysGui, TheLookAndFeelDrawsWaveformsInAGradientAndHighlightsInGrey)
{
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 100.0f, 50.0f);

    for (const bool highlighted : { false, true })
    {
        SCOPED_TRACE (highlighted ? "highlighted" : "plain");
        juce::Image image (juce::Image::ARGB, 120, 50, true);
        {
            juce::Graphics g (image);
            ovra::GlobalOvraLookAndFeel::drawWaveformPath (g, square, 100.0f, 50.0f, highlighted);
        }

        const auto top = image.getPixelAt (50, 2);
        const auto bottom = image.getPixelAt (50, 47);
        EXPECT_GT (top.getAlpha(), bottom.getAlpha());

        if (highlighted)
        {
            // The grey path (alpha 0xcc) under the white gradient: nearly opaque light grey.
            EXPECT_GT (bottom.getAlpha(), 0xcc);
            EXPECT_NEAR (bottom.getRed(), 0xd3, 8);
        }
        else
        {
            // 0x88 at the top edge, 0x11 at the bottom of the area.
            EXPECT_NEAR (top.getAlpha(), 0x88, 8);
            EXPECT_NEAR (bottom.getAlpha(), 0x11, 8);
            EXPECT_GE (top.getRed(), 0xf8);
        }

        // Outside the path only the highlight's area tint (alpha 0x19), and only inside the area.
        EXPECT_EQ (image.getPixelAt (110, 25).getAlpha(), 0);
    }
}

TEST (NodeDisplaysGui, TheSequencerShowsItsPackAboveTheHandleAndItsOwnTimerNeverCallsBack)
{
    seqtest::PackRig rig (false);
    rig.addPacks (1, 8);
    auto* seq = rig.add (nodeTree ("s", "core.seq"));
    ASSERT_NE (seq, nullptr);
    rig.network.prepareToPlay (44100.0, 512);

    std::unique_ptr<juce::Component> display (objectOf<seq_impl<1>> (seq).createDisplay (&rig.updater));
    auto* d = dynamic_cast<SequencerInterface*> (display.get());
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (0, 0, 512, 100));
    EXPECT_EQ (d->getSliderPack().getBounds(), juce::Rectangle<int> (0, 0, 512, 80));
    EXPECT_EQ (d->getDragHandle().getBounds(), juce::Rectangle<int> (0, 80, 512, 20));
    EXPECT_EQ (d->getSliderPack().getNumSliders(), 8);
    EXPECT_FALSE (d->isTimerRunning());
    EXPECT_TRUE (d->getDragHandle().isTimerRunning());

    // A block whose peak is in step 3 of 8 marks step 3; the pack flashes it.
    rig.render (seqtest::constantSignal (2, 64, 0.4f), 64);
    ASSERT_EQ (rig.pack (0).getDisplayedIndex(), 3);

    for (int i = 0; i < 5; ++i)
        rig.updater.timerCallback();

    EXPECT_EQ (d->getNumTicks(), 0);

    const auto image = paintOf (*d);
    auto* bar3 = d->getSliderPack().getSlider (3);
    auto* bar5 = d->getSliderPack().getSlider (5);
    ASSERT_NE (bar3, nullptr);
    const auto flashed = image.getPixelAt (bar3->getBounds().getCentreX(), 78);
    const auto plain = image.getPixelAt (bar5->getBounds().getCentreX(), 78);
    EXPECT_GT (flashed.getRed(), flashed.getBlue() + 40) << flashed.toDisplayString (true);
    EXPECT_NE (flashed, plain);

    // A pack 20 high leaves the handle 0 high.
    d->setSize (512, 60);
    EXPECT_EQ (d->getSliderPack().getHeight(), 60);
    EXPECT_EQ (d->getDragHandle().getHeight(), 0);
}

/** The bounds of the bright pixels of an image. */
juce::Rectangle<int> brightBounds (const juce::Image& image)
{
    juce::Rectangle<int> r;
    bool any = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
            {
                const juce::Rectangle<int> p (x, y, 1, 1);
                r = any ? r.getUnion (p) : p;
                any = true;
            }

    return r;
}

TEST (NodeDisplaysGui, TheTempoDisplayShowsWholeMillisecondsAndRepaintsOnEveryChange)
{
    DisplayRig h;
    ASSERT_TRUE (h.compiled);
    auto* node = h.add ("ts", "core.tempo_sync");
    ASSERT_NE (node, nullptr);
    auto& object = objectOf<core::tempo_sync> (node);

    auto display = h.displayOf (node, 200);
    auto* d = dynamic_cast<core::tempo_sync::TempoDisplay*> (display.get());
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getHeight(), 24);

    // The tempo that gives 333.33 ms at the node's note value.
    const double factor = object.getTempoMilliseconds() * object.getBpm() / 60000.0;
    auto setMilliseconds = [&] (double ms) { object.tempoChanged (60000.0 * factor / ms); };
    setMilliseconds (1000.0 / 3.0);
    h.tick();
    EXPECT_NEAR (d->getShownTime(), 1000.0 / 3.0, 1.0e-3); // the node computes in float
    EXPECT_EQ (d->getText(), "333 ms");

    const auto image = paintOf (*d);
    const auto text = brightBounds (image);
    const auto font = ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenRegular, 13.0f);
    EXPECT_NEAR (text.getCentreX(), 100, 2);
    EXPECT_NEAR (text.getCentreY(), 12, 2);
    EXPECT_NEAR (text.getWidth(), font.getStringWidthFloat ("333 ms"), 3.0);

    // 333.2 to 333.4 ms: the text stays, the display still repaints; no change, no repaint.
    setMilliseconds (333.2);
    h.tick();
    const int before = d->getNumRepaints();
    setMilliseconds (333.4);
    h.tick();
    EXPECT_EQ (d->getNumRepaints(), before + 1);
    EXPECT_EQ (d->getText(), "333 ms");
    h.tick();
    EXPECT_EQ (d->getNumRepaints(), before + 1);
}

TEST (NodeDisplaysGui, TheTableEditorFollowsTheNodesTableAndADisplayWithoutNodeStays)
{
    DisplayRig h (2);
    ASSERT_TRUE (h.compiled);
    auto* node = h.add ("t", "core.table");
    ASSERT_NE (node, nullptr);
    h.prepare();

    auto display = h.displayOf (node);
    auto* d = dynamic_cast<TableNode::TableInterface*> (display.get());
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getEditor().getEditedTable(), h.fx->getTable (0));
    d->setSize (512, 90);
    EXPECT_EQ (d->getEditor().getBounds(), juce::Rectangle<int> (0, 0, 512, 80));
    EXPECT_EQ (d->getDragHandle().getBounds(), juce::Rectangle<int> (0, 80, 512, 10));

    // The node is bound to the other table: the next tick follows it.
    node->getParameter (0)->setValueAndStoreAsync (1.0);
    h.renderSilence (64, 64);
    ASSERT_EQ (objectOf<TableNode> (node).getTable(), h.fx->getTable (1));
    h.tick();
    EXPECT_EQ (d->getEditor().getEditedTable(), h.fx->getTable (1));

    // The node goes; the display stays, ticks and paints, and changes nothing.
    const int ticks = d->getNumTicks();
    ASSERT_TRUE (h.remove ("t"));
    h.tick();
    EXPECT_EQ (d->getNumTicks(), ticks + 1);
    EXPECT_EQ (d->getObject(), nullptr);
    EXPECT_EQ (d->getEditor().getEditedTable(), h.fx->getTable (1));
    paintOf (*d);
}

TEST (NodeDisplaysGui, DisplaysWhoseNodeWasDeletedKeepTickingAndDoNothing)
{
    DisplayRig h;
    ASSERT_TRUE (h.compiled);
    const char* paths[] = { "core.oscillator", "core.timer", "core.midi", "core.tempo_sync", "core.ramp", "core.smoother" };
    std::vector<std::unique_ptr<juce::Component>> displays;

    for (int i = 0; i < (int) std::size (paths); ++i)
    {
        auto* node = h.add ("n" + juce::String (i), paths[i]);
        ASSERT_NE (node, nullptr) << paths[i];
        displays.push_back (h.displayOf (node));
        ASSERT_NE (displays.back(), nullptr) << paths[i];
    }

    h.prepare();
    h.renderSilence (512, 512);
    h.tick();

    for (int i = 0; i < (int) std::size (paths); ++i)
        ASSERT_TRUE (h.remove ("n" + juce::String (i))) << paths[i];

    for (int k = 0; k < 3; ++k)
        h.tick();

    for (auto& d : displays)
        paintOf (*d);

    displays.clear();
    h.tick();
}
} // namespace NodeDisplaysGuiTest
