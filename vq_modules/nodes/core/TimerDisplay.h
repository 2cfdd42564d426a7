#pragma once

#include "nodegraph/editor/ModulationSourceComponents.h"
#include "nodegraph/nodes/ExtraComponent.h"
#include "vq_modules/nodes/core/TimerNode.h"

namespace vennet::core
{
/** The timer's display, 256 x 40: a white dot in the top strip that lights up at each tick of the
    node and fades out over ten pooled ticks (300 ms), over the drag handle. The node's tick flag
    is taken by an atomic exchange, so a tick the renderer raises between two display ticks is
    shown exactly once. Made by the node's createDisplay, owned by the node's editor. Message
    thread. */
template <int NV>
class TimerDisplay : public OvraDspBase::ExtraComponent<TimerNode<NV>>
{
public:
    static constexpr int dotSize = 20;
    static constexpr int topHeight = 24;

    TimerDisplay (TimerNode<NV>* node, ovra::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void resized() override;

    float getBrightness() const noexcept { return brightness; }
    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragHandle; }

    /** The dot of a strip of that size. */
    static juce::Rectangle<int> getDotArea (int width, int height) noexcept;

    /** The dot's alpha for a brightness: 0 at 0 and below, 255 at 1 and above. */
    static int getAlpha (float brightness) noexcept;

protected:
    void refresh (TimerNode<NV>& node) override;

private:
    float brightness = 0.0f;
    ModulationSourceBaseComponent dragHandle;
};

extern template class TimerDisplay<1>;
extern template class TimerDisplay<256>;
} // namespace vennet::core
