// The audio display family driven through JUCE's API under Xvfb: sample areas dragged by their
// edges, the sample grid and playback bar, and the audio-file display (drop text, file name, loop
// range, the file dialog through the modal seam, file and internal drops), with a screenshot.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"

#include "ui/widgets/OvraAudioSampleBufferComponent.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace AudioDisplayTest
{
using namespace ovra;
using Area = AudioDisplayComponent::SampleArea;

/** The framework's display over a buffer of the test's own; it records what it is asked to load. */
struct TestDisplay : public OvraAudioSampleBufferComponent
{
    TestDisplay() : OvraAudioSampleBufferComponent (nullptr) {}

    void updateBuffer() override {}
    // Nothing is read from disk, so a test can load references whose files do not exist.
    void loadFile (const juce::String& path) override { loaded.add (path); }
    void updatePlaybackPosition() override {}
    void updateFromSource() override { ++sourceChanges; }

    juce::StringArray loaded;
    int sourceChanges = 0;
};

// Several listeners can share one log, which then shows the order of their calls: "B0" is listener
// B told about area 0.
struct RecordingListener : public AudioDisplayComponent::Listener
{
    RecordingListener (juce::StringArray& l, const char* n) : log (l), name (n) {}
    void rangeChanged (AudioDisplayComponent*, int index) override { log.add (name + juce::String (index)); }
    juce::StringArray& log;
    juce::String name;
};

juce::AudioBuffer<float> alternating (int channels, int n, float a)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, ((i / 40) % 2 ? a : -a) * std::sin ((float) i * 0.05f) * (c == 0 ? 1.0f : 0.6f));
    return b;
}

// The margin keeps rounding in the blended pixels from counting as a difference.
bool brighter (juce::Colour a, juce::Colour than, float margin = 0.02f) { return a.getBrightness() > than.getBrightness() + margin; }

/** A display of 1001 samples on 1000 pixels shown in a window: sample i lies at x i. */
struct ShownDisplay
{
    ShownDisplay() : buffer (1, 1001)
    {
        // A new AudioBuffer holds undefined samples. Silence keeps the waveform away from the
        // pixels that the tests read.
        buffer.clear();
        display.setAudioSampleBuffer (&buffer, "/data/x/a.wav");
        window = std::make_unique<test::ScopedWindow> (display, 1000, 100);
        display.setRange ({ 200, 600 });
    }

    Area& area() { return *display.getSampleArea (0); }

    // Members are destroyed in reverse order: the window goes first, then the display, and last
    // the buffer the display points to.
    juce::AudioBuffer<float> buffer;
    TestDisplay display;
    std::unique_ptr<test::ScopedWindow> window;
};

