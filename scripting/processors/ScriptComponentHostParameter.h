#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** What the control routing of a scripted interface needs of the host parameter that stands for a
    component: the plug-in's parameters that implement it are found by the component's name. The
    plug-in front end's parameter type implements it. */
class ScriptComponentHostParameter
{
public:
    virtual ~ScriptComponentHostParameter() = default;

    /** The name of the component the parameter stands for. */
    virtual juce::String getComponentName() const = 0;

    /** Passes a control value to the host now (clamped to the parameter's range). Not on the audio
        thread. */
    virtual void setParameterNotifyingHost (int parameterIndex, float controlValue) = 0;

    /** Keeps the value and lets the host be told later on the message thread; for changes that
        came from the audio thread. Never blocks or allocates. */
    virtual void deferHostNotification (int parameterIndex, float controlValue) = 0;
};
} // namespace ovra
