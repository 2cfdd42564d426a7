// The envelope graph, the goniometer and the waveform icons as pictures, the start states of the
// table editor, slider pack, plotter and level meter, and a screenshot of the display panels
// (build/screenshots/DisplayPanels.png).

#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTileIterator.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "ui/floating_tiles/panels/DisplayPanels.h"
#include "ui/meters/VuMeter.h"
#include "ui/plotter/Plotter.h"
#include "ui/waveform/WaveformComponent.h"
#include "ui/widgets/AhdsrGraph.h"
#include "ui/widgets/Goniometer.h"
#include "ui/widgets/SliderPack.h"
#include "ui/widgets/TableEditor.h"
#include "vq_modules/effects/AnalyserEffect.h"
#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace DisplayWidgetsTest
{
using namespace ovra;
using namespace ovra::test;

// ------------------------------------------------------------------------------ start states

TEST (WidgetStartStates, AsBuiltWithoutData)
{
    TableEditor editor (nullptr, nullptr);
    SliderPack pack (nullptr);
    Plotter plotter;
    VuMeter meter (0.25f, 0.5f);

    struct ColourCase { const juce::Component* c; int id; juce::uint32 argb; };
    for (auto cc : { ColourCase { &editor, TableEditor::backgroundColourId, 0x00000000 },
                     ColourCase { &editor, TableEditor::lineColourId, 0xffffffff },
                     ColourCase { &editor, TableEditor::fillColourId, 0x33ffffff },
                     ColourCase { &editor, TableEditor::rulerColourId, 0xffffffff },
                     ColourCase { &editor, TableEditor::overlayTextColourId, 0xdd000000 },
                     ColourCase { &editor, TableEditor::overlayBackgroundColourId, 0xbbffffff },
                     ColourCase { &pack, juce::Slider::backgroundColourId, 0x22000000 },
                     ColourCase { &pack, juce::Slider::textBoxOutlineColourId, 0x33ffffff },
                     ColourCase { &pack, juce::Slider::thumbColourId, 0x99ffffff },
                     ColourCase { &plotter, Plotter::backgroundColourId, 0x00000000 },
                     ColourCase { &plotter, Plotter::pathColourId, 0x88ffffff },
                     ColourCase { &plotter, Plotter::pathColour2Id, 0x44ffffff },
                     ColourCase { &plotter, Plotter::textColourId, 0xffffffff } })
        EXPECT_EQ (cc.c->findColour (cc.id), juce::Colour (cc.argb)) << cc.c->getName() << " colour " << juce::String::toHexString (cc.id);

    // The table editor edits its own fallback table, carries its id and a visible ruler that
    // takes no clicks.
    ASSERT_NE (editor.getEditedTable(), nullptr);
    EXPECT_EQ (editor.getComponentID(), "TableEditor");
    int rulers = 0;
    for (auto* child : editor.getChildren())
        if (auto* ruler = dynamic_cast<TableEditor::Ruler*> (child))
        {
            ++rulers;
            EXPECT_TRUE (ruler->isVisible());
            bool self = true, children = true;
            ruler->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self);
        }
    EXPECT_EQ (rulers, 1);
    EXPECT_EQ (editor.getPointText (0.5f, 0.25f), "50% | 25%") << "the fallback table's own value texts";

    // 128 sliders over the pack's own data.
    ASSERT_NE (pack.getData(), nullptr);
    EXPECT_EQ (pack.getNumSliders(), 128);

    // The plotter: named, 380 x 200, an empty curve over one channel of 5512 values.
    EXPECT_EQ (plotter.getName(), "Plotter");
    EXPECT_EQ (plotter.getBounds(), juce::Rectangle<int> (0, 0, 380, 200));
    EXPECT_TRUE (plotter.getPath().isEmpty());
    EXPECT_EQ (plotter.getHistorySize(), 5512);
    EXPECT_EQ (plotter.getHistoryWriteIndex(), 0);
    EXPECT_TRUE (plotter.isTimerRunning());

    // The meter: opaque, its colours as stored, the two values, type 0.
    EXPECT_TRUE (meter.isOpaque());
    EXPECT_EQ (meter.outlineColour, juce::Colour (0x00000000));
    EXPECT_EQ (meter.ledColour, juce::Colour (0x0090bbb8));
    EXPECT_EQ (meter.backgroundColour, juce::Colour (0xff000000));
    EXPECT_EQ (meter.leftValue, 0.25f);
    EXPECT_EQ (meter.rightValue, 0.5f);
    EXPECT_EQ (meter.type, VuMeter::MonoHorizontal);
    EXPECT_FALSE (meter.rightToLeft);
    EXPECT_EQ (meter.lastBarWidth, 0.0f);
}