TEST (AudioDisplay, SampleAreasFollowTheirRangeAndEdgeDragsWriteItOnRelease)
{
    ShownDisplay s;
    auto& area = s.area();
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (200, 0, 400, 100));
    EXPECT_EQ (area.getLeftEdge().getTooltip(), "200");
    EXPECT_EQ (area.getRightEdge().getTooltip(), "600");
    // Both values are widths measured inwards from the display's sides, so the right one is 1000 -
    // 600 = 400 and not the x of the edge.
    EXPECT_EQ (s.display.getThumbnail().getDimLeft(), 200);
    EXPECT_EQ (s.display.getThumbnail().getDimRight(), 400);

    juce::StringArray log;
    RecordingListener a (log, "A"), b (log, "B");
    s.display.addAreaListener (&a);
    s.display.addAreaListener (&b);
    s.display.addAreaListener (&a); // once only

    test::MouseDriver mouse (s.display);

    // A press and release without a width change sends nothing.
    mouse.press (s.display, { 202, 50 });
    mouse.release (s.display, { 202, 50 });
    EXPECT_TRUE (log.isEmpty());
    EXPECT_EQ (area.getSampleRange(), juce::Range<int> (200, 600));

    // The left edge dragged beyond the right one: the area stays 10 pixels wide at its right edge.
    mouse.press (s.display, { 202, 50 });
    mouse.drag (s.display, { 400, 50 });
    mouse.drag (s.display, { 900, 50 });
    // The bounds already follow the mouse during the drag: the right edge stays at 600 and the
    // minimum width of 10 puts the left one at 590.
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (590, 0, 10, 100));
    mouse.release (s.display, { 900, 50 });
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (590, 0, 10, 100));
    EXPECT_EQ (area.getSampleRange(), juce::Range<int> (590, 600));
    // One call for each listener covers the whole gesture, although it had two drag steps. The
    // single "A0" also shows that the second registration of A was ignored.
    EXPECT_EQ (log, juce::StringArray ({ "B0", "A0" })); // the last registered first

    // The right edge dragged out of the display stops at its end.
    log.clear();
    // The log is cleared before this call, so the exact comparison below also shows that setting
    // the range from code notifies nobody.
    s.display.setRange ({ 200, 600 });
    mouse.press (s.display, { 597, 50 });
    mouse.drag (s.display, { 1200, 50 });
    mouse.release (s.display, { 1200, 50 });
    EXPECT_EQ (area.getRight(), 1000);
    // A range's end is exclusive. At the display's last pixel it becomes the sample count, 1001,
    // so that sample 1000 is included.
    EXPECT_EQ (area.getSampleRange(), juce::Range<int> (200, 1001));
    EXPECT_EQ (log, juce::StringArray ({ "B0", "A0" }));
    // The display keeps plain pointers to the listeners, and these locals are destroyed before it.
    s.display.removeAreaListener (&a);
    s.display.removeAreaListener (&b);
}

TEST (AudioDisplay, AllowedPixelRangesLimitBothEdges)
{
    ShownDisplay s;
    auto& area = s.area();
    // The first range limits the x of the left edge, the second that of the right edge.
    area.setAllowedPixelRanges ({ 100, 300 }, { 500, 800 });
    test::MouseDriver mouse (s.display);

    mouse.press (s.display, { 202, 50 });
    mouse.drag (s.display, { 50, 50 });
    mouse.release (s.display, { 50, 50 });
    // The pointer went to 50 but the edge stopped at its limit of 100; the right edge stayed at
    // 600, which leaves a width of 500.
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (100, 0, 500, 100));
    EXPECT_EQ (area.getSampleRange().getStart(), 100);

    mouse.press (s.display, { 597, 50 });
    mouse.drag (s.display, { 950, 50 });
    mouse.release (s.display, { 950, 50 });
    // The right edge stops at 800 instead of following the pointer to 950, so the width is 800 -
    // 100 = 700.
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (100, 0, 700, 100));
    EXPECT_EQ (area.getSampleRange(), juce::Range<int> (100, 800));

    // Both ranges empty: no limits.
    area.setAllowedPixelRanges ({}, {});
    // The left edge now lies at 100, so the press has to land there and no longer at 202.
    mouse.press (s.display, { 102, 50 });
    mouse.drag (s.display, { 20, 50 });
    mouse.release (s.display, { 20, 50 });
    // The edge keeps its distance from the pointer: grabbed at 102 and moved by 20 - 102 = -82, it
    // goes from 100 to 18, below the former limit.
    EXPECT_EQ (area.getX(), 18);
}

TEST (AudioDisplay, ALeftEdgeReleasedPastTheEndMovesTheEnd)
{
    ShownDisplay s;
    auto& area = s.area();
    s.display.setRange ({ 0, 500 });

    // The left edge may only lie in 700 .. 800: released there, the start passes the end.
    area.setAllowedPixelRanges ({ 700, 800 }, { 0, 1000 });
    test::MouseDriver mouse (s.display);
    mouse.press (s.display, { 2, 50 });
    // The pointer moves just 5 pixels; it is the lower limit of 700 that carries the edge past the
    // end at 500.
    mouse.drag (s.display, { 7, 50 });
    mouse.release (s.display, { 7, 50 });

    // The range must not turn around: the end is moved along with the start, which leaves an empty
    // range.
    EXPECT_EQ (area.getSampleRange().getStart(), area.getSampleRange().getEnd());
    EXPECT_EQ (area.getSampleRange().getStart(), 690);
}

