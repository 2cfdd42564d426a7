/*
 * Finds processors, parents, ids and attribute indices by walking a processor tree, and empties a
 * container for reuse. Searches that start from an arbitrary processor take their root from
 * getTreeRoot(), which asks the main controller before it climbs parent references. The names
 * getAttributeNames() lists are the ones getParameterIndexForIdentifier() turns back into indices.
 * resetContainer() is the one function here that changes the tree: it hands the contents to
 * deferred deletion first, then restores routing, macros and attributes, and sends its change
 * message last.
 */
#include "vq_core/tree/ProcessorTreeOperations.h"

#include "vq_core/chains/Chain.h"
#include "vq_core/main/MainController.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/synth/ModulatorSynthChain.h"

namespace ovra
{
namespace ProcessorTreeOperations
{

namespace
{
// The controller's root is preferred because it does not depend on p's parent references, which
// findParentProcessor() must be able to do without.
Processor* getTreeRoot (const Processor* p)
{
    if (p == nullptr)
        return nullptr;

    if (auto* mc = p->getMainController())
        if (auto* root = mc->getTreeRoot())
            return root;

    return getRootProcessor (const_cast<Processor*> (p));
}
} // namespace

Processor* getRootProcessor (Processor* p)
{
    // The loop keeps the last processor that still has a parent to ask, so a processor without a
    // parent is its own root and nullptr gives nullptr.
    while (p != nullptr)
    {
        auto* parent = p->getParentProcessor (false);

        if (parent == nullptr)
            return p;

        p = parent;
    }

    return nullptr;
}

// The result is a plain pointer that owns nothing, so it must not be kept beyond the processor's
// life.
Processor* findProcessorWithId (const Processor* root, const juce::String& id)
{
    Processor::Iterator<Processor> iter (root);

    while (auto* p = iter.getNextProcessor())
        if (p->getId() == id)
            return p;

    return nullptr;
}

Processor* findParentProcessor (Processor* p, bool getParentSynth)
{
    if (p == nullptr)
        return nullptr;

    auto* root = getTreeRoot (p);

    // The root has no parent; leaving here also spares it the walk over the whole tree below.
    if (p == root)
        return nullptr;

    if (auto* parent = p->getParentProcessor (getParentSynth))
        return parent;

    Processor::Iterator<Processor> iter (root);

    // The immediate parent is whichever processor lists p among its children.
    if (! getParentSynth)
    {
        while (auto* candidate = iter.getNextProcessor())
            for (int i = 0; i < candidate->getNumChildProcessors(); ++i)
                if (candidate->getChildProcessor (i) == p)
                    return candidate;

        return nullptr;
    }

    if (! p->isSoundGenerator())
    {
        // A modulator, effect or internal chain belongs to the sound generator passed last before
        // it. In the order synth A, chain, synth B, p the answer is B, so the result depends on
        // the iterator's order.
        Processor* lastSynth = nullptr;

        while (auto* candidate = iter.getNextProcessor())
        {
            if (candidate == p)
                return lastSynth;

            if (candidate->isSoundGenerator())
                lastSynth = candidate;
        }

        return nullptr;
    }

    // A sound generator is owned by a chain, so the handlers' lists are searched and the chain
    // itself is returned, not a generator further up.
    while (auto* candidate = iter.getNextProcessor())
    {
        if (auto* chain = dynamic_cast<Chain*> (candidate))
        {
            if (auto* handler = chain->getHandler())
                for (int i = 0; i < handler->getNumProcessors(); ++i)
                    if (handler->getProcessor (i) == p)
                        return candidate;
        }
    }

    return nullptr;
}

int getParameterIndexForIdentifier (const Processor* p, const juce::Identifier& id)
{
    // These three are compared before p is looked at, so "Bypass" gives -3 even for nullptr, and
    // an attribute of the same name can't be reached through this function. The codes start at -2
    // because -1 means not found.
    static const juce::Identifier intensity ("Intensity"), bypass ("Bypass"), enabled ("Enabled");

    if (id == intensity) return -2;
    if (id == bypass)    return -3;
    if (id == enabled)   return -4;

    if (p == nullptr)
        return -1;

    for (int i = 0; i < getNumAttributes (p); ++i)
        if (p->getIdentifierForParameterIndex (i) == id)
            return i;

    return -1;
}

juce::StringArray getAttributeNames (const Processor* p)
{
    // These two resolve to -3 and -4, the names added below to attribute indices from 0 upwards.
    juce::StringArray names { "Bypass", "Enabled" };

    if (p == nullptr)
        return names;

    // Modulators add "Intensity" here once the modulator base is part of the build.

    for (int i = 0; i < getNumAttributes (p); ++i)
        names.add (p->getIdentifierForParameterIndex (i).toString());

    return names;
}

juce::StringArray getAllProcessorIds (const Processor* p)
{
    juce::StringArray ids { " " };

    Processor::Iterator<Processor> iter (getTreeRoot (p));

    while (auto* candidate = iter.getNextProcessor())
    {
        if (candidate == p)
            continue;

        // Being a Chain is not enough to be left out: a chain that is itself a sound generator
        // stays in the list.
        if (dynamic_cast<Chain*> (candidate) != nullptr && ! candidate->isSoundGenerator())
            continue;

        ids.add (candidate->getId());
    }

    return ids;
}

void resetContainer (ModulatorSynthChain* container)
{
    if (container == nullptr)
        return;

    // Weak references keep the old tree visible until the reset is over; nothing is deleted here.
    juce::Array<juce::WeakReference<Processor>> oldTree;

    {
        Processor::Iterator<Processor> it (container);

        while (auto* p = it.getNextProcessor())
            oldTree.add (p);
    }

    auto* mc = container->getMainController();

    container->getHandler()->clearAsync (nullptr);

    // The casts give the braced list a single element type. A null chain fails the dynamic_cast
    // below and is skipped.
    for (auto* chain : { static_cast<Processor*> (container->getMidiProcessorChain()),
                         static_cast<Processor*> (container->getGainModulatorChain()),
                         static_cast<Processor*> (container->getEffectChain()) })
    {
        if (auto* c = dynamic_cast<Chain*> (chain))
        {
            c->getHandler()->clearAsync (chain);

            // The chain stays part of the running tree: what the new preset puts into it must
            // be rendered, and added under the locks.
            if (chain->isOnAir() != container->isOnAir())
            {
                ProcessorNotifications::ScopedTreeLocks locks (mc, true);
                chain->setIsOnAir (container->isOnAir());
            }
        }
    }

    auto& matrix = container->getMatrix();
    matrix.resetToDefault();

    // Checked after the reset, so the connections are refreshed only when the channel count really
    // changes.
    if (matrix.getNumSourceChannels() != 2)
    {
        matrix.setNumSourceChannels (2);
        matrix.updateConnectedChannels();
    }

    container->setIconColour (ModulatorSynth::defaultHighlightColour);

    // Goes out once the clearing has been requested but before the attributes get their defaults,
    // so a receiver must not expect default values yet.
    if (mc != nullptr)
        ProcessorNotifications::sendContainerReset (*mc, *container);

    // The children with the lowest indices are taken to be the internal chains.
    for (int i = 0; i < container->getNumInternalChains(); ++i)
        if (auto* c = container->getChildProcessor (i))
            c->setEditorState (Processor::Visible, false);

    for (int i = 0; i < ModulatorSynth::numModulatorSynthParameters; ++i)
        container->setInternalAttribute (i, container->getDefaultValue (i));

    container->clearAllMacroControls();

    // This pass runs after the macros are cleared, so the default is what stays in each parameter
    // whatever the clearing did to it.
    for (int i = 0; i < container->getNumParameters(); ++i)
        container->setInternalAttribute (i, container->getDefaultValue (i));

    container->sendChangeMessage();
}

} // namespace ProcessorTreeOperations
} // namespace ovra
