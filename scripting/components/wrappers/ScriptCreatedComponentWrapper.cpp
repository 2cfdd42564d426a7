/*
 * Carries property changes from a script component to the control that shows it, and control
 * values back to the script. A dispatched change is matched to the wrapper's own tree, turned into
 * a property index and passed to the virtual updateComponent(), whose base version hands
 * visibility, bounds and parent changes to the content component. In the other direction,
 * changed() stores the value in the script component and then runs the processor's control
 * callback. Z-order, path-drawn mouse cursors and the short-lived value popup are handled here
 * too.
 */
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"

#include "devtools/debug/DebugInformation.h"
#include "scripting/components/ScriptLabel.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "scripting/components/wrappers/ValuePopup.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
// Calls itself for array elements, so the limit of four holds at each nesting level: [[1, 2, 3, 4,
// 5], 6] becomes "[[1, 2, 3, 4, (...)], 6]".
juce::String varToShortString (const juce::var& value)
{
    if (const auto* array = value.getArray())
    {
        constexpr int maxShown = 4;

        if (array->isEmpty())
            return "[]";

        juce::StringArray parts;

        for (int i = 0; i < juce::jmin (maxShown, array->size()); ++i)
            parts.add (varToShortString (array->getReference (i)));

        return "[" + parts.joinIntoString (", ") + (array->size() > maxShown ? ", (...)]" : "]");
    }

    // A value that holds no object gives a null pointer here, the cast stays null, and the plain
    // string form below is used.
    if (auto* debugable = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        return debugable->getDebugName();

    return value.toString();
}

namespace
{
// Runs while the constructor's arguments are still being evaluated, so it works from the passed
// pointer and not from the wrapper's own members.
ScriptingApi::Content::ScriptComponent* componentAt (ScriptContentComponent* cc, int index)
{
    auto* c = cc != nullptr ? cc->getScriptingContent() : nullptr;
    jassert (c != nullptr);
    return c != nullptr ? c->getComponent (index) : nullptr;
}

juce::ValueTree treeOf (ScriptingApi::Content::ScriptComponent* sc) { return sc != nullptr ? sc->getPropertyTree() : juce::ValueTree(); }

UpdateDispatcher* dispatcherOf (ScriptContentComponent* cc)
{
    auto* c = cc != nullptr ? cc->getScriptingContent() : nullptr;
    return c != nullptr ? c->getUpdateDispatcher() : nullptr;
}
} // namespace

ScriptCreatedComponentWrapper::ScriptCreatedComponentWrapper (ScriptContentComponent* cc, int i)
    : ScriptCreatedComponentWrapper (cc, componentAt (cc, i))
{
    // The delegated constructor has already set the index to -1, so the real one can only be
    // stored afterwards.
    index = i;
}

// A null component is accepted: the listener base then gets an invalid tree, and no z-level
// listener is registered.
ScriptCreatedComponentWrapper::ScriptCreatedComponentWrapper (ScriptContentComponent* cc, ScriptComponent* sc)
    : AsyncValueTreePropertyListener (treeOf (sc), dispatcherOf (cc)),
      contentComponent (cc),
      valuePopupHandler (*this),
      scriptComponent (sc),
      index (-1)
{
    if (sc != nullptr)
        sc->addZLevelListener (this);
}

ScriptCreatedComponentWrapper::~ScriptCreatedComponentWrapper()
{
    // A look-and-feel the control was given may go before it does.
    if (component != nullptr)
        component->setLookAndFeel (nullptr);

    if (scriptComponent != nullptr)
        scriptComponent->removeZLevelListener (this);

    if (currentPopup != nullptr)
        if (auto* parent = currentPopup->getParentComponent())
            parent->removeChildComponent (currentPopup.get());

    // Members are destroyed in reverse order of declaration, which would let the popup outlive the
    // control and the handler. The explicit resets take the popup down first, while the wrapper it
    // refers to is still whole.
    currentPopup.reset();
    scriptComponent = nullptr;
    valuePopupHandler.stopTimer();
    component.reset();
}

JavascriptProcessor* ScriptCreatedComponentWrapper::getConnectedJavascriptProcessor() const
{
    // The content component answers null once its processor has been deleted, so this result must
    // be checked on each use and not kept.
    auto* p = contentComponent != nullptr ? contentComponent->getScriptProcessor() : nullptr;
    return p != nullptr ? p->getScriptSide() : nullptr;
}

bool ScriptCreatedComponentWrapper::isClickable (const ScriptComponent* sc)
{
    if (sc == nullptr || ! sc->isEnabled())
        return false;

    if (dynamic_cast<const ScriptingApi::Content::ScriptLabel*> (sc) != nullptr)
        return (bool) sc->getScriptObjectProperty (ScriptingApi::Content::ScriptLabel::editable);

    return true;
}

// ------------------------------------------------------------------------------------ dispatch

void ScriptCreatedComponentWrapper::valueTreeParentChanged (juce::ValueTree&)
{
    if (contentComponent != nullptr)
        contentComponent->updateComponentParent (this);
}

void ScriptCreatedComponentWrapper::asyncValueTreePropertyChanged (juce::ValueTree& tree, juce::Identifier id)
{
    // Trees compare by the node they share, not by their contents. A change that belongs to
    // another node, such as a child component's, is dropped before it is counted.
    if (scriptComponent == nullptr || tree != scriptComponent->getPropertyTree())
        return;

    ++numDispatchedChanges;
    const int propertyIndex = scriptComponent->getPropertyIndex (id);

    // A property set back to its default leaves the tree, which then holds nothing for it: the
    // component answers the default.
    const auto value = propertyIndex != -1 ? scriptComponent->getScriptObjectProperty (propertyIndex) : tree.getProperty (id);

    // An unknown property is reported but still passed on as index -1, which the switch in the
    // base version ignores.
    if (propertyIndex == -1)
    {
        auto* mc = scriptComponent->getMainControllerOfContent();

        if (mc != nullptr)
            mc->writeToConsole ("invalid property " + id.toString() + " with value: '" + value.toString() + "'");
    }

    updateComponent (propertyIndex, value);
}

// The new value is unused here because the content component receives only the wrapper and has to
// look up the current state itself. That is why four different bounds properties can share one
// call.
void ScriptCreatedComponentWrapper::updateComponent (int propertyIndex, juce::var)
{
    if (contentComponent == nullptr)
        return;

    switch (propertyIndex)
    {
        case ScriptComponent::visible:
        case ScriptComponent::enabled: contentComponent->updateComponentVisibility (this); break;
        case ScriptComponent::x:
        case ScriptComponent::y:
        case ScriptComponent::width:
        case ScriptComponent::height: contentComponent->updateComponentPosition (this); break;
        case ScriptComponent::parentComponent: contentComponent->updateComponentParent (this); break;
        default: break;
    }
}

void ScriptCreatedComponentWrapper::initAllProperties()
{
    if (scriptComponent == nullptr)
        return;

    // This is called from subclass constructors, where a virtual call reaches the override of the
    // class being constructed and not one derived further. The control must therefore have been
    // set before.
    for (int i = 0; i < scriptComponent->getNumPropertyIds(); ++i)
        if (i != ScriptComponent::parentComponent)
            updateComponent (i, scriptComponent->getScriptObjectProperty (i));
}

void ScriptCreatedComponentWrapper::changed (const juce::var& newValue)
{
    if (scriptComponent == nullptr || contentComponent == nullptr)
        return;

    // The value is stored before the callback runs, so the component is already updated when
    // script code reacts. If the processor is gone, the value is still stored and only the
    // callback is left out.
    scriptComponent->setValue (newValue);

    if (auto* p = contentComponent->getScriptProcessor())
        p->controlCallback (scriptComponent.get(), newValue);
}

// ------------------------------------------------------------------------------------ z-order

void ScriptCreatedComponentWrapper::zLevelChanged (int newLevel)
{
    // The lambda runs later, when wrapper and control may both be deleted. It therefore captures a
    // pointer that turns null with the control, and not the wrapper.
    juce::Component::SafePointer<juce::Component> target (component.get());

    juce::MessageManager::callAsync ([target, newLevel]() {
        auto* c = target.getComponent();

        if (c == nullptr)
            return;

        using Level = ScriptComponent::ZLevel;
        // Set for each level, not just for AlwaysOnTop, so that changing to another level also
        // clears the flag.
        c->setAlwaysOnTop (newLevel == (int) Level::AlwaysOnTop);

        if (newLevel == (int) Level::Front)
            c->toFront (false);
        else if (newLevel == (int) Level::Back)
            c->toBack();
    });
}

// ------------------------------------------------------------------------------------ cursor

bool ScriptCreatedComponentWrapper::getMouseCursorFromParentPanel (ScriptComponent* sc, juce::MouseCursor& result)
{
    constexpr int cursorSize = 80;

    // Starts at the component itself and climbs; parents that are no panels, or panels without a
    // drawable path, are passed over. When nothing is found, the caller's cursor stays untouched.
    for (auto* c = sc; c != nullptr; c = c->getParentScriptComponent())
    {
        auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (c);

        if (panel == nullptr)
            continue;

        const auto info = panel->getMouseCursor();

        // A path of start points only draws nothing.
        if (info.path.isEmpty())
            continue;

        juce::Image image (juce::Image::ARGB, cursorSize, cursorSize, true);

        {
            // The inner scope ends the drawing before the image is handed to the cursor.
            juce::Graphics g (image);
            g.setColour (info.colour);
            auto path = info.path;
            // Proportions are kept, so a 40 x 20 path becomes 80 x 40 within the square image.
            path.scaleToFit (0.0f, 0.0f, (float) cursorSize, (float) cursorSize, true);
            g.fillPath (path);
        }

        // The hit point is a fraction of the whole image, not of the path: (0.5, 0.25) puts the
        // hot spot at pixel (40, 20).
        result = juce::MouseCursor (juce::ScaledImage (image, 1.0), { juce::roundToInt (info.hitPoint.x * (float) cursorSize),
                                                                      juce::roundToInt (info.hitPoint.y * (float) cursorSize) });
        return true;
    }

    return false;
}

// ------------------------------------------------------------------------------------ value popup

void ScriptCreatedComponentWrapper::showValuePopup()
{
    auto* tile = component != nullptr ? component->findParentComponentOfClass<FloatingTile>() : nullptr;

    if (tile == nullptr)
        return;

    // The old popup leaves its parent before the assignment below deletes it.
    if (currentPopup != nullptr)
        if (auto* parent = currentPopup->getParentComponent())
            parent->removeChildComponent (currentPopup.get());

    currentPopup = std::make_unique<ValuePopup> (*this);
    currentPopup->setVisible (true);
    tile->addAndMakeVisible (currentPopup.get());
    currentPopup->setAlwaysOnTop (true);

    updateValuePopupPosition();
}

void ScriptCreatedComponentWrapper::updateValuePopupPosition()
{
    if (currentPopup == nullptr || component == nullptr)
        return;

    auto* tile = component->findParentComponentOfClass<FloatingTile>();

    if (tile == nullptr)
        return;

    // The popup is a child of the tile, so the control's bounds are converted to tile coordinates.
    // A control at (30, 40) in a panel at (100, 50) of the tile starts at (130, 90).
    const auto bounds = tile->getLocalArea (component.get(), component->getLocalBounds());
    currentPopup->setTopLeftPosition (getValuePopupPosition (bounds));
}

void ScriptCreatedComponentWrapper::ValuePopupHandler::timerCallback()
{
    auto* control = parent.getComponent();

    if (control == nullptr)
        return;

    auto& popup = parent.currentPopup;

    if (popup != nullptr && popup->isShowing())
    {
        // The animator fades a proxy image of the popup, which is why the popup itself can be
        // hidden and deleted right away.
        juce::Desktop::getInstance().getAnimator().animateComponent (popup.get(), popup->getBounds(), 0.0f, popupFadeMs, true,
                                                                     1.0, 1.0);
        popup->setVisible (false);
    }

    if (popup != nullptr)
        if (auto* tile = control->findParentComponentOfClass<FloatingTile>())
            tile->removeChildComponent (popup.get());

    popup.reset();
    // A juce timer repeats until stopped; this makes the removal happen once per start.
    stopTimer();
}
} // namespace ovra
