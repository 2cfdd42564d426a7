// Range loops by reference over a block whose body computes each element from itself and values
// the loop does not change run packed, several elements at a time, with a scalar loop for the
// rest. Each body here runs over blocks of sizes around the packed widths, at an aligned and an
// unaligned start, on values that include NaN, infinities, denormals and -0.0, and its output
// bits are compared with the same body compiled by g++ (-O0, -ffp-contract=off) in the three
// optimisation sets. A smoothed gain's loop enters its packed loop once the ramp has ended.
// Bodies outside the pattern are in the table too: they must stay scalar and still agree.
#include "jit/types/LibraryTypes.h"
#include "tests/jit/support/CppReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace ElementwiseLoopTest
{

using namespace tumo;
using namespace tumo::jit;

struct LoopCase
{
    const char* name;
    /** Class variables and functions before the loop, valid in both languages. */
    const char* declarations;
    /** The statements before the loop in the function (valid in both languages). */
    const char* before;
    /** The loop body over the element s, valid in both languages. */
    const char* body;
    bool packed;
    /** The declarations in C++ where they differ (the library's smoothed value); the packed
        loop that needs inlining is there only with it. */
    const char* cppDeclarations = nullptr;
    bool packedOnlyWithInlining = false;
};

// The smoothed value as the library defines it, over the same record.
const char* smoothedCpp = "struct sfloat { float value = 0.0f, targetValue = 0.0f, delta = 0.0f, stepDivider = 0.0f; int numSteps = 0, stepsToDo = 0;\n"
                          "  void prepare (double sr, double ms) { const double q = 1000.0 / sr * ms; numSteps = toInt_ (q); if (numSteps > 0) stepDivider = 1.0f / (float) numSteps; }\n"
                          "  void set (float x) { if (numSteps != 0) { targetValue = x; delta = (x - value) * stepDivider; stepsToDo = numSteps; } else { value = x; targetValue = x; stepsToDo = 0; } }\n"
                          "  float advance() { const float v = value; if (stepsToDo > 0) { --stepsToDo; value += delta; } return v; } };\n"
                          "sfloat g;\nint flip = 0;\n";
const std::string smoothedWithTarget = std::string (smoothedCpp) + "float target = 2.0f;\n";
const char* smoothedCppWithTarget = smoothedWithTarget.c_str();

const LoopCase cases[] = {
    { "gain from a class variable", "float gain = 0.5f;\n", "", "s *= gain;", true },
    { "constant first, element second", "", "", "s = 3.0f - s;", true },
    { "every operator, in written order", "float a = 1.5f;\nfloat b = -0.375f;\n", "",
      "s = (s + a) * (s - b) / (a - s * b) - s;", true },
    { "compound operators in sequence", "float a = 1e-30f;\n", "", "s += a; s -= 0.25f; s /= 3.0f; s *= s;", true },
    { "a division by a class variable that may be zero", "float d = 0.0f;\n", "", "s = s / d;", true },
    { "a value stored into the element", "float a = -0.0f;\n", "", "s = a;", true },
    { "a class variable written before the loop", "float gain = 0.5f;\n", "gain = gain * 3.0f;", "s *= gain;", true },
    { "a local computed before the loop", "float gain = 0.5f;\n", "float g = gain + 0.25f;", "s = s * g + g;", true },
    // Packed from the element after the ramp ends: 20 steps, so blocks of 31 and more reach it.
    { "a smoothed gain, set again in every block", "sfloat g;\nint flip = 0;\n",
      "g.prepare(1000.0, 20.0); flip = 1 - flip; if (flip == 1) g.set(1.0f); else g.set(-0.25f);", "s *= g.advance();", true, smoothedCpp, true },
    // A ramp of 9 steps, two a sample, set in every other block only: it also runs across blocks.
    { "a smoothed gain with arithmetic around it", "sfloat g;\nint flip = 0;\nfloat target = 2.0f;\n",
      "g.prepare(1000.0, 9.0); flip = 1 - flip; target = target * -1.5f; if (flip == 1) g.set(target);",
      "s = (s - 0.5f) * g.advance() + g.advance();", true, smoothedCppWithTarget, true },

    // Not the pattern: each keeps its scalar loop and must still agree.
    { "a class variable written in the body", "float state = 0.0f;\n", "", "state = state + 0.25f * (s - state); s = state;", false },
    { "a branch", "", "", "if (s > 0.0f) s = 0.5f;", false },
    { "a Math call", "", "", "s = Math.max(s, 0.0f);", false },
    { "a double in the arithmetic", "double a = 0.1;\n", "", "s = (float) (s * a);", false },
    { "a local in the body", "", "", "float t = s * 2.0f; s = t + 1.0f;", false },
};

const int blockSizes[] = { 0, 1, 7, 8, 9, 31, 64, 513 };
constexpr int maxBlock = 513;

/** Input values cycling through the special ones between ordinary values. */
std::vector<float> makeInput()
{
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::denorm_min(),
                               -1.0e-40f,
                               -0.0f,
                               0.0f,
                               1.0f };

    std::vector<float> v (maxBlock + 1);

    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (i % 3 == 0) ? specials[(i / 3) % 8] : static_cast<float> (static_cast<int> (i * 37 % 101) - 50) * 0.0625f;

    return v;
}

juce::String jitProgram (const LoopCase& c)
{
    return juce::String (c.declarations) + "void run(block channel)\n{\n    " + c.before + "\n    for (auto& s : channel)\n    {\n        " + c.body
           + "\n    }\n}\n";
}

