/*
 * Builds and maintains the interface of a script processor, with one entry per script component at
 * the same index as in the content. A finished compile or rebuild goes through the notifier, which
 * brings it to the message thread, where setNewContent() drops the old wrappers, makes new ones
 * and runs a full update. Later changes arrive at changeListenerCallback(), which passes on the
 * value of a single component or updates everything. The content and the processor can go before
 * this component, so both are tested before use. A modal overlay, kept above the ordinary
 * controls, shows one popup panel at a time.
 */
#include "scripting/components/wrappers/ScriptContentComponent.h"

#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ScriptSlider.h"
// The root container's macro broadcaster comes with the bound controls' header.
#include "scripting/components/controls/MacroControlledObject.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/notification/DelayedFunctionCaller.h"
#include "ui/widgets/TableEditor.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"

namespace ovra
{
using ScriptComponent = ScriptingApi::Content::ScriptComponent;

// ------------------------------------------------------------------------------------ overlay

void ScriptContentComponent::ModalOverlay::paint (juce::Graphics& g) { g.fillAll (juce::Colour (overlayColour)); }

ScriptingApi::Content::ScriptPanel* ScriptContentComponent::ModalOverlay::getCurrentPopup() const
{
    return dynamic_cast<ScriptingApi::Content::ScriptPanel*> (ScriptComponent::fromWeak (currentPopup));
}

void ScriptContentComponent::ModalOverlay::closeModalPopup()
{
    // With no current popup this does nothing, so a second close has no effect. The control is
    // tested separately, because a rebuild may have deleted it while the overlay still remembers
    // the panel.
    if (auto* panel = getCurrentPopup())
    {
        panel->closeAsPopup();
        setVisible (false);

        if (auto* c = popupComponent.getComponent())
            c->setVisible (false);

        currentPopup = nullptr;
        popupComponent = nullptr;
    }
}

// ------------------------------------------------------------------------------------ notifier

void ScriptContentComponent::ContentRebuildNotifier::notify (ScriptingApi::Content* c)
{
    contentToShow = c;

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
    {
        // A request still waiting from another thread is dropped, since this direct call already
        // shows the newest content; otherwise the interface would be built twice.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        // Triggers that come before the message thread gets to them merge into one update, which
        // shows the content stored last.
        triggerAsyncUpdate();
    }
}

void ScriptContentComponent::ContentRebuildNotifier::handleAsyncUpdate()
{
    if (auto* c = contentToShow.get())
        parent.setNewContent (c);
}

// ------------------------------------------------------------------------------------ lifetime

juce::ValueTree ScriptContentComponent::treeOf (ProcessorWithScriptingContent* p)
{
    auto* c = p != nullptr ? p->getContent() : nullptr;
    return c != nullptr ? c->getContentProperties() : juce::ValueTree();
}

UpdateDispatcher* ScriptContentComponent::dispatcherOf (ProcessorWithScriptingContent* p)
{
    auto* c = p != nullptr ? p->getContent() : nullptr;
    return c != nullptr ? c->getUpdateDispatcher() : nullptr;
}

// The listener base is initialised before the members, so its tree and dispatcher are worked out
// from p by the helpers above and not from scriptProcessor. A null p gives an invalid tree, a null
// dispatcher and an empty interface.
ScriptContentComponent::ScriptContentComponent (ProcessorWithScriptingContent* p)
    : AsyncValueTreePropertyListener (treeOf (p), dispatcherOf (p)),
      scriptProcessor (p),
      processor (p != nullptr ? p->getOwnerAsProcessor() : nullptr)
{
    auto* c = p != nullptr ? p->getContent() : nullptr;

    if (c != nullptr)
        c->addRebuildListener (this);

    setNewContent (c);
    setInterceptsMouseClicks (false, true);

    if (auto* proc = processor.get())
    {
        proc->addDeleteListener (this);
        proc->addChangeListener (this);

        if (auto* mc = proc->getMainController())
            mc->addScriptListener (this, true);
    }

    addChildComponent (modalOverlay);
}

ScriptContentComponent::~ScriptContentComponent()
{
    if (auto* c = content.get())
    {
        for (int i = 0; i < c->getNumComponents(); ++i)
            if (auto* sc = c->getComponent (i))
                sc->removeChangeListener (this);

        c->removeRebuildListener (this);
    }

    if (auto* proc = processor.get())
    {
        if (auto* mc = proc->getMainController())
            mc->removeScriptListener (this);

        proc->removeChangeListener (this);
        proc->removeDeleteListener (this);
    }

    componentWrappers.clear();
}

MainController* ScriptContentComponent::getMainControllerOfProcessor() const
{
    auto* proc = processor.get();
    return proc != nullptr ? proc->getMainController() : nullptr;
}

juce::Component* ScriptContentComponent::getControl (int index) const
{
    // The array gives null for an index out of range, so a caller may pass -1 or a stale index and
    // gets no control.
    auto* w = componentWrappers[index];
    return w != nullptr ? w->getComponent() : nullptr;
}

ScriptingApi::Content::ScriptComponent* ScriptContentComponent::getScriptComponentFor (const juce::Component* control) const
{
    for (auto* w : componentWrappers)
        if (auto* sc = w != nullptr ? w->getScriptComponentFor (control) : nullptr)
            return sc;

    return nullptr;
}

// ------------------------------------------------------------------------------------ building

void ScriptContentComponent::deleteAllScriptComponents()
{
    // Goes through the wrappers and not through the content, because setNewContent() has already
    // stored the new content when it calls this: the wrappers are then the way to the old
    // components. The script components themselves are not deleted here, they just lose this
    // listener.
    for (auto* w : componentWrappers)
        if (w != nullptr && w->getScriptComponent() != nullptr)
            w->getScriptComponent()->removeChangeListener (this);

    componentWrappers.clear();
}

void ScriptContentComponent::setNewContent (ScriptingApi::Content* c)
{
    // A null content leaves the present interface standing. Once the processor is being deleted, a
    // late notification ends here too.
    if (c == nullptr || processorIsGoing)
        return;

    content = c;
    deleteAllScriptComponents();

    valuePopupProperties = new ScriptCreatedComponentWrapper::ValuePopup::Properties (getMainControllerOfProcessor(),
                                                                                     c->getValuePopupData());

    for (int i = 0; i < c->getNumComponents(); ++i)
    {
        auto* sc = c->getComponent (i);

        if (sc == nullptr)
        {
            // Keeps the indexes of the wrappers and the components one number.
            componentWrappers.add (nullptr);
            continue;
        }

        sc->addChangeListener (this);
        auto* w = componentWrappers.add (sc->createComponentWrapper (this, i));
        auto* ctl = w != nullptr ? w->getComponent() : nullptr;

        if (ctl == nullptr)
            continue;

        const bool visible = sc->isVisibleWithParents (false);

        if (sc->hasParentComponent())
        {
            // Parents come before their children; a later parent is found by the update loop.
            juce::Component* parentControl = nullptr;

            if (auto* parent = sc->getParentScriptComponent())
            {
                const int parentIndex = c->getComponentIndex (parent->getName());

                // The list ends with the wrapper just added for this component, so size() - 1
                // admits the earlier ones alone. For the component at index 3 the size is 4:
                // parents 0 to 2 pass, while 3, the component itself, and -1, not found, fail.
                if (juce::isPositiveAndBelow (parentIndex, componentWrappers.size() - 1))
                    parentControl = getControl (parentIndex);
            }

            if (auto* viewport = dynamic_cast<juce::Viewport*> (parentControl))
            {
                // False keeps the viewport from deleting the control, which belongs to its
                // wrapper. The visibility is not set in this branch; updateContent() below does
                // that.
                viewport->setViewedComponent (ctl, false);
            }
            else
            {
                if (parentControl != nullptr)
                    parentControl->addChildComponent (ctl);

                ctl->setVisible (visible);
            }
        }
        else
        {
            addChildComponent (ctl);
            ctl->setVisible (visible);
        }
    }

    checkMacroIndexes();

    if (getWidth() != 0)
        setSize (getWidth(), c->getContentHeight());

    // Second pass over the finished list: a control whose parent came later is placed now, when
    // the names of all controls can be found.
    updateContent();

    if (auto* parent = getParentComponent())
        for (auto* w : componentWrappers)
            if (auto* ctl = w != nullptr ? w->getComponent() : nullptr)
                ctl->addMouseListener (parent, true);

    // The overlay stays above the controls made now.
    modalOverlay.toFront (false);
    // The popup's panel may have gone with the old content; without this the overlay would go on
    // covering the new controls.
    if (modalOverlay.getCurrentPopup() == nullptr)
        modalOverlay.setVisible (false);
}

// ------------------------------------------------------------------------------------ in step

void ScriptContentComponent::updateContent()
{
    if (auto* c = content.get())
        for (int i = 0; i < c->getNumComponents(); ++i)
            updateComponent (i);
}

void ScriptContentComponent::updateComponent (int index)
{
    auto* w = componentWrappers[index];

    if (w == nullptr || w->getComponent() == nullptr)
        return;

    updateComponentVisibility (w);
    updateComponentParent (w);
    updateComponentPosition (w);
    updateComponentValue (index);
}

void ScriptContentComponent::updateComponentVisibility (ScriptCreatedComponentWrapper* w)
{
    auto* ctl = w != nullptr ? w->getComponent() : nullptr;
    auto* sc = w != nullptr ? w->getScriptComponent() : nullptr;

    if (ctl == nullptr || sc == nullptr)
        return;

    const bool visible = sc->isVisibleWithParents (false);
    ctl->setVisible (visible);

    // Enablement and click handling of a hidden control stay as they were and catch up in the
    // first update that finds it visible.
    if (! visible)
        return;

    ctl->setEnabled (sc->isEnabled());
    ctl->setInterceptsMouseClicks (ScriptCreatedComponentWrapper::isClickable (sc), true);
}

void ScriptContentComponent::updateComponentParent (ScriptCreatedComponentWrapper* w)
{
    auto* ctl = w != nullptr ? w->getComponent() : nullptr;
    auto* sc = w != nullptr ? w->getScriptComponent() : nullptr;

    if (ctl == nullptr || sc == nullptr)
        return;

    // Parents are matched by the control's name, and an empty name means the top level. A control
    // already there is kept by the test below or by the later one on newParent, so it is not added
    // again and keeps its place in the stacking order.
    const auto wanted = sc->getScriptObjectProperty (ScriptComponent::parentComponent).toString();
    auto* currentParent = ctl->getParentComponent();

    // A control whose parent came later in the list has no parent yet: it is placed here too,
    // or it would never show.
    if (currentParent != nullptr && currentParent->getName() == wanted)
        return;

    // A viewport holds what it shows inside a holder of its own.
    if (auto* viewport = ctl->findParentComponentOfClass<juce::Viewport>();
        viewport != nullptr && viewport->getViewedComponent() == ctl && viewport->getName() == wanted)
        return;

    juce::Component* newParent = nullptr;

    if (wanted.isNotEmpty())
    {
        for (auto* other : componentWrappers)
        {
            if (auto* otherControl = other != nullptr ? other->getComponent() : nullptr; otherControl != nullptr && otherControl->getName() == wanted)
            {
                newParent = otherControl;
                break;
            }
        }
    }
    else
    {
        newParent = this;
    }

    if (newParent != nullptr && newParent != currentParent && newParent != ctl)
    {
        if (currentParent != nullptr)
            currentParent->removeChildComponent (ctl);

        // Adding does not change the visible flag, so what updateComponentVisibility() set still
        // holds. A control new to the top level lands above the overlay, which is therefore raised
        // again below.
        newParent->addChildComponent (ctl);
        ctl->setBounds (sc->getPosition());

        if (newParent == this)
            modalOverlay.toFront (false);
    }

    updateComponentPosition (w);
}

void ScriptContentComponent::updateComponentPosition (ScriptCreatedComponentWrapper* w)
{
    auto* ctl = w != nullptr ? w->getComponent() : nullptr;
    auto* sc = w != nullptr ? w->getScriptComponent() : nullptr;

    if (ctl == nullptr || sc == nullptr)
        return;

    const auto wanted = sc->getPosition();
    const auto current = ctl->isTransformed() ? ctl->getBoundsInParent() : ctl->getBounds();

    if (current == wanted)
        return;

    // A viewport moves what it shows by scrolling: only a new size counts there. What it shows
    // lies in a holder of its own, so the viewport is not the direct parent.
    auto* viewport = ctl->findParentComponentOfClass<juce::Viewport>();

    // Scrolled down by 50, the control sits at y -50 although the script still says 0. With the
    // size unchanged it is left there; setting the bounds would jump back to the top.
    if (viewport != nullptr && viewport->getViewedComponent() == ctl && current.getWidth() == wanted.getWidth()
        && current.getHeight() == wanted.getHeight())
        return;

    ctl->setBounds (wanted);
}

void ScriptContentComponent::updateComponentValue (int index)
{
    auto* ctl = getControl (index);
    auto* sc = componentWrappers[index] != nullptr ? componentWrappers[index]->getScriptComponent() : nullptr;

    if (ctl == nullptr || sc == nullptr)
        return;

    // Notification is off here and for the slider below, so showing a value does not write it back
    // as if the user had entered it.
    if (auto* mco = dynamic_cast<MacroControlledObject*> (ctl))
        mco->updateValue (juce::dontSendNotification);

    // Scales a value of 0 to 127 to a position from 0 to 1: 127 gives 1, 63.5 gives 0.5.
    if (auto* table = dynamic_cast<TableEditor*> (ctl))
        table->setDisplayedIndex ((float) (double) sc->getValue() / 127.0f);

    if (auto* slider = dynamic_cast<juce::Slider*> (ctl); slider != nullptr && slider->isTwoValue())
    {
        if (auto* ss = dynamic_cast<ScriptingApi::Content::ScriptSlider*> (sc))
        {
            slider->setMinValue (ss->getMinValue(), juce::dontSendNotification);
            slider->setMaxValue (ss->getMaxValue(), juce::dontSendNotification);
        }
    }
}

// ------------------------------------------------------------------------------------ macros

void ScriptContentComponent::checkMacroIndexes()
{
    auto* proc = processor.get();
    auto* mc = proc != nullptr ? proc->getMainController() : nullptr;
    auto* chain = mc != nullptr ? mc->getMainSynthChain() : nullptr;
    auto* c = content.get();

    if (chain == nullptr || c == nullptr)
        return;

    MacroControlBroadcaster& macros = *chain;

    // A macro entry refers to a component by index and also carries its name, and a changed script
    // can shift the indexes. If an entry says index 2 and "Volume" but index 2 is now "Pan", the
    // entry is removed, so the macro does not move the wrong control.
    for (int j = 0; j < componentWrappers.size(); ++j)
    {
        const auto controlName = c->getComponentName (j).toString();
        bool checked = false;

        for (int m = 0; m < MacroControlBroadcaster::numMacros && ! checked; ++m)
        {
            auto* data = macros.getMacroControlData (m);

            if (data == nullptr)
                continue;

            for (int k = 0; k < data->getNumParameters(); ++k)
            {
                auto* parameter = data->getParameter (k);

                if (parameter == nullptr || parameter->getProcessor() != proc || parameter->getParameter() != j)
                    continue;

                checked = true;

                if (parameter->getParameterName() != controlName)
                {
                    const auto staleName = parameter->getParameterName();

                    // The first entry of that name goes, which is this one or an earlier twin.
                    for (int first = 0; first < data->getNumParameters(); ++first)
                    {
                        if (auto* candidate = data->getParameter (first); candidate != nullptr && candidate->getParameterName() == staleName)
                        {
                            data->removeParameter (first);
                            break;
                        }
                    }

                    macros.sendMacroConnectionChangeMessageForAll (false);
                    mc->writeToConsole ("Index mismatch: Removed Macro Control for " + staleName);
                }

                break;
            }
        }
    }
}

// ------------------------------------------------------------------------------------ popups

void ScriptContentComponent::setModalPopup (ScriptCreatedComponentWrapper* w, bool shouldShow)
{
    // Closes whatever popup is current without looking at w, so the caller must first make sure
    // that it is its own, as PanelWrapper::updateValue() does.
    if (! shouldShow)
    {
        modalOverlay.closeModalPopup();
        return;
    }

    auto* panel = w != nullptr ? dynamic_cast<ScriptingApi::Content::ScriptPanel*> (w->getScriptComponent()) : nullptr;

    if (panel == nullptr || modalOverlay.getCurrentPopup() == panel)
        return;

    // Stored before showAsPopup(), which closes the popup shown so far: that panel's wrapper then
    // compares itself with the current popup, finds this one and leaves the overlay open. A nested
    // request for the same panel ends at the test above.
    modalOverlay.currentPopup = panel->getWeakReference();

    // Marks the panel shown and closes every other popup panel of the content.
    panel->showAsPopup (true);
    panel->repaint();

    for (const auto& child : panel->getChildPanelList())
        if (auto* childPanel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (child.getObject()))
            childPanel->repaint();

    modalOverlay.popupComponent = w->getComponent();
    modalOverlay.setVisible (true);
    // The order makes the stack: the overlay rises above the other controls, then the popup's
    // control rises above the overlay.
    modalOverlay.toFront (false);

    if (auto* ctl = w->getComponent())
    {
        ctl->setVisible (true);
        ctl->toFront (false);
    }
}

// ------------------------------------------------------------------------------------ painting

void ScriptContentComponent::paintOverChildren (juce::Graphics& g)
{
    if (! rebuilding)
        return;

    g.fillAll (juce::Colour (curtainColour));
    g.setColour (juce::Colours::white);
    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    g.drawText ("Rebuilding...", getLocalBounds(), juce::Justification::centred, false);
}

void ScriptContentComponent::resized()
{
    // Comes before the early return below, so the overlay covers the whole area even when there
    // are no controls to place.
    modalOverlay.setBounds (getLocalBounds());

    auto* proc = getScriptProcessor();

    if (proc == nullptr || proc->getContent() != content.get() || componentWrappers.isEmpty())
        return;

    for (auto* w : componentWrappers)
    {
        auto* ctl = w != nullptr ? w->getComponent() : nullptr;

        if (ctl != nullptr && w->getScriptComponent() != nullptr && ctl->getBounds() != w->getScriptComponent()->getPosition())
            ctl->setBounds (w->getScriptComponent()->getPosition());
    }
}

// ------------------------------------------------------------------------------------ listeners

void ScriptContentComponent::scriptWasCompiled (JavascriptProcessor* q)
{
    auto* proc = getScriptProcessor();

    // The listener is registered with the main controller, which may report the scripts of other
    // processors too; a compile counts here only if it was this processor's own script side.
    if (proc == nullptr || q == nullptr || q != proc->getScriptSide())
        return;

    rebuildNotifier.notify (proc->getContent());
}

void ScriptContentComponent::contentWasRebuilt()
{
    if (auto* proc = getScriptProcessor())
        rebuildNotifier.notify (proc->getContent());
}

void ScriptContentComponent::contentRebuildStateChanged (bool isNowRebuilding)
{
    // The controls go at the start of a rebuild, so none is left pointing at a script component
    // that the rebuild replaces. New ones come with the rebuild notification.
    if (isNowRebuilding)
        deleteAllScriptComponents();

    rebuilding = isNowRebuilding;

    // The repaint comes after a delay, by which time this component may be deleted, hence the safe
    // pointer. If the rebuild ends within the delay, the repaint finds the flag cleared and draws
    // no curtain.
    juce::Component::SafePointer<ScriptContentComponent> self (this);
    new DelayedFunctionCaller ([self]() {
        if (auto* s = self.getComponent())
            s->repaint();
    },
                               curtainRepaintDelayMs);
}

void ScriptContentComponent::processorDeleted (Processor*)
{
    // The content goes with the processor: nothing may make controls of it again meanwhile.
    processorIsGoing = true;
    // Should this report a rebuild, setNewContent() returns at once because of the flag set above.
    // It then clears no wrappers either, so they are deleted explicitly below.
    if (auto* c = content.get())
        c->rebuildComponentListFromValueTree();

    deleteAllScriptComponents();
}

void ScriptContentComponent::changeListenerCallback (SafeChangeBroadcaster* b)
{
    auto* proc = processor.get();

    // The content goes with its processor: the interface is disabled before the content test.
    if (proc == nullptr)
        setEnabled (false);

    if (content.get() == nullptr || (proc != nullptr && b == static_cast<SafeChangeBroadcaster*> (proc)))
        return;

    // A script component's message refreshes that one wrapper and ends here, even if the component
    // has left the list and no wrapper is found. A sender of another kind leads to the full update
    // below.
    if (auto* sc = dynamic_cast<ScriptComponent*> (b))
    {
        const int index = content->getComponentIndex (sc->getName());

        if (juce::isPositiveAndBelow (index, componentWrappers.size()))
            if (auto* w = componentWrappers[index])
                w->updateValue (sc->getValue());

        return;
    }

    updateContent();
}
} // namespace ovra
