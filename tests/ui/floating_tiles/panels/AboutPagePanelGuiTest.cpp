// The about page in a window under Xvfb: the eight lines of the default page by their text,
// fonts and colours and by the pixels they light, the framework line without the version, the
// picture from the project's images and the bottom band (also with the picture missing), the six
// keys written back, the compiler date as the page writes it; and a screenshot of the page beside
// the four pool previews for a person to look at.

#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"
#include "tests/ui/PooledImages.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"

#include "ui/floating_tiles/panels/AboutPagePanel.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "ui/floating_tiles/panels/PoolPreviews.h"

#include <regex>

namespace AboutPagePanelGuiTest
{
using namespace ovra;
using namespace ovra::test;

// The literal rows and columns in the tests follow from this size. The bottom band is 150 high, so
// it starts at row 110, and a square picture scales to 260 x 260 with 20 columns left on each
// side. Changing either number means working those literals out again.
constexpr int pageWidth = 300, pageHeight = 260;

// Each test gets its own root tile and controller, and puts pages into the root through show().
struct AboutPage : public ::testing::Test
{
    AboutPage()
    {
        registerPanelTypes();
        root.setBounds (0, 0, pageWidth, pageHeight);
    }

    // Builds the page in the shared root, so a second call in one test gives a new page in the
    // same tile. The tests stop using the earlier reference once they call show() again.
    AboutPagePanel& show (const juce::String& json)
    {
        auto& panel = buildPanel<AboutPagePanel> (root, json);

        // The window is made once, after the root has its first panel, and is kept for later
        // calls.
        if (window == nullptr)
            window = std::make_unique<ScopedWindow> (root, pageWidth, pageHeight);

        ScopedWindow::pump (50);
        return panel;
    }

    /** The attribute that covers a character of the text. */
    static const juce::AttributedString::Attribute* attributeAt (const juce::AttributedString& s, int index)
    {
        // The first range that covers the index wins. An index of -1, as indexOf gives for text
        // that isn't there, lies in no range and ends in nullptr, so a caller's ASSERT_NE also
        // catches a missing piece of text.
        for (int i = 0; i < s.getNumAttributes(); ++i)
            if (s.getAttribute (i).range.contains (index))
                return &s.getAttribute (i);

        return nullptr;
    }

    /** Pixels of a colour (each channel within 40) in the rows [y0, y1). */
    static int pixelsOf (const juce::Image& image, juce::Colour c, int y0, int y1)
    {
        int n = 0;

        // The rows are clamped to the image, so a range that reaches past an edge is cut and an
        // empty one counts 0.
        for (int y = juce::jmax (0, y0); y < juce::jmin (image.getHeight(), y1); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                // The channels are widened to int before the subtraction, so a negative difference
                // is handled by abs. For ff30ff30 the red channel is 48 and accepts 9 to 87:
                // neither black (0) nor white (255) nor a grey edge of white text counts as green.
                // Alpha isn't compared.
                if (std::abs (p.getRed() - c.getRed()) < 40 && std::abs (p.getGreen() - c.getGreen()) < 40
                    && std::abs (p.getBlue() - c.getBlue()) < 40)
                    ++n;
            }

        return n;
    }

    ScopedHome home;
    AudioTestController mc { false };
    FloatingTile root { &mc, nullptr };
    // Declared last so that it is destroyed first, while the root it shows and the controller
    // behind that root still exist.
    std::unique_ptr<ScopedWindow> window;
};

TEST_F (AboutPage, TheDefaultPageHasEightLinesWithTheNameAt18PointsInItemColour1)
{
    auto& page = show (R"({"Type": "AboutPagePanel", "ColourData": {"itemColour1": "ff30ff30"}})");
    const auto& text = page.getText();
    // The date changes with each build, so the expected text takes it from the panel itself. That
    // comparison can't show a badly formed date, which is why the pattern below checks it
    // separately.
    const auto date = AboutPagePanel::getBuildDate();

    EXPECT_EQ (text.getText(), "Orvenilde3\r\n\r\nVersion: 3.0.0\r\n\r\n\r\nBuilt with Ovra Version 2.0.0\r\nBuild Time: " + date + "\r\n\r\n");

    // Every line ends in a break: the piece after the last one is no line.
    auto lines = juce::StringArray::fromTokens (text.getText().replace ("\r\n", "\n"), "\n", "");
    lines.remove (lines.size() - 1);
    juce::StringArray expected { "Orvenilde3", "", "Version: 3.0.0", "", "", "Built with Ovra Version 2.0.0" };
    expected.add ("Build Time: " + date);
    // The build time is followed by two breaks, so the eighth line is an empty one.
    expected.add ({});
    EXPECT_EQ (lines, expected);
    // The whole string has to match: "2 Sep 2022" passes, while "02 Sep 2022" or a day padded with
    // a space fails.
    EXPECT_TRUE (std::regex_match (date.toStdString(), std::regex ("[1-9][0-9]? (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4}")))
        << date;

    const auto* name = attributeAt (text, 0);
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->font.getHeight(), 18.0f);
    EXPECT_EQ (name->colour, juce::Colour (0xff30ff30));

