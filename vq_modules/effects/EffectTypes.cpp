#include "vq_modules/effects/EffectTypes.h"

#include "vq_core/factory/ModuleRegistry.h"
#include "vq_modules/effects/ChorusEffect.h"
#include "vq_modules/effects/DelayEffect.h"
#include "vq_modules/effects/DynamicsEffect.h"
#include "vq_modules/effects/GainEffect.h"
#include "vq_modules/effects/SaturatorEffect.h"
#include "vq_modules/effects/SimpleReverbEffect.h"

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
}
} // namespace ovra
