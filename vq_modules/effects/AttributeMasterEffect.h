#pragma once

#include "vq_core/effects/MasterEffectProcessor.h"

#include <vector>

namespace ovra
{

/** The master effects of this folder: their children are their modulation chains (in
    declaration order), and their state is the master-effect state followed by attributes stored
    as double properties under their parameter identifiers (a missing key restores as 0).
    Message thread (or a loading thread) for the state. */
class AttributeMasterEffect : public MasterEffectProcessor
{
public:
    AttributeMasterEffect (MainController* mc, const juce::String& id) : MasterEffectProcessor (mc, id) {}

    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return modChains.size(); }
    int getNumInternalChains() const override { return modChains.size(); }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

protected:
    /** The attributes written, in this order, and the order they are read back in (the written
        order when empty). Set by the constructor. */
    std::vector<int> savedAttributes, restoreOrder;

    JUCE_DECLARE_NON_COPYABLE (AttributeMasterEffect)
};

} // namespace ovra
