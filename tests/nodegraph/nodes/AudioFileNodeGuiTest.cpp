// The display of an audio-file node under Xvfb: it follows every rebinding, a display made later
// shows the bound file at once, and the waveform's outline lies where the buffer has signal (a
// screenshot goes to screenshots/).
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"
#include "tests/nodegraph/support/AudioFileNodeTestObjects.h"
#include "tests/support/GuiTestSupport.h"

#include "scripting/components/displays/ScriptAudioFileBufferComponent.h"

namespace AudioFileNodeGuiTest
{
using namespace vennet;
using namespace vennet::test;

juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

ovra::ScriptingObjects::ScriptAudioFile* shownFile (AudioFileNodeBase::WrappedDisplay& d)
{
    auto* w = dynamic_cast<ovra::ScriptAudioFileBufferComponent*> (d.getWaveform());
    return w != nullptr ? w->getAudioFile() : nullptr;
}

TEST (AudioFileNodeGui, TheDisplayFollowsTheBoundFileAndDrawsItsWaveform)
{
    NetworkRig t;
    const auto ref = writeRampFile (t.home, "display.wav");
    NodeBase::Ptr node (new FileNode (&t.network(), nodeTree ({ { "SampleIndex", 0 } })));
    auto& obj = dynamic_cast<FileNode&> (*node).obj;
    auto* holder = dynamic_cast<ovra::ComplexDataHolder*> (t.p);

    std::unique_ptr<juce::Component> first (obj.createDisplay (nullptr));
    auto& d1 = dynamic_cast<AudioFileNodeBase::WrappedDisplay&> (*first);
    EXPECT_EQ (d1.getWidth(), 256);
    EXPECT_EQ (d1.getHeight(), 100);
    EXPECT_EQ (shownFile (d1), holder->getOrCreateAudioFile (0));

    auto* waveform = dynamic_cast<ovra::ScriptAudioFileBufferComponent*> (d1.getWaveform());
    ASSERT_NE (waveform, nullptr);
    waveform->showFileName = false; // the name box would lie over the columns looked at
    EXPECT_EQ (waveform->getBuffer(), nullptr);

    holder->getOrCreateAudioFile (0)->loadFile (ref);
    ovra::test::pumpUntil ([&] { return obj.getCurrentBuffer()->reference == ref && waveform->getFileName() == ref; });
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return waveform->getThumbnail().getNumResults() > 0; }, 10000));

    // The ramp rises from 0 to 0.5: near the right end the outline's top lies a quarter of the
    // height above the centre, at the start on the centre line.
    juce::Image image;
    {
        // The window goes before the display it shows, which the end of the test deletes.
        ovra::test::ScopedWindow shown (d1, d1.getWidth(), d1.getHeight());
        ovra::test::ScopedWindow::pump (50);
        image = paintOf (d1);
        EXPECT_TRUE (shown.saveScreenshot (ovra::test::screenshotFile ("AudioFileNodeDisplay")));
    }

    const auto background = image.getPixelAt (128, 10);
    auto rowsDrawn = [&] (int x)
    {
        juce::Array<int> rows;

        for (int y = 1; y < image.getHeight() - 1; ++y)
            if (image.getPixelAt (x, y) != background)
                rows.add (y);

        return rows;
    };

    const auto right = rowsDrawn (250), left = rowsDrawn (3);
    ASSERT_FALSE (right.isEmpty());
    EXPECT_GE (right.getFirst(), 23);
    EXPECT_LE (right.getFirst(), 29);
    EXPECT_LE (right.getLast(), 52);
    ASSERT_FALSE (left.isEmpty());
    EXPECT_GE (left.getFirst(), 46);
    EXPECT_LE (left.getLast(), 52);
    EXPECT_EQ (image.getPixelAt (250, 10), background);
    EXPECT_EQ (image.getPixelAt (250, 75), background);

    // A second display shows the bound file at once; both follow a rebinding.
    std::unique_ptr<juce::Component> second (obj.createDisplay (nullptr));
    auto& d2 = dynamic_cast<AudioFileNodeBase::WrappedDisplay&> (*second);
    EXPECT_EQ (shownFile (d2), holder->getOrCreateAudioFile (0));

    obj.sampleIndex.getPropertyTree().setProperty (PropertyIds::Value, -1, nullptr);
    EXPECT_EQ (shownFile (d1), obj.getAudioFile());
    EXPECT_EQ (shownFile (d2), obj.getAudioFile());
    EXPECT_TRUE (obj.isUsingOwnFile());

    // A display whose object is gone keeps its last waveform and goes quietly.
    node = nullptr;
    EXPECT_NE (d1.getWaveform(), nullptr);
    first.reset();
}
} // namespace AudioFileNodeGuiTest
