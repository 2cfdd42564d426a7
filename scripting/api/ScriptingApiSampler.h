#pragma once

#include "scripting/api/ScriptSampleObject.h"
#include "scripting/engine/ScriptingObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class Processor;
class ModulatorSampler;
class ModulatorSamplerSound;

namespace ScriptingApi
{
/** "Sampler": a script's hand on one sampler: selections of its sounds by expression or index,
    their properties, microphone purging, manual round robin, sample-map loading and its
    attributes. An object bound to no sampler (or whose sampler went) is unbound: every method that
    needs the sampler then changes nothing and answers its default.

    Methods run on the calling script's thread. Work that must wait for stopped voices (bulk
    property writes, purging, map loads) is handed to the sampler's deferral with copies of what it
    needs, never this object. */
class Sampler : public ConstScriptingObject
{
public:
    using SoundPtr = juce::ReferenceCountedObjectPtr<ModulatorSamplerSound>;
    using SoundSelection = juce::SelectedItemSet<SoundPtr>;

    static constexpr int numSampleProperties = 23;

    Sampler (ScriptObjectOwner* host, ModulatorSampler* sampler);
    ~Sampler() override;

    juce::Identifier getObjectName() const override { return "Sampler"; }
    bool objectDeleted() const override { return sampler == nullptr; }
    bool objectExists() const override { return sampler != nullptr; }

    /** The bound sampler while it lives, else null. */
    ModulatorSampler* getSampler() const;

    /** The property identifier at a property index ("ID" .. "Reversed"); empty outside 0..22. */
    juce::Identifier getPropertyId (int index) const;

    const SoundSelection& getScriptSelection() const noexcept { return soundSelection; }

private:
    /** The sampler, or null with "<method>() only works with Samplers." reported. */
    ModulatorSampler* need (const char* method) const;
    /** The sampler when it plays its groups by hand, else null with the reason reported. */
    ModulatorSampler* needManualGroups (const char* method) const;

    juce::var makeSample (ModulatorSampler* s, SoundPtr sound) const;
    juce::var samplesOf (ModulatorSampler* s, const SoundSelection& set) const;
    static bool isMultiMic (const ModulatorSampler& s);

    void addMethods();

    juce::WeakReference<Processor> sampler;
    SoundSelection soundSelection;
    juce::Array<juce::Identifier> sampleIds;
};
} // namespace ScriptingApi
} // namespace ovra
