#include "tests/vq_modules/midi_processors/hardcoded/HardcodedTestRig.h"

#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "tests/support/MessageLoop.h"
#include "vq_core/events/EventIdHandler.h"
#include "vq_modules/midi_processors/hardcoded/Arpeggiator.h"

#include <thread>

namespace ArpeggiatorTest
{
using namespace ovra;
using namespace ovra::test;
using namespace ovra::test::builtin;

constexpr int arpeggiatorIndex = 10;

struct ArpRig : public HardcodedRig
{
    explicit ArpRig (int maxBlock = blockSize) : HardcodedRig (arpeggiatorIndex, maxBlock) {}

    Arpeggiator& arp() const { return *dynamic_cast<Arpeggiator*> (processor); }

    /** One block for the all-notes-off that creating or switching asked for, then the messages at
        times from the start of the next block; the events rendered from then on are kept. */
    void play (juce::int64 duration, std::vector<std::pair<juce::int64, juce::MidiMessage>> messages = {})
    {
        block();
        rendered.clear();
        origin = now;

        for (auto& m : messages)
            m.first += origin;

        renderUntil (origin + duration, messages);
    }

    /** Times relative to the start of play. */
    juce::int64 origin = 0;

    void setPack (int pack, std::initializer_list<float> values)
    {
        auto* d = arp().getSliderPackData (pack);
        int i = 0;

        for (auto v : values)
            d->setValue (i++, v, juce::dontSendNotification);
    }

    /** The arpeggio's notes (artificial note-ons). */
    std::vector<RenderedEvent> steps() const
    {
        auto list = events ([] (const OvraEvent& e) { return e.isNoteOn() && e.isArtificial(); });

        for (auto& e : list)
            e.time -= origin;

        return list;
    }

    juce::Array<int> stepNotes (size_t count) const
    {
        juce::Array<int> notes;

        for (auto& s : steps())
            if ((size_t) notes.size() < count)
                notes.add (s.event.getNoteNumber());

        return notes;
    }

