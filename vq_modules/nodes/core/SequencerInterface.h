#pragma once

#include "nodegraph/editor/ModulationSourceComponents.h"
#include "nodegraph/nodes/ExtraComponent.h"
#include "ui/widgets/SliderPack.h"
#include "vq_core/data/SliderPackData.h"

namespace vennet
{
/** The seq node's display, 512 x 100: the slider pack of the node's selected pack (its step
    marked as the node plays it) over the drag handle. The pack draws from its own data's
    notifications, so the display's own pooled timer is stopped at once. Made by the node's
    createDisplay, owned by the node's editor. Message thread. */
class SequencerInterface : public OvraDspBase::ExtraComponent<ovra::SliderPackData>
{
public:
    static constexpr int packHeight = 80;

    SequencerInterface (ovra::PooledUIUpdater* updater, ovra::SliderPackData* data);

    void resized() override;

    ovra::SliderPack& getSliderPack() noexcept { return pack; }
    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragHandle; }

protected:
    void refresh (ovra::SliderPackData&) override {}

private:
    ModulationSourceBaseComponent dragHandle;
    ovra::SliderPack pack;
};
} // namespace vennet
