#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovra::valuetree
{
/** Keeps listed properties of two trees equal, always at once: a change of a listed
    property in one tree is written into the other through the undo manager, excluding this syncer
    from that notification so the change is not echoed back. */
class PropertySyncer : public juce::ValueTree::Listener
{
public:
    PropertySyncer() = default;
    /** Registers on both trees. Nothing is copied until a listed property changes. */
    PropertySyncer (juce::ValueTree first, juce::ValueTree second, const juce::Array<juce::Identifier>& ids,
                    juce::UndoManager* undoManager = nullptr);
    /** Removes itself from both trees. */
    ~PropertySyncer() override;

    /** Re-registers on two new trees with new ids and undo manager. Message thread. */
    void setTrees (juce::ValueTree first, juce::ValueTree second, const juce::Array<juce::Identifier>& ids,
                   juce::UndoManager* undoManager = nullptr);

    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override;

private:
    juce::Array<juce::Identifier> ids;
    juce::UndoManager* um = nullptr;
    juce::ValueTree first, second;

    JUCE_DECLARE_NON_COPYABLE (PropertySyncer)
};
} // namespace ovra::valuetree