    /** The time of the note-off that ends the note of that id, or -1. */
    juce::int64 noteOffTime (int id) const
    {
        for (auto& r : rendered)
            if (r.event.isNoteOff() && (int) r.event.getEventId() == id)
                return r.time - origin;

        return -1;
    }
};

// A scheduled note-off on the audio thread lands its delay minus one block after the step.
constexpr double offDelayCorrection = HardcodedRig::blockSize;
constexpr double rasterTolerance = 16.0;

TEST (Arpeggiator, StepsFollowTheTempoTheShuffleAndTheShortestStep)
{
    struct Case
    {
        float speed, shuffle;
        double first, second;
    };

    // 120 bpm: "1/16" is 0.125 s; shuffle 1 makes 0.1875 and 0.0625; "1/64T" is held at 0.04 s; a
    // speed below 0 counts as "1/4".
    const Case cases[] = { { 11, 0, 0.125, 0.125 }, { 11, 1, 0.1875, 0.0625 }, { 18, 0, 0.04, 0.04 }, { -1, 0, 0.5, 0.5 } };

    for (const auto& c : cases)
    {
        ArpRig r;
        r.set ("SpeedKnob", c.speed);
        r.set ("Shuffle", c.shuffle);
        r.play (3 * 44100, { { 0, on (60) } });

        const auto s = r.steps();
        ASSERT_GE (s.size(), 5u) << c.speed;

        for (size_t i = 1; i < 5; ++i)
        {
            const double expected = (i % 2 == 1 ? c.first : c.second) * HardcodedRig::sampleRate;
            EXPECT_NEAR ((double) (s[i].time - s[i - 1].time), expected, rasterTolerance) << c.speed << " " << c.shuffle << " step " << i;
        }
    }
}

// Ten minutes of host time: every step stays within the raster of its exact musical time (the
// rounding of one step does not carry into the next), and every block size plays the same notes.
TEST (Arpeggiator, StepsKeepTheHostsMusicalTimeOverTenMinutesAtEveryBlockSize)
{
    struct Case
    {
        float speed;
        double beats;
        float shuffle;
    };

    // "1/16" is a quarter beat, "1/8T" a third, "1/32" an eighth; "1/64T" is held at the shortest
    // step, 0.04 s (0.08 beats at 120 bpm). The short steps put two to four steps, the first ones
    // among them, into one block of 4096.
    const Case cases[] = { { 11, 0.25, 0.0f },      { 11, 0.25, 0.5f },  { 11, 0.25, 1.0f },
                           { 9, 1.0 / 3.0, 0.0f }, { 9, 1.0 / 3.0, 1.0f }, { 14, 0.125, 0.5f },
                           { 18, 0.08, 0.0f },      { 18, 0.08, 1.0f } };
    // Ten minutes at every block size from 64 on; one minute at the smallest blocks, whose
    // millions of blocks would take minutes of test time (the rounding adds up the same way).
    const int blockSizes[] = { 1, 7, 64, 512, 4096 };
    const juce::int64 keyTime = 100;
    // A sanitizer build plays a tenth of the time (half an hour of test time otherwise, close to
    // the entry's limit); a rounding that carried would still leave the raster within dozens of steps.
    const double timeScale = ovra::test::sanitizerBuild ? 0.1 : 1.0;

    for (const auto& c : cases)
    {
        juce::Array<int> firstNotes;

        for (int bs : blockSizes)
        {
            const juce::int64 duration = (juce::int64) ((bs < 64 ? 60.0 : 600.0) * timeScale * HardcodedRig::sampleRate);
            ArpRig r (4096);
            r.blockLength = bs;
            r.set ("SpeedKnob", c.speed);
            r.set ("Shuffle", c.shuffle);
            r.set ("OctaveRange", 1);
            r.play (duration, { { keyTime, on (60) }, { keyTime, on (64) }, { keyTime, on (67) } });

            // The last block may run past the duration: only the steps inside it count.
            auto s = r.steps();
            s.erase (std::remove_if (s.begin(), s.end(), [&] (const RenderedEvent& e) { return e.time >= duration - 8; }), s.end());

            const double step = 0.5 * c.beats * HardcodedRig::sampleRate; // 120 bpm
            ASSERT_GT (s.size(), (size_t) (duration / (2.0 * step))) << bs;

            // The sequence starts where the engine placed the key (its event raster, at most 7
            // samples early at blocks that are no multiple of 8); each later step keeps its exact
            // time from there, within the raster.
            double exact = (double) s.front().time;
            double worst = 0.0;
            size_t worstIndex = 0;

            for (size_t i = 0; i < s.size(); ++i)
            {
                const double d = std::abs ((double) s[i].time - exact);

                if (d > worst)
                {
                    worst = d;
                    worstIndex = i;
                }

                exact += (i % 2 == 0 ? 1.0 + c.shuffle / 2.0 : 1.0 - c.shuffle / 2.0) * step;
            }

            EXPECT_LT (worst, 8.0) << "speed " << c.speed << " shuffle " << c.shuffle << " block " << bs << " step " << worstIndex << " at " << s[worstIndex].time;

            juce::Array<int> notes;

            for (auto& e : s)
                notes.add (e.event.getNoteNumber());

            // The shorter runs play the start of the longer ones.
            for (int i = 0; i < juce::jmin (notes.size(), firstNotes.size()); ++i)
                ASSERT_EQ (notes[i], firstNotes[i]) << "speed " << c.speed << " shuffle " << c.shuffle << " block " << bs << " step " << i;

            if (notes.size() > firstNotes.size())
                firstNotes = notes;
        }
    }
}

// A key pressed in the very first block after the arpeggiator came in plays its first step there.
TEST (Arpeggiator, AKeyInTheFirstBlockAfterInsertionPlaysItsFirstStep)
{
    for (int bs : { 64, 512 })
    {
        ArpRig r (512);
        r.blockLength = bs;
        r.renderUntil (bs, { { 10, on (60) } });

        const auto s = r.steps();
        ASSERT_FALSE (s.empty()) << bs;
        EXPECT_EQ (s.front().event.getNoteNumber(), 60);
        EXPECT_LT (s.front().time, 16) << bs;
    }
}

TEST (Arpeggiator, OctaveRangeAndDirectionsWalkTheSequence)
{
    struct Case
    {
        const char* what;
        float octave, direction, sortKeys;
        std::vector<int> keys;
        juce::Array<int> expected;
    };

    // The first step sounds at the first key, before the others of the block are held.
    const Case cases[] = {
        { "octave 1", 1, 1, 0, { 60, 64 }, { 60, 64, 72, 76, 60 } },
        { "octave -1", -1, 1, 0, { 60, 64 }, { 60, 64, 48, 52, 60 } },
        { "up-down", 0, 3, 0, { 60, 64, 67 }, { 60, 64, 67, 64, 60, 64, 67 } },
        { "down", 0, 2, 0, { 60, 64, 67 }, { 60, 67, 64, 60, 67 } },
        { "pressing order", 0, 1, 0, { 67, 60, 64 }, { 67, 60, 64, 67, 60, 64 } },
        { "sorted keys", 0, 1, 1, { 67, 60, 64 }, { 67, 64, 67, 60, 64, 67, 60 } },
    };

    for (const auto& c : cases)
    {
        ArpRig r;
        r.set ("OctaveRange", c.octave);
        r.set ("SequenceComboBox", c.direction);
        r.set ("SortKeysButton", c.sortKeys);

        std::vector<std::pair<juce::int64, juce::MidiMessage>> keys;

        for (int k : c.keys)
            keys.push_back ({ 0, on (k) });

        r.play (2 * 44100, keys);
        EXPECT_EQ (r.stepNotes ((size_t) c.expected.size()), c.expected) << c.what;
    }
}

TEST (Arpeggiator, StrideWalksThePacksAndStepResetReturnsToTheStart)
{
    struct Case
    {
        float stride, stepReset;
        juce::Array<int> expected;
    };

    // The semitone pack is 0 1 2 3, so each note tells its step.
    const Case cases[] = { { 1, 0, { 60, 61, 62, 63, 60 } }, { -1, 0, { 60, 63, 62, 61, 60 } }, { 1, 2, { 60, 61, 60, 61, 60 } } };

    for (const auto& c : cases)
    {
        ArpRig r;
        r.setPack (0, { 0, 1, 2, 3 });
        r.set ("StepSkipSlider", c.stride);
        r.set ("StepReset", c.stepReset);
        r.play (2 * 44100, { { 0, on (60) } });
        EXPECT_EQ (r.stepNotes (5), c.expected) << c.stride << " " << c.stepReset;
    }
}

TEST (Arpeggiator, TiedStepsHoldTheNoteIntoTheNextStep)
{
    const double step = 0.125 * HardcodedRig::sampleRate;

    struct Case
    {
        std::initializer_list<float> lengths;
        int expectedNotes;      ///< note-ons within the first four steps
        double expectedLength;  ///< of the first note, in steps
    };

    // 75 %: each step plays 75 % of it; a tied step plays on through the next untied step; a tied
    // step followed by a rest ends after its own length.
    const Case cases[] = { { { 75, 75, 75, 75 }, 4, 0.75 }, { { 100, 75, 75, 75 }, 3, 1.75 }, { { 100, 0, 75, 75 }, 3, 1.0 } };

    for (const auto& c : cases)
    {
        ArpRig r;
        r.setPack (2, c.lengths);
        r.play ((juce::int64) (4.5 * step), { { 0, on (60) } });

        auto s = r.steps();
        ASSERT_FALSE (s.empty());
        int within = 0;

        for (auto& e : s)
            if ((double) e.time < 3.9 * step)
                ++within;

        EXPECT_EQ (within, c.expectedNotes);

        const auto offTime = r.noteOffTime (s[0].event.getEventId());
        ASSERT_GE (offTime, 0);
        EXPECT_NEAR ((double) (offTime - s[0].time), c.expectedLength * step - offDelayCorrection, rasterTolerance) << c.expectedLength;
    }
}

TEST (Arpeggiator, InMpeModeTheChannelsExpressionFollowsEachNote)
{
    ArpRig r;
    auto* mpe = dynamic_cast<MidiControllerAutomationHandler::MPEData*> (r.mc.getMpeConnections());
    ASSERT_NE (mpe, nullptr);
    mpe->setMpeMode (true);
    r.play (44100, { { 0, on (60, 100, 5) }, { 1024, juce::MidiMessage::pitchWheel (5, 10000) } });

    const auto s = r.steps();
    ASSERT_GE (s.size(), 2u);

    for (auto& step : s)
        EXPECT_EQ (step.event.getChannel(), 5);

    // After the second step's note: controller 74 = 64, the bend 10000 (16 + 78 x 128), pressure 0.
    std::vector<OvraEvent> after;

    for (auto& e : r.rendered)
        if (e.time - r.origin == s[1].time && ! e.event.isNoteOn() && e.event.getChannel() == 5)
            after.push_back (e.event);

    ASSERT_EQ (after.size(), 3u);
    EXPECT_TRUE (after[0].isController());
    EXPECT_EQ (after[0].getControllerNumber(), 74);
    EXPECT_EQ (after[0].getControllerValue(), 64);
    EXPECT_TRUE (after[1].isPitchWheel());
    EXPECT_EQ (after[1].getNoteNumber(), 16);
    EXPECT_EQ (after[1].getVelocity(), 78);
    EXPECT_TRUE (after[2].isAftertouch());
    EXPECT_EQ (after[2].getNoteNumber(), 0);
    EXPECT_EQ (after[2].getVelocity(), 0);

    mpe->setMpeMode (false);
}

TEST (Arpeggiator, OutputChannelLetsTheKeysThroughAndPlaysOnItsChannel)
{
    ArpRig r;
    r.set ("OutputChannelSelector", 4.0f); // channel 3
    r.play (44100 / 2, { { 0, on (60) } });

    const auto keys = r.events ([] (const OvraEvent& e) { return e.isNoteOn() && ! e.isArtificial(); });
    ASSERT_EQ (keys.size(), 1u);

    for (auto& s : r.steps())
        EXPECT_EQ (s.event.getChannel(), 3);

    ArpRig dropped;
    dropped.play (44100 / 2, { { 0, on (60) } });
    EXPECT_TRUE (dropped.events ([] (const OvraEvent& e) { return e.isNoteOn() && ! e.isArtificial(); }).empty());
}

TEST (Arpeggiator, ReleasingTheLastKeyStopsTheTimerAndEndsTheNotes)
{
    ArpRig r;
    r.setPack (2, { 100, 100, 100, 100 }); // tied: the note is still pending at the release
    r.play (20000, { { 0, on (60) }, { 12000, off (60) } });
    EXPECT_FALSE (r.arp().isPlaying());
    EXPECT_FALSE (r.arp().getSynthObject().isTimerRunning());

    const auto count = r.steps().size();
    r.renderUntil (r.now + 44100);
    EXPECT_EQ (r.steps().size(), count);
    EXPECT_EQ (r.mc.synth->getNumActiveVoices(), 0);

    for (auto& s : r.steps())
        EXPECT_GE (r.noteOffTime (s.event.getEventId()), 0);
}

TEST (Arpeggiator, ChordNotesEndThroughTheirOwnIdsAcrossTheIdWrap)
{
    ArpRig r;
    r.set ("SequenceComboBox", 6.0f); // chords

    // The next ids run over 65535, so the chord's ids are no ascending range.
    auto& ids = r.mc.getEventHandler();

    while (ids.takeNextEventId() != 65533)
    {
    }

    r.play (30000, { { 0, on (60) }, { 0, on (64) }, { 0, on (67) }, { 20000, off (60) }, { 20000, off (64) }, { 20000, off (67) } });
    r.renderUntil (r.now + 4096);

    const auto s = r.steps();
    ASSERT_GE (s.size(), 6u);

    for (auto& e : s)
        EXPECT_GE (r.noteOffTime (e.event.getEventId()), 0) << (int) e.event.getEventId();

    EXPECT_EQ (r.mc.synth->getNumActiveVoices(), 0);
}

TEST (Arpeggiator, HoldKeepsReleasedKeysUntilItGoesOff)
{
    ArpRig r;
    r.set ("Hold", 1.0f);
    r.play (12000, { { 0, on (60) }, { 0, on (64) }, { 2000, off (60) }, { 2000, off (64) } });
    EXPECT_TRUE (r.arp().isPlaying());
    EXPECT_EQ (r.arp().getNumHeldKeys(), 2);

    r.set ("Hold", 0.0f);
    EXPECT_FALSE (r.arp().isPlaying());
    EXPECT_EQ (r.arp().getNumHeldKeys(), 0);
}

TEST (Arpeggiator, TheInterfaceAndAllComponentValuesRoundTrip)
{
    ArpRig r;
    auto* content = r.processor->getContent();
    ASSERT_EQ (content->getNumComponents(), 28);
    EXPECT_EQ (content->getContentWidth(), 800);
    EXPECT_EQ (content->getContentHeight(), 550);
    EXPECT_EQ (content->getComponent (20)->getName().toString(), "Hold");
    EXPECT_EQ (content->getComponent (21)->getName().toString(), "NoteLabel");
    EXPECT_EQ ((int) content->getComponent (21)->getScriptObjectPropertyById ("y"), 10);
    EXPECT_EQ (r.processor->getNumParameters(), 16);

    const std::pair<const char*, float> changes[] = { { "BypassButton", 0 }, { "NumStepSlider", 6 }, { "StepReset", 3 },
                                                      { "StepSkipSlider", -2 }, { "SortKeysButton", 1 }, { "SpeedKnob", 8 },
                                                      { "SequenceComboBox", 3 }, { "OctaveRange", 2 }, { "Shuffle", 0.25f },
                                                      { "EnableTie", 0 }, { "ChannelSelector", 3 }, { "OutputChannelSelector", 5 },
                                                      { "MPEStartChannel", 4 }, { "MPEEndChannel", 9 }, { "Hold", 1 } };

    for (auto& c : changes)
        r.set (c.first, c.second);

    r.setPack (0, { -3, 5, 0, 12, 1, 2 });
    r.setPack (1, { 10, 20, 30, 40, 50, 60 });
    r.setPack (2, { 25, 50, 0, 100, 75, 75 });

    const auto state = r.processor->exportAsValueTree();

    ArpRig restored;
    restored.processor->restoreFromValueTree (state);

    auto* other = restored.processor->getContent();
    ASSERT_EQ (other->getNumComponents(), 28);

    for (int i = 0; i < 28; ++i)
    {
        const auto a = content->getComponent (i)->getValue();
        const auto b = other->getComponent (i)->getValue();

        if (a.isString())
        {
            EXPECT_EQ (b.toString(), a.toString()) << i;
        }
        else if (a.isArray())
        {
            ASSERT_TRUE (b.isArray()) << i;
            ASSERT_EQ (b.size(), a.size()) << i;

            for (int j = 0; j < a.size(); ++j)
                EXPECT_EQ ((double) b[j], (double) a[j]) << i << " " << j;
        }
        else
            EXPECT_EQ ((double) b, (double) a) << content->getComponent (i)->getName().toString();
    }

    for (int pack = 0; pack < 3; ++pack)
    {
        auto* a = r.arp().getSliderPackData (pack);
        auto* b = restored.arp().getSliderPackData (pack);
        ASSERT_EQ (b->getNumSliders(), 6);

        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (b->getValue (i), a->getValue (i)) << pack << " " << i;
    }
}

ScriptingApi::Content::ScriptSliderPack* packComponent (const ArpRig& r, const char* name)
{
    return dynamic_cast<ScriptingApi::Content::ScriptSliderPack*> (r.component (name));
}

TEST (Arpeggiator, TheStepsPlayThePackComponentsCurrentData)
{
    ArpRig r;
    const char* names[] = { "SemiToneSliderPack", "VelocitySliderPack", "LengthSliderPack" };

    // The processor's packs are the data its components show.
    for (int pack = 0; pack < 3; ++pack)
    {
        auto* c = packComponent (r, names[pack]);
        ASSERT_NE (c, nullptr);
        EXPECT_EQ (r.arp().getSliderPackData (pack), c->getSliderPackData()) << pack;
    }

    // A pack edited through its component plays.
    auto* semitones = packComponent (r, "SemiToneSliderPack");
    semitones->setValue (juce::Array<juce::var> { 0, 7, 12, 5 });
    packComponent (r, "VelocitySliderPack")->setSliderAtIndex (1, 33.0);

    // Connected to another processor's pack, the component's current data is what the steps read
    // (and what the processor offers): a second, bypassed arpeggiator's semitones.
    auto* chain = r.mc.synth->getMidiProcessorChain();
    auto* second = chain->getFactoryType()->createProcessor (arpeggiatorIndex, "Second");
    ASSERT_NE (second, nullptr);
    chain->getHandler()->add (second, nullptr);
    second->setBypassed (true, juce::dontSendNotification);
    auto* secondPacks = dynamic_cast<SliderPackProcessor*> (second);

    r.play (44100 / 2, { { 0, on (60) } });
    EXPECT_EQ (r.stepNotes (4), (juce::Array<int> { 60, 67, 72, 65 }));

    const auto s = r.steps();
    ASSERT_GE (s.size(), 2u);
    EXPECT_EQ (s[0].event.getVelocity(), 127);
    EXPECT_EQ (s[1].event.getVelocity(), 33);

    auto* secondSemitones = secondPacks->getSliderPackData (0);
    ASSERT_NE (secondSemitones, nullptr);

    for (int i = 0; i < 4; ++i)
        secondSemitones->setValue (i, (float) (-i), juce::dontSendNotification);

    semitones->setScriptObjectProperty ("processorId", "Second");
    ASSERT_TRUE (semitones->usesOtherData());
    EXPECT_EQ (r.arp().getSliderPackData (0), secondSemitones);

    r.play (44100 / 2, { { 0, off (60) }, { 2048, on (60) } });
    EXPECT_EQ (r.stepNotes (4), (juce::Array<int> { 60, 59, 58, 57 }));
}

TEST (Arpeggiator, TheInterfaceRoutinesReadTheLengthPackAndPlaceCaptions)
{
    {
        // An empty length pack: the next step counts as empty and nothing plays.
        ArpRig r;
        auto* lengths = packComponent (r, "LengthSliderPack");
        lengths->setValue (juce::Array<juce::var>());
        ASSERT_EQ (lengths->getNumSliders(), 0);
        EXPECT_EQ (lengths->getSliderValueAt (0), 0.0);
        EXPECT_TRUE (r.arp().isNextStepEmpty());
        r.play (44100 / 2, { { 0, on (60) } });
        EXPECT_TRUE (r.steps().empty());
        EXPECT_TRUE (r.arp().isPlaying());
    }

    struct Case
    {
        std::initializer_list<float> lengths;
        bool nextEmpty;
    };

    // Eight steps, stride -3: from step 1 the next step is 6 (a plain remainder would give -2, a
    // missing stride 2). Only index 6 differs from the rest.
    const Case cases[] = { { { 75, 75, 75, 75, 75, 75, 0, 75 }, true }, { { 0, 0, 0, 0, 0, 0, 75, 0 }, false } };

    for (const auto& c : cases)
    {
        ArpRig r;
        r.set ("NumStepSlider", 8);
        r.setPack (2, c.lengths);
        r.set ("StepSkipSlider", -3);
        r.play (HardcodedRig::blockSize, { { 0, on (60) } });

        for (int i = 0; i < 400 && r.arp().getCurrentStep() != 1; ++i)
            r.block();

        ASSERT_EQ (r.arp().getCurrentStep(), 1);
        EXPECT_EQ (r.arp().isNextStepEmpty(), c.nextEmpty) << c.nextEmpty;
        EXPECT_FALSE (r.arp().isTiedStep()) << "the tie needs a length of exactly 100";
        r.setPack (2, { 100, 100 });
        EXPECT_TRUE (r.arp().isTiedStep());
        r.set ("EnableTie", 0);
        EXPECT_FALSE (r.arp().isTiedStep());
    }

    {
        // A caption for the bypass button (at y 10) stands 20 above it; only while building.
        ArpRig r;
        auto* content = r.processor->getContent();
        auto* target = r.component ("BypassButton");
        ASSERT_EQ ((int) target->getScriptObjectPropertyById ("y"), 10);

        r.arp().addCaption ("Late", "Late", target);
        EXPECT_EQ (r.component ("Late"), nullptr);

        content->beginInitialization();
        r.arp().addCaption ("Probe", "Bypass Caption", target);
        content->endInitialization();

        auto* label = r.component ("Probe");
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getObjectName().toString(), "ScriptLabel");

        const std::pair<const char*, juce::var> expected[] = { { "x", 0 },           { "y", -10 },
                                                               { "width", 74 },      { "height", 20 },
                                                               { "text", "Bypass Caption" }, { "alignment", "left" },
                                                               { "saveInPreset", false }, { "fontName", "Oxygen" },
                                                               { "fontStyle", "Bold" },   { "editable", false },
                                                               { "multiline", false } };

        for (const auto& e : expected)
            EXPECT_EQ (label->getScriptObjectPropertyById (e.first).toString(), e.second.toString()) << e.first;
    }
}

