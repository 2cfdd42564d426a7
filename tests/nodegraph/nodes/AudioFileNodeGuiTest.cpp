// The display of an audio-file node under Xvfb: it follows every rebinding, a display made later
// shows the bound file at once, and the waveform has pixels where the buffer has signal (a
// screenshot goes to build/screenshots/).
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"
#include "tests/nodegraph/support/AudioFileNodeTestObjects.h"
#include "tests/support/GuiTestSupport.h"

#include "scripting/components/ScriptAudioFileBufferComponent.h"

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

    // Empty file: background only across the middle line.
    const auto background = d1.getWaveform()->findColour (ovra::ScriptAudioFileBufferComponent::backgroundColourId);
    const auto wave = d1.getWaveform()->findColour (ovra::ScriptAudioFileBufferComponent::waveformColourId);
    EXPECT_EQ (paintOf (d1).getPixelAt (200, 45), background);

    holder->getOrCreateAudioFile (0)->loadFile (ref);
    ovra::test::pumpUntil ([&] { return obj.getCurrentBuffer()->reference == ref; });

    // The ramp rises from 0 to 0.5, one min-to-max line per column: near the right end the line
    // lies a quarter of the height above the centre, at the start on the centre line.
    const auto image = paintOf (d1);
    const auto shot = ovra::test::screenshotFile ("AudioFileNodeDisplay");
    shot.getParentDirectory().createDirectory();
    shot.deleteFile();
    {
        juce::FileOutputStream out (shot);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    auto rowsDrawn = [&] (int x)
    {
        juce::Array<int> rows;

        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y) == wave)
                rows.add (y);

        return rows;
    };

    const auto right = rowsDrawn (250), left = rowsDrawn (1);
    ASSERT_FALSE (right.isEmpty());
    EXPECT_GE (right.getFirst(), 24);
    EXPECT_LE (right.getLast(), 27);
    ASSERT_FALSE (left.isEmpty());
    EXPECT_GE (left.getFirst(), 48);
    EXPECT_LE (left.getLast(), 50);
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
