// The macro modulator in the gain chain of a sine generator: its connection to the macro slots of
// the root container, the macro value through the optional table, smoothing and its stored form.

#include "tests/vq_modules/synthesisers/SynthRenderRig.h"

#include "vq_modules/modulators/controllers/MacroModulator.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

namespace macroModulatorTest
{

using namespace ovra;

// Sets macro slots on the root container and checks what reaches the modulator: which slot holds
// its connection, the target value computed from the macro, and the output after rendering. The
// target follows a macro at once, while the current value moves only as blocks are rendered, so
// the smoothing tests render before they read it. A macro index must be set first, because a new
// modulator is connected to no slot.
constexpr int block = 512;

struct MacroRig
{
    MacroRig()
    {
        synth = &rig.add<SineSynth> ("sine", 2);
        mod = new MacroModulator (&rig.mc, "macroMod", Modulation::Mode::Gain);
        synth->getGainModulatorChain()->getHandler()->add (mod, nullptr);
        // Preparing comes last so that the modulator is already part of the tree.
        rig.root->prepareToPlay (44100.0, block);
    }

    void set (int index, float value) { mod->setAttribute (index, value, juce::dontSendNotification); }

    /** The slots that hold a connection of the modulator's MacroValue. */
    std::vector<int> connectedSlots() const
    {
        std::vector<int> slots;

        // Slots are listed in ascending order, once per matching connection, so a doubled
        // connection would show as a repeated number and fail the exact comparisons.
        for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
        {
            auto* m = rig.root->getMacroControlData (i);

            for (int c = 0; c < m->getNumParameters(); ++c)
                if (m->getParameter (c)->getProcessor() == mod && m->getParameter (c)->getParameter() == MacroModulator::MacroValue)
                    slots.push_back (i);
        }

        return slots;
    }

    test::SynthRenderRig rig;
    SineSynth* synth = nullptr;
    MacroModulator* mod = nullptr;
};

TEST (MacroModulator, TheMacroIndexConnectsToOneSlotOnly)
{
    MacroRig r;
    EXPECT_TRUE (r.connectedSlots().empty());

    r.set (MacroModulator::MacroIndex, 2.0f);
    EXPECT_EQ (r.connectedSlots(), std::vector<int> ({ 2 }));

    // Moving to slot 5 must also release slot 2; the result would otherwise be 2 and 5.
    r.set (MacroModulator::MacroIndex, 5.0f);
    EXPECT_EQ (r.connectedSlots(), std::vector<int> ({ 5 }));
    EXPECT_EQ (r.mod->getAttribute (MacroModulator::MacroIndex), 5.0f);

    // A connection made from outside is recorded, not answered with a connection of its own.
    r.rig.root->addControlledParameter (3, "macroMod", MacroModulator::MacroValue, "Macro Modulator", { 0.0, 1.0 });
    // The modulator is found by its id, and its earlier connection to slot 5 is gone.
    EXPECT_EQ (r.connectedSlots(), std::vector<int> ({ 3 }));
    EXPECT_EQ (r.mod->getAttribute (MacroModulator::MacroIndex), 3.0f);

    // An index of -1 means no slot.
    r.set (MacroModulator::MacroIndex, -1.0f);
    EXPECT_TRUE (r.connectedSlots().empty());
}

TEST (MacroModulator, TheMacroSetsTheTargetDirectlyOrThroughTheTable)
{
    MacroRig r;
    r.set (MacroModulator::MacroIndex, 0.0f);
    auto* macro = r.rig.root->getMacroControlData (0);

    // Macros run from 0 to 127 and are divided by 127, so 127 gives a target of 1.
    macro->setValue (127.0f);
    EXPECT_FLOAT_EQ (r.mod->getTargetValue(), 1.0f);
    macro->setValue (0.0f);
    EXPECT_FLOAT_EQ (r.mod->getTargetValue(), 0.0f);
    EXPECT_EQ (r.mod->getAttribute (MacroModulator::MacroValue), 1.0f) << "an input only";

    // 63.5 / 127 = 0.5 reads entry int (0.5 * 127) = 63.
    r.set (MacroModulator::UseTable, 1.0f);
    auto* table = r.mod->getTable (0)->getWritePointer();
    // Different neighbours show that the entry is read without interpolation: a blend halfway
    // between them would give 0.5, not 0.25.
    table[63] = 0.25f;
    table[64] = 0.75f;
    macro->setValue (63.5f);
    // The macro value keeps the input from before the table; only the target goes through it.
    EXPECT_FLOAT_EQ (r.mod->getMacroValue(), 0.5f);
    EXPECT_FLOAT_EQ (r.mod->getTargetValue(), 0.25f);
}

TEST (MacroModulator, WithoutSmoothingTheOutputJumpsToTheTarget)
{
    MacroRig r;
    r.set (MacroModulator::MacroIndex, 1.0f);
    r.set (MacroModulator::SmoothTime, 0.0f);
    r.rig.noteOn (60);
    // The note keeps a voice sounding, and this block runs before the macro moves.
    r.rig.render (block);

    r.rig.root->getMacroControlData (1)->setValue (0.0f);
    r.rig.render (block);
    EXPECT_EQ (r.mod->getCurrentValue(), 0.0f);

    r.rig.root->getMacroControlData (1)->setValue (63.5f);
    r.rig.render (block);
    EXPECT_EQ (r.mod->getCurrentValue(), 0.5f);
}

TEST (MacroModulator, SmoothingStartsFromTheCurrentOutput)
{
    MacroRig r;
    r.set (MacroModulator::MacroIndex, 1.0f);
    r.rig.noteOn (60);
    r.rig.render (block);

    // 200 ms from 1.0 (the output before any macro value) towards 0.
    r.rig.root->getMacroControlData (1)->setValue (0.0f);
    // One block lasts 512 / 44100 = 11.6 ms, a small part of the 200 ms, so the output has left 1
    // but is still above 0.5. A glide that began at the target would already be at 0.
    r.rig.render (block);
    EXPECT_GT (r.mod->getCurrentValue(), 0.5f);
    EXPECT_LT (r.mod->getCurrentValue(), 1.0f);
}

TEST (MacroModulator, TheStoredFormKeepsTheSettingsAndATreeWithoutAnIndexConnectsToSlotOne)
{
    MacroRig r;
    r.set (MacroModulator::MacroIndex, 4.0f);
    r.set (MacroModulator::SmoothTime, 50.0f);
    r.set (MacroModulator::UseTable, 1.0f);
    auto v = r.mod->exportAsValueTree();

    EXPECT_EQ ((double) v.getProperty ("MacroIndex"), 4.0);
    EXPECT_EQ ((double) v.getProperty ("SmoothTime"), 50.0);
    EXPECT_TRUE (v.hasProperty ("MacroTableData"));
    // The macro value is left out of the stored form, as it is supplied by the connected slot.
    EXPECT_FALSE (v.hasProperty ("MacroValue"));

    // Disconnecting first means that the connection to slot 4 found below was made by the restore.
    r.set (MacroModulator::MacroIndex, -1.0f);
    r.mod->restoreFromValueTree (v);
    EXPECT_EQ (r.connectedSlots(), std::vector<int> ({ 4 }));
    EXPECT_EQ (r.mod->getAttribute (MacroModulator::SmoothTime), 50.0f);

    // A missing index does not mean disconnected: the restore moves the connection from slot 4 to
    // the first slot, index 0.
    v.removeProperty ("MacroIndex", nullptr);
    r.mod->restoreFromValueTree (v);
    EXPECT_EQ (r.connectedSlots(), std::vector<int> ({ 0 }));
}

} // namespace macroModulatorTest
