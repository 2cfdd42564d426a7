#pragma once

#include "vq_core/notification/valuetree/ValueTreeListenerBase.h"

namespace ovra::valuetree
{
/** Calls callback(watched) at once, on the removing thread, when the watched tree is removed from
    its parent. It registers on the parent; a tree without a parent yet is attached on
    the message thread later (callAsync), and the listener is inactive until then (and stays so if
    the tree still has no parent at that moment). */
class RemoveListener : public Base
{
public:
    using Callback = std::function<void (juce::ValueTree)>;

    RemoveListener() = default;
    ~RemoveListener() override;

    /** Message thread. Sets the mode to Synchronously. */
    void setCallback (juce::ValueTree treeToWatch, const Callback& f);

    /** True once registered on the watched tree's parent. */
    bool isAttached() const noexcept { return attachedTo.isValid(); }

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void handleAsyncUpdate() override {}

private:
    void attach (juce::ValueTree treeToWatch, const Callback& f);

    Callback callback;
    juce::ValueTree attachedTo;
    juce::ValueTree watched;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RemoveListener)
};
} // namespace ovra::valuetree