TEST (AudioDisplay, OneSampleLiesAtXZeroAndNoSamplesPositionNothing)
{
    juce::AudioBuffer<float> one (1, 1);
    one.clear();
    TestDisplay d;
    d.setSize (300, 50);
    d.setAudioSampleBuffer (&one, "one.wav");
    EXPECT_EQ (d.getTotalSamples(), 1);
    EXPECT_EQ (d.getSamplePositionX (0), 0);
    // Samples are spread over one step fewer than their count, as with 1001 samples on 1000
    // pixels. A single sample leaves no step to divide by, so the index past the end also gives 0.
    EXPECT_EQ (d.getSamplePositionX (1), 0);

    // Sample counts survive the trip through seconds (15 / 44100 * 44100 is 14.999...).
    juce::AudioBuffer<float> fifteen (1, 15);
    fifteen.clear();
    d.setAudioSampleBuffer (&fifteen, "fifteen.wav");
    // Cutting off the fraction instead of rounding would give 14 here.
    EXPECT_EQ (d.getTotalSamples(), 15);

    d.setAudioSampleBuffer (nullptr, {});
    EXPECT_EQ (d.getTotalSamples(), 0);
    // Taken after the samples are gone, so a difference below could come from the refresh alone.
    const auto before = d.getSampleArea (0)->getBounds();
    d.refreshSampleAreaBounds();
    EXPECT_EQ (d.getSampleArea (0)->getBounds(), before);
}

TEST (AudioDisplay, ThePlaybackBarAtZeroIsNotDrawnAndAtOneLiesAtTheAreasRightEdge)
{
    ShownDisplay s;
    // Grey has equal channels and fails both comparisons, while a bar blended with the background
    // still passes.
    const auto orange = [] (juce::Colour c) { return c.getRed() > c.getBlue() + 40 && c.getGreen() > c.getBlue() + 10; };

    s.display.setPlaybackPosition (0.0);
    auto img = s.display.createComponentSnapshot (s.display.getLocalBounds());
    EXPECT_FALSE (orange (img.getPixelAt (600, 50)));
    // A bar for position 0 would lie at the play area's left edge, x 200, so that pixel is checked
    // as well as the right edge.
    EXPECT_FALSE (orange (img.getPixelAt (200, 50)));

    s.display.setPlaybackPosition (1.0);
    img = s.display.createComponentSnapshot (s.display.getLocalBounds());
    EXPECT_TRUE (orange (img.getPixelAt (600, 50)));
    EXPECT_FALSE (orange (img.getPixelAt (602, 50)));

    s.display.setPlaybackPosition (0.5);
    img = s.display.createComponentSnapshot (s.display.getLocalBounds());
    // The position counts within the play area and not the whole display: 200 + 0.5 * 400 = 400,
    // where the full width would give 500.
    EXPECT_TRUE (orange (img.getPixelAt (400, 50)));
    EXPECT_FALSE (orange (img.getPixelAt (600, 50)));
}

// With 100 samples, a width of 1000 gives 10 pixels a sample and a width of 900 gives 9, one on
// either side of the limit.
TEST (AudioDisplay, TheSampleGridShowsFromTenPixelsASample)
{
    juce::AudioBuffer<float> hundred (1, 100);
    hundred.clear();

    for (const int width : { 1000, 900 })
    {
        SCOPED_TRACE (width);
        TestDisplay d;
        d.setColour (0, juce::Colours::black);
        // A visible outline of the waveform could be mistaken for grid lines.
        d.getThumbnail().setColour (OvraAudioThumbnail::outlineColourId, juce::Colours::transparentBlack);
        d.setSize (width, 60);
        d.setAudioSampleBuffer (&hundred, "g.wav");
        const auto img = d.createComponentSnapshot (d.getLocalBounds());

        int lines = 0;
        // The first and last samples lie at the display's borders and are left out, so 98 lines
        // can be found.
        for (int i = 1; i < 99; ++i)
        {
            const int x = d.getSamplePositionX (i);
            // Each line is compared with the gap 4 pixels to its right. An alpha of 12 in 255 over
            // black raises a channel of 85 by about 4, a brightness of 0.016, which the default
            // margin of 0.02 would miss.
            if (brighter (img.getPixelAt (x, 10), img.getPixelAt (x + 4, 10), 0.005f)) // 0x0c555555: faint
                ++lines;
        }

        EXPECT_EQ (lines, width == 1000 ? 98 : 0);
    }
}

