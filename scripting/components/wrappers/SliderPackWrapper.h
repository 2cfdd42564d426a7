#pragma once

#include "scripting/components/ScriptSliderPack.h"
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"
#include "ui/widgets/SliderPack.h"

namespace ovra
{
namespace ScriptCreatedComponentWrappers
{
/** Shows a script slider pack in a slider pack on the data the component shows (the data it
    refers to while that lives, else its own): range, colours, flash and value overlay follow the
    properties, the bar widths the script's width array. A bar the user changes makes its index
    the component's value and runs the control callback. Message thread only. */
class SliderPackWrapper : public ScriptCreatedComponentWrapper,
                          public SliderPack::Listener
{
public:
    using ScriptSliderPack = ScriptingApi::Content::ScriptSliderPack;

    SliderPackWrapper (ScriptContentComponent* contentComponent, ScriptSliderPack* pack, int index);
    ~SliderPackWrapper() override;

    void updateComponent (int propertyIndex, juce::var newValue) override;
    void updateComponent() override;

    /** Follows the data: new values into the bars, or new bars when the count changed. */
    void updateValue (juce::var newValue) override;

    void packSliderChanged (SliderPack* pack, int index) override;

    SliderPack* getPack() const;

private:
    ScriptSliderPack* getScriptPack() const;
    juce::var property (int index) const;

    void updateRange();
    void updateColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderPackWrapper)
};
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
