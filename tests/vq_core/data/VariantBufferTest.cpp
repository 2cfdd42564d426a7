/*
 * Exercises a float buffer that travels inside a juce::var, from construction and arithmetic up to
 * the script-facing factory. Most tests call the C++ methods directly, while the factory tests go
 * through callMethod, which looks a function up by name and hands it an array of vars. Errors
 * arrive as thrown String values, so thrownText runs a lambda and returns what it threw for
 * comparison. Ramp buffers hold i + 1 at index i, which lets a value read back through a view
 * reveal the offset it came from.
 */
#include "vq_core/data/VariantBuffer.h"

#include <gtest/gtest.h>

#include <limits>

namespace variantBufferTest
{

using juce::String;
using juce::var;
using juce::VariantBuffer;

namespace
{
/** Calls a method of a DynamicObject the way the script engine does. */
var callMethod (const var& self, const char* name, juce::Array<var> args)
{
    // NativeFunctionArgs only points at the arguments. They stay valid because args is this
    // function's own copy and outlives the call below.
    var::NativeFunctionArgs a (self, args.getRawDataPointer(), args.size());
    return self.getDynamicObject()->getProperty (name).getNativeFunction() (a);
}

// Only a String is caught, so another exception type leaves the lambda and fails the test. The
// fallback text matches none of the expected messages, so a missing throw shows up as a failed
// comparison.
String thrownText (std::function<void()> f)
{
    try
    {
        f();
    }
    catch (const String& s)
    {
        return s;
    }

    return "<nothing thrown>";
}

// Values start at 1 so that a ramp sample can't be mistaken for the 0 of a fresh buffer.
VariantBuffer::Ptr makeRamp (int n)
{
    VariantBuffer::Ptr b (new VariantBuffer (n));

    for (int i = 0; i < n; ++i)
        b->setSample (i, (float) (i + 1));

    return b;
}
} // namespace

TEST (VariantBuffer, VarHelperPairTellsBuffersApartFromOtherObjects)
{
    // Each var takes a counted reference to the raw pointer it is given, so nothing here needs a
    // delete.
    var b (new VariantBuffer (4));
    var o (new juce::DynamicObject());

    EXPECT_TRUE (VariantBuffer::isBuffer (b));
    EXPECT_TRUE (b.isObject());
    EXPECT_FALSE (VariantBuffer::isBuffer (o));
    EXPECT_FALSE (VariantBuffer::isBuffer (var (2.0)));
    EXPECT_FALSE (VariantBuffer::isBuffer (var()));
    // An object of another kind yields a null pointer, so callers can test and fetch in one step.
    EXPECT_EQ (VariantBuffer::getBuffer (o), nullptr);
    ASSERT_NE (VariantBuffer::getBuffer (b), nullptr);
    EXPECT_EQ (VariantBuffer::getBuffer (b)->getNumSamples(), 4);
    EXPECT_TRUE (b.toString().startsWith ("Object 0x"));
}

TEST (VariantBuffer, ConstructionAndIndexErrors)
{
    VariantBuffer b (8);
    EXPECT_EQ (b.getNumSamples(), 8);
    EXPECT_TRUE (b.isClear());

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ ((double) b.getSample (i), 0.0);

    // Valid indices end at size - 1, so 8 is the first one refused. The number follows the message
    // text without a space.
    EXPECT_EQ (thrownText ([&] { b.getSample (8); }), "Buffer: Invalid sample index8");
    EXPECT_EQ (thrownText ([&] { b[-1] = 1.0f; }), "Buffer: Invalid sample index-1");
    EXPECT_EQ (thrownText ([&] { b.setSample (512, 1.0f); }), "Buffer: Invalid sample index512");

    b[3] = 2.5f;
    EXPECT_FALSE (b.isClear());
    EXPECT_EQ ((double) b.getSample (3), 2.5);

    // A negative size and a null data pointer both end as length 0, even though 16 samples were
    // claimed for the latter. Index 0 is then already out of range.
    VariantBuffer negative (-3), none (nullptr, 16);
    EXPECT_EQ (negative.getNumSamples(), 0);
    EXPECT_EQ (none.getNumSamples(), 0);
    EXPECT_EQ (thrownText ([&] { none.getSample (0); }), "Buffer: Invalid sample index0");
}

TEST (VariantBuffer, SanitiserReplacesNonNormalValuesByZero)
{
    const float denormal = std::numeric_limits<float>::denorm_min();
    const struct
    {
        float in, out;
    } cases[] = { { std::numeric_limits<float>::infinity(), 0.0f },
                  { -std::numeric_limits<float>::infinity(), 0.0f },
                  { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                  { denormal, 0.0f },
                  { -denormal, 0.0f },
                  { -0.0f, 0.0f },
                  { 24.0f, 24.0f },
                  { 0.0052f, 0.0052f },
                  { -3.5f, -3.5f } };

    VariantBuffer b (1);

    for (auto c : cases)
    {
        EXPECT_EQ (VariantBuffer::sanitise (c.in), c.out);
        b.setSample (0, c.in);
        const float stored = b[0];
        EXPECT_EQ (stored, c.out);
        // -0.0f compares equal to 0.0f, so the checks above can't see the sign. The second
        // condition limits this one to the zero cases, as -3.5 rightly keeps its sign bit.
        EXPECT_FALSE (std::signbit (stored) && c.out == 0.0f) << "+0.0 expected";
    }
}

TEST (VariantBuffer, ToStringFormsTheSummary)
{
    VariantBuffer b (4);
    b.setSample (0, 0.5f);
    // RMS divides by the full length: sqrt (0.25 / 4) = 0.25.
    EXPECT_EQ (b.toString(), "Buffer (size: 4), Max: 0.500, RMS: 0.250");

    VariantBuffer negative (2);
    negative.setSample (1, -2.0f);
    // Max is the largest magnitude, so -2 reads as 2.000. RMS is sqrt (4 / 2) = 1.414.
    EXPECT_EQ (negative.toString(), "Buffer (size: 2), Max: 2.000, RMS: 1.414");

    EXPECT_EQ (VariantBuffer().toString(), "Buffer (size: 0), Max: 0.000, RMS: 0.000");
}

TEST (VariantBuffer, ScalarArithmeticSanitisesItsOperand)
{
    VariantBuffer b (4);
    // Each call returns the buffer itself, which allows the chain: 2 + 1 - 0.5 = 2.5.
    b.fill (2.0f).add (1.0f).subtract (0.5f);
    EXPECT_EQ ((float) b[2], 2.5f);

    b.multiply (2.0f);
    EXPECT_EQ ((float) b[0], 5.0f);

    b.add (std::numeric_limits<float>::quiet_NaN()); // sanitised to +0: nothing changes
    EXPECT_EQ ((float) b[1], 5.0f);

    b.fill (std::numeric_limits<float>::infinity());
    EXPECT_EQ ((float) b[3], 0.0f);

    // The unsanitised fill is the way to get an infinity into the buffer here, since fill has just
    // turned the same value into 0.
    b.fillWithoutSanitising (std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::isinf ((float) b[3]));

    // Infinity times zero is NaN in floating-point arithmetic, so a result of 0 means the plain
    // product must not be what is stored.
    b.multiply (0.0f);
    EXPECT_EQ ((float) b[3], 0.0f);

    VariantBuffer cleared (3);
    cleared.multiply (3.0f); // nothing happens while the clear flag is set
    EXPECT_TRUE (cleared.isClear());
}

TEST (VariantBuffer, BufferArithmeticChecksLengths)
{
    auto longer = makeRamp (8);
    auto shorter = makeRamp (4);
    VariantBuffer target (6);

    // The number in the message differs by operation: add, subtract and copyFrom report the
    // target's 6 samples, multiply reports the operand's 4, and copyTo reports the source's 8.
    EXPECT_EQ (thrownText ([&] { target.add (*shorter); }), "second buffer too small: 6");
    EXPECT_EQ (thrownText ([&] { target.subtract (*shorter); }), "second buffer too small: 6");
    EXPECT_EQ (thrownText ([&] { target.multiply (*shorter); }), "second buffer too small: 4");
    EXPECT_EQ (thrownText ([&] { target.copyFrom (*shorter); }), "second buffer too small: 6");
    EXPECT_EQ (thrownText ([&] { longer->copyTo (target); }), "destination buffer too small: 8");
    EXPECT_TRUE (target.isClear()) << "a failed operation changes nothing";

    target.copyFrom (*longer); // copies only this buffer's length
    EXPECT_EQ ((float) target[5], 6.0f);
    // Index 5 of the ramp is 6, so the sample goes 6 + 6 = 12, 12 x 6 = 72, 72 - 6 = 66.
    target.add (*longer);
    EXPECT_EQ ((float) target[5], 12.0f);
    target.multiply (*longer);
    EXPECT_EQ ((float) target[5], 72.0f);
    target.subtract (*longer);
    EXPECT_EQ ((float) target[5], 66.0f);

    // Copies sanitise their target; buffer-with-buffer arithmetic stores what it computes.
    VariantBuffer inf (6);
    inf.fillWithoutSanitising (std::numeric_limits<float>::infinity());
    target.add (inf);
    EXPECT_TRUE (std::isinf ((float) target[0]));
    target.copyFrom (inf);
    EXPECT_EQ ((float) target[0], 0.0f);

    shorter->fillWithoutSanitising (std::numeric_limits<float>::quiet_NaN());
    VariantBuffer dest (4);
    shorter->copyTo (dest);
    EXPECT_EQ ((float) dest[2], 0.0f);
}

TEST (VariantBuffer, ViewsReferToOtherBuffersAndOutsideData)
{
    float outside[3] = { 1.0f, 2.0f, 3.0f };
    // The buffer works on the caller's array without copying it, so the array has to outlive it.
    VariantBuffer external (outside, 3);
    external[1] = 7.0f;
    EXPECT_EQ (outside[1], 7.0f);
    EXPECT_EQ (external.getReferencedBuffer(), nullptr);

    VariantBuffer::Ptr owner (new VariantBuffer (8));
    VariantBuffer view;
    // View index i is owner index i + 2, so view[3] lands on owner[5].
    view.referToBuffer (owner, 2, 4);
    EXPECT_EQ (view.getNumSamples(), 4);
    view[0] = 1.0f;
    view[3] = 4.0f;
    EXPECT_EQ ((float) (*owner)[2], 1.0f);
    EXPECT_EQ ((float) (*owner)[5], 4.0f);
    EXPECT_FALSE (owner->isClear());
    EXPECT_EQ (owner->getReferenceCount(), 2) << "the view keeps its buffer alive";

    // Views that would reach outside the buffer are refused and change nothing.
    for (auto [offset, length] : { std::pair { 2, -1 }, { -1, 2 }, { 5, 4 }, { 9, 0 }, { 0, 9 } })
    {
        // The cases are a negative length, a negative offset, an end at 5 + 4 = 9 past 8 samples,
        // an empty view starting beyond the end, and a length above the whole buffer.
        EXPECT_TRUE (thrownText ([&] { view.referToBuffer (owner, offset, length); })
                         .startsWith ("Buffer view out of range"))
            << offset << ", " << length;
        EXPECT_EQ (view.getNumSamples(), 4);
    }

    view.referToBuffer (owner, 8, 0); // an empty view at the end is inside
    EXPECT_EQ (view.getNumSamples(), 0);

    view.referToData (nullptr, 0);
    EXPECT_EQ (view.getNumSamples(), 0);
    // Pointing the view at other data releases its reference, leaving only the owner pointer's
    // own.
    EXPECT_EQ (owner->getReferenceCount(), 1);
}

TEST (VariantBuffer, FactoryCreate)
{
    var factory (new VariantBuffer::Factory());

    auto eight = callMethod (factory, "create", { 8 });
    ASSERT_TRUE (VariantBuffer::isBuffer (eight));
    EXPECT_EQ (VariantBuffer::getBuffer (eight)->getNumSamples(), 8);
    EXPECT_EQ ((double) VariantBuffer::getBuffer (eight)->getSample (7), 0.0);

    // Anything but exactly one argument gives an empty buffer instead of an error.
    EXPECT_EQ (VariantBuffer::getBuffer (callMethod (factory, "create", {}))->getNumSamples(), 0);
    EXPECT_EQ (VariantBuffer::getBuffer (callMethod (factory, "create", { 1, 2 }))->getNumSamples(), 0);
}

TEST (VariantBuffer, FactoryReferToUsesAStackOf64Views)
{
    var factory (new VariantBuffer::Factory());
    // The temporary Ptr dies at the end of this statement, by which time the var already holds its
    // own reference.
    var b (makeRamp (8).get());

    auto view = callMethod (factory, "referTo", { b, 2, 4 });
    auto* v = VariantBuffer::getBuffer (view);
    ASSERT_NE (v, nullptr);
    EXPECT_EQ (v->getNumSamples(), 4);
    EXPECT_EQ ((float) (*v)[0], 3.0f);
    v->setSample (3, 10.0f);
    EXPECT_EQ ((float) (*VariantBuffer::getBuffer (b))[5], 10.0f);

    // These returned vars die with their statements, so their views go back to the stack and only
    // the one in view stays taken.
    EXPECT_EQ (VariantBuffer::getBuffer (callMethod (factory, "referTo", { b }))->getNumSamples(), 8);
    EXPECT_EQ (VariantBuffer::getBuffer (callMethod (factory, "referTo", { b, 0 }))->getNumSamples(), 8);
    EXPECT_EQ (VariantBuffer::getBuffer (callMethod (factory, "referTo", { b, 3, 5 }))
                   ->getNumSamples(),
               5);

    // b stays alive while the view exists.
    b = var();
    EXPECT_EQ ((float) (*v)[0], 3.0f);

    auto ramp = var (makeRamp (8).get());
    // A missing length stands for the whole buffer's length, not for the rest after the offset: 2
    // + 8 = 10 exceeds 8. That is why offset 0 alone was accepted above.
    EXPECT_TRUE (thrownText ([&] { callMethod (factory, "referTo", { ramp, 2 }); }).startsWith ("Buffer view out of range"));
    EXPECT_TRUE (thrownText ([&] { callMethod (factory, "referTo", { ramp, 6, 4 }); }).startsWith ("Buffer view out of range"));
    EXPECT_EQ (thrownText ([&] { callMethod (factory, "referTo", { var (3) }); }), "Referenced object is not a buffer");
    EXPECT_EQ (thrownText ([&] { callMethod (factory, "referTo", {}); }), "Referenced object is not a buffer");

    // Called on another object than the factory.
    var otherSelf (new juce::DynamicObject());
    juce::Array<var> args { ramp };
    // callMethod can't be used for this, because it passes the same object it looks the function
    // up on.
    var::NativeFunctionArgs wrongThis (otherSelf, args.getRawDataPointer(), 1);
    EXPECT_EQ (thrownText ([&] { factory.getDynamicObject()->getProperty ("referTo").getNativeFunction() (wrongThis); }),
               "Factory Object is wrong");

    // Fill the stack: one view is held above, so 63 more fit; the 65th throws.
    juce::Array<var> held;

    for (int i = 0; i < VariantBuffer::Factory::stackSize - 1; ++i)
        held.add (callMethod (factory, "referTo", { ramp }));

    EXPECT_EQ (thrownText ([&] { callMethod (factory, "referTo", { ramp }); }), "Buffer stack size reached!");

    // With the other views still held, removing this var leaves exactly one free buffer, so the
    // next referTo has to return the same address.
    auto* dropped = VariantBuffer::getBuffer (held[10]);
    held.remove (10);
    auto again = callMethod (factory, "referTo", { ramp, 1, 2 });
    EXPECT_EQ (VariantBuffer::getBuffer (again), dropped) << "the freed stack buffer is reused";
    EXPECT_EQ (dropped->getNumSamples(), 2);

    // More than three arguments: a free stack buffer, its view unchanged.
    again = var();
    // The length of 2 is left over from the earlier call with offset 1 and length 2. The requested
    // length of 1 is not applied.
    auto extra = callMethod (factory, "referTo", { ramp, 0, 1, 5 });
    EXPECT_EQ (VariantBuffer::getBuffer (extra), dropped);
    EXPECT_EQ (dropped->getNumSamples(), 2);
}
} // namespace variantBufferTest
