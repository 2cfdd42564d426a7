#include "vq_modules/effects/EffectTypes.h"

#include "vq_core/factory/ModuleRegistry.h"
#include "vq_modules/effects/AudioProcessorWrapper.h"
#include "vq_modules/effects/ChorusEffect.h"
#include "vq_modules/effects/DelayEffect.h"
#include "vq_modules/effects/DynamicsEffect.h"
#include "vq_modules/effects/EmptyFX.h"
#include "vq_modules/effects/GainEffect.h"
#include "vq_modules/effects/RouteEffect.h"
#include "vq_modules/effects/SaturatorEffect.h"
#include "vq_modules/effects/SimpleReverbEffect.h"
#include "vq_modules/effects/SlotFX.h"

namespace ovra
{
namespace
{
// Master effects take (main controller, id).
template <class EffectClass>
Processor* createMasterEffect (const ModuleRegistry::Arguments& a)
{
    return new EffectClass (a.mainController, a.id);
}
} // namespace

void registerEffectTypes (ModuleRegistry& registry)
{
    const auto& effects = FactoryTypeTables::effects();
    registry.add<DelayEffect> (effects, &createMasterEffect<DelayEffect>);
    registry.add<GainEffect> (effects, &createMasterEffect<GainEffect>);
    registry.add<ChorusEffect> (effects, &createMasterEffect<ChorusEffect>);
    registry.add<SimpleReverbEffect> (effects, &createMasterEffect<SimpleReverbEffect>);
    registry.add<DynamicsEffect> (effects, &createMasterEffect<DynamicsEffect>);
    registry.add<SaturatorEffect> (effects, &createMasterEffect<SaturatorEffect>);
    registry.add<EmptyFX> (effects, &createMasterEffect<EmptyFX>);
    registry.add<SlotFX> (effects, &createMasterEffect<SlotFX>);
    registry.add<RouteEffect> (effects, &createMasterEffect<RouteEffect>);
    registry.add<AudioProcessorWrapper> (effects, &createMasterEffect<AudioProcessorWrapper>);
}
} // namespace ovra
