/*
 * Exercises the wavetable synthesiser from bank loading to rendered audio. Banks are built in
 * memory as value trees, then either written to a temporary folder, where the synth picks one by a
 * one-based index, or handed straight to loadBankFromTree. The fixture makes that folder afresh
 * for each test and deletes it afterwards. Notes run through a render rig, and the tests measure
 * pitch and level, or read the result back through sounds, attributes, slider values and the
 * display call.
 */
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"
#include "tests/vq_modules/synthesisers/WavetableTestHelpers.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_modules/synthesisers/WavetableSynth.h"

#include <gtest/gtest.h>

namespace wavetableSynthTest
{

using namespace ovra;

namespace
{
constexpr double rate = 44100.0;
constexpr int length = test::spectrumSize + 1024;

/** A bank with one sine sound (harmonic h, one table of 2048 samples) per given note. */
juce::ValueTree sineBank (std::initializer_list<int> notes, int h = 1)
{
    juce::ValueTree bank ("bank");
    for (auto n : notes)
        bank.appendChild (test::makeBankChild (test::makeTables (1, 2048, [h] (int, int i) { return test::harmonic (h, i, 2048); }),
                                               1, n),
                          nullptr);
    return bank;
}

// Keeps the order in which the synth holds its sounds, so a comparison checks order as well as
// content. The cast is unchecked, so each sound must be a WavetableSound.
std::vector<int> notesOf (WavetableSynth& s)
{
    std::vector<int> notes;
    for (int i = 0; i < s.getNumSounds(); ++i)
        notes.push_back (static_cast<WavetableSound*> (s.getSound (i).get())->getData().getNoteNumber());
    return notes;
}

struct WavetableSynthFixture : public ::testing::Test
{
    void SetUp() override
    {
        // createTempFile only picks an unused name; the folder exists once createDirectory has
        // run.
        folder = juce::File::createTempFile ("banks");
        folder.createDirectory();
        // Path order, sub-folders included: "a.kjt" < "b/c.kjt" < "b.kjt" is not what sorting by full
        // path gives; "a.kjt", "b.kjt", "sub/c.kjt" is.
        test::writeBank (folder.getChildFile ("sub/c.kjt"), sineBank ({ 64 }));
        // The files are written in the reverse of the expected order, so creation order cannot
        // pass for path order.
        test::writeBank (folder.getChildFile ("b.kjt"), sineBank ({ 62 }));
        test::writeBank (folder.getChildFile ("a.kjt"), sineBank ({ 69, 81 }));
        // This name sorts between "b.kjt" and "sub". Counted as a bank, it would take index 3 and
        // push note 64 to index 4.
        folder.getChildFile ("notes.txt").replaceWithText ("not a bank");
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

TEST_F (WavetableSynthFixture, BanksLoadInPathOrderFromTheFolder)
{
    test::SynthRenderRig rig;
    auto& s = rig.add<WavetableSynth>();
    s.setBankFolder (folder);
    EXPECT_EQ (s.getNumSounds(), 0) << "no bank after construction";

    struct Case { int index; std::vector<int> notes; };
    // Index 1 is the first file. Index 4 is one past the last and comes straight after a loaded
    // bank, so it also shows that the old sounds are removed. The attribute keeps the requested
    // index even when no bank belongs to it.
    const Case cases[] = { { 1, { 69, 81 } }, { 2, { 62 } }, { 3, { 64 } }, { 4, {} }, { 0, {} }, { -1, {} } };

    for (const auto& c : cases)
    {
        s.setAttribute (WavetableSynth::LoadedBankIndex, (float) c.index, juce::dontSendNotification);
        EXPECT_EQ (notesOf (s), c.notes) << c.index;
        EXPECT_FLOAT_EQ (s.getAttribute (WavetableSynth::LoadedBankIndex), (float) c.index);
    }
}

TEST_F (WavetableSynthFixture, SoundsPlayAtTheirRootNotesOnly)
{
    test::SynthRenderRig rig;
    auto& s = rig.add<WavetableSynth>();
    s.setBankFolder (folder);
    s.setAttribute (WavetableSynth::LoadedBankIndex, 1.0f, juce::dontSendNotification);

    // Note 81 is an octave above 69, so its frequency is twice 440 Hz.
    for (const auto& [note, hz] : { std::pair<int, double> { 69, 440.0 }, { 81, 880.0 } })
    {
        rig.noteOn (note);
        const auto out = rig.render (length);
        // At 440 Hz a tolerance of 0.05 Hz is about 0.2 cents, tight enough to catch a small
        // tuning error.
        EXPECT_NEAR (test::peakFrequency (out[0], rate), hz, 0.05) << note;
        EXPECT_EQ (out[0], out[1]);
        rig.noteOff (note);
        // Half a second of rendering lets the released voice end. Otherwise its tail would mix
        // into the next measurement, and the check for no active voices below would fail.
        rig.render ((int) rig.rate / 2);
    }

    rig.noteOn (70); // no sound for this note in the bank
    EXPECT_EQ (s.getNumActiveVoices(), 0);
    EXPECT_LT (test::rms (rig.renderLeft (4096)), 1e-7);
}

TEST (WavetableSynth, TablePositionAndPeaksSetTheLevel)
{
    // Three tables with peaks 0.5, 1 and 0.25. With no modulator the position is 1 (the last
    // table); the table chain picks it, the loudest table plays at full scale.
    juce::ValueTree bank ("bank");
    // The peaks all differ, so the measured level tells which table played and whether the tables
    // were scaled together or one by one.
    const float peaks[] = { 0.5f, 1.0f, 0.25f };
    bank.appendChild (test::makeBankChild (test::makeTables (3, 512, [&] (int j, int i) { return peaks[j] * test::harmonic (1, i, 512); }), 3, 69),
                      nullptr);

    test::SynthRenderRig rig;
    auto& s = rig.add<WavetableSynth>();
    EXPECT_TRUE (s.loadBankFromTree (bank, "test").isEmpty());

    rig.noteOn (69);
    const auto x = rig.renderLeft (length);
    // The first 4096 samples are left out, so the onset of the note does not count towards the
    // level.
    const std::vector<float> settled (x.begin() + 4096, x.end());
    // A sine of peak 0.25 has an RMS of about 0.177. The first table would give 0.354, and a last
    // table scaled to its own peak 0.707.
    EXPECT_NEAR (test::rms (settled) / s.getGain(), 0.25 / std::sqrt (2.0), 1e-3);
}

TEST (WavetableSynth, UnplayableSoundsAreSkippedWithTheirReasons)
{
    juce::ValueTree bank ("bank");
    // One table of 64 samples; the children below reuse it and differ in the amount they state.
    const auto sine = test::makeTables (1, 64, [] (int, int i) { return test::harmonic (1, i, 64); });
    bank.appendChild (test::makeBankChild (sine, 65, 60), nullptr);                                // too many tables
    bank.appendChild (test::makeBankChild (sine, 0, 61), nullptr);                                 // none
    bank.appendChild (test::makeBankChild ({ 0.1f, 0.2f }, 4, 62), nullptr);                       // short data
    bank.appendChild (test::makeBankChild (std::vector<float> (64, 0.0f), 1, 63), nullptr);         // silent
    bank.appendChild (test::makeBankChild (sine, 1, 64), nullptr);                                 // fine

    test::SynthRenderRig rig;
    auto& s = rig.add<WavetableSynth>();
    const auto problems = s.loadBankFromTree (bank, "broken");

    EXPECT_EQ (problems.size(), 4) << problems.joinIntoString ("\n");
    // A rejected child does not stop the load: the good one comes last and is still added.
    EXPECT_EQ (notesOf (s), (std::vector<int> { 64 }));

    rig.noteOn (64);
    const auto x = rig.renderLeft (8192);
    EXPECT_TRUE (std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v) && std::abs (v) <= 1.0f; }));
    // Silence would pass the range check above, so a minimum level is needed as well.
    EXPECT_GT (test::rms (x), 0.01);
}

TEST_F (WavetableSynthFixture, StateRestoresTheBankTheGainTableAndHqMode)
{
    test::SynthRenderRig rig;
    auto& s = rig.add<WavetableSynth>();
    s.setBankFolder (folder);
    s.setAttribute (WavetableSynth::LoadedBankIndex, 2.0f, juce::dontSendNotification);
    s.setAttribute (WavetableSynth::HqMode, 0.99f, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (s.getAttribute (WavetableSynth::HqMode), 0.0f) << "only exactly 1 switches it on";
    s.setAttribute (WavetableSynth::HqMode, 1.0f, juce::dontSendNotification);
    // Only slider 64 is changed. Its neighbour 63 is read back later and has to keep 1, which
    // shows that the values return to their own places.
    s.getSliderPackData (0)->setValue (64, 0.5f, juce::dontSendNotification);

    EXPECT_EQ (s.getNumChildProcessors(), 5);
    EXPECT_EQ (s.getChildProcessor (WavetableSynth::TableIndexModulation)->getId(), "Table Index");
    EXPECT_FLOAT_EQ (s.getAttribute (6), -1.0f);

    const auto stored = s.exportAsValueTree();
    auto& copy = rig.add<WavetableSynth> ("copy");
    // The folder is set before the restore, so that the stored index 2 can lead to "b.kjt" and its
    // note 62.
    copy.setBankFolder (folder);
    copy.restoreFromValueTree (stored);

    EXPECT_EQ (notesOf (copy), (std::vector<int> { 62 }));
    EXPECT_FLOAT_EQ (copy.getAttribute (WavetableSynth::HqMode), 1.0f);
    EXPECT_FLOAT_EQ (copy.getSliderPackData (0)->getValue (64), 0.5f);
    EXPECT_FLOAT_EQ (copy.getSliderPackData (0)->getValue (63), 1.0f);
}

TEST_F (WavetableSynthFixture, DisplayShowsTheTableOfTheLastStartedVoice)
{
    test::SynthRenderRig rig;
    auto& s = rig.add<WavetableSynth>();
    s.setBankFolder (folder);

    const float* table = nullptr;
    // Starts at -1, so the 0 expected below proves that the call wrote the count.
    int count = -1;
    float normalise = 0.0f;
    s.getWaveformValues (0, &table, count, normalise);
    EXPECT_EQ (count, 0);

    s.setAttribute (WavetableSynth::LoadedBankIndex, 1.0f, juce::dontSendNotification);
    rig.noteOn (69);
    rig.render (2048);
    EXPECT_TRUE (s.isUpdatePending());

    s.getWaveformValues (0, &table, count, normalise);
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (count, 2048);
    EXPECT_NEAR (table[512], 1.0f, 1e-5f) << "normalised sine table, peak at a quarter";

    // Reloading the bank while the display holds the old table keeps that table alive, also once
    // no voice plays it any more.
    rig.noteOff (69);
    rig.render ((int) rig.rate);
    EXPECT_EQ (s.getNumActiveVoices(), 0);
    s.setAttribute (WavetableSynth::LoadedBankIndex, 1.0f, juce::dontSendNotification);
    // Reads through the pointer fetched before the reload. Calling getWaveformValues again here
    // would replace it and no longer test how long the old table lives.
    EXPECT_NEAR (table[512], 1.0f, 1e-5f);
}
} // namespace wavetableSynthTest
