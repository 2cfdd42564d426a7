/*
 * Checks the lookup tables: how curve points become entries, how edits and stored texts are held
 * or refused, and how positions between entries are read. The curve tests set points, let the
 * table render and compare the entries with closed forms or with bit patterns kept in a golden
 * file. The storage tests pack floats by hand, encode them with JUCE's Base64 and feed the text to
 * restoreData, then look at both the result and the state left behind. Point tables and the
 * discrete table differ here: the first store curve points, the second its entries.
 */
#include "vq_core/data/DataBase64.h"
#include "vq_core/data/DiscreteTable.h"
#include "vq_core/data/MidiTable.h"
#include "vq_core/data/SampleLookupTable.h"

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cstring>
#include <map>

namespace tableTest
{

using ovra::Table;
using Point = Table::CurvePoint;

namespace
{
juce::Array<Point> P (std::initializer_list<Point> list)
{
    juce::Array<Point> a;
    for (auto& p : list)
        a.add (p);
    return a;
}

// Packs floats as restoreData expects them once the text is decoded: writeFloat puts out four
// little-endian bytes each, so one curve point (x, y, curve) takes 12 bytes. Tests pass incomplete
// lists on purpose to get texts that end inside a point.
juce::MemoryBlock floatsAsBytes (std::initializer_list<float> values)
{
    juce::MemoryOutputStream out;
    for (auto v : values)
        out.writeFloat (v);
    return out.getMemoryBlock();
}

// Compares floats by their bits, not by a rounded decimal: 0.5f becomes "3f000000". The padding
// keeps eight digits for small patterns, so 0.0f gives "00000000".
juce::String hexBits (float v)
{
    juce::uint32 bits;
    std::memcpy (&bits, &v, 4);
    return juce::String::toHexString ((int) bits).paddedLeft ('0', 8);
}

/** Curves whose rendered arrays are kept as golden values: each case is a point list (in any
    order: the rebuild sorts it) and the table it is rendered into. */
struct GoldenCase
{
    const char* name;
    juce::Array<Point> points;
    // Chooses the 512-entry SampleLookupTable when true, else the 128-entry MidiTable.
    bool sampleTable;
};

// The order matters: the bend test picks cases 0, 1 and 4 by index, so new cases belong at the
// end. The names are keys in the golden file, where a space separates tokens, so a name must not
// contain one.
const std::vector<GoldenCase>& goldenCases()
{
    static const std::vector<GoldenCase> cases {
        { "bentTowardsTheLowerCorner", P ({ { 0, 0, 0.5f }, { 1, 1, 0.2f } }), false },
        { "bentTowardsTheUpperCorner", P ({ { 0, 0, 0.5f }, { 1, 1, 0.9f } }), false },
        { "fourPointsMixed", P ({ { 0, 0.2f, 0.5f }, { 0.7f, 0.1f, 0.3f }, { 0.3f, 0.9f, 0.8f }, { 1, 0.6f, 0.5f } }), false },
        { "fourPointsMixed512", P ({ { 0, 0.2f, 0.5f }, { 0.7f, 0.1f, 0.3f }, { 0.3f, 0.9f, 0.8f }, { 1, 0.6f, 0.5f } }), true },
        { "stepDown", P ({ { 0, 1, 0.5f }, { 0.5f, 1, 0.5f }, { 0.5001f, 0, 0.5f }, { 1, 0, 0.5f } }), false },
        { "singlePoint", P ({ { 0, 0.25f, 0.5f } }), false },
    };
    return cases;
}

// Renders through the same two calls for either table type. fillLookUpTable is called explicitly,
// so the entries match the new points before anyone reads them.
std::unique_ptr<Table> render (const GoldenCase& c)
{
    std::unique_ptr<Table> t;
    if (c.sampleTable)
        t = std::make_unique<ovra::SampleLookupTable>();
    else
        t = std::make_unique<ovra::MidiTable>();

    t->setCurvePoints (c.points);
    t->fillLookUpTable();
    return t;
}

juce::File goldenFile()
{
    return ovra::test::sourceDir().getChildFile ("tests/vq_core/data/fixtures/TableLookupGolden.txt");
}

/** name -> entries as hex bit patterns. Set OVRA_WRITE_TABLE_GOLDEN=1 to rewrite the file. */
std::map<juce::String, juce::StringArray> readGolden()
{
    std::map<juce::String, juce::StringArray> result;
    juce::StringArray lines;
    // A file that cannot be read gives an empty string and so an empty map; the comparison then
    // fails for each case instead of passing unnoticed.
    lines.addLines (goldenFile().loadFileAsString());

    for (auto& line : lines)
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", "");
        // Skips blank lines and lines that hold a name without entries.
        if (tokens.size() > 1)
        {
            auto name = tokens[0];
            tokens.remove (0);
            result[name] = tokens;
        }
    }
    return result;
}
} // namespace

