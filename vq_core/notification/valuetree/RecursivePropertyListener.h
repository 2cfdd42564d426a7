#pragma once

#include "vq_core/notification/valuetree/ValueTreeListenerBase.h"

namespace ovra::valuetree
{
/** One recorded property change of a RecursivePropertyListener. */
struct PendingPropertyChange
{
    juce::ValueTree tree;
    juce::Identifier id;
};

/** Watches listed properties of a tree and all its descendants and calls callback(changed tree,
    id), synchronously or asynchronously (every change delivered, in order of arrival).
    The coalesced mode is not honoured. No initial announcement. */
class RecursivePropertyListener : public Base
{
public:
    using Callback = std::function<void (juce::ValueTree, const juce::Identifier&)>;

    RecursivePropertyListener() = default;
    ~RecursivePropertyListener() override;

    void setCallback (juce::ValueTree tree, const juce::Array<juce::Identifier>& ids, AsyncMode mode, const Callback& f);

    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override;
    void handleAsyncUpdate() override;

private:
    juce::ValueTree tree;
    Callback callback;
    juce::Array<juce::Identifier> ids;
    juce::Array<PendingPropertyChange> pending;
};
} // namespace ovra::valuetree
