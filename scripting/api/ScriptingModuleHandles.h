#pragma once

#include "scripting/api/ModuleBuilder.h"
#include "scripting/engine/AssignableObject.h"
#include "scripting/engine/ScriptingObject.h"

#include <memory>

namespace ovra
{
class Processor;
class Modulator;
class Modulation;
class EffectProcessor;
class MidiProcessor;
class ModulatorSynth;
class SlotFX;
class LookupTableProcessor;
class AudioSampleProcessor;
class RoutableProcessor;

namespace ScriptingObjects
{
/** What every module handle a script receives shares: a weak reference to its module, so that a
    module deleted later leaves the handle invalid rather than dangling (every method then gives
    its neutral result: "", 0, false or undefined). A handle made for no module is invalid from
    the start; it is still an object of its class.

    Constants are filled once by the constructor: "ScriptParameters" first for the types that have
    it (an object of component name -> index for a script processor, else empty), then one per
    attribute of the module (identifier -> index). An unbound handle has none.

    The methods run on whichever thread runs the calling script, the audio thread included; the
    setters write the module directly and leave the editor update to the asynchronous change
    message, so they take no lock and allocate nothing. */
class ModuleHandle : public ConstScriptingObject
{
public:
    /** Which constants the constructor fills. */
    enum class Constants
    {
        ScriptParametersAndAttributes,
        Attributes,
        Own ///< the type fills its own (reserved: numOwnConstants)
    };

    static constexpr int numOwnConstants = 2;

    ModuleHandle (ScriptObjectOwner* host, Processor* module, Constants constants, const char* placeholderName);

    bool objectExists() const override { return module != nullptr; }
    bool objectDeleted() const override { return module == nullptr; }

    /** The module while it lives, else null. */
    Processor* getModule() const noexcept { return module.get(); }

    juce::String getDebugName() const override;

    // The shared methods; each checks validity first.
    juce::String getId() const;
    float getAttribute (int index) const;
    void setAttribute (int index, float value);
    juce::String getAttributeId (int index) const;
    int getNumAttributes() const;
    bool isBypassed() const;
    void setBypassed (bool shouldBeBypassed);
    juce::String exportState (bool copyToClipboard) const;
    void restoreState (const juce::String& base64State);
    juce::String exportScriptControls() const;
    void restoreScriptControls (const juce::String& base64Controls);

    /** The output peak of the left or right channel of the last rendered block. */
    float getCurrentLevel (bool leftChannel) const;

    /** Keeps audio suspended while a script changes what a module renders: a kill-state ticket
        held for the object's lifetime (so a throw in between hands it back as well) and a wait
        for the suspension for the calling script processor. Takes nothing on the audio thread or
        while the kill-state handler is not active. */
    class ScopedAudioSuspension
    {
    public:
        ScopedAudioSuspension (Processor* module, ScriptObjectOwner* caller);
        ~ScopedAudioSuspension();

        bool holdsTicket() const noexcept;

    private:
        struct Ticket;
        std::unique_ptr<Ticket> ticket;
    };

    /** True on the audio thread of p's main controller. */
    static bool calledOnAudioThread (const Processor* p);

    /** The attribute count scripts see: a script processor's components, else its parameters. */
    static int attributeCountOf (const Processor* p);
    static juce::Identifier attributeIdOf (const Processor* p, int index);

protected:
    /** The methods every type registers under these names, in the order its constructor adds
        them. */
    enum class Shared
    {
        getId,
        getAttribute,
        setAttribute,
        getAttributeId,
        getNumAttributes,
        isBypassed,
        setBypassed,
        exportStateWithClipboard,
        exportStateWithoutClipboard,
        restoreState,
        restoreStateSuspended,
        exportScriptControls,
        restoreScriptControls,
        getCurrentLevelOfChannel
    };

    void addShared (Shared method);

    /** The resolution and assignment of subscripts, shared by the modulator and MIDI handles. */
    int resolveAttributeKey (const juce::var& key) const;
    void assignAttribute (int index, const juce::var& value);

private:
    juce::WeakReference<Processor> module;
};

/** A handle whose module holds modulator chains: it carries a builder for its add methods. */
class BuildingModuleHandle : public ModuleHandle
{
public:
    BuildingModuleHandle (ScriptObjectOwner* host, Processor* module, const char* placeholderName);

    ScriptingApi::ModuleBuilder& getBuilder() noexcept { return builder; }

