#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

    /** Marks the calling thread, for the object's lifetime, as applying a change that came from
        the host: the control routing does not report such a change back to the host. The mark
        belongs to the thread, so a host thread never silences the reports of another one; a change
        queued for the "Javascript Thread" carries the mark with it. */
    struct ScopedHostChange
    {
        ScopedHostChange() noexcept { ++hostChangeDepth(); }
        ~ScopedHostChange() { --hostChangeDepth(); }
        JUCE_DECLARE_NON_COPYABLE (ScopedHostChange)
    };

    static bool isHostChangeInProgress() noexcept { return hostChangeDepth() > 0; }

    /** Hands a control value to every host parameter of the processor that stands for the named
        component, each with its own index: at once, or deferred for a change from the audio
        thread. */
    static void updateHostParameters (juce::AudioProcessor& host, const juce::String& componentName, float value, bool fromAudioThread)
    {
        const auto& parameters = host.getParameters();

        for (int i = 0; i < parameters.size(); ++i)
        {
            if (auto* p = dynamic_cast<ScriptComponentHostParameter*> (parameters[i]); p != nullptr && p->getComponentName() == componentName)
            {
                if (fromAudioThread)
                    p->deferHostNotification (i, value);
                else
                    p->setParameterNotifyingHost (i, value);
            }
        }
    }

private:
    static int& hostChangeDepth() noexcept
    {
        static thread_local int depth = 0;
        return depth;
    }
};
} // namespace ovra