TEST (Arpeggiator, ControlChangesWhileTheAudioThreadPlaysAreSafe)
{
    // The interface changes controls (and so the working state) while the host's audio thread
    // plays keys through the arpeggiator; run under ThreadSanitizer this shows any race.
    ArpRig r;
    std::atomic<int> blocks { 0 };

    std::thread host ([&]
                      {
                          for (int round = 0; round < 300; ++round)
                          {
                              juce::MidiBuffer midi;
                              midi.addEvent (on (48 + round % 24), 0);
                              midi.addEvent (off (48 + (round + 12) % 24), 256);
                              midi.addEvent (juce::MidiMessage::pitchWheel (1, 4000 + round), 300);
                              r.at.block (HardcodedRig::blockSize, midi);
                              blocks.store (round + 1);
                          }
                      });

    const std::pair<const char*, float> changes[] = { { "SequenceComboBox", 5 }, { "Hold", 1 }, { "OctaveRange", 2 }, { "Hold", 0 },
                                                      { "ResetButton", 1 },      { "NumStepSlider", 7 }, { "SequenceComboBox", 6 },
                                                      { "ChannelSelector", 2 },  { "ChannelSelector", 1 }, { "SpeedKnob", 18 } };

    for (int i = 0; blocks.load() < 300; ++i)
        r.set (changes[i % 10].first, changes[i % 10].second);

    host.join();
    EXPECT_EQ (blocks.load(), 300);
}
} // namespace ArpeggiatorTest
