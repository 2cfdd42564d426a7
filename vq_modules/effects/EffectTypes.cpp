/*
 * Fills the effect table of the module registry with a creator function for each effect type and
 * connects the analyser displays to their effect. Two small templates adapt the constructors to
 * one common signature, with or without a voice count. The registry thus handles plain function
 * pointers and needs no knowledge of the concrete classes.
 */
#include "vq_modules/effects/EffectTypes.h"

#include "ui/analyser/AudioAnalyserComponent.h"
#include "vq_core/factory/ModuleRegistry.h"
#include "vq_modules/effects/AnalyserEffect.h"
#include "vq_modules/effects/AudioProcessorWrapper.h"
#include "vq_modules/effects/ChorusEffect.h"
#include "vq_modules/effects/ConvolutionEffect.h"
#include "vq_modules/effects/CurveEq.h"
#include "vq_modules/effects/DelayEffect.h"
#include "vq_modules/effects/DynamicsEffect.h"
#include "vq_modules/effects/EmptyFX.h"
#include "vq_modules/effects/GainCollector.h"
#include "vq_modules/effects/GainEffect.h"
#include "vq_modules/effects/HarmonicFilter.h"
#include "vq_modules/effects/MdaEffectWrapper.h"
#include "vq_modules/effects/MidiMetronome.h"
#include "vq_modules/effects/PhaseFX.h"
#include "vq_modules/effects/PolyFilterEffect.h"
#include "vq_modules/effects/PolyshapeFX.h"
#include "vq_modules/effects/RouteEffect.h"
#include "vq_modules/effects/SaturatorEffect.h"
#include "vq_modules/effects/ShapeFX.h"
#include "vq_modules/effects/SimpleReverbEffect.h"
#include "vq_modules/effects/SlotFX.h"
#include "vq_modules/effects/StereoEffect.h"

namespace ovra
{
namespace
{
// Master effects take (main controller, id).
template <class EffectClass>
Processor* createMasterEffect (const ModuleRegistry::Arguments& a)
{
    // The new object comes back as a raw pointer, so whoever calls the creator has to take
    // ownership.
    return new EffectClass (a.mainController, a.id);
}

// Voice effects take (main controller, id, voice count).
template <class EffectClass>
Processor* createVoiceEffect (const ModuleRegistry::Arguments& a)
{
    // Handing over the voice count at construction lets an effect size its per-voice state there.
    return new EffectClass (a.mainController, a.id, a.numVoices);
}
} // namespace

void registerEffectTypes (ModuleRegistry& registry)
{
    // The registrations below all go to this one table. To add a type, include its header and pick
    // the template that matches its constructor; arguments that do not fit the constructor fail to
    // compile.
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
    registry.add<PolyFilterEffect> (effects, &createVoiceEffect<PolyFilterEffect>);
    registry.add<CurveEq> (effects, &createMasterEffect<CurveEq>);
    registry.add<AnalyserEffect> (effects, &createMasterEffect<AnalyserEffect>);
    registry.add<ShapeFX> (effects, &createMasterEffect<ShapeFX>);
    registry.add<PolyshapeFX> (effects, &createVoiceEffect<PolyshapeFX>);
    registry.add<HarmonicFilter> (effects, &createVoiceEffect<HarmonicFilter>);
    // Unlike HarmonicFilter above, this one is built without a voice count and so uses the master
    // template.
    registry.add<HarmonicMonophonicFilter> (effects, &createMasterEffect<HarmonicMonophonicFilter>);
    registry.add<GainCollector> (effects, &createMasterEffect<GainCollector>);
    registry.add<StereoEffect> (effects, &createVoiceEffect<StereoEffect>);
    registry.add<PhaseFX> (effects, &createMasterEffect<PhaseFX>);
    registry.add<MdaDegradeEffect> (effects, &createMasterEffect<MdaDegradeEffect>);
    registry.add<MdaLimiterEffect> (effects, &createMasterEffect<MdaLimiterEffect>);
    registry.add<MidiMetronome> (effects, &createMasterEffect<MidiMetronome>);
    registry.add<ConvolutionEffect> (effects, &createMasterEffect<ConvolutionEffect>);

    // The analyser displays sit below this folder and learn here how to recognise the effect.
    AudioAnalyserComponent::setAnalyserCast ([] (Processor* p) { return dynamic_cast<AnalyserEffect*> (p); });
    // Both lambdas capture nothing, so they hold no reference to the registry or to an effect. The
    // cast above gives null for a processor of another type, while this one dereferences its
    // argument: call it only with an effect that is not null.
    AudioAnalyserComponent::setRingAccess ([] (AnalyserEffect* fx) { return &fx->getAnalyserBuffer(); });
}
} // namespace ovra