    const auto* version = attributeAt (text, text.getText().indexOf ("Version: "));
    ASSERT_NE (version, nullptr);
    EXPECT_EQ (version->font.getHeight(), page.getFont().getHeight());
    EXPECT_EQ (version->colour, juce::Colours::white);
    EXPECT_EQ (text.getWordWrap(), juce::AttributedString::byWord);
    EXPECT_EQ (text.getLineSpacing(), 0.0f);
    EXPECT_EQ (page.getTextArea(), page.getLocalBounds());

    // The name lights green pixels at the top, the other lines white ones below it; the corners
    // keep the black background.
    const auto shot = root.createComponentSnapshot (root.getLocalBounds());
    // The name has to light the top 24 rows and leave none of its green from row 30 down. Rows 24
    // to 29 are not checked for green.
    EXPECT_GT (pixelsOf (shot, juce::Colour (0xff30ff30), 0, 24), 20);
    EXPECT_EQ (pixelsOf (shot, juce::Colour (0xff30ff30), 30, pageHeight), 0);
    EXPECT_GT (pixelsOf (shot, juce::Colours::white, 24, 140), 50);
    EXPECT_EQ (shot.getPixelAt (pageWidth - 1, pageHeight - 1), juce::Colours::black);
    EXPECT_EQ (pixelsOf (shot, juce::Colours::white, 200, pageHeight), 0) << "eight lines end above y 200";
}

TEST_F (AboutPage, WithoutTheVersionTheFrameworkLineKeepsItsBreakNoticeAndAddressComeLast)
{
    auto& page = show (R"({"Type": "AboutPagePanel", "ShowVersion": false, "BuildDate": false, "ShowProductName": false,
                           "CopyrightNotice": "(c) Quenthal", "WebsiteURL": "https://example.org"})");

    // With the name, version and date off, the text still opens with a break: it belongs to the
    // framework line, not to the version line before it.
    EXPECT_EQ (page.getText().getText(), "\r\nBuilt with Ovra Version 2.0.0\r\n(c) Quenthal\r\n\r\nhttps://example.org\r\n");

    auto& versionOnly = show (R"({"Type": "AboutPagePanel", "ShowVersion": false})");
    // The default page has five breaks between the name and the framework line. The version line
    // takes its own two with it, so three remain.
    EXPECT_TRUE (versionOnly.getText().getText().startsWith ("Orvenilde3\r\n\r\n\r\nBuilt with Ovra Version 2.0.0\r\n"));
    // The colon matters: the framework line still contains "Version 2.0.0".
    EXPECT_FALSE (versionOnly.getText().getText().contains ("Version: "));
}

TEST_F (AboutPage, AMissingCustomPictureLeavesNothingDrawnAndTheTextGoesToTheBottomBand)
{
    auto& page = show (R"({"Type": "AboutPagePanel", "UseCustomImage": true})");

    EXPECT_TRUE (page.getImage() == nullptr || ! page.getImage()->isValid());
    // The band is the bottom 150 rows less a margin of 10 on every side: y is 260 - 150 + 10 =
    // 120, the width 300 - 20 = 280 and the height 150 - 20 = 130.
    EXPECT_EQ (page.getTextArea(), juce::Rectangle<int> (10, pageHeight - 150 + 10, pageWidth - 20, 130));

    const auto shot = root.createComponentSnapshot (root.getLocalBounds());
    EXPECT_EQ (pixelsOf (shot, juce::Colours::white, 0, pageHeight - 150 + 10), 0) << "nothing above the band";
    EXPECT_GT (pixelsOf (shot, juce::Colours::white, pageHeight - 140, pageHeight), 50);

    // Below 150 pixels the band is the whole height, less the margins; a sliver leaves nothing.
    struct Case { int w, h; juce::Rectangle<int> area; };
    // At 15 x 12 the margins take 20 from each side length, which would give -5 and -8; the area
    // has to stop at 0 instead.
    for (const auto& c : { Case { 300, 100, { 10, 10, 280, 80 } }, Case { 15, 12, { 10, 10, 0, 0 } }, Case { 0, 0, { 10, 10, 0, 0 } } })
    {
        page.setSize (c.w, c.h);
        EXPECT_EQ (page.getTextArea(), c.area) << c.w << " x " << c.h;
    }
}

