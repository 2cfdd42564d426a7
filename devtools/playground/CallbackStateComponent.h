#pragma once

#include "docs/renderer/MarkdownRenderer.h"
#include "jit/compiler/NodeCallbacks.h"

#include <atomic>

namespace tumo
{
namespace jit
{

/** The playground's info panel: how the callbacks were last prepared (sample rate, block size,
    channels), whether frame processing is chosen and which callback a run uses, as a short
    markdown text. Lives on the message thread; prepareCalled arrives on the run thread, stores
    the three numbers and posts the rebuild. */
class CallbackStateComponent : public juce::Component,
                               public CallbackCollection::Listener
{
public:
    CallbackStateComponent();
    ~CallbackStateComponent() override;

    /** Message thread, during a compile: which callback each processing form would use. */
    void initialised (CallbackCollection& c) override;

    /** Run thread: stores the values and rebuilds the text later on the message thread. */
    void prepareCalled (double sampleRate, int blockSize, int numChannels) override;

    /** Message thread: the markdown from the stored values; the height follows the text. */
    void rebuildText();

    void paint (juce::Graphics& g) override;

    /** Set by the playground's run request before it rebuilds the text. */
    void setProcessing (bool shouldUseFrameProcessing, int callbackInUse) noexcept
    {
        frameProcessing = shouldUseFrameProcessing;
        currentCallback = callbackInUse;
    }

    int getFrameCallback() const noexcept { return frameCallback; }
    int getBlockCallback() const noexcept { return blockCallback; }
    int getCurrentCallback() const noexcept { return currentCallback; }
    juce::String getText() const { return renderer.getCurrentText(); }

    static juce::String getCallbackText (int callback);

private:
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> blockSize { 0 }, numChannels { 0 };
    int frameCallback = -1;
    int blockCallback = -1;
    int currentCallback = -1;
    bool frameProcessing = false;
    ovra::MarkdownRenderer renderer;

    // Made on the message thread; the run thread only copies it into the posted rebuild.
    juce::Component::SafePointer<CallbackStateComponent> self;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CallbackStateComponent)
};

} // namespace jit
} // namespace tumo
