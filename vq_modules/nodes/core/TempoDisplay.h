#pragma once

#include "nodegraph/editor/ModulationSourceComponents.h"
#include "vq_modules/nodes/core/TempoSyncNode.h"

namespace vennet::core
{
/** The tempo_sync node's display and drag handle, 24 pixels high: the node's current time in
    whole milliseconds (" ms"), white, centred. The time is read on every pooled tick; any change,
    even one the whole milliseconds do not show, repaints. It holds the node weakly and shows the
    last time once the node is gone. Made by the node's createDisplay, owned by the node's editor.
    Message thread. */
class tempo_sync::TempoDisplay : public ModulationSourceBaseComponent
{
public:
    TempoDisplay (ovra::PooledUIUpdater* updater, tempo_sync* object);

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    double getShownTime() const noexcept { return shownTime; }
    juce::String getText() const;

    /** Repaints the display asked for itself (tests). */
    int getNumRepaints() const noexcept { return numRepaints; }

private:
    double shownTime = 0.0;
    juce::WeakReference<tempo_sync> object;
    int numRepaints = 0;
};
} // namespace vennet::core