TEST (AudioDisplay, TheDropTextShowsOnlyWhileEmptyAndWideEnough)
{
    const auto font = EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f);
    // Measured with the font the text is expected in, and rounded up, because the limit below is
    // tested to the pixel.
    const int textWidth = (int) std::ceil (font.getStringWidthFloat (AudioSampleBufferComponentBase::dropText));
    const auto background = juce::Colour (0xff555555);

    const auto textShown = [&] (TestDisplay& d)
    {
        // The 12 rows around the middle are searched for a pixel clearly brighter than the
        // background; the text's shape is not checked.
        const auto img = d.createComponentSnapshot (d.getLocalBounds());
        for (int y = d.getHeight() / 2 - 6; y < d.getHeight() / 2 + 6; ++y)
            for (int x = 5; x < d.getWidth() - 5; ++x) // not the play area's outline
                if (brighter (img.getPixelAt (x, y), background.brighter (0.1f)))
                    return true;
        return false;
    };

    TestDisplay d;
    d.setAudioSampleBuffer (nullptr, {});
    d.setSize (textWidth + 31, 80);
    EXPECT_TRUE (textShown (d));
    // One pixel decides: the text needs more than 30 pixels of spare width, so 31 shows it and 30
    // hides it.
    d.setSize (textWidth + 30, 80);
    EXPECT_FALSE (textShown (d));

    juce::AudioBuffer<float> quiet (1, 500);
    quiet.clear();
    // There is ample room now, so the missing text can be put down to the loaded buffer alone.
    d.setSize (textWidth + 200, 80);
    // The file name would also draw bright pixels, which the search could take for the drop text.
    d.showFileName = false;
    d.setAudioSampleBuffer (&quiet, "q.wav");
    EXPECT_FALSE (textShown (d));
}

TEST (AudioDisplay, TheShownFileNameIsAnAbsolutePathsLastPart)
{
    // Relative paths and references with a placeholder are shown unchanged. An absolute path is
    // cut to what follows its last slash, whether or not that part has an extension.
    const std::pair<const char*, const char*> cases[] = {
        { "Strings/a.wav", "Strings/a.wav" },
        { "{AUDIO_FILES}Loops/b.wav", "{AUDIO_FILES}Loops/b.wav" },
        { "/data/x/a.wav", "a.wav" },
        { "/data/x.y/take", "take" },
        { "", "" },
    };

    for (const auto& [reference, shown] : cases)
        EXPECT_EQ (AudioSampleBufferComponentBase::getShownFileName (reference), juce::String (shown)) << reference;

    // Drawn in a box at the top right, 5 pixels from the edges.
    juce::AudioBuffer<float> quiet (1, 500);
    quiet.clear();
    TestDisplay d;
    d.setSize (400, 80);
    d.setAudioSampleBuffer (&quiet, "/data/x/a.wav");
    const auto img = d.createComponentSnapshot (d.getLocalBounds());
    // The display is 400 wide, so the box ends at x 395. Counting some bright pixels shows that
    // text is there without depending on the exact glyphs.
    int bright = 0;
    for (int y = 5; y < 25; ++y)
        for (int x = 300; x < 395; ++x)
            bright += brighter (img.getPixelAt (x, y), juce::Colour (0xff555555).brighter (0.1f)) ? 1 : 0;
    EXPECT_GT (bright, 10);
}

