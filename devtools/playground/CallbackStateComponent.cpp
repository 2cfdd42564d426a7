/*
 * Shows the last prepare values and the chosen callback as markdown. A compile sets the candidates
 * for both processing forms, a prepare call stores its numbers in atomics, and both lead to
 * rebuildText, which also adjusts the component's height.
 */
#include "devtools/playground/CallbackStateComponent.h"

#include "vq_core/fonts/EmbeddedFonts.h"

namespace tumo
{
namespace jit
{

CallbackStateComponent::CallbackStateComponent() : renderer ({}), self (this)
{
    renderer.setBaseFontSize (14.0f);
}

CallbackStateComponent::~CallbackStateComponent() = default;

void CallbackStateComponent::initialised (CallbackCollection& c)
{
    auto present = [&c] (int type) { return c.callbacks[type].functionPointer != nullptr; };

    using C = CallbackCollection;
    // The order of the tests is the preference: frame processing tries frame, sample, then
    // channel, and block processing tries channel, frame, then sample. With only sample and
    // channel present, frameCallback is 2 and blockCallback is 0. The numbers are those
    // getCallbackText expects, and -1 means none.
    frameCallback = present (C::Frame) ? 1 : present (C::Sample) ? 2 : present (C::Channel) ? 0 : -1;
    blockCallback = present (C::Channel) ? 0 : present (C::Frame) ? 1 : present (C::Sample) ? 2 : -1;
    currentCallback = frameProcessing ? frameCallback : blockCallback;
    rebuildText();
}

void CallbackStateComponent::prepareCalled (double newSampleRate, int newBlockSize, int newNumChannels)
{
    // The values are stored before the rebuild is posted, so the text shows these or newer ones.
    sampleRate.store (newSampleRate);
    blockSize.store (newBlockSize);
    numChannels.store (newNumChannels);

    // The panel may be gone by the time the message thread gets there.
    juce::MessageManager::callAsync ([safe = self]
                                     {
                                         if (auto* c = safe.getComponent())
                                             c->rebuildText();
                                     });
}

juce::String CallbackStateComponent::getCallbackText (int callback)
{
    switch (callback)
    {
        case 0: return "processChannel()";
        case 1: return "processFrame()";
        case 2: return "processSample()";
        default: return "inactive";
    }
}

void CallbackStateComponent::rebuildText()
{
    juce::String s;
    s << "**Samplerate**: " << juce::String (sampleRate.load(), 1) << "  ";
    s << "**Blocksize**: " << blockSize.load() << "  ";
    s << "**NumChannels**: " << numChannels.load() << "  ";
    s << "**Frame processing**: " << (frameProcessing ? "Yes" : "No") << "  ";
    s << "**Used Callback**: `" << getCallbackText (currentCallback) << "`";

    renderer.setNewText (s);
    const auto h = renderer.getHeightForWidth ((float) (getWidth() + 10), true);
    // The extra 10 pixels make up for the 5 that paint takes off at the top and bottom.
    setSize (getWidth(), (int) h + 10);
    repaint();
}

void CallbackStateComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenRegular, 14.0f));
    renderer.draw (g, getLocalBounds().toFloat().reduced (5.0f));
}

} // namespace jit
} // namespace tumo