TEST_F (AboutPage, TheCustomPictureFillsThePageWithItsProportionsUnderTheBand)
{
    // The pool is filled before the page is built. The JSON names no file, so the page has to find
    // about.png by itself.
    fillProjectImagePool (mc, { { "{PROJECT_FOLDER}about.png", solidPng (juce::Colour (0xffff0000), 60) } });
    auto& page = show (R"({"Type": "AboutPagePanel", "UseCustomImage": true})");
    ASSERT_NE (page.getImage(), nullptr);
    ASSERT_TRUE (page.getImage()->isValid());

    // A square picture in 300 x 260: 260 x 260, centred, so 20 pixels of background each side.
    const auto shot = root.createComponentSnapshot (root.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (150, 20), juce::Colour (0xffff0000));
    // Columns 25 and 10 lie on either side of the picture's left edge at 20; 290 lies past its
    // right edge at 280.
    EXPECT_EQ (shot.getPixelAt (25, 100), juce::Colour (0xffff0000));
    EXPECT_EQ (shot.getPixelAt (10, 100), juce::Colours::black);
    EXPECT_EQ (shot.getPixelAt (290, 100), juce::Colours::black);
    EXPECT_GT (pixelsOf (shot, juce::Colours::white, pageHeight - 140, pageHeight), 50) << "the text over the picture";
    EXPECT_EQ (pixelsOf (shot, juce::Colours::white, 0, pageHeight - 140), 0);

    // Without the flag the same pool draws no picture and the text stands at the top.
    auto& plain = show (R"({"Type": "AboutPagePanel"})");
    const auto again = root.createComponentSnapshot (root.getLocalBounds());
    EXPECT_EQ (again.getPixelAt (150, 100), juce::Colours::black);
    EXPECT_EQ (plain.getTextArea(), plain.getLocalBounds());
}

TEST_F (AboutPage, AllSixKeysAreWrittenBackInTheirOrderAlsoAtTheirDefaults)
{
    auto& page = show (R"({"Type": "AboutPagePanel"})");
    const auto written = page.toDynamicObject();
    // This points into the object that the var above holds, so the var has to outlive it.
    auto* o = written.getDynamicObject();
    ASSERT_NE (o, nullptr);

    juce::StringArray keys;
    for (const auto& p : o->getProperties())
        keys.add (p.name.toString());

    const juce::StringArray own { "CopyrightNotice", "ShowVersion", "BuildDate", "WebsiteURL", "ShowProductName", "UseCustomImage" };
    ASSERT_GE (keys.size(), own.size());
    // Keys that don't belong to this panel come first, so everything but the last six is dropped:
    // with ten keys, the first four go. The assertion above keeps the count from being negative.
    keys.removeRange (0, keys.size() - own.size());
    EXPECT_EQ (keys, own);
    EXPECT_EQ (written["CopyrightNotice"], juce::var (""));
    EXPECT_EQ (written["ShowVersion"], juce::var (true));
    EXPECT_EQ (written["UseCustomImage"], juce::var (false));

    // What was read comes back.
    auto& changed = show (R"({"Type": "AboutPagePanel", "ShowVersion": false, "UseCustomImage": true, "WebsiteURL": "x.org"})");
    const auto again = changed.toDynamicObject();
    EXPECT_EQ (again["ShowVersion"], juce::var (false));
    EXPECT_EQ (again["UseCustomImage"], juce::var (true));
    EXPECT_EQ (again["WebsiteURL"], juce::var ("x.org"));
    // This key wasn't in the JSON, so it comes back at its default.
    EXPECT_EQ (again["BuildDate"], juce::var (true));
}

