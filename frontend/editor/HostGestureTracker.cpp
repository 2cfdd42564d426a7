#include "frontend/editor/HostGestureTracker.h"

#include "frontend/ScriptedControlAudioParameter.h"
#include "scripting/components/ScriptComponentTypes.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"

namespace ovra
{
namespace
{
/** The script component whose control holds c (c itself or one of its parents below the
    interface), with the interface's processor; null outside an interface. */
ScriptingApi::Content::ScriptComponent* findScriptComponent (juce::Component* c, Processor*& processor)
{
    auto* content = c != nullptr ? c->findParentComponentOfClass<ScriptContentComponent>() : nullptr;

    if (content == nullptr)
        return nullptr;

    processor = content->getProcessor();

    for (auto* x = c; x != nullptr && x != content; x = x->getParentComponent())
        if (auto* sc = content->getScriptComponentFor (x))
            return sc;

    return nullptr;
}
} // namespace

HostGestureTracker::HostGestureTracker (juce::Component& w, juce::AudioProcessor& h) : watched (w), host (h)
{
    watched.addMouseListener (this, true);
}

HostGestureTracker::~HostGestureTracker()
{
    watched.removeMouseListener (this);
    endOpenGestures();
}

void HostGestureTracker::endOpenGestures()
{
    const auto& parameters = host.getParameters();

    for (const int index : open)
        if (auto* p = dynamic_cast<ScriptedControlAudioParameter*> (parameters[index]))
            p->endGestureFromInterface();

    open.clearQuick();
}

void HostGestureTracker::mouseDown (const juce::MouseEvent& e)
{
    // A right click opens the control's menu (MIDI learn and the like): no touch of the value.
    if (! e.mods.isLeftButtonDown())
        return;

    Processor* processor = nullptr;
    auto* sc = findScriptComponent (e.eventComponent, processor);

    if (sc == nullptr || dynamic_cast<ScriptingApi::Content::ScriptComboBox*> (sc) != nullptr)
        return;

    const auto name = sc->getName().toString();
    const auto& parameters = host.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = dynamic_cast<ScriptedControlAudioParameter*> (parameters[i]);

        if (p == nullptr || p->getComponentName() != name || p->getScriptProcessor() != processor || open.contains (i))
            continue;

        p->beginGestureFromInterface();
        open.add (i);
    }
}

void HostGestureTracker::mouseUp (const juce::MouseEvent&)
{
    // Whichever component the release reaches (the control may have been rebuilt meanwhile),
    // the press is over. The control handled the release first, so its last change is inside.
    endOpenGestures();
}
} // namespace ovra