TEST (Table, NewTablesRenderTheDefaultLine)
{
    ovra::MidiTable midi;
    ovra::SampleLookupTable samples;

    // Entry i stands for x = i / 128, so the last one is 127/128 and not 1. The divisors 128 and
    // 512 are powers of two, which makes these quotients exact and lets the test compare without a
    // tolerance.
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (midi.getTableValue (i), (float) i / 128.0f) << i;

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (samples.getTableValue (i), (float) i / 512.0f) << i;

    EXPECT_EQ (midi.getTableValue (127), 127.0f / 128.0f);
    EXPECT_EQ (midi.getReadPointer(), midi.getWritePointer());

    ovra::DiscreteTable discrete;
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (discrete.getTableValue (i), 1.0f);
}

TEST (Table, RendersTheGoldenLookupArrays)
{
    // In write mode the bit comparison is skipped, so such a run proves only that the entries lie
    // between 0 and 1. Look at the changed golden file before keeping it.
    const bool write = juce::SystemStats::getEnvironmentVariable ("OVRA_WRITE_TABLE_GOLDEN", {}) == "1";
    juce::StringArray out;
    // Not const, because operator[] adds an empty entry for an unknown name. A case missing from
    // the file therefore compares unequal.
    auto golden = readGolden();

    for (auto& c : goldenCases())
    {
        auto t = render (c);
        juce::StringArray hex;

        for (int i = 0; i < t->getTableSize(); ++i)
            hex.add (hexBits (t->getTableValue (i)));

        if (write)
            out.add (juce::String (c.name) + " " + hex.joinIntoString (" "));
        else
            EXPECT_EQ (golden[c.name], hex) << c.name;

        // Whatever the curve, every entry is a value between 0 and 1.
        for (int i = 0; i < t->getTableSize(); ++i)
            EXPECT_TRUE (t->getTableValue (i) >= 0.0f && t->getTableValue (i) <= 1.0f) << c.name << " " << i;
    }

    // Written once after the loop, since the text replaces the whole file and must hold all cases.
    if (write)
        goldenFile().replaceWithText (out.joinIntoString ("\n") + "\n");
}

TEST (Table, CurveBendsTheSegmentTowardsTheChosenCorner)
{
    // Curve below 0.5 bends towards (x_i, y_prev), above 0.5 towards (x_prev, y_i); the flattened
    // outline stays within a few hundredths of the exact quadratic.
    auto lower = render (goldenCases()[0]);
    auto upper = render (goldenCases()[1]);

    // Starts at 1: both curves begin at (0, 0), where they meet the straight line and a strict
    // comparison would fail.
    for (int i = 1; i < 128; ++i)
    {
        EXPECT_LT (lower->getTableValue (i), (float) i / 128.0f) << i;
        EXPECT_GT (upper->getTableValue (i), (float) i / 128.0f) << i;
    }

    // Control point (0.8, 0.2): x(t) = 1.6 t - 0.6 t^2 = 0.5 at t = 0.36151, y = 0.2230.
    EXPECT_NEAR (lower->getTableValue (64), 0.2230f, 0.01f);

    // The step table holds 1 up to the step and 0 after it.
    auto step = render (goldenCases()[4]);
    // Entries 10 and 100 stand for x = 0.078 and 0.78, well clear of the step at 0.5 on either
    // side.
    EXPECT_EQ (step->getTableValue (10), 1.0f);
    EXPECT_EQ (step->getTableValue (100), 0.0f);
}