    /** The child at chainIndex as a modulator handle (unbound when there is none); void when this
        handle is invalid. */
    juce::var getModulatorChain (int chainIndex);
    juce::var addModulator (int chainIndex, const juce::String& typeName, const juce::String& id);
    juce::var addGlobalModulator (int chainIndex, const juce::var& globalMod, const juce::String& id, bool isStatic);

protected:
    /** getModulatorChain, addModulator, addGlobalModulator and addStaticGlobalModulator, in
        that order. */
    void addChainMethods();

private:
    ScriptingApi::ModuleBuilder builder;
};

class ScriptingModulator : public BuildingModuleHandle,
                           public AssignableObject
{
public:
    ScriptingModulator (ScriptObjectOwner* host, Modulator* m);
    juce::Identifier getObjectName() const override { return "Modulator"; }
    juce::String getDebugValue() const override;

    Modulator* getModulator() const;

    /** Clamped to the mode's range (pitch in semitones), stored, then a change message. */
    void setIntensity (float newIntensity);
    float getIntensity() const;

    void assign (int index, juce::var newValue) override { assignAttribute (index, newValue); }
    juce::var getAssignedValue (int) const override { return 1.0; }
    int getCachedIndex (const juce::var& key) const override;

private:
    Modulation* modulation = nullptr;
};

class ScriptingEffect : public BuildingModuleHandle
{
public:
    ScriptingEffect (ScriptObjectOwner* host, EffectProcessor* e);
    juce::Identifier getObjectName() const override { return "Effect"; }
    EffectProcessor* getEffect() const;

    /** The names of the filter bank's modes ("FilterModes"): constants only. */
    class FilterModeObject : public ConstScriptingObject
    {
    public:
        explicit FilterModeObject (ScriptObjectOwner* host);
        juce::Identifier getObjectName() const override { return "FilterModes"; }
        bool objectExists() const override { return true; }
    };
};

class ScriptingMidiProcessor : public ModuleHandle,
                               public AssignableObject
{
public:
    ScriptingMidiProcessor (ScriptObjectOwner* host, MidiProcessor* m);
    juce::Identifier getObjectName() const override { return "MidiProcessor"; }
    MidiProcessor* getMidiProcessor() const;

    void assign (int index, juce::var newValue) override { assignAttribute (index, newValue); }
    juce::var getAssignedValue (int) const override { return 1.0; }
    int getCachedIndex (const juce::var& key) const override;
};

class ScriptingSynth : public BuildingModuleHandle
{
public:
    ScriptingSynth (ScriptObjectOwner* host, ModulatorSynth* s);
    juce::Identifier getObjectName() const override { return "ChildSynth"; }
    juce::String getDebugValue() const override;
    ModulatorSynth* getSynth() const;

    /** The container's child synthesiser at that index; unbound outside onInit, for an index
        out of range and for a synth that is no container. */
    juce::var getChildSynthByIndex (int index) const;
};

class ScriptingSlotFX : public ModuleHandle
{
public:
    ScriptingSlotFX (ScriptObjectOwner* host, SlotFX* s);
    juce::Identifier getObjectName() const override { return "SlotFX"; }
    SlotFX* getSlotFX() const;

    /** Loads the type into the slot with the audio suspended; a handle to the hosted effect. */
    juce::var setEffect (const juce::String& effectName);
    void swap (const juce::var& otherSlot);
};

class ScriptingTableProcessor : public ModuleHandle
{
public:
    ScriptingTableProcessor (ScriptObjectOwner* host, LookupTableProcessor* t);
    juce::Identifier getObjectName() const override { return "TableProcessor"; }
    LookupTableProcessor* getTableProcessor() const;
};

class ScriptingAudioSampleProcessor : public ModuleHandle
{
public:
    ScriptingAudioSampleProcessor (ScriptObjectOwner* host, AudioSampleProcessor* a);
    juce::Identifier getObjectName() const override { return "AudioSampleProcessor"; }
    juce::String getDebugName() const override { return getInstanceName().toString(); }
    AudioSampleProcessor* getAudioSampleProcessor() const;

    /** Under the main controller's lock; an end at or below the start changes nothing. */
    void setSampleRange (int startSample, int endSample);

    /** Under the processor's own lock. */
    void setFile (const juce::String& reference);
};

class ScriptRoutingMatrix : public ModuleHandle
{
public:
    ScriptRoutingMatrix (ScriptObjectOwner* host, Processor* routable);
    juce::Identifier getObjectName() const override { return "RoutingMatrix"; }
    RoutableProcessor* getRoutableProcessor() const;
};

} // namespace ScriptingObjects
} // namespace ovra