TEST (AboutPageDate, TheCompilersDateIsWrittenDayMonthYear)
{
    struct Case { const char* in; const char* out; };
    // Compilers pad a day below 10 with a space, hence the double space in the second case. A
    // leading zero is dropped too, and text that is no date comes back trimmed.
    for (const auto& c : { Case { "Sep 22 2022", "22 Sep 2022" }, Case { "Sep  2 2022", "2 Sep 2022" }, Case { "Jan 01 2030", "1 Jan 2030" },
                           Case { " odd text ", "odd text" }, Case { "", "" } })
        EXPECT_EQ (AboutPagePanel::formatCompilerDate (c.in), c.out) << c.in;
}

// ------------------------------------------------------------------------------ for a person

/** The page and, below it, the four previews of small pool entries. */
TEST_F (AboutPage, WritesAScreenshotOfThePageAndTheFourPreviews)
{
    show (R"({"Type": "AboutPagePanel", "CopyrightNotice": "(c) Quenthal", "WebsiteURL": "https://example.org"})");

    juce::ValueTree map ("samplemap");
    // Neighbouring zones overlap on purpose of the picture: the keys run 0-40, 20-60, 40-80 and
    // 60-100, and the velocities from 0-60 up to 30-120, all within the MIDI range.
    for (int i = 0; i < 4; ++i)
    {
        juce::ValueTree s ("sample");
        s.setProperty ("LoKey", 20 * i, nullptr);
        s.setProperty ("HiKey", 20 * i + 40, nullptr);
        s.setProperty ("LoVel", 10 * i, nullptr);
        s.setProperty ("HiVel", 60 + 20 * i, nullptr);
        map.appendChild (s, nullptr);
    }

    juce::MidiMessageSequence track;
    for (int i = 0; i < 8; ++i)
    {
        // At 960 ticks per quarter note, 240 ticks is a sixteenth. Each note lasts 200 ticks, so
        // there is a gap of 40 before the next, and the last one ends at tick 1880.
        track.addEvent (juce::MidiMessage::noteOn (1, 48 + 5 * i, (juce::uint8) 100), 240.0 * i);
        track.addEvent (juce::MidiMessage::noteOff (1, 48 + 5 * i), 240.0 * i + 200.0);
    }
    track.updateMatchedPairs();
    SharedMidiFile midi;
    midi.getFile().setTicksPerQuarterNote (960);
    midi.getFile().addTrack (track);

    juce::Image picture (juce::Image::ARGB, 600, 300, true);
    {
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient (juce::Colours::darkorange, 0, 0, juce::Colours::darkblue, 600, 300, false));
        g.fillAll();
    }

    juce::AudioBuffer<float> audio (1, 22050);
    // The sine decays to about 6 percent of its level by the last sample, so the preview has a
    // visible shape.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, std::sin ((float) i * 0.02f) * std::exp (-(float) i / 8000.0f));

    // Wraps plain data as a pool entry with an empty reference. The type of the argument picks the
    // entry type, and the data is taken by value, so the caller's variable isn't moved from.
    auto handle = [] (auto data) {
        using T = decltype (data);
        auto* e = new PoolEntry<T> (PoolReference());
        e->data = std::move (data);
        return PoolItemHandle<T> (nullptr, e, true);
    };

    const juce::Image previews[] = { createSampleMapPreviewImage (handle (map), 300.0f), createMidiFilePreviewImage (handle (midi), 300.0f),
                                     createImagePreviewImage (handle (picture), 300.0f), createAudioFilePreviewImage (handle (audio), 300.0f) };

    // Each preview adds its height and a gap of 4 above it. Four previews of 100 would give 260 +
    // 4 * 104 = 676, and the drawing below, starting at 264, would end exactly there.
    int height = pageHeight;
    for (const auto& p : previews)
        height += p.getHeight() + 4;

    juce::Image sheet (juce::Image::ARGB, pageWidth, height, true);
    {
        // The inner scope ends the Graphics before the sheet is written to its file.
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff202020));
        g.drawImageAt (root.createComponentSnapshot (root.getLocalBounds()), 0, 0);

        int y = pageHeight + 4;
        for (const auto& p : previews)
        {
            g.drawImageAt (p, 0, y);
            y += p.getHeight() + 4;
        }
    }

    writePng (sheet, "about-page-and-pool-previews");
    // Only the file's existence is checked here; how the sheet looks is left to the person.
    EXPECT_TRUE (screenshotFile ("about-page-and-pool-previews").existsAsFile());
}
} // namespace AboutPagePanelGuiTest
