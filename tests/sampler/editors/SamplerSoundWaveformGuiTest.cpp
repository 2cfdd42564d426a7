// The sample waveform of a real sampler under Xvfb: the four ranges of a monolith sound placed
// and drawn where its properties put them, their edges held to the properties' ranges, the
// playback bar and start-modulation marker of a playing voice, the "Monolith" badge, the interface
// mode, a missing sample, and the display's timer reading the voice state while the audio thread
// starts and stops voices.
#include "sampler/editors/SamplerSoundWaveform.h"
#include "sampler/SamplePropertyIds.h"
#include "tests/sampler/SamplerRig.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"

#include <atomic>
#include <thread>

namespace samplerSoundWaveformGuiTest
{
using namespace ovra;
using namespace ovra::test;
namespace SP = SamplePropertyIds;
using Area = AudioDisplayComponent::SampleArea;

// Pixel size of the window and of the snapshots taken from it. The expected positions in xOf()
// scale with this width, so a picture column and a computed x mean the same thing as long as the
// display keeps this size.
constexpr int width = 1000, height = 100;

const std::vector<fixtures::Recording>& recordings()
{
    { juce::AudioBuffer<float> first; }
    return samplerFixtures::recordings (1, 20000);
}

/** A sampler playing the fixture monolith, and its first sound in a display of 1000 x 100. */
struct ShownSound
{
    // Leaves display null when the sampler or its first sound is absent, since a constructor can't
    // use the ASSERT macros. That is why the tests start with ASSERT_NE on display before they
    // touch it. The keys are written before the rig starts: sound 0 gets root, low and high key
    // 60, sound 1 gets 61, and so on.
    ShownSound()
    {
        // One key per sound, so that a note plays one sound.
        for (int i = 0; i < rig.set.sampleMap.getNumChildren(); ++i)
            for (auto* id : { "Root", "LoKey", "HiKey" })
                rig.set.sampleMap.getChild (i).setProperty (id, 60 + i, nullptr);

        rig.start();
        sound = rig.sampler != nullptr ? rig.sampler->getSamplerSound (0) : nullptr;

        if (sound == nullptr)
            return;

        display = std::make_unique<SamplerSoundWaveform> (rig.sampler);
        window = std::make_unique<ScopedWindow> (*display, width, height);
        display->setSoundToDisplay (sound.get());
    }

    // The window refers to the display and the display was built from the rig's sampler, so they
    // go in that order, and the sound reference is dropped before the rig itself is destroyed.
    ~ShownSound()
    {
        window.reset();
        display.reset();
        sound = nullptr;
    }

