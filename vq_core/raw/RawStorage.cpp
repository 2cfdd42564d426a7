/*
 * Connects an updater to the pooled UI updater as its own listener, and converts a lambda storage
 * to and from a small tree through getData and setData.
 */
#include "vq_core/raw/RawStorage.h"

#include "vq_core/main/MainController.h"

namespace ovra::raw
{
namespace
{
const juce::Identifier controlType ("Control");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
} // namespace

SuspendableAsyncUpdater::SuspendableAsyncUpdater (MainController* mc) : ControlledObject (mc)
{
    if (mc != nullptr)
        setHandler (mc->getGlobalUIUpdater());

    addChangeListener (this);
}

SuspendableAsyncUpdater::~SuspendableAsyncUpdater() { removeChangeListener (this); }

juce::ValueTree LambdaStorage<float>::exportAsValueTree() const
{
    juce::ValueTree v (controlType);
    v.setProperty (idProperty, id.toString(), nullptr);
    v.setProperty (valueProperty, getData(), nullptr);
    return v;
}

void LambdaStorage<float>::restoreFromValueTree (const juce::ValueTree& v)
{
    // A tree with the right id but no "value" still calls the setter, with 0, because the missing
    // property reads as void.
    if (v[idProperty] == juce::var (id.toString()))
        setData (v[valueProperty]);
}
} // namespace ovra::raw
