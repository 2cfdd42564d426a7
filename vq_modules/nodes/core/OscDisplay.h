#pragma once

#include "nodegraph/nodes/ExtraComponent.h"
#include "ui/waveform/WaveformComponent.h"
#include "vq_modules/nodes/core/OscillatorNode.h"

namespace vennet::core
{
/** The oscillator's display: an icon of the selected waveform, a 2h x h picture centred in the
    strip. The mode is read once per pooled tick; only a change of mode builds a new icon and
    repaints. Made by the object's createDisplay, owned by the node's editor. Message thread. */
template <int NV>
class OscDisplay : public OvraDspBase::ExtraComponent<oscillator_impl<NV>>
{
public:
    OscDisplay (oscillator_impl<NV>* object, ovra::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;

    int getShownMode() const noexcept { return shownMode; }
    const juce::Path& getPath() const noexcept { return path; }

    /** Repaints the display asked for itself (tests). */
    int getNumRepaints() const noexcept { return numRepaints; }

    /** The icon area of a strip of that size: 2h x h at ((width - 2h) / 2, 0). */
    static juce::Rectangle<int> getIconArea (int width, int height) noexcept;

protected:
    void refresh (oscillator_impl<NV>& object) override;

private:
    int shownMode = 0;
    ovra::WaveformComponent::WaveformFactory factory;
    juce::Path path;
    int numRepaints = 0;
};

extern template class OscDisplay<1>;
extern template class OscDisplay<256>;
} // namespace vennet::core