TEST (AudioDisplay, TheLoopRangeDrawsLinesTrianglesAndIconInOrange)
{
    juce::AudioBuffer<float> quiet (1, 1000);
    quiet.clear();
    TestDisplay d;
    d.setSize (500, 100);
    d.showFileName = false;
    d.setAudioSampleBuffer (&quiet, "l.wav");
    // The range alone draws nothing: the pixel on its start line is still grey, with red equal to
    // blue, until the markers are switched on.
    d.loopPixelRange = { 100, 300 };

    auto img = d.createComponentSnapshot (d.getLocalBounds());
    EXPECT_EQ (img.getPixelAt (100, 60).getRed(), img.getPixelAt (100, 60).getBlue()); // not yet shown

    d.showLoopMarkers = true;
    img = d.createComponentSnapshot (d.getLocalBounds());

    // 0xccffa500 over the background: red well above green, green well above blue.
    const auto isLoopColour = [] (juce::Colour c) { return c.getRed() > c.getGreen() + 30 && c.getGreen() > c.getBlue() + 30; };
    EXPECT_TRUE (isLoopColour (img.getPixelAt (100, 60)));   // the start line
    EXPECT_TRUE (isLoopColour (img.getPixelAt (300, 60)));   // the end line
    EXPECT_TRUE (isLoopColour (img.getPixelAt (103, 2)));    // the start triangle points into the loop
    EXPECT_TRUE (isLoopColour (img.getPixelAt (297, 2)));    // the end triangle too
    // The end triangle covers 297 but not 303, so it points inwards from 300.
    EXPECT_FALSE (isLoopColour (img.getPixelAt (303, 2)));

    // The icon is sought just right of the start marker, in 15 by 10 pixels, of which more than 15
    // must have the loop colour.
    int iconPixels = 0;
    for (int y = 4; y < 14; ++y)
        for (int x = 106; x < 121; ++x)
            iconPixels += isLoopColour (img.getPixelAt (x, y)) ? 1 : 0;
    EXPECT_GT (iconPixels, 15);
}

TEST (AudioDisplay, ARightOrCtrlClickAsksTheSeamForAFileAndALeftClickDoesNot)
{
    test::ScopedHome home; // the "AudioFiles" folder is made in the application data
    test::ScopedTempDir temp;
    test::FileChooserSeam seam;
    // While this object lives, the file dialog is answered by the seam and no real one opens.
    ModalDialogs::ScopedHandler scoped (seam);
    // The file is never created, since the display merely records the path it is asked to load.
    seam.answer = temp.dir.getChildFile ("chosen.wav");

    ShownDisplay s;
    test::MouseDriver mouse (s.display);
    // The seam notes a request as title, start folder, pattern and mode. The folder is asked for
    // after the home has been replaced, so it lies in the temporary one.
    const juce::String expected = juce::String ("Load File|") + s.display.getDefaultDirectory().getFullPathName() + "|"
                                  + AudioSampleBufferComponentBase::fileDialogPattern + "|open";

    mouse.click (s.display, { 400, 50 });
    // x 400 lies inside the play area and x 50 outside it; neither place may open the dialog on a
    // left click.
    mouse.click (s.display, { 50, 50 });
    EXPECT_TRUE (seam.asked.isEmpty());
    EXPECT_TRUE (s.display.loaded.isEmpty());

    mouse.click (s.display, { 400, 50 }, true);
    EXPECT_EQ (seam.asked, juce::StringArray ({ expected }));
    EXPECT_EQ (s.display.loaded, juce::StringArray ({ seam.answer.getFullPathName() }));

    mouse.setKeys (juce::ModifierKeys::ctrlModifier);
    mouse.click (s.display, { 50, 50 });
    // The keys stay down until they are reset, and the next click is meant to be a plain right
    // click.
    mouse.setKeys ({});
    EXPECT_EQ (seam.asked.size(), 2);
    EXPECT_EQ (s.display.loaded.size(), 2);

    seam.answer = juce::File(); // cancelled
    mouse.click (s.display, { 400, 50 }, true);
    EXPECT_EQ (seam.asked.size(), 3);
    // The dialog was asked for a third time, but an empty answer must not reach loadFile.
    EXPECT_EQ (s.display.loaded.size(), 2);

    // The dialog opens in the "AudioFiles" folder of the application data.
    EXPECT_EQ (s.display.getDefaultDirectory().getFileName(), "AudioFiles");
}

