/*
 * Ties a control to one parameter of a processor and keeps it in step with the macros, MIDI
 * controllers and MPE gestures that can drive the same parameter. The binding made in setup comes
 * first: the other methods reach the main controller and the macro broadcaster through the bound
 * processor, and do nothing or give a neutral answer when it is gone. News of macro connections
 * comes in through the broadcaster's listener call, which updates the badge and then the value.
 * User actions go the other way, from a mouse press to the menu and from the chosen id to the
 * handler or macro that carries it out.
 */
#include "scripting/components/controls/MacroControlledObject.h"

#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "vq_core/modulation/ModulatorParameterTargets.h"
#include "scripting/graphics/ScriptedLookAndFeelLaf.h"
#include "ui/look_and_feel/NumberTag.h"
#include "ui/menus/PopupMenus.h"
#include "vq_core/main/MainController.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_modules/modulators/envelopes/MPEModulator.h"
#include "vq_modules/synthesisers/GlobalModulatorContainer.h"

#include <cmath>

namespace ovra
{

MacroControlledObject::MacroControlledObject()
    : numberTag (std::make_unique<NumberTag> (badgeDepth, badgeSize, juce::Colour (badgeColour)))
{
}

// When the processor is already gone no broadcaster can be reached, and there is nothing to
// unregister from.
MacroControlledObject::~MacroControlledObject()
{
    if (auto* b = getMacroBroadcaster())
        b->removeMacroConnectionListener (this);
}

// ------------------------------------------------------------------------------------ binding

Processor* MacroControlledObject::getProcessor() const noexcept { return processor.get(); }

MainController* MacroControlledObject::getMainController() const noexcept
{
    auto* p = getProcessor();
    return p != nullptr ? p->getMainController() : nullptr;
}

// The main synth chain is the broadcaster. Null means unbound or without a main controller, so
// callers test the result before use.
MacroControlBroadcaster* MacroControlledObject::getMacroBroadcaster() const noexcept
{
    auto* mc = getMainController();
    return mc != nullptr ? mc->getMainSynthChain() : nullptr;
}

// Null when the concrete class is not a component, so callers check it. The cast needs the
// complete object: during this class's own constructor or destructor it cannot find the derived
// component.
juce::Component* MacroControlledObject::asComponent() noexcept { return dynamic_cast<juce::Component*> (this); }

// Binds the control, or binds it again. The old broadcaster has to be fetched before the processor
// is replaced, because it is looked up through that processor. A null processor leaves the control
// unbound with its badge hidden.
void MacroControlledObject::setup (Processor* p, int parameterIndex, const juce::String& parameterName)
{
    // A control bound anew to a processor of another main controller stops hearing the old one.
    auto* previousBroadcaster = getMacroBroadcaster();

    processor = p;
    parameter = parameterIndex;
    name = parameterName;

    auto* broadcaster = getMacroBroadcaster();

    if (previousBroadcaster != nullptr && previousBroadcaster != broadcaster)
        previousBroadcaster->removeMacroConnectionListener (this);

    if (auto* mc = getMainController())
    {
        auto laf = std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);
        // The tag is switched to the new look and feel before the move on the next line destroys
        // the previous one, so it never points at a deleted object.
        numberTag->setLookAndFeel (laf.get());
        badgeLookAndFeel = std::move (laf);
    }

    if (broadcaster == nullptr)
    {
        removeFromMacroController();
        return;
    }

    broadcaster->addMacroConnectionListener (this);

    // The listener call reports changes only, so a connection that existed before this binding has
    // to be looked up here for the badge to show it.
    const int index = broadcaster->getMacroControlIndexForProcessorParameter (p, parameterIndex);

    if (index < 0)
        removeFromMacroController();
    else
        addToMacroController (index);
}

// ------------------------------------------------------------------------------------ macros

void MacroControlledObject::addToMacroController (int newMacroIndex)
{
    // Macros count from 0 in the code and from 1 on the badge: index 0 shows as 1.
    numberTag->setNumber (newMacroIndex + 1);
    numberTag->setVisible (true);
    macroIndex = newMacroIndex;
}

void MacroControlledObject::removeFromMacroController()
{
    numberTag->setNumber (0);
    numberTag->setVisible (false);
    macroIndex = -1;
}

