// Macro connections and a modulation source on one gain inside fix16_block: the source sets the
// gain's base value piece by piece, two macros of the root add to it and scale it, and the
// rendered audio follows a double model of every piece at several host block sizes.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/containers/ContainerTemplateTestRig.h"

#include "nodegraph/parameters/MacroParameter.h"
#include "vq_modules/nodes/containers/FixedBlockNode.h"

#include <cmath>

namespace MacroConnectionFixedBlockTest
{
using namespace vennet;
using namespace vennet::containertest;

/** A macro of the root (0 … 1) with one connection of that operation to "Gain" of "gain". */
NodeBase::Parameter* addMacro (Rig& rig, const char* id, const char* op, double connectionMin, double connectionMax)
{
    auto p = parameterTree (id, 0.0, 0.0, 1.0);
    juce::ValueTree c (PropertyIds::Connection);
    c.setProperty (PropertyIds::NodeId, "gain", nullptr);
    c.setProperty (PropertyIds::ParameterId, "Gain", nullptr);
    c.setProperty (PropertyIds::OpType, op, nullptr);
    c.setProperty (PropertyIds::MinValue, connectionMin, nullptr);
    c.setProperty (PropertyIds::MaxValue, connectionMax, nullptr);
    p.getOrCreateChildWithName (PropertyIds::Connections, nullptr).appendChild (c, nullptr);
    rig.root().asNode().getValueTree().getOrCreateChildWithName (PropertyIds::Parameters, nullptr).appendChild (p, nullptr);
    return rig.root().asNode().findParameter (id);
}

TEST (MacroConnectionFixedBlock, AddAndMultiplyMacrosOverAPieceWiseModulatedGainFollowTheModel)
{
    // The macros change between host blocks, from outside the renderer, and the source's value
    // of each piece must win over the macro result computed before that piece.
    for (const int blockSize : { 1, 7, 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        Rig rig;
        auto& container = rig.addContainer ("container.fix16_block");
        auto* source = rig.addObject<StepperNode> ("source", container);
        auto* gain = rig.addGain ("gain", 0.0, container);
        ASSERT_NE (gain, nullptr);
        source->setScaleModulationValue (false);
        source->addModulationTarget (gain->getParameter (0));

        auto* offset = addMacro (rig, "Offset", "Add", -6.0, 0.0);
        auto* scale = addMacro (rig, "Scale", "Multiply", 0.0, 1.0);
        ASSERT_NE (offset, nullptr);
        ASSERT_NE (scale, nullptr);
        rig.network.prepareToPlay (44100.0, 512);

        const int numBlocks = juce::jmax (3, 600 / blockSize);
        const auto x = testSignal (2, numBlocks * blockSize);
        int step = source->getObject().steps;

        for (int b = 0; b < numBlocks; ++b)
        {
            // New macro values between blocks, as an edit on the message thread makes them.
            const double a = std::fmod (0.13 * b + 0.2, 1.0);
            const double m = std::fmod (0.29 * b + 0.4, 1.0);
            offset->storeVoiceValue (a);
            scale->storeVoiceValue (m);

            Signal block (2);

            for (size_t ch = 0; ch < 2; ++ch)
                block[ch].assign (x[ch].begin() + b * blockSize, x[ch].begin() + (b + 1) * blockSize);

            const auto y = rig.render (block, blockSize);

            // Each piece of 16 (a shorter block is one piece): the source's step sets the base,
            // the macros' offset and multiplier act on it.
            for (int pieceStart = 0; pieceStart < blockSize; pieceStart += 16)
            {
                const int n = juce::jmin (16, blockSize - pieceStart);
                // The gain holds the source's base at the bottom of its range, -100 dB.
                const double decibels = (juce::jmax (-100.0, -0.5 * (double) ++step) + (-6.0 + 6.0 * a)) * m;
                const double level = decibels <= -100.0 ? 0.0 : std::pow (10.0, decibels / 20.0);

                for (size_t ch = 0; ch < 2; ++ch)
                    for (int s = pieceStart; s < pieceStart + n; ++s)
                        ASSERT_NEAR (y[ch][(size_t) s], (double) block[ch][(size_t) s] * level, 2.0e-7) << "block " << b << " sample " << s;
            }
        }
    }
}
} // namespace MacroConnectionFixedBlockTest
