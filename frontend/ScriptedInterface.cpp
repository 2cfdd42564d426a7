/*
 * Moves the values of the interface script's controls and the states of its registered modules
 * between the processor tree and value trees. Saving and restoring control values both go through
 * the front script processors among the root chain's own MIDI processors, and the "Processor" id
 * pairs each stored child with its owner. On the way back each child passes checkedControlValues
 * before the content sees it. Module states take another path, from the first front processor
 * found and the ids it registered. The remaining functions visit the scripts of the whole tree;
 * beginValueRestore belongs before a restore.
 */
#include "frontend/ScriptedInterface.h"

#include "scripting/components/ScriptingContent.h"
#include "scripting/processors/FrontInterface.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

#include <cmath>

namespace ovra
{
namespace ScriptedInterfaceKeys
{
const juce::Identifier modules ("Modules");
const juce::Identifier editorStates ("EditorStates");
const juce::Identifier interfaceData ("InterfaceData");
// Written by saveInterfaceValues and looked up by restoreInterfaceValues: under another name,
// values saved earlier would no longer find their processor.
const juce::Identifier processorId ("Processor");
} // namespace ScriptedInterfaceKeys

namespace ScriptedInterface
{
namespace
{
/** The interface script processors among the root chain's own MIDI processors, in chain order. */
juce::Array<JavascriptMidiProcessor*> ownInterfaceProcessors (ModulatorSynthChain& chain)
{
    juce::Array<JavascriptMidiProcessor*> found;

    // Direct children only, unlike the tree walks further down. A chain without MIDI processors
    // gives an empty list, so saving then yields an "InterfaceData" without children and restoring
    // does nothing.
    if (auto* midi = chain.getMidiProcessorChain())
        for (int i = 0; i < midi->getNumChildProcessors(); ++i)
            if (auto* jp = dynamic_cast<JavascriptMidiProcessor*> (midi->getChildProcessor (i)); jp != nullptr && jp->isFront())
                found.add (jp);

    return found;
}
} // namespace

JavascriptMidiProcessor* getFrontInterfaceProcessor (MainController& mc)
{
    return findFrontInterfaceProcessor (mc);
}

juce::ValueTree exportModuleStates (MainController& mc)
{
    juce::ValueTree modules (ScriptedInterfaceKeys::modules);
    auto* front = getFrontInterfaceProcessor (mc);

    if (front == nullptr)
        return modules;

    for (const auto& id : front->moduleStateIds)
    {
        auto* p = ProcessorTreeOperations::findProcessorWithId (mc.getMainSynthChain(), id);

        if (p == nullptr)
            continue;

        // getChildWithName gives the first match only, so the loop below runs until no editor
        // state is left among the children.
        auto state = p->exportAsValueTree();

        // Editor states are the designer's, not the player's.
        while (state.getChildWithName (ScriptedInterfaceKeys::editorStates).isValid())
            state.removeChild (state.getChildWithName (ScriptedInterfaceKeys::editorStates), nullptr);

        modules.appendChild (state, nullptr);
    }

    return modules;
}

juce::ValueTree saveInterfaceValues (ModulatorSynthChain& chain)
{
    juce::ValueTree data (ScriptedInterfaceKeys::interfaceData);

    for (auto* jp : ownInterfaceProcessors (chain))
    {
        // A processor without content gets no child here, and the restore then passes it over.
        if (auto* content = jp->getContent())
        {
            auto values = content->exportAsValueTree();
            values.setProperty (ScriptedInterfaceKeys::processorId, jp->getId(), nullptr);
            data.appendChild (values, nullptr);
        }
    }

    return data;
}

// Walks the stored controls and corrects a copy, which is made at the first value that fails. The
// result is therefore either the given tree itself or a separate copy, and the caller's tree stays
// unchanged.
juce::ValueTree checkedControlValues (JavascriptMidiProcessor& jp, const juce::ValueTree& values, MainController& mc)
{
    auto* content = jp.getContent();

    if (content == nullptr)
        return values;

    juce::ValueTree kept;
    const auto copy = [&kept, &values] {
        if (! kept.isValid())
            kept = values.createCopy();
    };

    // Backwards, because removing child i shifts only the children behind it, which are done
    // already. Index i so names the same control in both trees: with five children, dropping 3
    // leaves 0 to 2 in place.
    for (int i = values.getNumChildren(); --i >= 0;)
    {
        const auto child = values.getChild (i);
        const auto id = child.getProperty ("id").toString();
        auto* c = id.isNotEmpty() ? content->getComponentWithName (juce::Identifier (id)) : nullptr;

        // Labels hold texts, and a "JSON" value is an object: only numbers can fail here.
        if (c == nullptr || c->getObjectName() == juce::Identifier ("ScriptLabel"))
            continue;

        const auto type = c->getObjectName().toString();
        // These three types need a real number within "min" to "max". A control of another type,
        // such as a panel, is checked only for a number that is not finite.
        const bool ranged = type == "ScriptSlider" || type == "ScriptButton" || type == "ScriptComboBox";
        const auto stored = child.getProperty ("value");

        // A stored object ("JSON{...}", megabytes in some states) is the content's to judge: it
        // refuses a whole state whose value it cannot read. Read once, by the restore.
        if (stored.isString() && stored.toString().startsWith ("JSON"))
            continue;

        const auto v = ScriptingApi::Content::valueFromSavedState (stored, false);

        // The reader makes any text a number ("abc" and "" read as 0): a text counts as one only
        // when it is written as one.
        const auto text = stored.toString().trim();
        const bool numeric = v.isDouble() || v.isInt() || v.isInt64() || v.isBool();
        const bool nonFinite = numeric && ! std::isfinite ((double) v);
        // A stored text needs permitted characters and at least one digit: "0.5" and "1e5" pass,
        // while "abc", "-" and the empty text fail. Values stored as numbers skip the text test.
        const bool number = numeric
                            && (! stored.isString()
                                || (text.isNotEmpty() && text.containsOnly ("0123456789+-.eE") && text.containsAnyOf ("0123456789")));
        const auto shown = stored.toString();
        const auto what = "\"" + jp.getId() + "\": the stored value "
                          + (shown.length() > 40 ? shown.substring (0, 40) + "..." : shown).quoted() + " of the control \"" + id + "\"";

        if (nonFinite || (ranged && ! number))
        {
            // Without its child the control has no stored value to be set from. The copy must
            // exist before the removal, since kept is an invalid tree until then.
            copy();
            kept.removeChild (i, nullptr);
            mc.writeToConsole (what + (nonFinite ? " is not a finite number" : " is not a number") + "; the control keeps its default");
            continue;
        }

        if (! ranged)
            continue;

        const double low = c->getScriptObjectProperty (ScriptingApi::Content::ScriptComponent::min);
        const double high = c->getScriptObjectProperty (ScriptingApi::Content::ScriptComponent::max);
        const auto value = (double) v;

        // The limits may stand in either order, so the smaller one is taken as the lower end. With
        // limits that are not finite there is nothing to hold the value to, and it passes as
        // stored.
        if (! (std::isfinite (low) && std::isfinite (high)) || (value >= juce::jmin (low, high) && value <= juce::jmax (low, high)))
            continue;

        // With limits -100 and 0, a stored 6 becomes 0 and a stored -120 becomes -100. The result
        // replaces the stored value as a double, even where that was a text.
        const auto held = juce::jlimit (juce::jmin (low, high), juce::jmax (low, high), value);
        copy();
        kept.getChild (i).setProperty ("value", held, nullptr);
        mc.writeToConsole (what + " lies outside " + juce::String (juce::jmin (low, high)) + " to " + juce::String (juce::jmax (low, high))
                           + "; it is held to " + juce::String (held));
    }

    return kept.isValid() ? kept : values;
}

void restoreInterfaceValues (ModulatorSynthChain& chain, const juce::ValueTree& interfaceData)
{
    for (auto* jp : ownInterfaceProcessors (chain))
    {
        // Matched by id, not by position, so the order of the processors may change between saving
        // and restoring. If several children carry the same id, the first one counts.
        const auto values = interfaceData.getChildWithProperty (ScriptedInterfaceKeys::processorId, jp->getId());

        if (! values.isValid())
            continue;

        if (auto* content = jp->getContent())
        {
            // The try stands inside the loop so that a message thrown for one processor ends only
            // that processor's restore; the next ones still get their values.
            try
            {
                content->restoreAllControlsFromPreset (checkedControlValues (*jp, values, *chain.getMainController()));
            }
            catch (const juce::String& message)
            {
                chain.getMainController()->writeToConsole ("The interface values were not all restored: " + message);
            }
        }
    }
}

void beginValueRestore (ModulatorSynthChain& chain)
{
    Processor::Iterator<ProcessorWithScriptingContent> it (&chain);

    while (auto* pw = it.getNextProcessor())
        pw->beginValueRestore();
}

void workOffQueuedControlChanges (ModulatorSynthChain& chain)
{
    // The iterator works from a snapshot and takes no lock while it is walked.
    Processor::Iterator<ProcessorWithScriptingContent> it (&chain);

    while (auto* pw = it.getNextProcessor())
        pw->workOffQueuedControlChanges();
}

void compileAllScripts (ModulatorSynthChain& chain)
{
    // Collected first, in a block that ends the iterator's life before any script compiles. The
    // list holds plain pointers, so no processor in it may be deleted while the loop below runs.
    juce::Array<JavascriptProcessor*> scripts;

    {
        Processor::Iterator<Processor> it (&chain);

        while (auto* p = it.getNextProcessor())
            if (auto* jp = dynamic_cast<JavascriptProcessor*> (p))
                scripts.add (jp);
    }

    for (auto* jp : scripts)
    {
        const auto outcome = jp->compileAllSnippets();
        // Called for a failed outcome as well. A failure is then reported on the console and the
        // next script still gets its turn.
        jp->finishCompileOnMessageThread (outcome);

        if (outcome.result.failed())
            chain.getMainController()->writeToConsole ("A script of the instrument did not compile: " + outcome.result.getErrorMessage());
    }
}
} // namespace ScriptedInterface
} // namespace ovra
