#pragma once

#include "vq_core/modulation/ModulatorParameterTargets.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace ovra
{
class Processor;

/** The attributes a modulator of a global modulator container drives: each target maps the
    modulator's value (0 .. 1) onto a range of one attribute of one processor of the tree, and the
    container writes it after computing the modulator, every sub-block, as the macro controls do.
    So an LFO in the container can sweep a filter's frequency in every sound generator at once.

    Targets are set on the message thread (restored on the thread that restores) and handed over
    under the audio lock, which the render holds; a processor named by a restored state is found by its id once the tree holds it
    (resolveParameterTargets), and a driven processor that is destroyed is forgotten first.
    The number of targets is bounded (maxTargets). */
class ParameterTargetList : public ModulatorParameterTargets
{
public:
    static constexpr int maxTargets = 16;

    /** The modulator that owns the list (never a target of its own). */
    explicit ParameterTargetList (Processor& owner);
    ~ParameterTargetList() override;

    /** Drives attribute attributeIndex of p between minimum (value 0) and maximum (value 1).
        A target on the same attribute takes the new range. Refused, with the reason, for no
        processor, the owner itself, an attribute p does not have, a range bound that is not
        finite, or a full list. Message thread. */
    juce::Result addParameterTarget (Processor* p, int attributeIndex, float minimum, float maximum);

    /** False when there was no such target. Message thread. */
    bool removeParameterTarget (const Processor* p, int attributeIndex);

    void clearParameterTargets();

    int getNumParameterTargets() const;

    bool hasParameterTarget (const Processor* p, int attributeIndex) const override;
    void parameterTargetIsBeingDestroyed (const Processor& p) override;

    /** Writes value (limited to 0 .. 1) onto every target that is resolved, only when its
        attribute value changes, and asks the processor to tell its editors later. Audio thread,
        under the audio lock; no allocation. */
    void applyParameterTargets (float value) noexcept;

    /** The child "ParameterTargets" of the modulator's state: one "Target" per target with
        "ProcessorId", "ParameterIndex", "Min" and "Max". Nothing when there is no target. */
    void exportParameterTargets (juce::ValueTree& modulatorState) const;

    /** Replaces the targets by those of the state (the processors are found later); entries
        beyond the bound or with a range bound that is not finite are left out, and the console
        says which. */
    void restoreParameterTargets (const juce::ValueTree& modulatorState);

    /** Finds the processors of restored targets in the owner's tree by id. A target whose
        processor is not (yet) in the tree stays waiting; one whose attribute the processor does
        not have is dropped with a console line. Message thread. */
    void resolveParameterTargets();

private:
    struct Target
    {
        juce::String processorId;
        Processor* processor = nullptr; ///< null until resolved
        int attribute = -1;
        float minimum = 0.0f, maximum = 1.0f;
        float lastWritten = 0.0f;
        bool written = false;
    };

    int indexOf (const Processor* p, int attributeIndex) const noexcept;
    void removeAt (int index);
    void writeToConsole (const juce::String& message) const;

    Processor& owner;
    std::array<Target, maxTargets> targets;
    int numTargets = 0;

    // Edits hold the audio lock (the render reads without a lock of its own) and this one, so
    // that the questions of the interface never meet a restore on a loading thread halfway.
    mutable juce::SpinLock editLock;

    JUCE_DECLARE_NON_COPYABLE (ParameterTargetList)
};
} // namespace ovra
