#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The canvas a script viewport scrolls before a control is placed in it: a faint diagonal
    gradient with a light outline, so the scrolled area shows. Message thread only. */
class DummyComponent : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

private:
    JUCE_LEAK_DETECTOR (DummyComponent)
};
} // namespace ovra
