#pragma once

#include "scripting/api/ApiClass.h"

namespace ovra
{
class Modulator;
class Modulation;

namespace ScriptingApi
{
/** "Modulator": a script modulator's hand on itself: its intensity and bypass state. Runs on the
    thread of the calling script and takes no lock: a new intensity is published to the audio
    thread, which ramps to it from its next block on (only when the target changes). */
class ModulatorApi : public ApiClass
{
public:
    explicit ModulatorApi (Modulator* modulator);

    juce::Identifier getObjectName() const override { return "Modulator"; }

    void setIntensity (float newIntensity);
    void setBypassed (bool shouldBeBypassed);

    Modulator* getModulator() const noexcept { return mod; }
    Modulation* getModulation() const noexcept { return modulation; }

private:
    Modulator* const mod;
    Modulation* const modulation;
};
} // namespace ScriptingApi
} // namespace ovra
