// Every built node type's display size and the kind of display its createDisplay makes, through
// the node as the editor asks for it; and one picture of every display side by side, for a
// person to look at (build/screenshots/NodeDisplays.png).
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/DisplayTestRig.h"

#include "nodegraph/editor/ModulationSourceComponents.h"
#include "vq_modules/nodes/analyse/AnalyserDisplays.h"
#include "vq_modules/nodes/core/MidiDisplay.h"
#include "vq_modules/nodes/core/OscDisplay.h"
#include "vq_modules/nodes/core/SequencerInterface.h"
#include "vq_modules/nodes/core/SimpleJitComponent.h"
#include "vq_modules/nodes/core/TableInterface.h"
#include "vq_modules/nodes/core/TempoDisplay.h"
#include "vq_modules/nodes/core/TimerDisplay.h"

#include <functional>

namespace NodeDisplayTableGuiTest
{
using namespace vennet;
using namespace vennet::displaytest;

// True for T and for classes derived from it, false for null. Its signature fits a row's kind, so
// an instance goes into the table as a plain function.
template <class T>
bool is (juce::Component* c)
{
    return dynamic_cast<T*> (c) != nullptr;
}

/** The bare drag strip: no plotter, no tempo display. */
bool isDragHandleOnly (juce::Component* c)
{
    // A cast to a base class also succeeds for whatever derives from it. Without the two
    // exclusions, a plotter or tempo display based on the drag strip would pass as the bare strip.
    return is<ModulationSourceBaseComponent> (c) && ! is<ModulationSourcePlotter> (c) && ! is<core::tempo_sync::TempoDisplay> (c);
}

struct Row
{
    const char* path;
    // A width of 0 means that the type sets none of its own; displayOf then falls back to the node
    // width it is given, 256 for the picture.
    int width, height;
    std::function<bool (juce::Component*)> kind; // null: no display
};

const std::vector<Row>& rows()
{
    // Built on first use and shared by both tests. The four rows with a null kind check that types
    // without a display answer 0 by 0 and make none.
    static const std::vector<Row> r {
        { "analyse.fft", 512, 128, is<analyse::Helpers::FFT::Display> },
        { "analyse.oscilloscope", 512, 128, is<analyse::Helpers::Oscilloscope::Display> },
        { "core.seq", 512, 100, is<SequencerInterface> },
        { "core.table", 512, 100, is<TableNode::TableInterface> },
        { "core.midi", 256, 40, is<core::MidiDisplay<1>> },
        { "core.timer", 256, 40, is<core::TimerDisplay<1>> },
        { "core.simple_jit", 384, 50, is<core::SimpleJitComponent> },
        { "core.oscillator", 0, 50, is<core::OscDisplay<1>> },
        { "core.ramp", 0, 60, is<ModulationSourcePlotter> },
        { "core.peak", 0, 60, is<ModulationSourcePlotter> },
        { "dynamics.gate", 0, 30, is<ModulationSourcePlotter> },
        { "dynamics.comp", 0, 30, is<ModulationSourcePlotter> },
        { "dynamics.limiter", 0, 30, is<ModulationSourcePlotter> },
        { "core.smoother", 0, 25, isDragHandleOnly },
        { "core.tempo_sync", 0, 24, is<core::tempo_sync::TempoDisplay> },
        { "core.gain", 0, 0, nullptr },
        { "fx.haas", 0, 0, nullptr },
        { "fx.bitcrush", 0, 0, nullptr },
        { "math.mul", 0, 0, nullptr },
    };
    return r;
}

TEST (NodeDisplayTableGui, EveryNodeAnswersItsDisplaySizeAndMakesItsKindOfDisplay)
{
    DisplayRig h;
    ASSERT_TRUE (h.compiled);
    int index = 0;

    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.path);
        // All nodes go into one network, so the running index gives each its own id, n0 to n18.
        auto* node = h.add ("n" + juce::String (index++), row.path);
        ASSERT_NE (node, nullptr);
        auto* w = dynamic_cast<WrapperNode*> (node);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->getDisplayWidth(), row.width);
        EXPECT_EQ (w->getDisplayHeight(), row.height);

        // The caller owns the component, which is deleted at the end of the turn while its node
        // still exists. The network is not prepared in this test, so displays are made here
        // without that.
        std::unique_ptr<juce::Component> d (w->createDisplay());

        if (row.kind == nullptr)
            EXPECT_EQ (d, nullptr);
        else
            EXPECT_TRUE (d != nullptr && row.kind (d.get()));
    }
}

TEST (NodeDisplayTableGui, APictureOfEveryDisplaySideBySide)
{
    DisplayRig h (1);
    ASSERT_TRUE (h.compiled);
    // Declared after the rig, so the displays are destroyed before the network and the updater
    // behind them.
    std::vector<std::pair<juce::String, std::unique_ptr<juce::Component>>> displays;
    std::vector<std::pair<juce::String, NodeBase*>> nodes;
    int index = 0;

    for (const auto& row : rows())
    {
        // Skipped before the index advances, so the 15 types with a display get n0 to n14.
        if (row.kind == nullptr)
            continue;

        const auto id = "n" + juce::String (index++);
        // The MIDI node needs its own chain for the note rendered below to reach it.
        auto* node = juce::String (row.path) == "core.midi" ? h.addInMidiChain (id, row.path) : h.add (id, row.path);
        ASSERT_NE (node, nullptr) << row.path;
        nodes.emplace_back (row.path, node);
    }

    // Comes after the last node is added, so that the whole network is prepared in one go before
    // rendering.
    h.prepare();

    for (auto& [path, n] : nodes)
        displays.emplace_back (path, h.displayOf (n, 256));

    // A second of a sine with a note and a timer tick, then a few pooled ticks and repaints.
    h.render (44100, 512, [] (int c, int i) { return (c == 0 ? 0.6f : 0.3f) * (float) std::sin (0.0713 * i); },
              { { 1000, ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 64, 90, 1) } });

    // No timer is waited for: the ticks are given by hand, after the rendering and on the same
    // thread.
    for (int k = 0; k < 6; ++k)
        h.tick();

    int height = 0;

    // The 16 extra pixels are a 14 pixel label and a 2 pixel gap. With the table's heights this
    // gives 895 + 15 * 16 = 1135, and a sheet 1143 high.
    for (auto& [name, d] : displays)
        height += d->getHeight() + 16;

    // 520 leaves 4 pixels on either side of the widest display, 512.
    juce::Image sheet (juce::Image::ARGB, 520, height + 8, true);
    {
        // The enclosing block ends the drawing context before the sheet is encoded.
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff222222));
        int y = 4;

        for (auto& [name, d] : displays)
        {
            g.setColour (juce::Colours::grey);
            g.setFont (11.0f);
            g.drawText (name, 4, y, 500, 14, juce::Justification::left);
            y += 14;
            g.drawImageAt (paintOf (*d), 4, y);
            y += d->getHeight() + 2;
        }
    }

    juce::PNGImageFormat png;
    auto file = ovra::test::screenshotFile ("NodeDisplays");
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so a picture from an earlier run has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // Checks only that the picture was written; its content is left to the person looking at it.
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (sheet, out));
}
} // namespace NodeDisplayTableGuiTest
