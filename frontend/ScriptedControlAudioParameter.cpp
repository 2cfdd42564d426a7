#include "frontend/ScriptedControlAudioParameter.h"

#include "scripting/components/ScriptComponentTypes.h"
#include "scripting/components/controls/VqSlider.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/util/OutsideText.h"

#include <cmath>
#include <cstring>

namespace ovra
{
namespace ScriptedControlAudioParameterHelpers
{
/** The parameter whose report to the host the calling thread is making: the host's answer (JUCE
    sets the value before it tells the host) must not set the component a second time. */
const ScriptedControlAudioParameter*& reportingParameter() noexcept
{
    static thread_local const ScriptedControlAudioParameter* p = nullptr;
    return p;
}

juce::uint64 packReport (int index, float value) noexcept
{
    juce::uint32 bits = 0;
    static_assert (sizeof (bits) == sizeof (value));
    std::memcpy (&bits, &value, sizeof (bits));
    return ((juce::uint64) (juce::uint32) index << 32) | bits;
}

void unpackReport (juce::uint64 packed, int& index, float& value) noexcept
{
    index = (int) (juce::uint32) (packed >> 32);
    const auto bits = (juce::uint32) (packed & 0xffffffffu);
    std::memcpy (&value, &bits, sizeof (value));
}

/** A control value as the host's 0..1; 0 for a range without extent, whose conversion would
    divide by zero, and for a value that is not finite (jlimit lets NaN through). */
float proportionOf (const juce::NormalisableRange<float>& range, float controlValue)
{
    if (! (range.end > range.start) || ! std::isfinite (controlValue))
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (juce::jlimit (range.start, range.end, controlValue)));
}
} // namespace ScriptedControlAudioParameterHelpers

using Content = ScriptingApi::Content;
namespace Helpers = ScriptedControlAudioParameterHelpers;

juce::String ScriptedControlAudioParameter::nameFor (ScriptComponent* c)
{
    if (c == nullptr)
        return {};

    const auto name = c->getScriptObjectProperty (ScriptComponent::pluginParameterName).toString();
    return name.isNotEmpty() ? name : c->getName().toString();
}

ScriptedControlAudioParameter::ScriptedControlAudioParameter (ScriptComponent* component, juce::AudioProcessor& owner,
                                                              Processor* scriptProcessor, int index)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (component != nullptr ? component->getName().toString() : juce::String(), 1),
                                           nameFor (component)),
      componentId (component != nullptr ? component->getName().toString() : juce::String()),
      audioProcessor (owner),
      processor (scriptProcessor),
      componentIndex (index)
{
    setControlledScriptComponent (component);
}

ScriptedControlAudioParameter::~ScriptedControlAudioParameter()
{
    cancelPendingUpdate();
}

void ScriptedControlAudioParameter::setControlledScriptComponent (ScriptComponent* c)
{
    if (c == nullptr)
        return;

    const auto start = (float) (double) c->getScriptObjectProperty (ScriptComponent::min);
    const auto end = (float) (double) c->getScriptObjectProperty (ScriptComponent::max);

    // The fields are set one by one: NormalisableRange's constructor refuses an empty range,
    // which a component may well declare.
    range.start = start;
    range.end = end;
    range.interval = 0.0f;
    range.skew = 1.0f;
    range.symmetricSkew = false;

    metaParameter = (bool) c->getScriptObjectProperty (ScriptComponent::isMetaParameter);

    if (dynamic_cast<Content::ScriptSlider*> (c) != nullptr)
    {
        kind = Kind::Slider;
        range.interval = (float) (double) c->getScriptObjectPropertyById ("stepSize");

        const auto middle = (double) c->getScriptObjectPropertyById ("middlePosition");

        if (middle >= start && middle < juce::jmax (end, start))
        {
            const double skew = end > start ? std::log (0.5) / std::log ((middle - start) / ((double) end - start)) : 1.0;
            range.skew = skew == 0.0 ? 1.0f : (float) skew;
        }

        suffix = c->getScriptObjectPropertyById ("suffix").toString();
        percentage = c->getScriptObjectPropertyById ("mode").toString() == "NormalizedPercentage";
    }
    else if (auto* b = dynamic_cast<Content::ScriptButton*> (c))
    {
        kind = Kind::Button;
        range.interval = 1.0f;

        // Buttons of a radio group move together: a host must not record them one by one.
        if (b->getRadioGroup() != 0)
            metaParameter = true;
    }
    else if (dynamic_cast<Content::ScriptComboBox*> (c) != nullptr)
    {
        kind = Kind::ComboBox;
        range.interval = 1.0f;
        items = juce::StringArray::fromLines (c->getScriptObjectPropertyById ("items").toString());

        // A final line break adds no item.
        if (items.size() > 0 && items[items.size() - 1].isEmpty())
            items.remove (items.size() - 1);
    }
    else if (dynamic_cast<Content::ScriptPanel*> (c) != nullptr)
    {
        kind = Kind::Panel;
        range.interval = juce::jmax (0.001f, (float) (double) c->getScriptObjectPropertyById ("stepSize"));
    }
    else
    {
        kind = Kind::Unsupported;
    }
}

float ScriptedControlAudioParameter::getValue() const
{
    if (auto* p = processor.get())
        return Helpers::proportionOf (range, p->getAttribute (componentIndex));

    return 0.0f;
}

