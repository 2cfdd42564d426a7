#pragma once

#include "scripting/api/ModuleBuilder.h"
#include "scripting/engine/ScriptingObject.h"

namespace ovra
{
class Processor;
class Modulator;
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
    module deleted later leaves the handle invalid rather than dangling. A handle made for no
    module is invalid from the start; it is still an object of its class. Script thread only. */
class ModuleHandle : public ConstScriptingObject
{
public:
    ModuleHandle (ScriptObjectOwner* host, Processor* module);

    bool objectExists() const override { return module != nullptr; }
    bool objectDeleted() const override { return module == nullptr; }

    /** The module while it lives, else null. */
    Processor* getModule() const noexcept { return module.get(); }

private:
    juce::WeakReference<Processor> module;
};

/** A handle whose module can hold modules of its own: it carries a builder for its later add
    methods. */
class BuildingModuleHandle : public ModuleHandle
{
public:
    BuildingModuleHandle (ScriptObjectOwner* host, Processor* module);

    ScriptingApi::ModuleBuilder& getBuilder() noexcept { return builder; }

private:
    ScriptingApi::ModuleBuilder builder;
};

class ScriptingModulator : public BuildingModuleHandle
{
public:
    ScriptingModulator (ScriptObjectOwner* host, Modulator* m);
    juce::Identifier getObjectName() const override { return "Modulator"; }
    Modulator* getModulator() const;

    /** Readers made through this handle follow a global modulator statically. */
    bool isGlobalConnectionStatic() const noexcept { return staticGlobalConnection; }

private:
    bool staticGlobalConnection = false;
};

class ScriptingEffect : public BuildingModuleHandle
{
public:
    ScriptingEffect (ScriptObjectOwner* host, EffectProcessor* e);
    juce::Identifier getObjectName() const override { return "Effect"; }
    EffectProcessor* getEffect() const;
};

class ScriptingMidiProcessor : public ModuleHandle
{
public:
    ScriptingMidiProcessor (ScriptObjectOwner* host, MidiProcessor* m);
    juce::Identifier getObjectName() const override { return "MidiProcessor"; }
    MidiProcessor* getMidiProcessor() const;
};

class ScriptingSynth : public BuildingModuleHandle
{
public:
    ScriptingSynth (ScriptObjectOwner* host, ModulatorSynth* s);
    juce::Identifier getObjectName() const override { return "ChildSynth"; }
    ModulatorSynth* getSynth() const;
};

class ScriptingSlotFX : public ModuleHandle
{
public:
    ScriptingSlotFX (ScriptObjectOwner* host, SlotFX* s);
    juce::Identifier getObjectName() const override { return "SlotFX"; }
    SlotFX* getSlotFX() const;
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
    AudioSampleProcessor* getAudioSampleProcessor() const;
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
