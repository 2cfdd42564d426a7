#pragma once

#include "vq_core/effects/MasterEffectProcessor.h"

namespace ovra
{

/** Copies channels of its sound generator's multi-channel buffer onto others (auxiliary paths):
    every source channel with a send in the routing matrix is added into the send's destination,
    in channel order, so a channel that receives a send passes it on through its own send when it
    comes later. No parameters and no chains; the sends are the whole state ("RoutingMatrix").
    It has no soft bypass: bypassing it does not stop the sends.

    Threads: rendering on the audio thread (the level display copies take the audio lock, which
    the rendering thread already holds); the matrix changes on the message thread. */
class RouteEffect : public MasterEffectProcessor
{
public:
    RouteEffect (MainController* mc, const juce::String& id);
    ~RouteEffect() override;

    static juce::Identifier getClassType() { return "RouteFX"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Routing Matrix"; }
    juce::String getDescription() const override
    {
        return "A signal chain tool that allows to duplicate and send the signal to other channels to build AUX signal paths.";
    }

    float getAttribute (int) const override { return 1.0f; }
    float getDefaultValue (int) const override { return 1.0f; }
    void applyInternalAttribute (int, float) override {}

    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    bool isSoftBypassed() const noexcept override { return false; }
    float updateSoftBypass (bool, bool) noexcept override { return 1.0f; }

    void applyEffect (juce::AudioSampleBuffer&, int, int) override {}
    void renderWholeBuffer (juce::AudioSampleBuffer& buffer) override;

private:
    void copyPeaks (const juce::AudioSampleBuffer& buffer, bool isSource) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RouteEffect)
};

} // namespace ovra
