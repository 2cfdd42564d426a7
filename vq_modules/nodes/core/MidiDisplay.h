#pragma once

#include "nodegraph/editor/ModulationSourceComponents.h"
#include "nodegraph/nodes/ExtraComponent.h"
#include "ui/meters/VuMeter.h"
#include "vq_modules/nodes/core/MidiSourceNode.h"

namespace vennet::core
{
/** The MIDI source's display, 256 x 40: a bar meter of the node's value in the top strip over the
    drag handle. The value is the first voice's, read from the node's atomic copy on every pooled
    tick. Made by the node's createDisplay, owned by the node's editor. Message thread. */
template <int NV>
class MidiDisplay : public OvraDspBase::ExtraComponent<MidiSourceNode<NV>>
{
public:
    static constexpr int topHeight = 24;

    MidiDisplay (MidiSourceNode<NV>* node, ovra::PooledUIUpdater* updater);

    void resized() override;

    ovra::VuMeter& getMeter() noexcept { return meter; }
    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragHandle; }

protected:
    void refresh (MidiSourceNode<NV>& node) override;

private:
    ModulationSourceBaseComponent dragHandle;
    ovra::VuMeter meter { 0.0f, 0.0f };
};

extern template class MidiDisplay<1>;
extern template class MidiDisplay<256>;
} // namespace vennet::core