TEST (Table, PointEditing)
{
    ovra::MidiTable t;

    t.setTablePoint (0, 0.3f, 0.7f, 0.5f);
    auto pts = t.getCurvePoints();
    EXPECT_EQ (pts[0].x, 0.0f) << "the first point keeps its x";
    EXPECT_EQ (pts[0].y, 0.7f);
    EXPECT_NEAR (t.getTableValue (0), 0.7f, 1e-6f);

    // y = 1.4 is held to 1 and the curve -2 to 0, while the x of 0.5 is ignored for an end point.
    t.setTablePoint (1, 0.5f, 1.4f, -2.0f);
    pts = t.getCurvePoints();
    EXPECT_EQ (pts[1].x, 1.0f) << "the last point keeps its x";
    EXPECT_EQ (pts[1].y, 1.0f);
    EXPECT_EQ (pts[1].curve, 0.0f);

    t.reset();
    t.addTablePoint (0.5f, 0.9f);
    pts = t.getCurvePoints();
    ASSERT_EQ (pts.size(), 3);
    EXPECT_EQ (pts[1], (Point { 0.5f, 0.9f, 0.5f })) << "sorted between the ends on rebuild";
    EXPECT_NEAR (t.getTableValue (64), 0.9f, 1e-6f);

    t.setTablePoint (1, 1.7f, 0.2f, 0.5f); // x clamped to 1: the rebuild sorts it after the end
    pts = t.getCurvePoints();
    EXPECT_EQ (pts[2].x, 1.0f);

    const auto before = t.getCurvePoints();
    t.setTablePoint (5, 0.5f, 0.5f, 0.5f);
    t.setTablePoint (-1, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ (t.getCurvePoints(), before) << "an index outside the list changes no point";

    // The second argument limits how many points are taken: 2 of the 3 offered here. A limit
    // beyond the list, 7 for one point below, takes just what is there.
    t.setCurvePoints (P ({ { 0, 0, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1, 0, 0.5f } }), 2);
    EXPECT_EQ (t.getNumCurvePoints(), 2);
    t.setCurvePoints (P ({ { 0, 0, 0.5f } }), 7);
    EXPECT_EQ (t.getNumCurvePoints(), 1);

    EXPECT_EQ (Table::getDefaultTextValue (0.5f), "50%");
    EXPECT_EQ (t.getXValueText (0.123f), "12%");
    t.setXTextConverter ([] (float v) { return juce::String (juce::roundToInt (v * 127.0f)); });
    EXPECT_EQ (t.getXValueText (1.0f), "127");
}

TEST (Table, TextFormRoundTripsThroughJuceBase64)
{
    ovra::MidiTable t;
    EXPECT_EQ (t.exportData(), "");

    // The default test looks at the last point's curve only.
    const struct
    {
        Point first, last;
        bool empty;
    } defaults[] = { { { 0, 0, 0.5f }, { 1, 1, 0.3f }, false },
                     { { 0, 0, 0.2f }, { 1, 1, 0.5f }, true },
                     { { 0, 0.1f, 0.5f }, { 1, 1, 0.5f }, false } };

    // The curve value belongs to the point that ends a segment. That is why 0.2 on the first point
    // still exports as empty, while 0.3 on the last does not.
    for (auto& d : defaults)
    {
        t.setCurvePoints (P ({ d.first, d.last }));
        EXPECT_EQ (t.exportData().isEmpty(), d.empty);
    }

    t.reset();
    t.addTablePoint (0.5f, 0.9f);
    const auto text = t.exportData();
    // Three points of three floats make 3 * 3 * 4 = 36 bytes, the count in front of the dot.
    EXPECT_TRUE (text.startsWith ("36."));

    // Byte for byte JUCE's own encoding of the little-endian floats in list order.
    const auto expected = floatsAsBytes ({ 0, 0, 0.5f, 0.5f, 0.9f, 0.5f, 1, 1, 0.5f });
    EXPECT_EQ (text, expected.toBase64Encoding());
    // The literal pins the stored form itself, so a change that altered both encoders alike would
    // still show.
    EXPECT_EQ (text, "36...............vO....+XlYl8C...vO...f+....9C...vO");

    // The text carries points and no entries, so a table of another size can restore it and render
    // its own resolution.
    ovra::SampleLookupTable other;
    other.restoreData (text);
    EXPECT_EQ (other.getCurvePoints(), t.getCurvePoints());
    EXPECT_EQ (other.exportData(), text);

    ovra::MidiTable copy;
    copy.restoreData (text);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (copy.getTableValue (i), t.getTableValue (i));

    // For a table of points an empty text means the default line, matching what exportData gives
    // for it.
    copy.restoreData ("");
    EXPECT_EQ (copy.getCurvePoints(), Table::getDefaultPoints());
}

// Two floats are 8 bytes, short of the 12 a point needs. Four floats are 16 bytes, one point and a
// remainder, which is still too few points to accept.
TEST (Table, RestoreNeverReadsOutsideWhatWasDecoded)
{
    ovra::MidiTable t;
    t.addTablePoint (0.5f, 0.9f);
    const auto before = t.getCurvePoints();

    // No whole point, no byte count, a forged byte count, nothing decodable: unchanged.
    for (auto text : { floatsAsBytes ({ 0.5f, 0.5f }).toBase64Encoding(), juce::String ("garbage"),
                       juce::String ("-1.abc"), juce::String ("99999999999.abc"), juce::String ("0.") })
    {
        t.restoreData (text);
        EXPECT_EQ (t.getCurvePoints(), before) << text;
    }

    // One point leaves no ends to edit: refused as well.
    EXPECT_TRUE (t.restoreData (floatsAsBytes ({ 0.0f, 0.25f, 0.5f, 0.9f }).toBase64Encoding()).failed());
    EXPECT_EQ (t.getCurvePoints(), before);
}

TEST (Table, StoredPointsAreRefusedOrHeldWhereTheyEnter)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Spreads the points evenly over x from 0 to 1. The jmax keeps the divisor at 1 for a single
    // point, where count - 1 would be 0.
    const auto manyPoints = [] (int count)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < count; ++i)
            for (float v : { (float) i / (float) juce::jmax (1, count - 1), 0.5f, 0.5f })
                out.writeFloat (v);
        return out.getMemoryBlock().toBase64Encoding();
    };

    // Refused: the points stay as they were and the reason is given.
    const struct { const char* what; juce::String text; } refused[] = {
        { "NaN y", floatsAsBytes ({ 0, 0, 0.5f, 1, nan, 0.5f }).toBase64Encoding() },
        { "infinite curve", floatsAsBytes ({ 0, 0, 0.5f, 1, 1, inf }).toBase64Encoding() },
        { "-inf x", floatsAsBytes ({ -inf, 0, 0.5f, 1, 1, 0.5f }).toBase64Encoding() },
        { "129 points in a 128-entry table", manyPoints (129) },
        { "200,000 points", manyPoints (200000) },
        { "one point", floatsAsBytes ({ 0, 0.3f, 0.5f }).toBase64Encoding() },
    };

    ovra::MidiTable t;
    t.addTablePoint (0.5f, 0.9f);
    const auto before = t.getCurvePoints();
    // A copy of the entries, not a view, so a refused text that had already touched the rendered
    // table would be noticed.
    const auto lookup = juce::Array<float> (t.getReadPointer(), t.getTableSize());

    for (const auto& c : refused)
    {
        const auto r = t.restoreData (c.text);
        EXPECT_TRUE (r.failed()) << c.what;
        EXPECT_TRUE (r.getErrorMessage().contains ("not restored")) << c.what << ": " << r.getErrorMessage();
        EXPECT_EQ (t.getCurvePoints(), before) << c.what;
        EXPECT_EQ (juce::Array<float> (t.getReadPointer(), t.getTableSize()), lookup) << c.what;
    }

    // As many points as the table has entries are a table.
    EXPECT_TRUE (t.restoreData (manyPoints (128)).wasOk());
    EXPECT_EQ (t.getNumCurvePoints(), 128);

    // Finite coordinates outside 0..1 are held to it, and the result says so.
    const auto held = t.restoreData (floatsAsBytes ({ -3, 1e30f, 0.5f, 2, -0.5f, 7 }).toBase64Encoding());
    EXPECT_TRUE (held.getErrorMessage().contains ("held")) << held.getErrorMessage();
    // First point: x -3 becomes 0 and y 1e30 becomes 1. Last point: x 2 becomes 1, y -0.5 becomes
    // 0 and the curve 7 becomes 1.
    EXPECT_EQ (t.getCurvePoints(), P ({ { 0, 1, 0.5f }, { 1, 0, 1 } }));

    for (int i = 0; i < t.getTableSize(); ++i)
        ASSERT_TRUE (t.getTableValue (i) >= 0.0f && t.getTableValue (i) <= 1.0f) << i;

    // Edits from code take no value that is not finite, and no more points than entries.
    t.setTablePoint (1, 0.5f, nan, 0.5f);
    t.addTablePoint (nan, 0.5f);
    // One NaN drops the whole edit: the curve of point 1 is still 1, although the call offered a
    // finite 0.5 for it.
    EXPECT_EQ (t.getCurvePoints(), P ({ { 0, 1, 0.5f }, { 1, 0, 1 } }));

    t.restoreData (manyPoints (128));
    t.addTablePoint (0.5f, 0.5f);
    EXPECT_EQ (t.getNumCurvePoints(), 128);
}