void MacroControlledObject::macroConnectionChanged (int changedMacro, Processor* p, int parameterIndex, bool wasAdded)
{
    // Off the message thread nothing is touched directly. The posted call enters this method again
    // on the message thread, passes this test and does the work below. The weak reference drops
    // the call if the control has been deleted meanwhile, and the comparison drops it if the
    // control is bound to another processor by then.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Connections made on a loading thread: the badge and the value follow on the message
        // thread. The processor is only compared there, never reached through this pointer.
        juce::WeakReference<MacroControlBroadcaster::MacroConnectionListener> self (this);
        const void* changedProcessor = p;

        juce::MessageManager::callAsync ([self, changedMacro, changedProcessor, parameterIndex, wasAdded]
        {
            if (auto* o = dynamic_cast<MacroControlledObject*> (self.get()))
                if (changedProcessor != nullptr && changedProcessor == o->getProcessor())
                    o->macroConnectionChanged (changedMacro, o->getProcessor(), parameterIndex, wasAdded);
        });
        return;
    }

    // The broadcaster reports connections of other controls too; only this processor and parameter
    // together concern this one.
    if (p == nullptr || p != getProcessor() || parameterIndex != parameter)
        return;

    if (wasAdded)
        addToMacroController (changedMacro);
    else
        removeFromMacroController();

    if (auto* c = asComponent())
        c->repaint();

    // Sent without notification: the control only catches up with the parameter, and must not
    // report that as an edit by the user.
    updateValue (juce::dontSendNotification);
}

// Asks the broadcaster each time instead of using the stored index, which follows the badge. The
// result is -1 for no macro and also for an unbound control.
int MacroControlledObject::getMacroIndex() const
{
    auto* p = getProcessor();
    auto* b = getMacroBroadcaster();
    return p != nullptr && b != nullptr ? b->getMacroControlIndexForProcessorParameter (p, parameter) : -1;
}

bool MacroControlledObject::isMacroEntryReadOnly() const
{
    auto* p = getProcessor();
    auto* b = getMacroBroadcaster();
    auto* data = b != nullptr ? b->getMacroControlData (getMacroIndex()) : nullptr;

    if (p == nullptr || data == nullptr)
        return true;

    // The entry is matched by processor and parameter name, not by index, so the name given to
    // setup has to equal the one the entry was added with. Without a match the answer is
    // read-only.
    for (int i = 0; i < data->getNumParameters(); ++i)
        if (auto* entry = data->getParameter (i))
            if (entry->getProcessor() == p && entry->getParameterName() == name)
                return entry->isReadOnly();

    return true;
}

// Three cases in order: a disabled control is read-only, an enabled one without a macro is
// editable, and one on a macro follows the flag of its macro entry.
bool MacroControlledObject::isReadOnly() const
{
    if (! enabled)
        return true;

    if (getMacroIndex() == -1)
        return false;

    return isMacroEntryReadOnly();
}

// Connects this parameter to the macro that is waiting for one, if there is such a macro. True
// means the connection was requested.
bool MacroControlledObject::checkMacroLearnMode()
{
    auto* p = getProcessor();
    auto* mc = getMainController();

    if (p == nullptr || mc == nullptr)
        return false;

    const int learningMacro = mc->getMacroManager().getMacroControlForMidiLearn();

    if (learningMacro == -1)
        return false;

    mc->getMainSynthChain()->addControlledParameter (learningMacro, p->getId(), parameter, name, getRange());
    return true;
}

void MacroControlledObject::mirrorValueToMacro (double value)
{
    if (! std::isfinite (value))
        return;

    const auto range = getRange();

    // A list of one item (or any range without length) has no proportion to map; it sends 0.
    const double proportion = range.end > range.start ? range.convertTo0to1 (juce::jlimit (range.start, range.end, value)) : 0.0;
    // Scaled to the 0 to 127 span of a macro. In a linear range of 0 to 10, a value of 2.5 gives
    // 0.25 and sends 31.75; a value of 12 is limited to 10 first and sends 127.
    mirrorMacroValue ((float) (127.0 * proportion));
}

void MacroControlledObject::mirrorMacroValue (float macroValue)
{
    const int index = getMacroIndex();

    if (index == -1 || isMacroEntryReadOnly())
        return;

    // The broadcaster needs no null check here: an index other than -1 is only returned when there
    // is one.
    getMacroBroadcaster()->setMacroControl (index, macroValue, juce::sendNotificationAsync);
}

// ------------------------------------------------------------------------------------ edits

