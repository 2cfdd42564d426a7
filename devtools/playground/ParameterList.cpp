/*
 * Shows one rotary knob per parameter of a compiled object and turns each knob movement into a
 * pending call on the enclosing TumoPlayground. rebuildFromObject fills knobs and functions in
 * step, and sliderValueChanged relies on equal indices to find the function for a slider.
 */
#include "devtools/playground/TumoPlayground.h"

#include "jit/compiler/NodeCallbacks.h"
#include "ui/look_and_feel/ComponentColours.h"

namespace tumo
{
namespace jit
{

TumoPlayground::ParameterList::ParameterList() = default;

TumoPlayground::ParameterList::~ParameterList()
{
    // Detaches the knobs from knobLaf while it still exists, as a component must not outlive the
    // look and feel it points to.
    for (auto* k : knobs)
        k->setLookAndFeel (nullptr);
}

void TumoPlayground::ParameterList::rebuildFromObject (const JitObject& obj)
{
    const auto names = getParameterNames (obj);

    functions.clear();
    knobs.clear();

    for (const auto& name : names)
    {
        auto* s = knobs.add (new juce::Slider (name));
        s->setLookAndFeel (&knobLaf);
        s->setRange (0.0, 1.0, 0.01);
        s->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        s->setColour (ovra::itemColourId, juce::Colour (0x66333333));
        s->setColour (ovra::itemColour2Id, juce::Colour (0xfb111111));
        s->setColour (ovra::outlineColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        s->setColour (ovra::textColourId, juce::Colours::white);
        s->addListener (this);
        // Added even when the pointer is null, so that the indices stay aligned with knobs.
        functions.add (getParameterFunction (name, obj));
        addAndMakeVisible (s);
        s->setSize (knobWidth, knobHeight);
    }

    fitToWidth (getWidth());
}

void TumoPlayground::ParameterList::fitToWidth (int width)
{
    const auto columns = juce::jmax (1, width / cellWidth);
    // Five knobs in three columns give 5 / 3 = 1, so a height of 120.
    setSize (width, (knobs.size() / columns) * 60 + 60);
    // setSize triggers no layout when the size is unchanged, yet new knobs still need positions.
    resized();
}

void TumoPlayground::ParameterList::resized()
{
    const auto columns = juce::jmax (1, getWidth() / cellWidth);

    // With three columns, knob 4 goes to column 1, row 1, at y 55.
    for (int k = 0; k < knobs.size(); ++k)
        knobs[k]->setTopLeftPosition ((k % columns) * cellWidth, (k / columns) * 50 + 5);
}

void TumoPlayground::ParameterList::sliderValueChanged (juce::Slider* s)
{
    // An unknown slider gives index -1 and falls back to an empty signature.
    const auto index = knobs.indexOf (s);
    const auto f = juce::isPositiveAndBelow (index, functions.size()) ? functions.getReference (index) : FunctionSignature();

    // Only a setter that returns void and takes one double gets a call.
    if (f.functionPointer == nullptr)
        return;

    const auto value = s->getValue();

    // Nothing is called here: the closure holds its own copies of the signature and value, filed
    // under the knob's name. Without a TumoPlayground parent the change is dropped.
    if (auto* p = findParentComponentOfClass<TumoPlayground>())
        p->setPendingParameterCall (s->getName(), [f, value]
                                    {
                                        if (f.functionPointer != nullptr)
                                            reinterpret_cast<void (*) (double)> (f.functionPointer) (value);
                                    });
}

} // namespace jit
} // namespace tumo
