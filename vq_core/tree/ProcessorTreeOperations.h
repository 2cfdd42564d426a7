#pragma once

#include "vq_core/tree/ProcessorIterator.h"

// Tree-wide look-ups built on the iterator. Any thread but the audio thread; each takes the
// iterator lock only while it collects the processors.

namespace ovra
{

class ModulatorSynthChain;

namespace ProcessorTreeOperations
{
/** The first processor of root's subtree, in iteration order (root first), whose id equals id. */
Processor* findProcessorWithId (const Processor* root, const juce::String& id);

/** The parent of p; when p has lost its parent reference, found by walking the whole tree from
    the root of the main controller (see the implementation for the owner search). */
Processor* findParentProcessor (Processor* p, bool getParentSynth);

/** -2 "Intensity", -3 "Bypass", -4 "Enabled" for any processor; -1 for nullptr or an unknown
    identifier; otherwise the first attribute index with that identifier. */
int getParameterIndexForIdentifier (const Processor* p, const juce::Identifier& id);

/** "Bypass", "Enabled", "Intensity" for modulators, then every attribute identifier. */
juce::StringArray getAttributeNames (const Processor* p);

/** A single space first, then the id of every processor of the tree except p itself and the
    chains that are not sound generators (the internal chains), in iteration order. */
juce::StringArray getAllProcessorIds (const Processor* p);

/** The root of the tree p belongs to (following parent references). */
Processor* getRootProcessor (Processor* p);

/** Empties a container before a new preset is loaded (in practice the root): its child sound
    generators and the contents of its internal chains go to the deferred deletion, the routing
    matrix, the icon colour and every attribute go back to their defaults, and the eight macros
    get their default names. Called while the audio thread is suspended (killVoicesAndCall). */
void resetContainer (ModulatorSynthChain* container);
} // namespace ProcessorTreeOperations

} // namespace ovra
