/*
 * Drives a Transposer directly, with no audio rendered: one test passes single events through
 * processEvent and reads back their transpose amount, the other carries the parameter through a
 * ValueTree into a second instance.
 */
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "vq_modules/midi_processors/Transposer.h"

#include <gtest/gtest.h>

namespace TransposerTest
{

using namespace ovra;

TEST (Transposer, ShiftsNoteOnsOnlyAndWrapsInTheEightBitField)
{
    struct Case { float amount; int existing; int expectedOn; };
    // Fractions are cut toward zero, so -2.9 gives -2, not -3. The shift adds to what the event
    // already carries: 100 + 50 = 150, which wraps to 150 - 256 = -106.
    const Case cases[] = {
        { 12.0f, 0, 12 },
        { 2.9f, 0, 2 },
        { -2.9f, 0, -2 },
        { 100.0f, 50, -106 },
    };

    test::TestMainController mc;

    for (const auto& c : cases)
    {
        Transposer t (&mc, "t");
        t.setAttribute (0, c.amount, juce::dontSendNotification);

        OvraEvent on (OvraEvent::Type::NoteOn, 60, 100, 1);
        on.setTransposeAmount (c.existing);
        OvraEvent off (OvraEvent::Type::NoteOff, 60, 0, 1);

        t.processEvent (on);
        t.processEvent (off);

        EXPECT_EQ (on.getTransposeAmount(), c.expectedOn) << c.amount;
        EXPECT_EQ (off.getTransposeAmount(), 0) << c.amount;
        // The shift is kept apart from the note number.
        EXPECT_EQ (on.getNoteNumber(), 60);
    }
}

TEST (Transposer, AmountRoundTripsAndAMissingPropertyRestoresZero)
{
    test::TestMainController mc;
    Transposer a (&mc, "t");
    a.setAttribute (0, -7.0f, juce::dontSendNotification);

    const auto v = a.exportAsValueTree();
    EXPECT_TRUE (v.getProperty ("TransposeAmount").isDouble());

    Transposer b (&mc, "t");
    b.restoreFromValueTree (v);
    EXPECT_EQ (b.getAttribute (0), -7.0f);

    auto without = v.createCopy();
    without.removeProperty ("TransposeAmount", nullptr);
    // b still holds -7 here, so reading 0 afterwards shows that a missing property resets the
    // amount instead of leaving it.
    b.restoreFromValueTree (without);
    EXPECT_EQ (b.getAttribute (0), 0.0f);
    EXPECT_EQ (b.getIdentifierForParameterIndex (0).toString(), "TransposeAmount");
}

} // namespace TransposerTest
