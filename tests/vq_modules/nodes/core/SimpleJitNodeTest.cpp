// The expression node in a network, block by block and frame by frame: the identity, a scaling
// and a maths call against a double model, and a text that does not compile.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/core/SimpleJitNode.h"

#include <cmath>
#include <functional>
#include <optional>

namespace SimpleJitNodeTest
{
using namespace vennet;
using namespace vennet::sourcetest;

using JitNode = OvraDspNodeBase<core::simple_jit>;

// The two channels carry different waves, channel 0 starting at 0 and channel 1 at -0.6, so a node
// that copied one channel's result into the other would fail the comparisons below. Both take
// negative values, which the Math.abs case needs.
Signal testSignal (int numSamples)
{
    auto x = zeros (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        x[0][(size_t) i] = (float) (0.8 * std::sin (0.05 * i) + 1.0e-7 * i);
        x[1][(size_t) i] = (float) (-0.6 * std::cos (0.031 * i));
    }

    return x;
}

TEST (SimpleJitNode, EveryChannelBecomesTheExpressionsValueAndATextThatDoesNotCompilePasses)
{
    struct Case
    {
        const char* code;
        std::optional<std::function<double (double)>> model; ///< none: the text does not compile
    };

    // Worked for channel 1, sample 0, where the input is -0.6: the scaling gives -0.3, and the
    // maths call gives 0.6 - 0.25 = 0.35.
    const Case cases[] {
        { "input", [] (double x) { return x; } },
        { "input * 0.5", [] (double x) { return x * 0.5; } },
        { "Math.abs(input) - 0.25", [] (double x) { return std::abs (x) - 0.25; } },
        { "input *", std::nullopt },
        { "input; return 2.0", std::nullopt },
    };

    for (const bool frames : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.code) + (frames ? " frames" : " blocks"));
            Rig rig (false);
            auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", frames ? "container.framex_block" : "container.chain")));
            auto* node = dynamic_cast<JitNode*> (rig.add (withProperty (nodeTree ("j", "core.simple_jit"), "Code", c.code), container));
            ASSERT_NE (node, nullptr);
            EXPECT_FALSE (node->isPolyphonic());
            rig.network.prepareToPlay (44100.0, 512);

            // 700 is not a multiple of 64: ten full blocks leave a last one of 60 samples, so a
            // shorter block is covered too.
            const auto x = testSignal (700);
            const auto y = rig.render (x, 64);
            auto& jit = node->getObject();

            if (! c.model.has_value())
            {
                // After a failed compile the audio passes unchanged. The expression object still
                // exists but reports itself invalid, so a null check alone does not tell whether
                // there is code to run.
                EXPECT_EQ (y, x);
                EXPECT_TRUE (jit.getErrorMessage().isNotEmpty());
                ASSERT_NE (jit.getExpression(), nullptr);
                EXPECT_FALSE (jit.getExpression()->isValid());
                // The model is empty here, and dereferencing it below would be undefined
                // behaviour.
                continue;
            }

            EXPECT_TRUE (jit.getErrorMessage().isEmpty()) << jit.getErrorMessage();

            // The comparison is exact: the model works in double and rounds to float once at the
            // end, so a node that rounded in between could differ in the last bit.
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < x[ch].size(); ++i)
                    ASSERT_EQ (y[ch][i], (float) (*c.model) ((double) x[ch][i])) << "channel " << ch << " sample " << i;
        }
}

TEST (SimpleJitNode, ANewCodeCompilesAtOnceAndTheEditorsValueIsTheStoredText)
{
    Rig rig (false);
    auto* node = dynamic_cast<JitNode*> (rig.add (nodeTree ("j", "core.simple_jit")));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (44100.0, 64);
    auto& jit = node->getObject();

    // The default is the identity, stored in the node's tree.
    EXPECT_EQ (jit.getCodeValue().toString(), "input");
    const auto x = testSignal (64);
    EXPECT_EQ (rig.render (x, 64), x);

    // The error message is read straight after the assignment with no message loop run between, so
    // the compile has to happen inside the assignment.
    jit.getCodeValue() = "input * 0.5";
    EXPECT_TRUE (jit.getErrorMessage().isEmpty());
    auto y = rig.render (x, 64);
    // Halving a float of this size only changes its exponent, so exact equality holds.
    EXPECT_EQ (y[1][10], x[1][10] * 0.5f);

    // A failed text keeps the message until a text compiles again.
    jit.getCodeValue() = "input +* 2";
    const auto message = jit.getErrorMessage();
    EXPECT_TRUE (message.isNotEmpty());
    // The output is the plain input again, not the input halved: a failed text does not leave the
    // previous expression running.
    EXPECT_EQ (rig.render (x, 64), x);

    jit.getCodeValue() = "input * 0.25";
    EXPECT_TRUE (jit.getErrorMessage().isEmpty());
    y = rig.render (x, 64);
    EXPECT_EQ (y[0][10], x[0][10] * 0.25f);
}
} // namespace SimpleJitNodeTest