TEST (AudioDisplay, OnlyOneFileOfARegisteredAudioFormatIsTakenFromTheDesktop)
{
    test::ScopedTempDir temp;
    const auto make = [&] (const char* name)
    {
        auto f = temp.dir.getChildFile (name);
        // The name "in.wav/take" needs its folder made first.
        f.getParentDirectory().createDirectory();
        // The content is no audio, so a file is accepted here by its name and existence and not by
        // being decoded.
        f.replaceWithText ("x");
        return f.getFullPathName();
    };

    const auto wav = make ("a.wav"), zorv = make ("b.zorv"), pfv3 = make ("Set.pfv3"), flac = make ("c.flac"),
               mp3 = make ("d.mp3"), txt = make ("e.txt"), wma = make ("f.wma"), noExtension = make ("in.wav/take");
    // A folder whose name ends like an audio file must still be refused.
    const auto folder = temp.dir.getChildFile ("folder.wav");
    folder.createDirectory();

    TestDisplay d;
    // Two files are refused together although each would be taken alone; a missing file, a
    // relative path and an empty list are refused too.
    const std::pair<juce::StringArray, bool> cases[] = {
        { { wav }, true },
        { { zorv }, true },
        { { pfv3 }, true },
        { { flac }, true },
        { { mp3 }, true },
        { { wav, zorv }, false },
        { { folder.getFullPathName() }, false },
        { { txt }, false },
        { { wma }, false },
        { { noExtension }, false },                           // the dot is in the folder's name
        { { temp.dir.getChildFile ("missing.wav").getFullPathName() }, false },
        { { "relative.wav" }, false },
        { {}, false },
    };

    for (const auto& [files, accepted] : cases)
        EXPECT_EQ (d.isInterestedInFileDrag (files), accepted) << files.joinIntoString (", ");

    d.filesDropped ({ wav }, 10, 10);
    EXPECT_EQ (d.loaded, juce::StringArray ({ wav }));
}

// Builds the description that a drag from a pool carries. The returned var owns the object through
// its reference count, and the hash is always that of the given reference.
juce::var poolDrag (const juce::String& reference, int mode, int type, const juce::String& file)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("HashCode", reference.hashCode64());
    o->setProperty ("Mode", mode);
    o->setProperty ("Reference", reference);
    o->setProperty ("Type", type);
    o->setProperty ("File", file);
    return juce::var (o);
}

