/*
 * Ties a script panel to the border panel that draws it, in both directions. Construction makes
 * the border panel, registers this wrapper as a listener on both sides, applies the properties and
 * then wraps the child panels the same way, so a tree of panels becomes a tree of nested border
 * panels. Afterwards property and value updates flow into the border panel, while mouse events and
 * drag positions flow back to the script panel. Either end may be null when a method looks it up,
 * and the work is then skipped. Animation changes from another thread are posted to the message
 * thread.
 */
#include "scripting/components/wrappers/PanelWrapper.h"

#include "devtools/profiler/RealPaintProfiler.h"
#include "scripting/api/ApiHelpers.h"
#include "scripting/components/ScriptingContent.h"
#include "scripting/components/controls/BorderPanel.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "ui/floating_tiles/ColourFromVar.h"

#include <cmath>

namespace ovra::ScriptCreatedComponentWrappers
{
using SC = ScriptingApi::Content::ScriptComponent;
using SP = ScriptingApi::Content::ScriptPanel;

namespace
{
/** A script's number for a length: what is not finite or below 0 becomes 0. */
float lengthOf (const juce::var& v)
{
    // Text that is no number reads as 0, -3 becomes 0 and 2.5 stays 2.5. NaN would fail the test
    // above 0 as well, but infinity would pass it, which is why isfinite is there.
    const auto x = (float) (double) v;
    return std::isfinite (x) && x > 0.0f ? x : 0.0f;
}
} // namespace

PanelWrapper::PanelWrapper (ScriptContentComponent* cc, ScriptPanel* panel, int i) : ScriptCreatedComponentWrapper (cc, i)
{
    initPanel (panel);
}

PanelWrapper::PanelWrapper (ScriptContentComponent* cc, ScriptPanel* childPanel) : ScriptCreatedComponentWrapper (cc, childPanel)
{
    initPanel (childPanel);
}

PanelWrapper::~PanelWrapper()
{
    // The two ends are tested apart: one may be gone while the other still lists this wrapper as a
    // listener and would call it after its end.
    if (auto* panel = getScriptPanel())
    {
        panel->removeSubComponentListener (this);
        panel->removeAnimationListener (this);
    }

    if (auto* bp = getBorderPanel())
        bp->removeMouseCallbackListener (this);

    // Their border panels leave this one as they go.
    childPanelWrappers.clear();
}

BorderPanel* PanelWrapper::getBorderPanel() const { return dynamic_cast<BorderPanel*> (getComponent()); }

SP* PanelWrapper::getScriptPanel() const { return dynamic_cast<SP*> (getScriptComponent()); }

juce::var PanelWrapper::property (int i) const
{
    auto* sc = getScriptComponent();
    return sc != nullptr ? sc->getScriptObjectProperty (i) : juce::var();
}

void PanelWrapper::initPanel (ScriptPanel* panel)
{
    if (panel == nullptr)
        return;

    auto bp = std::make_unique<juce::RealPaintProfiler::Profiled<BorderPanel>> (&panel->getDrawActionHandler());

    panel->addSubComponentListener (this);
    panel->addAnimationListener (this);

    bp->setName (panel->getName().toString());
    bp->addMouseCallbackListener (this);
    bp->setDraggingEnabled ((bool) property (SP::allowDragging));

    const auto draggingBounds = panel->getDraggingBounds();
    bp->setDraggingArea (draggingBounds.isArray() ? ApiHelpers::getIntRectangleFromVar (draggingBounds) : juce::Rectangle<int>(), this);

    bp->setOpaque ((bool) property (SP::opaque));
    bp->isPopupPanel = (bool) property (SP::isPopupPanel);
    bp->setPopupData (panel->getPopupData(), panel->getPopupBounds());

    auto* cc = getContentComponent();
    bp->setup (cc != nullptr ? cc->getProcessor() : nullptr, getIndex(), panel->getName().toString());

    bp->isUsingCustomPaintRoutine = panel->hasPaintRoutine() || panel->usesFixedImage();

    juce::MouseCursor cursor;

    if (getMouseCursorFromParentPanel (panel, cursor))
        bp->setMouseCursor (cursor);

    // The wrapper takes the border panel over here. The steps below reach it through
    // getBorderPanel(), which reads the component set by this line; called earlier,
    // animationChanged() and the property updates would find null and return.
    setComponent (bp.release());
    animationChanged();
    initAllProperties();
    allPropertiesApplied = true;

    // Each child's constructor comes back to initPanel() with that child, so the panels below it
    // are wrapped before its next sibling. They are added in the order of the script's list, which
    // puts later ones in front of earlier ones.
    for (int i = 0; i < panel->getNumChildPanels(); ++i)
        addChildPanelWrapper (panel->getChildPanel (i));

    panel->repaint();
}

// ------------------------------------------------------------------------------------ properties

void PanelWrapper::updateComponent (int propertyIndex, juce::var newValue)
{
    ScriptCreatedComponentWrapper::updateComponent (propertyIndex, newValue);

    auto* bp = getBorderPanel();

    if (bp == nullptr)
        return;

    switch (propertyIndex)
    {
        case SC::visible:
            // A modal popup panel shown or hidden by the script enters or leaves the overlay; while
            // the wrapper is made, only the panel's own update does that.
            if (allPropertiesApplied)
                if (auto* panel = getScriptPanel(); panel != nullptr && panel->isModalPopup())
                    updateValue ({});
            break;
        // updateRange() and updateColours() read all their properties again rather than take
        // newValue, so the script component must already hold the new value when this runs.
        case SC::min:
        case SC::max:
        case SP::stepSize: updateRange(); break;
        case SC::tooltip: bp->setTooltip (newValue.toString()); break;
        case SC::bgColour:
        case SC::itemColour:
        case SC::itemColour2:
        case SC::textColour:
        case SP::borderSize:
        case SP::borderRadius: updateColours(); break;
        case SP::opaque: bp->setOpaque ((bool) newValue); break;
        case SP::allowCallbacks: bp->setAllowCallback (newValue.toString()); break;
        case SP::popupMenuItems:
            if (auto* panel = getScriptPanel())
                bp->setPopupMenuItems (panel->getPopupMenuItems());
            break;
        case SP::popupOnRightClick: bp->setUseRightClickForPopup ((bool) newValue); break;
        case SP::popupMenuAlign: bp->setPopupMenuAlign ((bool) newValue); break;
        case SP::selectedPopupIndex: bp->setSelectedPopupIndex ((int) newValue); break;
        case SP::enableMidiLearn: bp->setMidiLearnOnRightClick ((bool) newValue); break;
        case SP::holdIsRightClick: bp->setTouchEnabled ((bool) newValue); break;
        default: break;
    }
}

void PanelWrapper::updateComponent()
{
    auto* bp = getBorderPanel();
    auto* panel = getScriptPanel();

    if (bp == nullptr || panel == nullptr)
        return;

    updateColours();
    bp->setPopupMenuItems (panel->getPopupMenuItems());
    bp->setOpaque ((bool) property (SP::opaque));
    bp->setSelectedPopupIndex ((int) property (SP::selectedPopupIndex));
    bp->setUseRightClickForPopup ((bool) property (SP::popupOnRightClick));
    bp->setPopupMenuAlign ((bool) property (SP::popupMenuAlign));
    bp->setTooltip (property (SC::tooltip).toString());
    bp->setTouchEnabled ((bool) property (SP::holdIsRightClick));
    bp->setPopupData (panel->getPopupData(), panel->getPopupBounds());
    updateRange();
    bp->setInterceptsMouseClicks ((bool) property (SC::enabled), true);
    bp->repaint();
    bp->setAllowCallback (property (SP::allowCallbacks).toString());

    if (auto* cc = getContentComponent())
        cc->repaint();
}

void PanelWrapper::updateColours()
{
    auto* bp = getBorderPanel();

    if (bp == nullptr)
        return;

    bp->colour1 = getColourFromVar (property (SC::itemColour));
    bp->colour2 = getColourFromVar (property (SC::itemColour2));
    bp->borderColour = getColourFromVar (property (SC::textColour));
    bp->borderRadius = lengthOf (property (SP::borderRadius));

    // Kept as given: a border the box cannot hold (not a number, below 0) leaves the box undrawn.
    bp->borderSize = (float) (double) property (SP::borderSize);
    bp->repaint();
}

void PanelWrapper::updateRange()
{
    auto* bp = getBorderPanel();

    if (bp == nullptr)
        return;

    // Set field by field: a script may give an empty or reversed range, which the checking
    // constructor would refuse.
    juce::NormalisableRange<double> range;
    range.start = (double) property (SC::min);
    range.end = (double) property (SC::max);
    // With start 0, end 10 and a step of 3 the range snaps to 0, 3, 6 and 9; a step of 0 leaves it
    // continuous. Skew 1 without symmetry keeps the mapping linear.
    range.interval = (double) property (SP::stepSize);
    range.skew = 1.0;
    range.symmetricSkew = false;
    bp->setRange (range);
}

// ------------------------------------------------------------------------------------ value

void PanelWrapper::updateValue (juce::var)
{
    // The value passed in is not read: the outcome depends on the panel's own state, which is why
    // the "visible" case can call this with an empty var.
    auto* bp = getBorderPanel();
    auto* panel = getScriptPanel();
    auto* cc = getContentComponent();

    if (bp == nullptr || panel == nullptr || cc == nullptr)
        return;

    if (panel->isModalPopup())
    {
        if (panel->isVisibleWithParents (true))
        {
            // This makes the border panel visible and lifts it above the overlay. It returns at
            // once when this panel is already the current popup, so repeated updates leave the
            // overlay as it is.
            cc->setModalPopup (this, true);
            return;
        }

        // Only the panel the overlay shows closes it: a panel that another replaced there reports
        // itself hidden too, maybe after the new one showed.
        if (cc->getModalOverlay().getCurrentPopup() == panel)
            cc->setModalPopup (this, false);

        // Runs for a replaced panel too. When popup B takes the place of A, A's update finds B as
        // the current popup, leaves the overlay alone and hides A's border panel here.
        bp->setVisible (false);
        return;
    }

    bp->setVisible (panel->isVisibleWithParents (false));
    bp->repaint();
}

SC* PanelWrapper::getScriptComponentFor (const juce::Component* control) const
{
    if (auto* sc = ScriptCreatedComponentWrapper::getScriptComponentFor (control))
        return sc;

    // Child wrappers are held here and not in the content component's list, so a search from there
    // reaches a nested panel's control through this descent.
    for (auto* child : childPanelWrappers)
        if (auto* sc = child->getScriptComponentFor (control))
            return sc;

    return nullptr;
}

// ------------------------------------------------------------------------------------ mouse

void PanelWrapper::mouseCallback (const juce::var& callbackObject)
{
    auto* panel = getScriptPanel();
    auto* content = panel != nullptr ? panel->getContent() : nullptr;

    if (content == nullptr)
        return;

    // A panel that left its parent or the content's list has no script left to tell.
    const bool isChild = panel->getParentPanel() != nullptr;

    if (! isChild && content->getComponentIndex (panel) == -1)
        return;

    panel->mouseCallback (callbackObject);
}

void PanelWrapper::boundsChanged (const juce::Rectangle<int>& newBounds)
{
    if (auto* panel = getScriptPanel())
    {
        // Only the position is written back, not a size. The two writes notify separately, so a
        // drag from 10, 20 to 15, 30 passes through 15, 20.
        panel->applyScriptObjectProperty (panel->getPropertyId (SC::x), newBounds.getX(), juce::sendNotification);
        panel->applyScriptObjectProperty (panel->getPropertyId (SC::y), newBounds.getY(), juce::sendNotification);
    }
}

// ------------------------------------------------------------------------------------ children

void PanelWrapper::addChildPanelWrapper (ScriptPanel* child)
{
    auto* bp = getBorderPanel();

    if (child == nullptr || bp == nullptr)
        return;

    // The array owns the wrapper before its component is looked at, so a child without a border
    // panel still has an entry that subComponentRemoved() can find and delete.
    auto* w = childPanelWrappers.add (new PanelWrapper (getContentComponent(), child));

    if (auto* childPanel = w->getComponent())
    {
        childPanel->setVisible (true);
        bp->addAndMakeVisible (childPanel);
    }
}

void PanelWrapper::subComponentAdded (ScriptComponent* child)
{
    auto* panel = getScriptPanel();
    auto* childPanel = dynamic_cast<ScriptPanel*> (child);

    // A panel under another parent is left to that parent's wrapper, which listens to its own
    // panel; taken here it would be shown at the wrong level.
    if (panel == nullptr || childPanel == nullptr || childPanel->getParentPanel() != panel)
        return;

    // Child panels made before this wrapper have wrappers already.
    for (auto* w : childPanelWrappers)
        if (w->getScriptComponent() == child)
            return;

    addChildPanelWrapper (childPanel);
}

void PanelWrapper::subComponentRemoved (ScriptComponent* child)
{
    auto* bp = getBorderPanel();

    // Goes backwards because remove() shifts the entries behind it down, which would make a
    // forward loop skip one.
    for (int i = childPanelWrappers.size(); --i >= 0;)
    {
        auto* w = childPanelWrappers[i];

        if (w->getScriptComponent() != child)
            continue;

        if (bp != nullptr && w->getComponent() != nullptr)
            bp->removeChildComponent (w->getComponent());

        childPanelWrappers.remove (i);
    }
}

// ------------------------------------------------------------------------------------ animation

void PanelWrapper::animationChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applyAnimation();
        return;
    }

    // The script set it on its own thread: the border panel, which draws it, learns it on the
    // message thread.
    juce::WeakReference<AnimationListener> self (this);

    // The lambda holds a weak reference, so a wrapper deleted before the message arrives is
    // skipped. The cast back is valid because the reference was made from this very object.
    juce::MessageManager::callAsync ([self]() {
        if (auto* l = self.get())
            static_cast<PanelWrapper*> (l)->applyAnimation();
    });
}

void PanelWrapper::applyAnimation()
{
    auto* bp = getBorderPanel();
    auto* panel = getScriptPanel();

    if (bp == nullptr)
        return;

    // Reads the animation when it runs, not when the change was posted: if two changes come before
    // the message thread gets to them, both messages apply the later one. Without a script panel
    // the border panel's animation is cleared.
    bp->animation = panel != nullptr ? panel->getSharedAnimation() : nullptr;
    bp->repaint();
}
} // namespace ovra::ScriptCreatedComponentWrappers