TEST (Table, SampleLookupInterpolates)
{
    ovra::SampleLookupTable t;
    t.setCurvePoints (P ({ { 0, 0, 0.5f }, { 1, 1, 0.5f } }));
    t.fillLookUpTable();

    // No length is set yet, so the position counts entries directly: 10.25 takes three quarters of
    // entry 10 and one quarter of entry 11.
    EXPECT_FLOAT_EQ (t.getInterpolatedValue (10.25), 0.75f * (10.0f / 512.0f) + 0.25f * (11.0f / 512.0f));
    // Entry 511 has no neighbour above it, so this and later positions read it alone.
    EXPECT_EQ (t.getInterpolatedValue (511.0), t.getTableValue (511));
    EXPECT_EQ (t.getInterpolatedValue (100000.0), t.getTableValue (511));
    EXPECT_EQ (t.getInterpolatedValue (-3.5), t.getTableValue (0)) << "a negative position reads entry 0";
    EXPECT_EQ (t.getInterpolatedValue (std::nan ("")), t.getTableValue (0));

    // With a length, positions are scaled by 512 / 1024: sample 21 falls on 10.5, halfway between
    // entries 10 and 11.
    t.setLengthInSamples (1024.0);
    EXPECT_EQ (t.getLengthInSamples(), 1024);
    EXPECT_EQ (t.getInterpolatedValue (1024.0), t.getTableValue (511));
    EXPECT_FLOAT_EQ (t.getInterpolatedValue (21.0), 0.5f * (10.0f / 512.0f) + 0.5f * (11.0f / 512.0f));

    // A length of 0 gives no scale to divide by; any position then reads entry 0.
    t.setLengthInSamples (0.0);
    EXPECT_EQ (t.getInterpolatedValue (300.0), t.getTableValue (0));

    // Lengths from unbounded times: past an int's range held at the largest, the rest none.
    const struct { double length; int held; } lengths[] = {
        { 1.0e30, std::numeric_limits<int>::max() }, { HUGE_VAL, std::numeric_limits<int>::max() },
        { -3.0, 0 }, { -HUGE_VAL, 0 }, { std::nan (""), 0 }, { 3.0e9, std::numeric_limits<int>::max() } };

    for (auto& c : lengths)
    {
        t.setLengthInSamples (c.length);
        EXPECT_EQ (t.getLengthInSamples(), c.held) << c.length;
        EXPECT_TRUE (std::isfinite (t.getInterpolatedValue (1000.0))) << c.length;
    }
}

