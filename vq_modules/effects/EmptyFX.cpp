/*
 * Constructs a master effect that adds no modulation chains of its own.
 */
#include "vq_modules/effects/EmptyFX.h"

namespace ovra
{

EmptyFX::EmptyFX (MainController* mc, const juce::String& id) : MasterEffectProcessor (mc, id)
{
    finaliseModChains();
}

EmptyFX::~EmptyFX() = default;

} // namespace ovra
