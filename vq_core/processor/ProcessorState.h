#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{

class Chain;
class Processor;

/** A processor with a scripted interface answers its content's control values through this, so
    that the state texts below can carry the content alone. */
class ContentStateSource
{
public:
    virtual ~ContentStateSource() = default;

    /** The content's value tree (its controls), invalid when there is no content. */
    virtual juce::ValueTree exportContentState() const = 0;

    /** Hands the tree to the content's control restore (values change, nothing recompiles). */
    virtual void restoreContentState (const juce::ValueTree& contentState) = 0;
};

/** The saved state of a processor tree: one "Processor" node per processor ("Type", "ID",
    "Bypassed", the class's attributes; children "EditorStates", "ChildProcessors", then the
    class's own), and its compressed text form (JUCE's binary value-tree stream, zlib at level 9
    with header, JUCE's own base64 "size.text").

    Restoring replaces every child of every chain in the subtree by processors created from the
    node (the old ones are deleted later on the message thread); internal chains are restored in
    place by id. Before anything changes, the whole tree is checked: an invalid node, or a "Type"
    that a chain's factory cannot create anywhere in the tree, leaves the processor and its subtree
    exactly as they were, and the reason is written to the main controller's console.

    Export and restore run on the message thread or a loading thread with the audio thread kept
    away by the caller. */
namespace ProcessorState
{
/** Node types and property names of the stored format. */
namespace Ids
{
extern const juce::Identifier Processor;
extern const juce::Identifier Type;
extern const juce::Identifier ID;
extern const juce::Identifier Bypassed;
extern const juce::Identifier EditorStates;
extern const juce::Identifier ChildProcessors;
} // namespace Ids

/** Restores p from v after checking the whole tree; answers why nothing was changed when it
    could not be restored. Same as p.restoreFromValueTree (v) followed by p.getLastRestoreResult(). */
juce::Result restore (Processor& p, const juce::ValueTree& v);

/** Whether v could be restored into p, without changing anything. */
juce::Result check (Processor& p, const juce::ValueTree& v);

/** Replaces the children of a chain by processors created from the "ChildProcessors" node.
    Answers whether the number of nodes equals the chain's child count afterwards. Called by the
    processor base's restore; not a public entry point for restoring (use restore). */
bool restoreChain (Chain& chain, const juce::ValueTree& childProcessors);

/** The compressed text form of any tree. */
juce::String getBase64String (const juce::ValueTree& v);

/** Reads the compressed text form back through the bounded tree reader; an invalid tree for
    text that is not one (the second form also answers why). */
juce::ValueTree readBase64String (const juce::String& base64);
juce::ValueTree readBase64String (const juce::String& base64, juce::Result& result);

/** The state string scripts export: the whole processor (or, with contentOnly, its script
    interface content; empty for a processor without one), optionally in double quotes. */
juce::String getBase64StateString (const Processor& p, bool quoted, bool contentOnly);

/** Restores from a state string; the processor keeps its own id. Answers why nothing was changed
    when the text is not a restorable state. */
juce::Result restoreFromBase64String (Processor& p, const juce::String& base64, bool contentOnly);

/** The state text of p (or of its content alone); with copyToClipboard the same text, in one pair
    of double quotes, also goes to the clipboard (posted to the message thread). */
juce::String exportStateAsBase64 (const Processor& p, bool copyToClipboard, bool contentOnly);

/** restoreFromBase64String under the name the script handles use. */
juce::Result restoreStateFromBase64 (Processor& p, const juce::String& text, bool contentOnly);

/** Tells the tree's rebuild listeners on the message thread that p's children changed, once
    while a notice for p or an ancestor is pending. Any thread. */
void requestRebuild (Processor& p);
} // namespace ProcessorState

} // namespace ovra