void MacroControlledObject::setAttributeWithUndo (float newValue, bool useGivenOldValue, float givenOldValue)
{
    auto* p = getProcessor();

    if (p == nullptr)
        return;

    auto* mc = p->getMainController();

    if (useUndoManager && mc != nullptr)
    {
        // The old value is what undo goes back to, so it is read before the event runs. A caller
        // that has already moved the parameter passes the earlier value itself, as reading it now
        // would give the changed one.
        const float oldValue = useGivenOldValue ? givenOldValue : p->getAttribute (parameter);
        const MainController::ScopedControlUndo undo (mc);
        undo.undoManager->perform (new UndoableControlEvent (p, parameter, newValue, oldValue));
        return;
    }

    p->setAttribute (parameter, newValue, juce::sendNotificationAsync);
}

bool MacroControlledObject::isConnectedToGlobalModulator() const
{
    auto* p = getProcessor();
    auto* mc = getMainController();

    if (p == nullptr || mc == nullptr)
        return false;

    // Only the first container the iterator finds is searched, and in it only the direct children
    // of the gain chain.
    Processor::Iterator<GlobalModulatorContainer> it (mc->getMainSynthChain());
    auto* container = it.getNextProcessor();

    if (container == nullptr)
        return false;

    auto* chain = container->getGainModulatorChain();

    for (int i = 0; chain != nullptr && i < chain->getNumChildProcessors(); ++i)
        if (auto* targets = dynamic_cast<const ModulatorParameterTargets*> (chain->getChildProcessor (i)))
            if (targets->hasParameterTarget (p, parameter))
                return true;

    return false;
}

// ------------------------------------------------------------------------------------ the menu

juce::NormalisableRange<double> MacroControlledObject::getLearnRange() const
{
    auto range = getRange();

    // A slider keeps its own skew, which replaces the one in the range so that a learned
    // controller follows the same curve as the slider.
    if (auto* slider = dynamic_cast<const juce::Slider*> (this))
        range.skew = slider->getSkewFactor();

    return range;
}

// Needs a main controller, which showMidiLearnMenu checks before calling. The ids used here are
// the ones performMenuItem decodes, so the two must change together.
juce::PopupMenu MacroControlledObject::createMidiLearnMenu() const
{
    auto* p = getProcessor();
    auto* mc = getMainController();
    auto& handler = *mc->getMacroManager().getMidiControlAutomationHandler();
    auto& mpe = handler.getMPEData();

    juce::PopupMenu m;
    m.setLookAndFeel (&mc->getGlobalLookAndFeel());

    m.addItem (learnItem, "Midi Learn", true, handler.isLearningActive (p, parameter));

    if (mpe.isMpeEnabled())
    {
        auto* self = dynamic_cast<const juce::Component*> (this);
        // MPE modulators are found by component name: a control named "Knob" looks for "KnobMPE".
        // performMenuItem builds the same id.
        const auto mpeId = (self != nullptr ? self->getName() : juce::String()) + "MPE";

        if (mpe.findMPEModulator (mpeId) != nullptr)
        {
            if (mpe.getListOfUnconnectedModulators (false).contains (mpeId))
                m.addItem (addMpeItem, "Add MPE Gesture");
            else
                m.addItem (removeMpeItem, "Remove MPE Gesture");
        }
    }

    const int controller = handler.getMidiControllerNumber (p, parameter);

    if (controller != -1)
        m.addItem (removeLearnItem, "Remove Midi Learn " + juce::String (controller));

    const int macro = getMacroIndex();
    auto* broadcaster = getMacroBroadcaster();

    // Offered only while the control has no macro, so it cannot be added to a second one from
    // here. Macros without a name are left out, but the id still carries the true index: the macro
    // at index 2 gets addToMacroItem + 2 even if the earlier ones are skipped.
    if (macro == -1 && mc->isFrontendMacrosEnabled())
    {
        for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
            if (auto* data = broadcaster->getMacroControlData (i))
                if (data->getMacroName().isNotEmpty())
                    m.addItem (addToMacroItem + i, "Add to " + data->getMacroName());
    }

    if (macro != -1)
        m.addItem (removeMacroItem, "Remove Macro");

    return m;
}

// Returns true only for a left press on a control with a main controller. Any other press opens
// the menu and returns false. A left press may also complete macro learning, and still counts as a
// normal press afterwards.
bool MacroControlledObject::beginPress (const juce::MouseEvent& e)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return false;

    if (! e.mods.isLeftButtonDown())
    {
        showMidiLearnMenu();
        return false;
    }

    checkMacroLearnMode();
    mc->setControlsChanged();
    return true;
}

