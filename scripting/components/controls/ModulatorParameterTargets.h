#pragma once

namespace ovra
{
class Processor;

/** What a modulator inside a global modulator container says when it drives processor attributes
    itself rather than a modulation chain: which ones. A control bound to such an attribute leaves
    its value to the modulator and takes no drags (MacroControlledObject::isConnectedToGlobalModulator).
    Modulators that drive no attribute simply do not derive it. */
class ModulatorParameterTargets
{
public:
    virtual ~ModulatorParameterTargets() = default;

    /** Whether the modulator drives the attribute of the processor. Message thread. */
    virtual bool hasParameterTarget (const Processor* p, int attributeIndex) const = 0;
};
} // namespace ovra