TEST (Table, DiscreteTableStoresItsValuesDirectly)
{
    ovra::DiscreteTable t;
    // 128 entries of four bytes are 512 bytes. Unlike the point tables, the default state is
    // written out in full.
    const auto allOnes = t.exportData();
    EXPECT_TRUE (allOnes.startsWith ("512."));

    juce::MemoryOutputStream out;
    for (int i = 0; i < 200; ++i)
        out.writeFloat ((float) i * 0.5f);

    t.restoreData (out.getMemoryBlock().toBase64Encoding());
    // 127 * 0.5 = 63.5: the entries are not held to 0 ... 1 as curve points are.
    EXPECT_EQ (t.getTableValue (127), 63.5f) << "only the first 128 floats are stored";
    EXPECT_EQ (t.getCurvePoints(), Table::getDefaultPoints()) << "the points are not touched";

    t.restoreData (floatsAsBytes ({ 9.0f, 8.0f }).toBase64Encoding());
    EXPECT_EQ (t.getTableValue (0), 9.0f);
    EXPECT_EQ (t.getTableValue (1), 8.0f);
    EXPECT_EQ (t.getTableValue (2), 1.0f) << "entries beyond the decoded count keep their values";

    // The audio thread reads these entries as they are: values that are not finite keep the old.
    const auto r = t.restoreData (floatsAsBytes ({ std::numeric_limits<float>::quiet_NaN(), 7.0f, -HUGE_VALF }).toBase64Encoding());
    // A failed result does not mean that nothing changed here: the finite 7 in the middle is
    // stored, while its two neighbours keep 9 and 1.
    EXPECT_TRUE (r.failed());
    EXPECT_EQ (t.getTableValue (0), 9.0f);
    EXPECT_EQ (t.getTableValue (1), 7.0f);
    EXPECT_EQ (t.getTableValue (2), 1.0f);

    ovra::DiscreteTable copy;
    copy.restoreData (t.exportData());
    EXPECT_EQ (copy.exportData(), t.exportData());

    // The opposite of a point table, which goes back to its default on an empty text.
    copy.restoreData ("");
    EXPECT_EQ (copy.exportData(), t.exportData()) << "nothing decodes: nothing changes";
}
} // namespace tableTest