// ------------------------------------------------------------------------------ envelope graph

/** A processor with the AHDSR envelope's attributes 2 to 8 and a display state a test sets. */
class FakeEnvelope : public Processor,
                     public EnvelopeDisplayState
{
public:
    explicit FakeEnvelope (MainController* mc) : Processor (mc, "FakeEnv", 1)
    {
        for (auto* name : { "Monophonic", "Retrigger", "Attack", "AttackLevel", "Hold", "Decay", "Sustain", "Release", "AttackCurve" })
            parameterNames.add (name);
    }

    static juce::Identifier getClassType() { return "FakeEnvelope"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getDescription() const override { return "a test envelope"; }
    float getAttribute (int i) const override { return juce::isPositiveAndBelow (i, 9) ? values[i] : 0.0f; }
    void applyInternalAttribute (int i, float v) override
    {
        if (juce::isPositiveAndBelow (i, 9))
            values[i] = v;
    }
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    Value getEnvelopeDisplayState() const noexcept override { return state; }

    /** attack, attack level, hold, decay, sustain, release, attack curve */
    void set (std::array<float, 7> v)
    {
        for (int i = 0; i < 7; ++i)
            values[i + 2] = v[(size_t) i];
    }

    float values[9] {};
    Value state;
};

/** Background black, fill blue, line half-transparent red (the ball is drawn opaque), outline green. */
void colourFlat (AhdsrGraph& graph)
{
    graph.enableFlatDesign (true);
    graph.setColour (AhdsrGraph::bgColour, juce::Colours::black);
    graph.setColour (AhdsrGraph::fillColour, juce::Colour (0xff0000ff));
    graph.setColour (AhdsrGraph::lineColour, juce::Colour (0x80ff0000));
    graph.setColour (AhdsrGraph::outlineColour, juce::Colour (0xff00ff00));
}

juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

struct EnvelopeGraph : public ::testing::Test
{
    EnvelopeGraph()
    {
        graph.setBounds (0, 0, 206, 106); // W 200, H 100: bottom 103, one segment 40 pixels
        colourFlat (graph);
    }

    TestMainController mc;
    FakeEnvelope envelope { &mc };
    AhdsrGraph graph { &envelope };
};

TEST_F (EnvelopeGraph, PathsForTheLevelEdgeCases)
{
    ASSERT_TRUE (graph.isTimerRunning());

    // Sustain at -100 dB: the decay ends on the bottom edge, so nothing lies above it between
    // the end of the decay and the release.
    envelope.set ({ 100.0f, 0.0f, 50.0f, 20.0f, -100.0f, 300.0f, 0.5f });
    graph.timerCallback();
    const auto& whole = graph.getPath (AhdsrGraph::wholePath);
    const float xR = 0.8f * 200.0f;
    const float xH = 3.0f + (AhdsrGraph::getTimePosition (100.0f) + AhdsrGraph::getTimePosition (50.0f)) * 40.0f;
    const float xD = juce::jmin (xR, AhdsrGraph::getTimePosition (20.0f) * 160.0f + xH);
    ASSERT_LT (xD + 4.0f, xR);
    for (float x = xD + 2.0f; x < xR - 1.0f; x += 3.0f)
        EXPECT_FALSE (whole.contains (x, 101.0f)) << x;
    EXPECT_NEAR (graph.getPath (AhdsrGraph::decayPath).getBounds().getBottom(), 103.0f, 1.0e-3f);

    // A sustain at 0 dB fills that stretch to the top.
    envelope.set ({ 100.0f, 0.0f, 50.0f, 20.0f, 0.0f, 300.0f, 0.5f });
    graph.timerCallback();
    EXPECT_TRUE (whole.contains ((xD + xR) / 2.0f, 4.0f));

    // Both levels at 0 dB: the top is at 3; the attack ends there and the hold runs along it.
    EXPECT_FLOAT_EQ (graph.getPath (AhdsrGraph::attackPath).getBounds().getY(), 3.0f);
    EXPECT_FLOAT_EQ (graph.getPath (AhdsrGraph::holdPath).getBounds().getY(), 3.0f);
    EXPECT_NEAR (graph.getPath (AhdsrGraph::holdPath).getBounds().getX(), 3.0f + AhdsrGraph::getTimePosition (100.0f) * 40.0f, 1.0e-3f);

    // Hostile values leave finite paths.
    envelope.set ({ std::nanf (""), 1.0e30f, -5.0f, INFINITY, 40.0f, -INFINITY, std::nanf ("") });
    graph.timerCallback();
    const auto bounds = whole.getBounds();
    EXPECT_TRUE (std::isfinite (bounds.getX()) && std::isfinite (bounds.getBottom()) && std::isfinite (bounds.getRight()));
}

TEST_F (EnvelopeGraph, AGraphOverAnotherProcessorKeepsItsEmptyPaths)
{
    TestLeaf leaf (&mc, "leaf");
    AhdsrGraph other (&leaf);
    other.setBounds (0, 0, 206, 106);
    colourFlat (other);
    EXPECT_FALSE (other.isTimerRunning());
    for (int p = 0; p < AhdsrGraph::numPaths; ++p)
        EXPECT_TRUE (other.getPath ((AhdsrGraph::PathId) p).isEmpty()) << p;

    // Only background and outline are drawn.
    const auto image = paintOf (other);
    EXPECT_EQ (image.getPixelAt (0, 50), juce::Colour (0xff00ff00));
    EXPECT_EQ (image.getPixelAt (100, 100), juce::Colour (juce::Colours::black));
    EXPECT_EQ (image.getPixelAt (20, 100), juce::Colour (juce::Colours::black));
}

TEST_F (EnvelopeGraph, InTheSustainStateTheBallSitsAtTheEndOfTheDecay)
{
    envelope.set ({ 100.0f, 0.0f, 50.0f, 200.0f, -12.0f, 300.0f, 0.5f });
    envelope.state = { EnvelopeDisplayState::sustain, -10.0 }; // began long before the uptime (0)
    graph.timerCallback();
    EXPECT_EQ (graph.getLastState(), EnvelopeDisplayState::sustain);

    juce::Point<float> ball;
    ASSERT_TRUE (graph.getBallPosition (ball));
    const float ySustain = 100.0f * AhdsrGraph::getLevelPosition (-12.0f) + 3.0f;
    EXPECT_NEAR (ball.x, 0.8f * 200.0f, 0.51f);
    EXPECT_NEAR (ball.y, ySustain, 1.0f);

    // The ball is opaque red above the line (which is half-transparent red); left of it the same
    // row shows the fill under the highlight.
    const auto image = paintOf (graph);
    const auto atBall = image.getPixelAt ((int) ball.x, (int) ball.y - 2);
    EXPECT_EQ (atBall.getRed(), 255);
    EXPECT_LT (atBall.getBlue(), 40);
    const auto leftOfBall = image.getPixelAt ((int) ball.x - 12, (int) ball.y + 6);
    EXPECT_GT (leftOfBall.getBlue(), 200);
    EXPECT_LT (leftOfBall.getRed(), 60);

    // Idle and state 4 show the curve alone, alike; the sustain picture differs from them.
    envelope.state = { EnvelopeDisplayState::idle, 0.0 };
    graph.timerCallback();
    EXPECT_FALSE (graph.getBallPosition (ball));
    const auto idle = paintOf (graph);
    envelope.state = { 4, -10.0 };
    graph.timerCallback();
    EXPECT_FALSE (graph.getBallPosition (ball));
    const auto four = paintOf (graph);

    bool idleEqualsFour = true, idleEqualsSustain = true;
    for (int y = 0; y < idle.getHeight(); ++y)
        for (int x = 0; x < idle.getWidth(); ++x)
        {
            idleEqualsFour = idleEqualsFour && idle.getPixelAt (x, y) == four.getPixelAt (x, y);
            idleEqualsSustain = idleEqualsSustain && idle.getPixelAt (x, y) == image.getPixelAt (x, y);
        }
    EXPECT_TRUE (idleEqualsFour);
    EXPECT_FALSE (idleEqualsSustain);
}

TEST_F (EnvelopeGraph, TheBallCrossesEachSegmentInItsOwnTime)
{
    envelope.set ({ 100.0f, 0.0f, 50.0f, 200.0f, -12.0f, 300.0f, 0.5f });

    // At the uptime 0: started 25 ms ago in the attack (100 ms) is a quarter across; 50 ms ago
    // in the decay (crossed in half its 200 ms) is half across; 120 ms ago in the release
    // (0.8 x 300 ms) is half across; a start in the future is held at 0.01.
    struct Case { int state; double start; AhdsrGraph::PathId segment; float progress; };
    for (auto c : { Case { EnvelopeDisplayState::attack, -0.025, AhdsrGraph::attackPath, 0.25f },
                    Case { EnvelopeDisplayState::decay, -0.05, AhdsrGraph::decayPath, 0.5f },
                    Case { EnvelopeDisplayState::release, -0.12, AhdsrGraph::releasePath, 0.5f },
                    Case { EnvelopeDisplayState::hold, 5.0, AhdsrGraph::holdPath, 0.01f } })
    {
        envelope.state = { c.state, c.start };
        graph.timerCallback();
        juce::Point<float> ball;
        ASSERT_TRUE (graph.getBallPosition (ball)) << c.state;
        const auto b = graph.getPath (c.segment).getBounds();
        // Kept half a pixel inside the segment's ends.
        const float expected = juce::jlimit (b.getX() + 0.5f, b.getRight() - 0.5f, b.getX() + c.progress * b.getWidth());
        EXPECT_NEAR (ball.x, expected, 0.01f) << c.state;
    }
}

// ------------------------------------------------------------------------------ goniometer

struct GoniometerRing : public ::testing::Test
{
    GoniometerRing()
    {
        ring().setRequestedSize (1024);
        ring().handleAsyncUpdate();
        goniometer.setBounds (0, 0, 300, 200); // a 200 square at x 50
    }

    AnalyserRingBuffer& ring() { return fx.getAnalyserBuffer(); }

    template <typename Left, typename Right>
    void fill (Left left, Right right)
    {
        juce::AudioBuffer<float> block (2, 1024);
        for (int i = 0; i < 1024; ++i)
        {
            block.setSample (0, i, left (i));
            block.setSample (1, i, right (i));
        }
        ring().pushSamples (block, 0, 1024);
    }

    TestMainController mc;
    AnalyserEffect fx { &mc, "Analyser" };
    Goniometer goniometer { &fx };
};

float sine (int i)
{
    return 0.8f * std::sin ((float) i * 0.05f);
}

TEST_F (GoniometerRing, SignalsOnOneSideLieOnTheDiagonalsAndMonoOnTheCentreLine)
{
    ASSERT_EQ (goniometer.getAnalyserRing(), &ring());

    struct Case { const char* name; std::function<float (int)> left, right; std::function<bool (float, float)> onLine; };
    const Case cases[] = {
        { "left only", sine, [] (int) { return 0.0f; }, [] (float x, float y) { return std::abs ((x - 50.0f) - y) < 1.0e-3f; } },
        { "right only", [] (int) { return 0.0f; }, sine, [] (float x, float y) { return std::abs ((x - 50.0f) + y - 200.0f) < 1.0e-3f; } },
        { "mono", sine, sine, [] (float x, float) { return std::abs (x - 150.0f) < 1.0e-3f; } },
    };

    for (auto& c : cases)
    {
        fill (c.left, c.right);
        paintOf (goniometer);
        const auto& points = goniometer.getFrame (0);
        ASSERT_EQ (points.getNumRectangles(), 128) << c.name;

        float spread = 0.0f;
        for (auto& r : points)
        {
            EXPECT_TRUE (c.onLine (r.getX(), r.getY())) << c.name << " at " << r.getX() << ", " << r.getY();
            EXPECT_FLOAT_EQ (r.getWidth(), 0.3f);
            EXPECT_FLOAT_EQ (r.getHeight(), 50.0f);
            spread = juce::jmax (spread, std::abs (r.getY() - 100.0f));
        }
        EXPECT_GT (spread, 20.0f) << c.name << ": the points move along the line";
    }
}

/** An analyser panel's colours: black background, white points, dark diagonals. */
struct WhitePoints : public juce::Component,
                     public AudioAnalyserComponent::StyleSource
{
    juce::Colour getStyleColour (int which) const override
    {
        return which == itemColour1Id ? juce::Colours::white : (which == itemColour2Id ? juce::Colour (0xff202020) : juce::Colours::black);
    }
};

TEST_F (GoniometerRing, SixFramesFadeByTheirPlaceInTheRing)
{
    WhitePoints panel;
    panel.setSize (300, 200);
    panel.addAndMakeVisible (goniometer);

    // Frame k: a left-only constant that puts its points at x = 50 + 100 (2 - s) / 2 ... distinct columns.
    const float roots[] = { -0.8f, -0.5f, -0.2f, 0.2f, 0.5f, 0.8f };
    juce::Image image;
    for (float s : roots)
    {
        const float value = s < 0.0f ? -s * s : s * s;
        fill ([value] (int) { return value; }, [] (int) { return 0.0f; });
        image = paintOf (goniometer);
    }
    EXPECT_EQ (goniometer.getNewestIndex(), 0);

    // Intensity of each frame's column, 25 pixels down its points.
    auto intensity = [&] (float s) {
        const float x = 50.0f + 200.0f * (2.0f - s) / 4.0f;
        const float y = 200.0f * (2.0f - s) / 4.0f + 25.0f;
        int sum = 0;
        for (int dx = -1; dx <= 1; ++dx)
            sum += image.getPixelAt ((int) x + dx, (int) y).getGreen();
        return sum;
    };

    // The newest list (the last frame) is drawn with 0xff; the list at newest + k with the k-th
    // alpha, and the list at newest + 1 holds the first of the six frames.
    const float full = (float) intensity (roots[5]);
    ASSERT_GT (full, 30.0f);
    for (int k = 1; k < 6; ++k)
    {
        const float expected = full * Goniometer::frameAlphas[(size_t) k] / 255.0f;
        EXPECT_NEAR ((float) intensity (roots[k - 1]), expected, 3.0f) << "list at newest + " << k;
    }
}

TEST_F (GoniometerRing, APaintWhileTheRingIsBusyDrawsNothing)
{
    fill (sine, sine);
    {
        const AnalyserRingBuffer::ScopedReader writer (ring()); // someone else is inside
        ASSERT_TRUE (writer.canRead());
        const auto image = paintOf (goniometer);
        for (int y = 0; y < image.getHeight(); y += 5)
            for (int x = 0; x < image.getWidth(); x += 5)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
    }
    EXPECT_EQ (goniometer.getNewestIndex(), 0) << "the frame was skipped";

    // Outside an analyser panel: background from colour 12, diagonals and points 0xff555555.
    goniometer.setColour (AudioAnalyserComponent::bgColour, juce::Colour (0xff102030));
    const auto image = paintOf (goniometer);
    EXPECT_EQ (image.getPixelAt (100, 190), juce::Colour (0xff102030));
    EXPECT_EQ (image.getPixelAt (10, 100).getAlpha(), 0) << "outside the square";
    EXPECT_EQ (goniometer.getNewestIndex(), 1);

    // Opaque, it fills the strips beside the square too.
    goniometer.setOpaque (true);
    EXPECT_EQ (paintOf (goniometer).getPixelAt (10, 100), juce::Colour (0xff102030));
}

// ------------------------------------------------------------------------------ waveform icons

TEST (WaveformFactory, KnowsFiveIconsAndEntersThemOnFirstUse)
{
    WaveformComponent::WaveformFactory factory;
    EXPECT_EQ (factory.getId(), "Waveform Icons");
    EXPECT_TRUE (factory.getIdList().isEmpty());

    EXPECT_TRUE (factory.createPath ("pulse").isEmpty());
    EXPECT_EQ (factory.getIdList(), juce::StringArray ({ "sine", "triangle", "saw", "square", "noise" }));

    for (auto& id : factory.getIdList())
    {
        const auto bounds = factory.createPath (id).getBounds();
        EXPECT_GT (bounds.getWidth(), 0.9f) << id;
        EXPECT_GT (bounds.getHeight(), 0.5f) << id;
    }
    EXPECT_EQ (factory.getIdList().size(), 5);
}

// ------------------------------------------------------------------------------ screenshot

TEST (DisplayPanelsScreenshot, TheThreeAnalyserDisplaysAndTheEnvelope)
{
    ScopedHome home;
    AudioTestController mc;
    auto* fx = new AnalyserEffect (&mc, "Analyser1");
    mc.synth->getEffectChain()->getHandler()->add (fx, nullptr);
    auto* env = new AhdsrEnvelope (&mc, "Env", 8, Modulation::Mode::Gain);
    mc.synth->getGainModulatorChain()->getHandler()->add (env, nullptr);
    env->setAttribute (AhdsrEnvelopeRenderer::Attack, 120.0f, juce::dontSendNotification);
    env->setAttribute (AhdsrEnvelopeRenderer::Hold, 40.0f, juce::dontSendNotification);
    env->setAttribute (AhdsrEnvelopeRenderer::Decay, 400.0f, juce::dontSendNotification);
    env->setAttribute (AhdsrEnvelopeRenderer::Sustain, -12.0f, juce::dontSendNotification);
    env->setAttribute (AhdsrEnvelopeRenderer::Release, 600.0f, juce::dontSendNotification);

    // A stereo pair of sines of different pitch and level in the analyser's ring.
    auto& ring = fx->getAnalyserBuffer();
    ring.setRequestedSize (4096);
    ring.handleAsyncUpdate();
    juce::AudioBuffer<float> block (2, 4096);
    for (int i = 0; i < 4096; ++i)
    {
        block.setSample (0, i, 0.6f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) i / 44100.0f));
        block.setSample (1, i, 0.4f * std::sin (juce::MathConstants<float>::twoPi * 660.0f * (float) i / 44100.0f));
    }
    ring.pushSamples (block, 0, 4096);

    FloatingTile root (&mc, nullptr);
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "VerticalTile", "Content": [
        {"Type": "AudioAnalyser", "ProcessorId": "Analyser1", "Index": 0},
        {"Type": "AudioAnalyser", "ProcessorId": "Analyser1", "Index": 1},
        {"Type": "AudioAnalyser", "ProcessorId": "Analyser1", "Index": 2},
        {"Type": "AHDSRGraph", "ProcessorId": "Env", "ColourData": {"bgColour": "0xff222222"}}]})")).wasOk());

    ScopedWindow shown (root, 1000, 280);
    ScopedWindow::pump (200);

    FloatingTile::Iterator<PanelWithProcessorConnection> it (&root);
    ASSERT_EQ (it.getNumPanels(), 4);
    for (auto* p : it.getPanels())
        EXPECT_NE (p->getContent(), nullptr) << p->getTypeId().toString();

    EXPECT_TRUE (shown.saveScreenshot (screenshotFile ("DisplayPanels")));
}

} // namespace DisplayWidgetsTest