void MacroControlledObject::showMidiLearnMenu()
{
    if (! midiLearnEnabled || getMainController() == nullptr)
        return;

    const auto menu = createMidiLearnMenu();

    // The real menu runs a modal loop, in which the control may be deleted (a rebuild of the
    // interface); its choice is then dropped.
    juce::WeakReference<MacroControlBroadcaster::MacroConnectionListener> self (this);
    const int result = PopupMenus::choose (menu, asComponent());

    // The weak reference is tested before any member is used, since the object itself may no
    // longer exist.
    if (self.get() != nullptr)
        performMenuItem (result);
}

void MacroControlledObject::performMenuItem (int result)
{
    auto* p = getProcessor();
    auto* mc = getMainController();

    // 0 is the result of a menu closed without a choice. The binding is checked again because it
    // may have changed while the menu was open.
    if (p == nullptr || mc == nullptr || result == 0)
        return;

    auto& handler = *mc->getMacroManager().getMidiControlAutomationHandler();
    auto& mpe = handler.getMPEData();
    auto* broadcaster = getMacroBroadcaster();
    const auto mpeId = (asComponent() != nullptr ? asComponent()->getName() : juce::String()) + "MPE";

    switch (result)
    {
        case learnItem:
            // The same item switches learning on and off: choosing it while this parameter is
            // armed cancels the learning.
            if (handler.isLearningActive (p, parameter))
                handler.stopLearning();
            else
                handler.startLearning (p, parameter, getLearnRange(), getMacroIndex());
            return;

        case removeLearnItem:
            handler.removeMapping (p, parameter, juce::sendNotification);
            return;

        case addMpeItem:
            if (auto* m = mpe.findMPEModulator (mpeId))
                mpe.addConnection (m, juce::sendNotification);
            return;

        case removeMpeItem:
            if (auto* m = mpe.findMPEModulator (mpeId))
                mpe.removeConnection (m);
            return;

        case removeMacroItem:
            if (auto* data = broadcaster->getMacroControlData (getMacroIndex()))
            {
                // Every entry of this control goes; each removal tells the listeners.
                for (int n = data->getNumParameters(); --n >= 0;)
                {
                    // A pass that removes nothing ends the loop, so entries belonging to other
                    // controls stay. With three entries of which two match, the third pass finds
                    // the count unchanged and stops.
                    const int before = data->getNumParameters();
                    data->removeParameter (name, p);

                    if (data->getNumParameters() == before)
                        break;
                }
            }
            return;

        default:
            break;
    }

    // Ids that stand for a number are a base plus an offset, so they are decoded by range after
    // the switch. Subtracting the base gives back the macro index or controller number.
    if (result >= addToMacroItem && result < addToMacroItem + MacroControlBroadcaster::numMacros)
        if (auto* data = broadcaster->getMacroControlData (result - addToMacroItem))
            data->addParameter (p, parameter, name, getLearnRange());

    // Only controller numbers a MIDI message can carry: any other id is no choice of this menu.
    if (result >= controllerItem && result < controllerItem + MidiControllerAutomationHandler::numControllers)
        bindControllerNumber (result - controllerItem);
}

// Lists the controller numbers from first to last inclusive and ticks the bound one. Without a
// main controller the menu is empty.
juce::PopupMenu MacroControlledObject::createControllerNumberMenu() const
{
    juce::PopupMenu m;
    auto* mc = getMainController();

    if (mc == nullptr)
        return m;

    m.setLookAndFeel (&mc->getGlobalLookAndFeel());
    const int bound = mc->getMacroManager().getMidiControlAutomationHandler()->getMidiControllerNumber (getProcessor(), parameter);

    for (int n = firstOfferedController; n <= lastOfferedController; ++n)
        m.addItem (controllerItem + n, "CC #" + juce::String (n), true, n == bound);

    return m;
}

void MacroControlledObject::bindControllerNumber (int controllerNumber)
{
    auto* p = getProcessor();
    auto* mc = getMainController();

    if (p == nullptr || mc == nullptr)
        return;

    // Learning armed for another control would take this number instead; the old binding goes
    // first so that the control answers to one controller only.
    auto& handler = *mc->getMacroManager().getMidiControlAutomationHandler();
    handler.stopLearning();
    handler.removeMapping (p, parameter, juce::sendNotificationAsync);
    // The order matters: this arms the parameter, and the next call hands the number to whatever
    // is armed. The -1 stands for no macro, as in getMacroIndex.
    handler.startLearning (p, parameter, getLearnRange(), -1);
    handler.assignLearnedController (controllerNumber);
}

} // namespace ovra