TEST (AudioDisplay, AnInternalDragOfAnAudioPoolReferenceOutlinesTheDisplayAndItsDropLoadsIt)
{
    test::ScopedTempDir temp;
    const auto existing = temp.dir.getChildFile ("loop.wav");
    existing.replaceWithText ("x");

    ShownDisplay s;
    juce::Component source;
    const auto details = [&] (const juce::var& v) { return juce::DragAndDropTarget::SourceDetails (v, &source, { 10, 10 }); };

    // An absolute path is accepted if its file exists, while a project reference is accepted with
    // an empty file entry and no check on disk.
    const std::pair<juce::var, bool> cases[] = {
        { poolDrag (existing.getFullPathName(), 1, 0, existing.getFullPathName()), true },
        { poolDrag ("{PROJECT_FOLDER}loop.wav", 3, 0, {}), true },
        { poolDrag (temp.dir.getChildFile ("gone.wav").getFullPathName(), 1, 0, temp.dir.getChildFile ("gone.wav").getFullPathName()), false },
        { poolDrag ("{PROJECT_FOLDER}knob.png", 3, 1, {}), false },   // an image
        { poolDrag ("{PROJECT_FOLDER}loop.wav", 0, 0, {}), false },   // invalid mode
        { poolDrag ("{PROJECT_FOLDER}loop.wav", 99, 0, {}), false },
        { juce::var ("just a text"), false },
        { juce::var(), false },
    };

    for (const auto& [description, accepted] : cases)
        EXPECT_EQ (s.display.isInterestedInDragSource (details (description)), accepted) << juce::JSON::toString (description);

    // Taken before the drag enters, as the pixel to compare the highlight with.
    const auto background = s.display.createComponentSnapshot (s.display.getLocalBounds()).getPixelAt (0, 30);
    s.display.itemDragEnter (details (cases[0].first));
    EXPECT_TRUE (s.display.isDragOver());
    const auto outlined = s.display.createComponentSnapshot (s.display.getLocalBounds());
    // White at an alpha of 51 in 255 covers a fifth: 85 + 0.2 * 170 = 119. The tolerance of 2
    // leaves room for rounding.
    const auto expected = juce::Colour (0xff555555).overlaidWith (juce::Colour (0x33ffffff));
    EXPECT_NEAR (outlined.getPixelAt (0, 30).getRed(), expected.getRed(), 2);
    // Columns 0 and 1 both have the colour, so the outline is at least two pixels thick.
    EXPECT_NEAR (outlined.getPixelAt (1, 30).getRed(), expected.getRed(), 2);
    EXPECT_TRUE (brighter (outlined.getPixelAt (0, 30), background));

    s.display.itemDragExit (details (cases[0].first));
    EXPECT_FALSE (s.display.isDragOver());

    s.display.itemDragEnter (details (cases[2].first));
    EXPECT_FALSE (s.display.isDragOver());

    // A drop loads an accepted item by its reference text and ends the highlight (JUCE tells the
    // target of a drop no exit); a refused item loads nothing.
    s.display.itemDragEnter (details (cases[1].first));
    s.display.itemDropped (details (cases[1].first));
    EXPECT_EQ (s.display.loaded, juce::StringArray ({ "{PROJECT_FOLDER}loop.wav" }));
    EXPECT_FALSE (s.display.isDragOver());
    s.display.itemDropped (details (cases[2].first));
    s.display.itemDropped (details (cases[6].first));
    // The missing file and the plain text were dropped without entering first, so the drop has to
    // check its item itself.
    EXPECT_EQ (s.display.loaded.size(), 1);
}

TEST (AudioDisplay, ChangeMessagesOfTheSourceRefreshTheDisplayAndItLeavesTheSourceWhenItGoes)
{
    SafeChangeBroadcaster source;
    auto d = std::make_unique<TestDisplay>();
    d->setAudioSampleProcessor (&source);
    source.addChangeListener (d.get());
    // The synchronous message arrives before the call returns, so no message loop has to run.
    source.sendSynchronousChangeMessage();
    EXPECT_EQ (d->sourceChanges, 1);

    d.reset();
    // The test never removes the display from the source; its destructor has to, or the source
    // would keep a dangling pointer.
    EXPECT_EQ (source.getNumChangeListeners(), 0);
}

/** Long samples whose owner counts its end and whether it came off the message thread. */
struct EndCountingOwner : public juce::ReferenceCountedObject
{
    // Two channels of 8,388,608 floats, 64 MiB, keep the loading thread busy long enough to be
    // caught at work.
    EndCountingOwner (std::atomic<int>& e, std::atomic<int>& off) : ended (e), endedOffMessageThread (off), samples (2, 1 << 23)
    {
        samples.clear();
    }

    ~EndCountingOwner() override
    {
        // This count is raised before ended. The test waits for ended and reads the other
        // afterwards, so a wrong thread is already recorded by then.
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++endedOffMessageThread;

        ++ended;
    }

    std::atomic<int>& ended;
    std::atomic<int>& endedOffMessageThread;
    juce::AudioBuffer<float> samples;
};

