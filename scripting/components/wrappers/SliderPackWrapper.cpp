/*
 * Shows a script slider pack in a SliderPack control that works on the script component's own
 * slider data. Range, flash and overlay settings are written to that data, while colours and bar
 * widths go to the control. When the script sets values, the control is refreshed from the data,
 * and a slider moved by the user is reported back through changed().
 */
#include "scripting/components/wrappers/SliderPackWrapper.h"

#include "devtools/profiler/RealPaintProfiler.h"
#include "ui/floating_tiles/ColourFromVar.h"

namespace ovra::ScriptCreatedComponentWrappers
{
using SP = ScriptingApi::Content::ScriptSliderPack;

SliderPackWrapper::SliderPackWrapper (ScriptContentComponent* cc, ScriptSliderPack* sp, int i) : ScriptCreatedComponentWrapper (cc, i)
{
    auto* pack = new juce::RealPaintProfiler::Profiled<SliderPack> (sp->getSliderPackData());
    pack->addListener (this);
    pack->setName (sp->getName().toString());
    pack->setBarBoundaries (sp->getWidthArray());
    setComponent (pack);

    // Has to come last, since updateComponent() finds the pack through getComponent() and does
    // nothing without it.
    initAllProperties();
}

SliderPackWrapper::~SliderPackWrapper()
{
    // The base destructor deletes the control only after this part of the wrapper is gone, so the
    // listener must be removed here.
    if (auto* pack = getPack())
        pack->removeListener (this);
}

SliderPack* SliderPackWrapper::getPack() const { return dynamic_cast<SliderPack*> (getComponent()); }

SP* SliderPackWrapper::getScriptPack() const { return dynamic_cast<SP*> (getScriptComponent()); }

juce::var SliderPackWrapper::property (int i) const
{
    auto* sc = getScriptComponent();
    return sc != nullptr ? sc->getScriptObjectProperty (i) : juce::var();
}

void SliderPackWrapper::updateComponent (int propertyIndex, juce::var newValue)
{
    ScriptCreatedComponentWrapper::updateComponent (propertyIndex, newValue);

    auto* pack = getPack();

    if (pack == nullptr || getScriptPack() == nullptr)
        return;

    switch (propertyIndex)
    {
        case SP::min:
        case SP::max:
        case SP::stepSize: updateRange(); break;
        case SP::bgColour:
        case SP::itemColour:
        case SP::itemColour2:
        case SP::textColour: updateColours(); break;
        // These two flags take the value passed in, unlike range and colours, which are read again
        // from the properties as a group.
        case SP::flashActive:
            if (auto* d = pack->getData())
                d->setFlashActive ((bool) newValue);
            break;
        case SP::showValueOverlay:
            if (auto* d = pack->getData())
                d->setShowValueOverlay ((bool) newValue);
            break;
        default: break;
    }
}

void SliderPackWrapper::updateRange()
{
    auto* pack = getPack();
    auto* sp = getScriptPack();

    // A pack connected to a processor shows that processor's range.
    if (sp->getConnectedProcessor() != nullptr)
        return;

    if (auto* d = pack->getData())
    {
        const double minimum = (double) property (SP::min);
        // The maximum is never below the minimum: with min 10 and max 5 the range becomes 10 to
        // 10.
        d->setRange (minimum, juce::jmax ((double) property (SP::max), minimum), (double) property (SP::stepSize));
    }

    pack->updateSliders();
}

void SliderPackWrapper::updateColours()
{
    auto* pack = getPack();

    pack->setSliderColour (juce::Slider::thumbColourId, getColourFromVar (property (SP::itemColour)));
    pack->setColour (juce::Slider::textBoxOutlineColourId, getColourFromVar (property (SP::itemColour2)));
    pack->setColour (juce::Slider::backgroundColourId, getColourFromVar (property (SP::bgColour)));
    pack->setSliderColour (juce::Slider::trackColourId, getColourFromVar (property (SP::textColour)));
    pack->repaint();
}

// Refreshes colours only; range and flags are applied through their property indexes.
void SliderPackWrapper::updateComponent()
{
    if (getPack() != nullptr && getScriptPack() != nullptr)
        updateColours();
}

// The argument is ignored because the values are in the shared data.
void SliderPackWrapper::updateValue (juce::var)
{
    auto* pack = getPack();
    auto* sp = getScriptPack();

    if (pack == nullptr || sp == nullptr)
        return;

    pack->setBarBoundaries (sp->getWidthArray());

    auto* d = pack->getData();
    const int numValues = d != nullptr ? d->getNumSliders() : 0;

    // With equal counts a refresh is enough. If the data holds 32 values and the pack shows 16,
    // the pack is resized instead; missing or empty data leaves existing sliders as they are.
    if (numValues == pack->getNumSliders())
    {
        pack->updateSliders();
        pack->repaint();
    }
    else if (numValues > 0)
    {
        pack->setNumSliders (sp->getNumSliders());
    }
}

// Passes on the slider's index and not its value: a change of slider 3 gives the control callback
// 3.
void SliderPackWrapper::packSliderChanged (SliderPack*, int index) { changed (index); }
} // namespace ovra::ScriptCreatedComponentWrappers
