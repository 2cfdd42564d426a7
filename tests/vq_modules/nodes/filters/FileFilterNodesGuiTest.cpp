// The display of the FIR and convolution nodes under Xvfb: the node's 256 x 100 audio-file display
// shows the loaded impulse's waveform, wide where the impulse is loud and narrow where it has
// decayed (screenshots go to build/screenshots/).
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/vq_modules/nodes/filters/FileFilterNodeRig.h"

#include "scripting/components/displays/ScriptAudioFileBufferComponent.h"

namespace FileFilterNodesGuiTest
{
using namespace vennet;
using namespace vennet::filefiltertest;

TEST (FileFilterNodesGui, TheNodesDisplayShowsTheLoadedImpulse)
{
    for (const auto& [path, screenshot] : { std::pair<const char*, const char*> { "filters.fir", "FirNodeDisplay" },
                                            std::pair<const char*, const char*> { "filters.convolution", "ConvolutionNodeDisplay" } })
    {
        SCOPED_TRACE (path);
        Rig rig;
        auto* node = dynamic_cast<WrapperNode*> (rig.add (path));
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->getDisplayWidth(), 256);
        EXPECT_EQ (node->getDisplayHeight(), 100);
        rig.network->prepareToPlay (44100.0, 512);

        // Loud at the start, a thousandth of that at the end.
        juce::AudioBuffer<float> impulse (1, 2000);
        juce::Random r (4);

        for (int i = 0; i < 2000; ++i)
            impulse.setSample (0, i, (r.nextBool() ? 0.9f : -0.9f) * std::pow (0.001f, (float) i / 2000.0f));

        const auto ref = rig.write ("shown.wav", impulse);
        rig.load (*fileObjectOf (node), ref);

        std::unique_ptr<juce::Component> display (node->createDisplay());
        ASSERT_NE (display, nullptr);
        auto& wrapped = dynamic_cast<AudioFileNodeBase::WrappedDisplay&> (*display);
        EXPECT_EQ (display->getWidth(), 256);
        EXPECT_EQ (display->getHeight(), 100);

        auto* waveform = dynamic_cast<ovra::ScriptAudioFileBufferComponent*> (wrapped.getWaveform());
        ASSERT_NE (waveform, nullptr);
        waveform->showFileName = false; // the name box would lie over the columns looked at
        ASSERT_TRUE (ovra::test::pumpUntil ([&] { return waveform->getFileName() == ref && waveform->getThumbnail().getNumResults() > 0; }, 10000));

        juce::Image image (juce::Image::ARGB, 256, 100, true);
        {
            // The window goes before the display it shows.
            ovra::test::ScopedWindow shown (*display, 256, 100);
            ovra::test::ScopedWindow::pump (50);
            juce::Graphics g (image);
            display->paintEntireComponent (g, false);
            EXPECT_TRUE (shown.saveScreenshot (ovra::test::screenshotFile (screenshot)));
        }

        const auto background = image.getPixelAt (128, 2);
        auto rowsDrawn = [&] (int x)
        {
            int rows = 0;

            for (int y = 1; y < image.getHeight() - 1; ++y)
                rows += image.getPixelAt (x, y) != background ? 1 : 0;

            return rows;
        };

        // The outline spans most of the height where the impulse starts, little where it ends.
        EXPECT_GT (rowsDrawn (4), 60);
        EXPECT_LT (rowsDrawn (250), 12);
        EXPECT_GT (rowsDrawn (250), 0) << "the decayed end is drawn too";
    }
}
} // namespace FileFilterNodesGuiTest