/** Every case over every size at offsets 0 and 1 of the input, as C++ printing each output's bits. */
juce::String cppProgram (const std::vector<float>& input)
{
    juce::String s = test::cppReferencePrelude();
    s << "static const uint32_t input_[] = {";

    for (auto x : input)
    {
        uint32_t bits;
        std::memcpy (&bits, &x, 4);
        s << juce::String (bits) << "u, ";
    }

    s << "};\n";
    juce::String calls;
    int index = 0;

    for (const auto& c : cases)
    {
        s << "namespace c" << index << " {\n" << (c.cppDeclarations != nullptr ? c.cppDeclarations : c.declarations) << "void run(float* b_, int n_)\n{\n    " << c.before
          << "\n    for (int i_ = 0; i_ < n_; ++i_)\n    {\n        float& s = b_[i_];\n        " << c.body << "\n    }\n}\n}\n";

        for (int size : blockSizes)
            for (int offset = 0; offset < 2; ++offset)
                calls << "    { float b[" << (maxBlock + 1) << "]; std::memcpy (b, input_, sizeof (b)); c" << index << "::run (b + " << offset << ", "
                      << size << "); for (int i = 0; i < " << (maxBlock + 1) << "; ++i) { uint32_t x; std::memcpy (&x, b + i, 4); std::printf (\"%08x \", x); } std::printf (\"\\n\"); }\n";

        ++index;
    }

    return s + "int main()\n{\n" + calls + "    return 0;\n}\n";
}

juce::StringArray runCpp (const std::vector<float>& input)
{
    juce::String output;
    juce::StringArray lines;

    if (const auto error = test::compileAndRunCpp (cppProgram (input), output); error.isNotEmpty())
        ADD_FAILURE() << error;

    lines.addLines (output);
    lines.removeEmptyStrings();
    return lines;
}

juce::String bitsOf (const std::vector<float>& b)
{
    juce::String s;

    for (auto x : b)
    {
        uint32_t bits;
        std::memcpy (&bits, &x, 4);
        s << juce::String::toHexString (static_cast<juce::int64> (bits)).paddedLeft ('0', 8) << " ";
    }

    return s.trimEnd();
}

/** Empty when the texts hold the same values; else the first index that differs with both. */
juce::String firstDifference (const juce::String& got, const juce::String& expected)
{
    const auto a = juce::StringArray::fromTokens (got, " ", "");
    const auto b = juce::StringArray::fromTokens (expected, " ", "");

    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "element " + juce::String (i) + ": " + a[i] + ", g++ gives " + b[i];

    return {};
}

TEST (JitElementwiseLoop, BlockLoopsGiveTheBitsOfGccInEveryMode)
{
    const auto input = makeInput();
    const auto expected = runCpp (input);
    const auto numRuns = static_cast<int> (std::size (cases) * std::size (blockSizes) * 2);
    ASSERT_EQ (expected.size(), numRuns);

    const juce::String modeNames[] = { "no passes", "Inlining", "code-node passes" };
    const auto modes = test::referenceModes();

    for (size_t m = 0; m < modes.size(); ++m)
    {
        int line = 0;

        for (const auto& c : cases)
        {
            Compiler compiler (test::referenceRun (modes[m]).global);
            registerLibraryTypes (compiler);
            auto obj = compiler.compileJitObject (jitProgram (c));
            ASSERT_TRUE (compiler.getLastError().isEmpty()) << c.name << ": " << compiler.getLastError();

            // A packed loop is one the listing shows; the rest must keep their scalar loop.
            const bool packed = c.packed && (! c.packedOnlyWithInlining || modes[m].contains ("Inlining"));
            EXPECT_EQ (compiler.getAssemblyCode().contains ("loop_vector {"), packed) << c.name << " (" << modeNames[m] << ")";

            auto* f = reinterpret_cast<void (*) (void*)> (obj.getFunction (juce::Identifier ("run")).functionPointer);
            ASSERT_NE (f, nullptr) << c.name;

            for (int size : blockSizes)
            {
                for (int offset = 0; offset < 2; ++offset)
                {
                    auto b = input;
                    TypedValue record (block (b.data() + offset, size));
                    f (&record);
                    EXPECT_EQ (firstDifference (bitsOf (b), expected[line]), juce::String())
                        << c.name << ", " << size << " elements at offset " << offset << " (" << modeNames[m] << ")";
                    ++line;
                }
            }
        }
    }
}

// Spans of floats take the packed loop too when they hold at least one group; a span shorter
// than that, or one whose elements the body reads another way, stays scalar.
TEST (JitElementwiseLoop, SpanLoopsGiveTheBitsOfGcc)
{
    const std::vector<test::ReferenceProgram> programs = {
        { "spans of several lengths",
          "span<float, 37> a;\nspan<float, 16> b;\nspan<float, 5> c;\nfloat k = 1.25f;\n"
          "void fill() { float v = -2.0f; for (auto& x : a) { x = v; v += 0.375f; } for (auto& x : b) { x = v; v -= 0.5f; } for (auto& x : c) { x = v; } }\n"
          "void scale() { for (auto& x : a) x = x * k + 0.5f; for (auto& x : b) x /= k; for (auto& x : c) x -= k; }\n"
          "void neighbours() { for (auto& x : a) x = x + a[0]; }\n"
          "double check() { double t = 0.0; for (auto x : a) t = t * 1.5 + (double) x; for (auto x : b) t = t * 1.5 + (double) x; for (auto x : c) t = t * 1.5 + (double) x; return t; }\n",
          {},
          { "fill()", "scale()", "check()", "scale()", "check()", "neighbours()", "check()" } },
    };

    std::vector<juce::StringArray> expected;
    ASSERT_EQ (test::runCppReference (programs, expected), "");

    for (size_t i = 0; i < programs.size(); ++i)
        EXPECT_EQ (test::compareWithReference (programs[i], expected[i]), "") << programs[i].name;
}

} // namespace ElementwiseLoopTest
