#include "vq_modules/modulators/voicestart/ArrayStartValue.h"
#include "vq_modules/modulators/voicestart/ConstantStartValue.h"
#include "vq_modules/modulators/voicestart/KeyStartValue.h"
#include "vq_modules/modulators/voicestart/RandomStartValue.h"
#include "vq_modules/modulators/voicestart/VelocityStartValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovra
{
namespace voiceStartValuesTest
{

OvraEvent noteOn (int note, int velocity)
{
    return OvraEvent (OvraEvent::Type::NoteOn, (juce::uint8) note, (juce::uint8) velocity, 1);
}

void setLine (Table& t, float y0, float y1)
{
    juce::Array<Table::CurvePoint> points;
    points.add ({ 0.0f, y0, 0.5f });
    points.add ({ 1.0f, y1, 0.5f });
    t.setCurvePoints (points);
    t.fillLookUpTable();
}

TEST (ConstantStartValue, GainChainsGetZeroOthersOne)
{
    EXPECT_EQ (ConstantStartValue::compute (0), 0.0f);
    EXPECT_EQ (ConstantStartValue::compute (1), 1.0f);
    EXPECT_EQ (ConstantStartValue::compute (2), 1.0f);
}

TEST (VelocityStartValue, Values)
{
    struct Case { const char* name; bool inverted, decibels; int velocity; float expected; };

    const Case cases[] = {
        { "full", false, false, 127, 1.0f },
        { "zero", false, false, 0, 0.0f },
        { "inverted full", true, false, 127, 0.0f },
        { "dB full", false, true, 127, 1.0f },
        { "dB 64", false, true, 64, std::pow (10.0f, (64.0f / 127.0f * 100.0f - 100.0f) * 0.05f) },
        { "dB zero", false, true, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        VelocityStartValue v;
        v.setAttribute (VelocityStartValue::Inverted, c.inverted ? 1.0f : 0.0f);
        v.setAttribute (VelocityStartValue::DecibelMode, c.decibels ? 1.0f : 0.0f);
        const auto r = v.compute (noteOn (60, c.velocity));
        EXPECT_FLOAT_EQ (r.value, c.expected) << c.name;
        EXPECT_FALSE (r.hasTablePosition()) << c.name;
    }
}

TEST (VelocityStartValue, SwitchThresholdsAndTableReading)
{
    VelocityStartValue v;
    v.setAttribute (VelocityStartValue::Inverted, 0.9f);
    v.setAttribute (VelocityStartValue::UseTable, 0.9f);
    v.setAttribute (VelocityStartValue::DecibelMode, 0.5f);
    EXPECT_EQ (v.getAttribute (VelocityStartValue::Inverted), 0.0f);
    EXPECT_EQ (v.getAttribute (VelocityStartValue::UseTable), 0.0f);
    EXPECT_EQ (v.getAttribute (VelocityStartValue::DecibelMode), 1.0f);
    EXPECT_EQ (v.getAttribute (7), 0.0f);

    // Inverted through the table: read at int((1 - 100/127) × 127), ruler at 100 / 127.
    v.setAttribute (VelocityStartValue::DecibelMode, 0.0f);
    v.setAttribute (VelocityStartValue::Inverted, 1.0f);
    v.setAttribute (VelocityStartValue::UseTable, 1.0f);
    setLine (v.getTable(), 1.0f, 0.0f);
    const auto r = v.compute (noteOn (60, 100));
    EXPECT_EQ (r.value, v.getTable().getTableValue ((int) ((1.0f - 100.0f / 127.0f) * 127.0f)));
    EXPECT_FLOAT_EQ (r.tablePosition, 100.0f / 127.0f);
    EXPECT_EQ (v.getTable().getXValueText (0.5f), "64");
}

TEST (VelocityStartValue, StoredState)
{
    VelocityStartValue v;
    juce::ValueTree off ("Processor");
    v.exportProperties (off);
    EXPECT_FALSE (off.hasProperty (VelocityStartValue::tableKey)); // written only while used

    v.setAttribute (VelocityStartValue::UseTable, 1.0f);
    v.setAttribute (VelocityStartValue::Inverted, 1.0f);
    setLine (v.getTable(), 0.3f, 0.7f);
    juce::ValueTree on ("Processor");
    v.exportProperties (on);
    EXPECT_EQ (on.getPropertyName (0).toString(), "UseTable");

    VelocityStartValue copy;
    copy.restoreProperties (on);
    EXPECT_EQ (copy.getAttribute (VelocityStartValue::Inverted), 1.0f);
    EXPECT_EQ (copy.getTable().getCurvePoints(), v.getTable().getCurvePoints());

    copy.restoreProperties (juce::ValueTree ("Processor"));
    for (int i = 0; i < VelocityStartValue::numAttributes; ++i)
        EXPECT_EQ (copy.getAttribute (i), 0.0f) << i;
}

TEST (KeyStartValue, ModesTablesAndUnknownModes)
{
    KeyStartValue k;
    k.getKeyTable().getWritePointer()[60] = 0.25f;
    setLine (k.getNumberTable(), 0.0f, 1.0f);

    EXPECT_EQ (k.compute (noteOn (60, 1)).value, 0.25f);
    EXPECT_FALSE (k.compute (noteOn (60, 1)).hasTablePosition());
    EXPECT_EQ (k.getTable (2), k.getTable (0));

    k.setAttribute (KeyStartValue::KeyMode, 1.7f);
    EXPECT_EQ (k.getAttribute (KeyStartValue::KeyMode), 1.0f);
    EXPECT_EQ (k.getAttribute (KeyStartValue::NumberMode), -1.0f);
    const auto r = k.compute (noteOn (60, 1));
    EXPECT_EQ (r.value, k.getNumberTable().getTableValue (60));
    EXPECT_FLOAT_EQ (r.tablePosition, 60.0f / 127.0f);
    EXPECT_EQ (k.getTable (2), k.getTable (1));
    EXPECT_EQ (k.getTable (3), nullptr);
    EXPECT_EQ (k.getNumberTable().getXValueText (60.0f / 127.0f), "C3");

    // Modes outside 0 and 1 read the key table instead of a table that does not exist.
    for (float mode : { 2.0f, -1.0f, 300.0f })
    {
        k.setAttribute (KeyStartValue::KeyMode, mode);
        EXPECT_EQ (k.compute (noteOn (60, 1)).value, 0.25f) << mode;
        EXPECT_EQ (k.getTable (2), k.getTable (0)) << mode;
    }
}

TEST (KeyStartValue, StoredState)
{
    KeyStartValue k;
    k.setAttribute (KeyStartValue::KeyMode, 1.0f);
    k.getKeyTable().getWritePointer()[3] = 0.5f;
    setLine (k.getNumberTable(), 0.2f, 0.4f);

    juce::ValueTree v ("Processor");
    k.exportProperties (v);
    EXPECT_TRUE (v.hasProperty ("Mode") && v.hasProperty ("MidiTableData") && v.hasProperty ("KeyTableData"));

    KeyStartValue copy;
    copy.restoreProperties (v);
    EXPECT_EQ (copy.getMode(), 1);
    EXPECT_EQ (copy.getKeyTable().getTableValue (3), 0.5f);
    EXPECT_EQ (copy.getNumberTable().getCurvePoints(), k.getNumberTable().getCurvePoints());

    copy.restoreProperties (juce::ValueTree ("Processor"));
    EXPECT_EQ (copy.getMode(), 0);
    EXPECT_EQ (copy.getNumberTable().getCurvePoints(), Table::getDefaultPoints());
}

TEST (RandomStartValue, SequenceFollowsTheGeneratorAndTheTableSkipsTheLastEntry)
{
    RandomStartValue rnd;
    rnd.setSeed (12345);

    juce::uint64 state = 12345;
    for (int i = 0; i < 64; ++i)
    {
        state = (state * 0x5DEECE66DULL + 11) & ((1ULL << 48) - 1);
        const auto r = (juce::uint32) (state >> 16);
        ASSERT_FLOAT_EQ (rnd.compute().value, (float) r * (1.0f / 4294967296.0f)) << i;
    }

    rnd.setAttribute (RandomStartValue::UseTable, 0.2f);
    EXPECT_EQ (rnd.getAttribute (RandomStartValue::UseTable), 1.0f);
    EXPECT_EQ (rnd.getAttribute (1), -1.0f);
    rnd.getTable().getWritePointer()[127] = 5.0f; // never read

    for (int i = 0; i < 5000; ++i)
    {
        const auto r = rnd.compute();
        ASSERT_LT (r.value, 5.0f);
        ASSERT_LE (r.tablePosition, 126.0f / 127.0f);
    }
}

TEST (RandomStartValue, StoredState)
{
    RandomStartValue rnd;
    rnd.setAttribute (RandomStartValue::UseTable, 1.0f);
    setLine (rnd.getTable(), 0.1f, 0.2f);
    juce::ValueTree v ("Processor");
    rnd.exportProperties (v);

    RandomStartValue copy;
    copy.restoreProperties (v);
    EXPECT_EQ (copy.getAttribute (RandomStartValue::UseTable), 1.0f);
    EXPECT_EQ (copy.getTable().getCurvePoints(), rnd.getTable().getCurvePoints());

    copy.restoreProperties (juce::ValueTree ("Processor"));
    EXPECT_EQ (copy.getAttribute (RandomStartValue::UseTable), 0.0f);
}

TEST (ArrayStartValue, ValuesDisplayedIndexAndStoredState)
{
    ArrayStartValue a (nullptr, nullptr);
    EXPECT_EQ (a.getSliderPackData().getNumSliders(), 128);
    EXPECT_EQ (a.compute (noteOn (10, 100)).value, 1.0f);
    EXPECT_EQ (a.getSliderPackData().getDisplayedIndex(), 10);

    a.setAttribute (10, 0.25f);
    EXPECT_EQ (a.getAttribute (10), 0.25f);
    EXPECT_EQ (a.getAttribute (200), 0.0f);

    juce::ValueTree v ("Processor");
    a.exportProperties (v);
    ArrayStartValue copy (nullptr, nullptr);
    copy.restoreProperties (v);
    EXPECT_EQ (copy.compute (noteOn (10, 1)).value, 0.25f);

    // A missing text keeps the values; a 64-value text leaves notes 64 to 127 at 0.
    copy.restoreProperties (juce::ValueTree ("Processor"));
    EXPECT_EQ (copy.getAttribute (10), 0.25f);

    SliderPackData shortPack (nullptr, nullptr);
    shortPack.setNumSliders (64);
    juce::ValueTree sixtyFour ("Processor");
    sixtyFour.setProperty ("SliderPackData", shortPack.toBase64(), nullptr);
    copy.restoreProperties (sixtyFour);
    EXPECT_EQ (copy.getSliderPackData().getNumSliders(), 64);
    EXPECT_EQ (copy.compute (noteOn (63, 1)).value, 1.0f);
    EXPECT_EQ (copy.compute (noteOn (64, 1)).value, 0.0f);
    EXPECT_EQ (copy.compute (noteOn (127, 1)).value, 0.0f);
}

} // namespace voiceStartValuesTest
} // namespace ovra
