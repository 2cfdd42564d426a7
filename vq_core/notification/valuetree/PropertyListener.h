#pragma once

#include "vq_core/notification/valuetree/ValueTreeListenerBase.h"

namespace ovra::valuetree
{
/** Watches listed properties of one tree itself (changes of descendants are ignored) and calls
    callback(id, value) synchronously, asynchronously (each id once per delivery with its value at
    delivery time) or coalesced (one call with the id "Coallescated"). */
class PropertyListener : public Base
{
public:
    using Callback = std::function<void (const juce::Identifier&, const juce::var&)>;

    PropertyListener() = default;
    /** Cancels a pending delivery and removes itself from the tree. */
    ~PropertyListener() override;

    /** Re-registers on tree, stores ids, callback and mode, then sendMessageForAllProperties. */
    void setCallback (juce::ValueTree tree, const juce::Array<juce::Identifier>& ids, AsyncMode mode, const Callback& f);

    /** Announces the current value of every listed property according to the mode. */
    void sendMessageForAllProperties();

    /** The identifier of the coalesced marker. */
    static juce::Identifier coallescatedId() { return "Coallescated"; }

    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override;
    void handleAsyncUpdate() override;

private:
    Callback callback;
    juce::ValueTree tree;
    juce::Array<juce::Identifier> ids;
    juce::Array<juce::Identifier> pending;
};
} // namespace ovra::valuetree