void ScriptedControlAudioParameter::setValue (float newValue)
{
    auto* p = processor.get();

    if (p == nullptr)
        return;

    // A host's NaN is no position: it is refused like any value that is not finite.
    if (! std::isfinite (newValue))
        return;

    const float x = juce::jlimit (0.0f, 1.0f, newValue);
    const float v = range.end > range.start ? range.snapToLegalValue (range.convertFrom0to1 (x)) : range.start;

    // The host's copy of a value this parameter is reporting: the component has it already.
    if (Helpers::reportingParameter() == this)
    {
        lastValue.store (v);
        valueSet.store (true);
        return;
    }

    if (valueSet.load() && v == lastValue.load())
        return;

    lastValue.store (v);
    valueSet.store (true);

    // The component's callback runs without reporting the change back to the host.
    const ScopedHostChange fromHost;
    p->setInternalAttribute (componentIndex, v);
    p->sendPooledChangeMessage();
}

float ScriptedControlAudioParameter::getDefaultValue() const
{
    if (kind == Kind::Slider)
        if (auto* p = processor.get())
            return Helpers::proportionOf (range, p->getDefaultValue (componentIndex));

    return 0.0f;
}

juce::String ScriptedControlAudioParameter::getLabel() const
{
    return kind == Kind::Slider ? suffix : juce::String();
}

int ScriptedControlAudioParameter::getNumSteps() const
{
    switch (kind)
    {
        case Kind::Slider:
        case Kind::Panel:
        {
            const float span = juce::jmax (range.end, range.start) - range.start;
            return range.interval > 0.0f ? (int) (span / range.interval) : (int) span;
        }
        case Kind::Button:
            return 2;
        case Kind::ComboBox:
            return items.size();
        case Kind::Unsupported:
            break;
    }

    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String ScriptedControlAudioParameter::getText (float value, int) const
{
    const float y = juce::jlimit (0.0f, 1.0f, value);

    switch (kind)
    {
        case Kind::Slider:
            // A share is shown in whole per cent, as the knob shows it: 0.5 reads "50", with
            // the label "%".
            if (percentage)
                return VqSlider::getPercentageText (range.convertFrom0to1 (y));

            return juce::String (range.convertFrom0to1 (y), 1);
        case Kind::Button:
            return value > 0.5f ? "On" : "Off";
        case Kind::ComboBox:
            return items[juce::jlimit (0, juce::jmax (0, items.size() - 1), (int) ((float) items.size() * value))];
        case Kind::Panel:
            return juce::String (range.convertFrom0to1 (y));
        case Kind::Unsupported:
            break;
    }

    return {};
}

float ScriptedControlAudioParameter::getValueForText (const juce::String& text) const
{
    // Hosts expect the normalised value of the text, the inverse of getText.
    switch (kind)
    {
        case Kind::Slider:
        {
            const auto typed = OutsideText::toDouble (text);
            return Helpers::proportionOf (range, (float) (percentage ? typed / 100.0 : typed));
        }
        case Kind::Button:
            return text == "On" ? 1.0f : 0.0f;
        case Kind::ComboBox:
        {
            // Item k of n sits at k / (n - 1), the step a host with n steps sends for it.
            const int index = items.indexOf (text);
            return index <= 0 || items.size() < 2 ? 0.0f : (float) index / (float) (items.size() - 1);
        }
        case Kind::Panel:
            return Helpers::proportionOf (range, (float) text.getIntValue());
        case Kind::Unsupported:
            break;
    }

    return 0.0f;
}

void ScriptedControlAudioParameter::setParameterNotifyingHost (int parameterIndex, float controlValue)
{
    // Plug-in clients read their own state flags unguarded when they pass a change on (a host
    // restoring a state on the message thread, for one): the host hears of changes only there.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        deferHostNotification (parameterIndex, controlValue);
        return;
    }

    const float proportion = Helpers::proportionOf (range, controlValue);

    auto& current = Helpers::reportingParameter();
    const auto* previous = current;
    current = this;
    {
        const ScopedHostChange noEcho;

        // VST 3 hosts record a change only between a begin and an end of an edit: a change
        // outside a press brings its own.
        const bool ownGesture = ! gestureOpen;

        if (ownGesture)
            beginChangeGesture();

        setValueNotifyingHost (proportion);

        if (ownGesture)
            endChangeGesture();
    }
    current = previous;
}

void ScriptedControlAudioParameter::beginGestureFromInterface()
{
    if (gestureOpen)
        return;

    gestureOpen = true;
    beginChangeGesture();
}

void ScriptedControlAudioParameter::endGestureFromInterface()
{
    if (! gestureOpen)
        return;

    gestureOpen = false;
    endChangeGesture();
}

void ScriptedControlAudioParameter::deferHostNotification (int parameterIndex, float controlValue)
{
    pendingReport.store (Helpers::packReport (parameterIndex, controlValue));
    reportPending.store (true);
    triggerAsyncUpdate();
}

void ScriptedControlAudioParameter::handleAsyncUpdate()
{
    if (! reportPending.exchange (false))
        return;

    int index = -1;
    float value = 0.0f;
    Helpers::unpackReport (pendingReport.load(), index, value);
    setParameterNotifyingHost (index, value);
}
} // namespace ovra
