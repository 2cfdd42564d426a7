// The built VST 3's editor in host windows of other shapes and sizes than the interface's, down
// to a strip a quarter of its height: the whole interface stays inside the window, so the
// keyboard, Voicing and Chorus can be reached, and a real X click on them works.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <gtest/gtest.h>

namespace editorSmallWindowBundleGuiTest
{
using ovra::testhost::PluginHost;

// The product's interface and where its script puts the controls (interface units).
constexpr int interfaceWidth = 900, interfaceHeight = 580;
const juce::Rectangle<int> chorus { 736, 354, 132, 30 }, voicing { 576, 354, 144, 30 }, keyboard { 34, 486, 832, 72 };

/** Where an interface rectangle lies in a window of that size when the interface keeps its
    aspect at the largest scale that fits, centred: what a person sees. */
juce::Rectangle<int> inWindow (juce::Rectangle<int> r, int width, int height)
{
    const double s = std::min ((double) width / interfaceWidth, (double) height / interfaceHeight);
    const double x0 = (width - interfaceWidth * s) / 2.0, y0 = (height - interfaceHeight * s) / 2.0;
    return juce::Rectangle<double> (x0 + r.getX() * s, y0 + r.getY() * s, r.getWidth() * s, r.getHeight() * s)
        .getSmallestIntegerContainer();
}

/** The share of the area's pixels for which the test holds. */
template <class Test>
double share (const juce::Image& image, juce::Rectangle<int> area, Test test)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return 0.0;

    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += test (image.getPixelAt (x, y)) ? 1 : 0;
    return (double) count / (area.getWidth() * area.getHeight());
}

bool near (juce::Colour p, juce::Colour c, int tolerance)
{
    return std::abs (p.getRed() - c.getRed()) + std::abs (p.getGreen() - c.getGreen()) + std::abs (p.getBlue() - c.getBlue()) < tolerance;
}

const juce::Colour raised (0xFF282C34), accent (0xFFE8A23A);

int parameterIndex (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p->getParameterIndex();
    return -1;
}

juce::String at (juce::Point<int> p)
{
    return juce::String (p.x) + "," + juce::String (p.y);
}

TEST (EditorSmallWindowBundle, EveryControlIsInsideTheWindowAndAnswersARealClickAtEachSize)
{
    ovra::test::ScopedHomeWithProductSamples home;
    ASSERT_TRUE (home.samplesLinked);

    for (const auto size : { juce::Point<int> (600, 200), juce::Point<int> (900, 150), juce::Point<int> (300, 600),
                             juce::Point<int> (1200, 400) })
    {
        const int w = size.x, h = size.y;
        const auto what = juce::String (w) + " x " + juce::String (h);
        SCOPED_TRACE (what.toStdString());

        juce::String error;
        auto host = PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
        ASSERT_NE (host, nullptr) << error;
        const int chorusIndex = parameterIndex (host->getInstance(), "Chorus");
        ASSERT_GE (chorusIndex, 0);

        const auto chorusArea = inWindow (chorus, w, h), voicingArea = inWindow (voicing, w, h),
                   keyboardArea = inWindow (keyboard, w, h);

        for (const auto& [name, area] : { std::pair { "keyboard", keyboardArea }, std::pair { "Voicing", voicingArea },
                                          std::pair { "Chorus", chorusArea } })
            EXPECT_TRUE (juce::Rectangle<int> (w, h).contains (area)) << name << " lies outside the window: " << area.toString();

        // A person presses Chorus, then a white key low on the keyboard.
        const auto key = juce::Point<int> (keyboardArea.getCentreX(), keyboardArea.getY() + keyboardArea.getHeight() * 4 / 5);
        host->setEditorWindowSize (w, h);
        // The host plays on while the key is down, as a host does: the key's note sounds.
        juce::Image picture;
        juce::AudioBuffer<float> audio;
        const auto lines = host->recordGestures ("press " + at (chorusArea.getCentre()) + "; release " + at (chorusArea.getCentre())
                                                     + "; wait 300; press " + at (key) + "; render 8192; release " + at (key)
                                                     + "; render 8192",
                                                 error, &picture, &audio);
        ASSERT_TRUE (picture.isValid()) << error;

        const auto png = ovra::test::screenshotFile ("editor-window-" + juce::String (w) + "x" + juce::String (h));
        png.deleteFile();
        {
            juce::FileOutputStream out (png);
            ASSERT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out));
        }

        ASSERT_EQ (picture.getWidth(), w) << "the plug-in refused the host's window size";
        ASSERT_EQ (picture.getHeight(), h) << "the plug-in refused the host's window size";

        // Drawn where the window shows them: the keyboard's light keys, Voicing's box and
        // Chorus's key (its lamp lit by the click).
        EXPECT_GT (share (picture, keyboardArea, [] (juce::Colour p) { return p.getBrightness() > 0.7f; }), 0.4) << "keyboard";
        EXPECT_GT (share (picture, voicingArea, [] (juce::Colour p) { return near (p, raised, 16); }), 0.4) << "Voicing";
        EXPECT_GT (share (picture, chorusArea, [] (juce::Colour p) { return near (p, raised, 16); }), 0.3) << "Chorus";
        EXPECT_GT (share (picture, chorusArea, [] (juce::Colour p) { return near (p, accent, 40); }), 0.0) << "Chorus's lamp";

        EXPECT_TRUE (lines.contains ("change " + juce::String (chorusIndex) + " 1.000000")) << "the click on Chorus reached it: "
                                                                                           << lines.joinIntoString (" | ");

        EXPECT_GT (PluginHost::rms (audio), 1.0e-3f) << "the click on the keyboard played a note";
    }
}
} // namespace editorSmallWindowBundleGuiTest