    // Writes the properties and returns once the streaming sound reports the new sample start,
    // start modulation and loop switch, or once the wait runs out. Running out raises no failure
    // here, so a test that depends on the new limits asserts them itself.
    void set (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
    {
        for (auto& p : properties)
            sound->setPropertyWithoutUndo (p.first, p.second);

        // Range changes reach the streaming sound later, on the loading thread with the voices
        // stopped; the edge limits read the streaming sound.
        auto* first = sound->getReferenceToSound (0);
        auto applied = [&] {
            return first->getSampleStart() == (int) sound->getSoundProperty (SP::SampleStart)
                   && first->getSampleStartModulation() == (int) sound->getSoundProperty (SP::SampleStartMod)
                   && first->isLoopEnabled() == (bool) sound->getSoundProperty (SP::LoopEnabled);
        };

        // At most 400 rounds of 5 ms, about two seconds of message loop. Both the audio side and
        // the message thread have to be driven here, because the change is applied on another
        // thread once the voices have stopped.
        for (int i = 0; i < 400 && ! applied(); ++i)
        {
            rig.audio->block (rig.block);
            runMessageLoopFor (5);
        }

        rig.settle();
        // Comes after the wait, so that the areas are laid out from ranges the streaming sound
        // already has.
        display->updateRanges (nullptr);
    }

    /** x of a sample, computed here: round (width x sample / (total - 1)). */
    int xOf (int sample) const
    {
        // The divisor is the index of the last sample, so that sample lands on x = width. With
        // 20001 samples, for example, sample 1000 gives 1000 x 1000 / 20000 = 50 and sample 15000
        // gives 750.
        return juce::roundToInt ((double) width * (double) sample / (double) (display->getTotalSamples() - 1));
    }

    /** The area's bounds in the display's coordinates. */
    juce::Rectangle<int> boundsOf (int index) const
    {
        // An area's bounds are relative to its parent, which need not be the display, so they are
        // converted before being compared with xOf().
        auto* a = display->getSampleArea (index);
        return display->getLocalArea (a->getParentComponent(), a->getBounds());
    }

    // Taken at scale 1.0, so one image pixel is one component pixel and results of xOf() can be
    // used as image columns.
    juce::Image picture() { return display->createComponentSnapshot (display->getLocalBounds(), true, 1.0f); }

    SamplerRig rig { recordings(), 44100.0 };
    ModulatorSamplerSound::Ptr sound;
    std::unique_ptr<SamplerSoundWaveform> display;
    std::unique_ptr<ScopedWindow> window;
};

// The colour tests compare channels with a margin instead of matching an exact colour, so they
// accept shades: (100, 140, 100) counts as green, (100, 120, 100) does not. A pure red passes
// isOrange as well as isRed.
bool isGreen (juce::Colour c) { return c.getGreen() > c.getRed() + 30 && c.getGreen() > c.getBlue() + 30; }
bool isBlue (juce::Colour c) { return c.getBlue() > c.getRed() + 60 && c.getBlue() > c.getGreen() + 60; }
bool isOrange (juce::Colour c) { return c.getRed() > 120 && c.getBlue() < 110 && c.getRed() > c.getGreen() + 30; }
bool isRed (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90; }

/** Whether any pixel of column x (inside the picture) passes the test. */
template <typename Test>
bool columnHas (const juce::Image& image, int x, Test test)
{
    // A column outside the picture gives false, so an x equal to the width is simply not found.
    for (int y = 0; y < image.getHeight(); ++y)
        if (x >= 0 && x < image.getWidth() && test (image.getPixelAt (x, y)))
            return true;

    return false;
}

// The right and bottom of the area are exclusive, so a badge area of 80 x 20 reads columns 0 to 79
// and rows 0 to 19.
template <typename Test>
bool areaHas (const juce::Image& image, juce::Rectangle<int> area, Test test)
{
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (test (image.getPixelAt (x, y)))
                return true;

    return false;
}

/** The picture a person can look at. */
void writePngOf (ShownSound& s)
{
    const auto file = screenshotFile ("sampler-sound-waveform");
    file.getParentDirectory().createDirectory();
    s.window->saveScreenshot (file);
}

TEST (SamplerSoundWaveform, TheFourAreasFollowTheSoundsPropertiesInPixels)
{
    ShownSound s;
    ASSERT_NE (s.display, nullptr);
    ASSERT_GT (s.display->getTotalSamples(), 16000);
    EXPECT_EQ (s.display->getTotalSamples(), recordings()[0].audio.getNumSamples()) << "the whole recording of the monolith";

    struct Case
    {
        const char* name;
        int start, end, mod, loopStart, loopEnd, fade;
        bool loop;
    };

    // Area 0 is the play range, 1 the start modulation, 2 the loop and 3 the crossfade. The first
    // row should give 1000 to 15000, 1000 to 3000, 8000 to 12000 and 7000 to 8000. The crossfade
    // ends where the loop starts, so a fade of 0 makes it empty.
    const Case cases[] = {
        { "all four", 1000, 15000, 2000, 8000, 12000, 1000, true },
        { "loop off", 1000, 15000, 2000, 8000, 12000, 1000, false },
        { "no crossfade", 1000, 15000, 2000, 8000, 12000, 0, true },
        { "end before start", 5000, 3000, 0, 8000, 12000, 500, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        s.set ({ { SP::SampleStart, c.start }, { SP::SampleEnd, c.end }, { SP::SampleStartMod, c.mod }, { SP::LoopStart, c.loopStart },
                 { SP::LoopEnd, c.loopEnd }, { SP::LoopXFade, c.fade }, { SP::LoopEnabled, c.loop } });

        // An end before the start is raised to the start: for 5000 and 3000 the expected range is
        // 5000 to 5000, which has no width.
        const int playEnd = juce::jmax (c.start, c.end);
        EXPECT_EQ (s.boundsOf (0), juce::Rectangle<int> (s.xOf (c.start), 0, s.xOf (playEnd) - s.xOf (c.start), height));
        EXPECT_EQ (s.display->getSampleArea (0)->getSampleRange(), juce::Range<int> (c.start, playEnd));
        EXPECT_EQ (s.display->getSampleArea (1)->getSampleRange(), juce::Range<int> (c.start, c.start + c.mod));
        EXPECT_EQ (s.display->getSampleArea (2)->getSampleRange(), juce::Range<int> (c.loopStart, c.loopEnd));
        EXPECT_EQ (s.display->getSampleArea (3)->getSampleRange(), juce::Range<int> (c.loopStart - c.fade, c.loopStart));
        // With the loop off the loop area keeps its sample range, checked above, and is merely
        // hidden.
        EXPECT_EQ (s.display->getSampleArea (2)->isVisible(), c.loop);

        const auto image = s.picture();

        // The ranges were checked above; the pixel checks below need a play area with some width.
        if (c.end < c.start)
        {
            EXPECT_EQ (s.boundsOf (0).getWidth(), 0) << "an empty play area at the sample start";
            continue;
        }

        EXPECT_EQ (s.boundsOf (1).getX(), s.xOf (c.start));
        EXPECT_EQ (s.boundsOf (1).getRight(), s.xOf (c.start + c.mod));
        // The right edge of a rectangle is exclusive, so the last column that belongs to the area
        // is one to the left of it. The loop end below is read the same way.
        EXPECT_TRUE (columnHas (image, s.xOf (c.start + c.mod) - 1, isBlue)) << "the blue area's right edge";
        EXPECT_EQ (s.boundsOf (3).getX(), s.xOf (c.loopStart - c.fade));
        EXPECT_EQ (s.boundsOf (3).getWidth(), s.xOf (c.loopStart) - s.xOf (c.loopStart - c.fade));

        // The green area shows its edges in full green; with the loop off there is none anywhere.
        EXPECT_EQ (columnHas (image, s.xOf (c.loopStart), isGreen), c.loop);
        EXPECT_EQ (columnHas (image, s.xOf (c.loopEnd) - 1, isGreen), c.loop);
        EXPECT_EQ (areaHas (image, image.getBounds(), isGreen), c.loop);

        if (c.loop)
        {
            EXPECT_EQ (s.boundsOf (2), juce::Rectangle<int> (s.xOf (c.loopStart), 0, s.xOf (c.loopEnd) - s.xOf (c.loopStart), height));
        }
    }

    // The last case left an end before the start and the loop off. These values bring back all
    // four areas for the picture, with the loop still at 8000 to 12000.
    s.set ({ { SP::SampleStart, 1000 }, { SP::SampleEnd, 15000 }, { SP::SampleStartMod, 2000 }, { SP::LoopEnabled, true }, { SP::LoopXFade, 1000 } });
    writePngOf (s);
}

TEST (SamplerSoundWaveform, DraggedPlayAreaEdgesStayWithinThePropertyRanges)
{
    ShownSound s;
    ASSERT_NE (s.display, nullptr);

    // Without a loop the start may go up to the end less the modulation, and the end from the
    // start plus the modulation up to the file's length.
    s.set ({ { SP::SampleStart, 1000 }, { SP::SampleEnd, 15000 }, { SP::SampleStartMod, 4000 }, { SP::LoopEnabled, false } });
    // 15000 less a modulation of 4000. Checked before dragging, because the edge limits come from
    // the streaming sound and the drag would otherwise be held to an old range.
    ASSERT_EQ (s.sound->getPropertyRange (SP::SampleStart).getEnd(), 11000) << "the streaming sound took the new range";

    auto& play = *s.display->getSampleArea (0);
    // A drag moves in whole pixels, so a sample position read back may be off by up to one pixel's
    // worth of samples. The division is rounded up: 20001 samples over 1000 pixels give 21.
    const int samplesPerPixel = s.display->getTotalSamples() / width + 1;
    MouseDriver mouse (*s.display);

    // Pressed two pixels inside the area to take hold of its left edge, then dragged to 14000,
    // well past the limit of 11000, so that the stop comes from the range and not from the mouse.
    mouse.press (*s.display, { s.xOf (1000) + 2, 50 });
    mouse.drag (*s.display, { s.xOf (14000), 50 });
    mouse.release (*s.display, { s.xOf (14000), 50 });
    EXPECT_EQ (play.getX(), s.xOf (11000)) << "the left edge stops where the start's range ends";
    EXPECT_LE (play.getSampleRange().getStart(), 11000 + samplesPerPixel);
    EXPECT_GE (play.getSampleRange().getStart(), 11000 - samplesPerPixel);

    // Puts both edges back after the first drag. The modulation of 4000 and the switched-off loop
    // still apply, so the right edge may go down to 1000 + 4000 = 5000, and the drag to 2000 aims
    // below that.
    s.set ({ { SP::SampleStart, 1000 }, { SP::SampleEnd, 15000 } });
    mouse.press (*s.display, { s.xOf (15000) - 2, 50 });
    mouse.drag (*s.display, { s.xOf (2000), 50 });
    mouse.release (*s.display, { s.xOf (2000), 50 });
    EXPECT_EQ (play.getRight(), s.xOf (5000)) << "the right edge stops at the start plus the modulation";
    EXPECT_GE (play.getSampleRange().getEnd(), 5000 - samplesPerPixel);
}

TEST (SamplerSoundWaveform, ThePlaybackBarFollowsAHeldNoteAndGoesOneTimerPeriodAfterItStops)
{
    ShownSound s;
    ASSERT_NE (s.display, nullptr);
    s.set ({ { SP::SampleStart, 0 }, { SP::SampleEnd, s.display->getTotalSamples() }, { SP::SampleStartMod, 4000 }, { SP::LoopEnabled, false } });
    s.rig.settle();

    // The callback is called directly, so that the display reads the voice state at a known point
    // between audio blocks. A playback position of 0 stands for no bar and a start-modulation
    // position of -1 for no marker, while 0 is a real marker position.
    s.display->timerCallback();
    EXPECT_EQ (s.display->getPlaybackPosition(), 0.0) << "nothing plays yet";
    EXPECT_EQ (s.display->getStartModPosition(), -1.0);

    const int note = s.sound->getRootNote();
    s.rig.audio->block (s.rig.block, midiOf ({ { juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0 } }));

    // Further blocks carry the voice away from the sample start, so that its position can be told
    // from the 0 of an idle display.
    for (int i = 0; i < 8; ++i)
        s.rig.audio->block (s.rig.block);

    s.display->timerCallback();
    const double first = s.display->getPlaybackPosition();
    EXPECT_GT (first, 0.0);
    EXPECT_EQ (s.display->getStartModPosition(), 0.0) << "no start modulation: the voice started at the sample start";

    auto image = s.picture();
    // The position is a fraction of the display's width: 0.25 would put the bar at x = 250.
    const int barX = (int) ((double) width * first);
    EXPECT_TRUE (columnHas (image, barX, isOrange)) << "the bar at " << barX;

    // The marker band of a start position of 0 covers x 0 to 10 (not -5 to 5): x 7 is bluer
    // than x 15, where only the blue area lies.
    EXPECT_GT (image.getPixelAt (7, 3).getBlue(), image.getPixelAt (15, 3).getBlue());

    for (int i = 0; i < 8; ++i)
        s.rig.audio->block (s.rig.block);

    s.display->timerCallback();
    EXPECT_GT (s.display->getPlaybackPosition(), first) << "the bar moves on with the voice";

    s.rig.stopAll();
    // Makes sure the voice has really ended, so that the next callback tests the display and not
    // the length of a release.
    ASSERT_EQ (s.rig.sampler->getNumActiveVoices(), 0);
    s.display->timerCallback();
    EXPECT_EQ (s.display->getPlaybackPosition(), 0.0) << "one timer period after the voice ended";
    EXPECT_FALSE (columnHas (s.picture(), barX, isOrange));

    // A voice of another sound moves no bar of this one.
    if (auto* other = s.rig.sampler->getSamplerSound (1))
    {
        // The second sound has a key of its own from the ShownSound constructor, so this note
        // doesn't start the displayed sound too.
        s.rig.audio->block (s.rig.block, midiOf ({ { juce::MidiMessage::noteOn (1, other->getRootNote(), (juce::uint8) 127), 0 } }));
        s.rig.audio->block (s.rig.block);
        s.display->timerCallback();
        EXPECT_EQ (s.display->getPlaybackPosition(), 0.0);
        // Shows that the other sound did start; without this, a position of 0 could just mean that
        // no note played.
        EXPECT_EQ (s.rig.sampler->getLastStartedSound().get(), other);
        s.rig.stopAll();
    }
}

TEST (SamplerSoundWaveform, TheMonolithBadgeShowsOnlyOffTheInterfaceWhereTheAreasHide)
{
    ShownSound s;
    ASSERT_NE (s.display, nullptr);
    // The badge is drawn in this colour, and red lets isRed find its text in the corner of the
    // picture.
    s.display->setColour (3, juce::Colours::red);
    // With the loop off the loop area would be hidden anyway, and the visibility check below would
    // prove nothing about it.
    s.set ({ { SP::LoopEnabled, true } });
    s.display->repaint();

    const juce::Rectangle<int> badge (0, 0, 80, 20);
    EXPECT_TRUE (areaHas (s.picture(), badge, isRed)) << "\"Monolith\" in colour 3";

    s.display->onInterface = true;
    s.display->setSoundToDisplay (s.sound.get());
    // Setting a component to the size it already has triggers no resized(), so the width is
    // changed by one pixel and back to force a new layout in interface mode.
    s.display->setSize (width - 1, height);
    s.display->setSize (width, height);

    EXPECT_FALSE (areaHas (s.picture(), badge, isRed));
    for (int i = 0; i < SamplerSoundWaveform::numAreas; ++i)
        EXPECT_FALSE (s.display->getSampleArea (i)->isVisible()) << "area " << i;

    EXPECT_EQ (s.display->getNumSamplesToShow(), s.sound->getReferenceToSound (0)->getSampleLength())
        << "on the interface the stored length is shown";
}

TEST (SamplerSoundWaveform, AMissingOrPurgedSampleClearsTheDisplayAndAFileOfItsOwnShowsNoBadge)
{
    SamplerRig rig (recordings(), 44100.0);
    ASSERT_NE (rig.sampler, nullptr);

    juce::ValueTree map ("samplemap");
    map.setProperty ("SaveMode", 0, nullptr);

    for (auto* name : { "one.wav", "gone.wav" })
    {
        juce::ValueTree sample ("sample");
        sample.setProperty ("FileName", juce::String ("{PROJECT_FOLDER}") + name, nullptr);
        sample.setProperty ("Root", 60, nullptr);
        sample.setProperty ("LoKey", 60, nullptr);
        sample.setProperty ("HiKey", 60, nullptr);
        map.appendChild (sample, nullptr);
    }

    // Just the first of the two files is written, and before the map is loaded, so the second
    // sound comes up as missing.
    fixtures::writeWavFile (recordings()[0], rig.samples.getChildFile ("one.wav"));
    rig.startWithTree (map);
    rig.settle();
    ASSERT_EQ (rig.sampler->getNumSamplerSounds(), 2);

    ModulatorSamplerSound::Ptr present = rig.sampler->getSamplerSound (0), missing = rig.sampler->getSamplerSound (1);
    ASSERT_TRUE (present->getReferenceToSound (0)->isMissing() == false && missing->getReferenceToSound (0)->isMissing());

    // Declared after the rig, and the window after the display, so they are destroyed in the order
    // window, display, rig, as in ShownSound.
    SamplerSoundWaveform display (rig.sampler);
    display.setColour (3, juce::Colours::red);
    ScopedWindow window (display, width, height);

    display.setSoundToDisplay (present.get());
    EXPECT_EQ (display.getCurrentSound(), present.get());
    EXPECT_EQ (display.getTotalSamples(), recordings()[0].audio.getNumSamples()) << "read through the format registry";
    EXPECT_GT (display.getSampleArea (0)->getWidth(), 0);
    EXPECT_FALSE (areaHas (display.createComponentSnapshot ({ 0, 0, 80, 20 }), { 0, 0, 80, 20 }, isRed)) << "a file of its own: no badge";

    // Covers a missing sound and no sound at all. The cast gives both list entries the same
    // pointer type, which the deduction of the list needs.
    for (auto* shown : { missing.get(), static_cast<ModulatorSamplerSound*> (nullptr) })
    {
        // Fills the display again first, so that each round shows it being cleared and not just
        // still empty from the round before.
        display.setSoundToDisplay (present.get());
        display.setSoundToDisplay (shown);
        EXPECT_EQ (display.getCurrentSound(), nullptr);
        EXPECT_TRUE (display.getThumbnail().isClear());
        EXPECT_EQ (display.getSampleRate(), -1.0);

        for (int i = 0; i < SamplerSoundWaveform::numAreas; ++i)
            EXPECT_EQ (display.getSampleArea (i)->getBounds(), juce::Rectangle<int>()) << "area " << i;
    }

    present->setPurged (true);
    display.setSoundToDisplay (present.get());
    EXPECT_EQ (display.getCurrentSound(), nullptr) << "a purged sound shows nothing";
    present->setPurged (false);
}

TEST (SamplerSoundWaveform, TheTimerReadsTheVoiceStateWhileTheAudioThreadStartsAndStopsVoices)
{
    ShownSound s;
    ASSERT_NE (s.display, nullptr);
    const int numSounds = s.rig.sampler->getNumSamplerSounds();
    ASSERT_GE (numSounds, 2);

    // Collected before the thread starts, so that the audio thread reads a finished list and
    // needn't ask the sampler for its sounds.
    std::vector<int> notes;
    for (int i = 0; i < numSounds; ++i)
        notes.push_back (s.rig.sampler->getSamplerSound (i)->getRootNote());

    std::atomic<bool> done { false };
    std::atomic<int> lastNote { -1 };

    std::thread audio ([&] {
        for (int i = 0; i < 400; ++i)
        {
            // Two steps share a note, on at the even one and off at the odd one. With two sounds,
            // steps 0 and 1 use the first note, 2 and 3 the second, 4 and 5 the first again. The
            // last note-on is at step 398.
            const int note = notes[(size_t) (i / 2) % notes.size()];
            juce::MidiBuffer midi;
            midi.addEvent (i % 2 == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, note), 0);

            if (i % 2 == 0)
                lastNote = note;

            s.rig.audio->block (s.rig.block, midi);
        }

        done = true;
    });

    // What the display and a sound-following owner do on the message thread meanwhile.
    int reads = 0;
    // Holds no ASSERT, since an early return would destroy a thread that has not been joined,
    // which ends the program.
    while (! done)
    {
        s.display->timerCallback();

        // Switches the display to another sound while voices start and stop, so that changing the
        // sound is exercised along with the timer's reads.
        if (auto last = s.rig.sampler->getLastStartedSound(); last != nullptr && last.get() != s.display->getCurrentSound())
            s.display->setSoundToDisplay (last.get());

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        ++reads;
    }

    // From here this thread alone drives the rig, so the last note and the last started sound no
    // longer change and can be compared.
    audio.join();
    // Fails if the audio thread was done before the first callback, in which case nothing would
    // have run side by side.
    EXPECT_GT (reads, 0);

    auto last = s.rig.sampler->getLastStartedSound();
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->getRootNote(), lastNote.load()) << "the sound of the last note-on";

    s.display->setSoundToDisplay (last.get());
    s.rig.stopAll();
    s.display->timerCallback();
    EXPECT_EQ (s.display->getPlaybackPosition(), 0.0);
}
} // namespace samplerSoundWaveformGuiTest
