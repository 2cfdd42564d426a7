#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
class JavascriptMidiProcessor;
class MainController;
class ModulatorSynthChain;

/** What the front end keeps of the interface script: the processor that made itself the front
    interface, the values of its controls in the host state, and the module states it registered
    for user presets. The interface script lives in the processor tree, so these are functions of
    the front end rather than of the engine core, which knows no script processor. */
namespace ScriptedInterface
{
/** The first script MIDI processor of the tree that made itself the front interface, or null.
    The tree is walked under the iterator lock. Not on the audio thread. */
JavascriptMidiProcessor* getFrontInterfaceProcessor (MainController& mc);

/** "Modules": the state of every module the interface script registered, in its order, without
    "EditorStates"; ids without a processor are left out. Empty without an interface script. */
juce::ValueTree exportModuleStates (MainController& mc);

/** "InterfaceData": one "Content" child per interface script processor among the root chain's
    own MIDI processors, with "Processor" set to its id. */
juce::ValueTree saveInterfaceValues (ModulatorSynthChain& chain);

/** Sets the controls of each interface script processor among the root chain's MIDI processors
    from the child of "InterfaceData" that names it, running their callbacks; a processor without
    a child keeps its values. Message thread. */
void restoreInterfaceValues (ModulatorSynthChain& chain, const juce::ValueTree& interfaceData);

/** The stored control values of an interface as they may enter: a value that is a number but not
    finite (a NaN or an infinity in a state or preset someone wrote), or that is no number at all
    for a knob, button or combo box ("abc", ""), is left out, and that control keeps its default; a
    finite number beyond the range of a knob, button or combo box ("min" to "max") is held to it.
    So its callback runs with a value the sound can use, and the host and the interface read that
    value. The console of mc names each one left out or held. Message thread. */
juce::ValueTree checkedControlValues (JavascriptMidiProcessor& jp, const juce::ValueTree& values, MainController& mc);

/** Works off, on the calling thread, the control changes every scripted processor of the tree
    has queued for the "Javascript Thread" (see ProcessorWithScriptingContent). */
void workOffQueuedControlChanges (ModulatorSynthChain& chain);

/** Tells every scripted processor of the tree that stored values are about to be restored:
    script callbacks queued for the "Javascript Thread" before then run with the values the
    restore leaves (see ProcessorWithScriptingContent::beginValueRestore). */
void beginValueRestore (ModulatorSynthChain& chain);

/** Compiles every script processor of the tree, one after the other. Message thread, while no
    audio runs (the plug-in's construction). */
void compileAllScripts (ModulatorSynthChain& chain);
} // namespace ScriptedInterface
} // namespace ovra