// The display lets go of samples still being outlined: the thumbnail's loading thread holds them
// last, and their owner (a pool entry's handle, a script's buffer) must still end on the message
// thread. Whether the thread is still outlining when the display lets go depends on the machine, so
// the attempts go on until it was, a few times over.
TEST (AudioDisplay, TheOwnerOfShownSamplesEndsOnTheMessageThreadWhenTheThumbnailHoldsThemLast)
{
    TestDisplay display;
    test::ScopedWindow shown (display, 1000, 100);
    std::atomic<int> ended { 0 }, endedOffMessageThread { 0 };
    int heldLastByTheThumbnail = 0;

    // Stops after three attempts in which the thumbnail held the samples last, or after 30 in all.
    for (int attempt = 0; attempt < 30 && heldLastByTheThumbnail < 3; ++attempt)
    {
        juce::ReferenceCountedObjectPtr<EndCountingOwner> owner = new EndCountingOwner (ended, endedOffMessageThread);
        display.setAudioSampleBuffer (&owner->samples, "long.wav", owner.get());
        test::runMessageLoopFor (2); // the thumbnail's thread starts on an asynchronous update
        // Read before the display and the test give up their references. If the count is unchanged
        // after both, something else still holds the owner, which here is the thumbnail.
        const int before = ended.load();
        display.setAudioSampleBuffer (nullptr, {});
        owner = nullptr;

        if (ended.load() == before)
            ++heldLastByTheThumbnail;

        // Waiting keeps the message loop running, so that the release can be carried out on this
        // thread. Each attempt finishes before the next, which makes the expected count exactly
        // attempt + 1.
        ASSERT_TRUE (test::pumpUntil ([&] { return ended.load() == attempt + 1; })) << "attempt " << attempt;
    }

    // Without this check the test would pass even if the display or the test had released every
    // owner itself.
    EXPECT_GT (heldLastByTheThumbnail, 0) << "the thumbnail never held the samples last: nothing was checked";
    EXPECT_EQ (endedOffMessageThread.load(), 0);
}

struct Backdrop : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2f33)); }
};

TEST (AudioDisplay, ScreenshotOfAStereoDisplayWithPlayAreaAndLoopRange)
{
    // Two seconds of tones under slow swells, the right channel quieter and faster.
    juce::AudioBuffer<float> stereo (2, 88200);
    for (int i = 0; i < stereo.getNumSamples(); ++i)
    {
        const auto t = (float) i / 44100.0f;
        // The level swells between 0.15 and 0.95 on the left and between 0.1 and 0.6 on the right,
        // so neither channel clips.
        stereo.setSample (0, i, (0.15f + 0.8f * std::abs (std::sin (t * 2.2f))) * std::sin (t * 2200.0f));
        stereo.setSample (1, i, (0.1f + 0.5f * std::abs (std::sin (t * 5.0f + 1.0f))) * std::sin (t * 3300.0f));
    }

    Backdrop window;
    TestDisplay display;
    window.addAndMakeVisible (display);
    display.setBounds (10, 10, 600, 160);
    display.setAudioSampleBuffer (&stereo, "/data/loops/Stereo Loop.wav");
    // The play area runs from 0.25 to 1.75 seconds, and the loop inside it from 0.5 to 1.5.
    display.setRange ({ 11025, 77175 });
    // Pixel positions depend on the display's width and sample count, so the bounds and the buffer
    // have to be set first.
    display.loopPixelRange = { display.getSamplePositionX (22050), display.getSamplePositionX (66150) };
    display.showLoopMarkers = true;
    display.setPlaybackPosition (0.4);

    test::ScopedWindow shown (window, 620, 180);
    // The outline is computed on another thread, so the picture waits for a first result; the
    // short pump after it lets the repaint happen.
    ASSERT_TRUE (test::pumpUntil ([&] { return display.getThumbnail().getNumResults() > 0; }, 10000));
    test::ScopedWindow::pump (100);
    EXPECT_TRUE (shown.saveScreenshot (test::screenshotFile ("AudioSampleBufferDisplay")));
}
} // namespace AudioDisplayTest
