// A square root or power without a finite result, in a network a script built: only the samples
// concerned play as 0 (the rest of the block keeps its values), and the console names the node
// once.
#include "tests/scripting/api/ScriptApiTestHelpers.h"
#include "tests/support/MessageLoop.h"

#include "nodegraph/core/DspNetwork.h"

#include <cmath>

namespace OpNodeConsoleTest
{
TEST (OpNodeConsole, ANonFiniteRootOrPowerPlaysAsZeroForThatSampleAndIsNamedOnce)
{
    struct Case
    {
        const char* path;
        double value;
        float input;
    };

    // sqrt (-0.25); (-0.25) ^ 0.5; 0 ^ -1 is not reachable (the operand stays in 0 .. 1).
    ovra::test::ApiScriptTree rig;
    ASSERT_TRUE (rig.compile ("reg n = 0;\nreg m = 0;").result.wasOk());
    int k = 0;

    for (const auto& c : { Case { "math.sqrt", 1.0, -0.25f }, Case { "math.pow", 0.5, -0.25f } })
    {
        SCOPED_TRACE (c.path);
        const auto id = "net" + juce::String (k++);
        ASSERT_TRUE (rig.run ("n = Engine.createDspNetwork(\"" + id + "\");\nm = n.create(\"" + c.path
                              + "\", \"op\");\nm.setParent(n, -1);\nm.getParameterReference(0).setValueAndStoreAsync("
                              + juce::String (c.value) + ");")
                         .wasOk());
        auto* network = rig.p->findOrCreateNetwork (id);
        network->prepareToPlay (44100.0, 64.0);
        ovra::test::runMessageLoopFor (50);
        rig.takeConsoleMessages();

        for (int round = 0; round < 3; ++round)
        {
            juce::AudioSampleBuffer b (2, 64);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    b.setSample (ch, i, i == 10 ? c.input : 0.25f);

            ASSERT_TRUE (network->process (b, nullptr));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (b.getSample (ch, i), i == 10 ? 0.0f : 0.5f) << "sample " << i;
        }

        // The pooled updater delivers the deferred line (its timer would, on the message loop).
        network->getUIUpdater()->timerCallback();
        network->getUIUpdater()->timerCallback();
        const auto said = rig.takeConsoleMessages();
        ASSERT_EQ (said.size(), 1) << said.joinIntoString ("\n");
        EXPECT_TRUE (said[0].contains ("op") && said[0].contains ("no finite number")) << said[0];
    }
}
} // namespace OpNodeConsoleTest
