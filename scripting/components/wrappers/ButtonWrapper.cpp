/*
 * Turns the property and value changes of a script button into calls on the toggle button that
 * shows it. A single change arrives at updateComponent (int, var), a full refresh at
 * updateComponent() and a new value at updateValue(). The filmstrip and radio group helpers read
 * the script object again instead of taking the new value, so that object has to hold it before
 * they run. Without a button or a script component the widget is left as it is.
 */
#include "scripting/components/wrappers/ButtonWrapper.h"

#include "devtools/profiler/RealPaintProfiler.h"
#include "scripting/components/controls/VqToggleButton.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "scripting/components/wrappers/WrapperFonts.h"
#include "ui/look_and_feel/FilmstripLookAndFeel.h"

namespace ovra::ScriptCreatedComponentWrappers
{
using SC = ScriptingApi::Content::ScriptComponent;
using SB = ScriptingApi::Content::ScriptButton;

namespace
{
/** A copy the button owns, so that a later change of the script's object does not reach it. */
juce::var copyOf (const juce::var& data)
{
    if (auto* o = data.getDynamicObject())
        return juce::var (o->clone().get());

    // juce::var::clone() copies an array with its elements and hands back a plain value as it is.
    return data.clone();
}
} // namespace

// The order matters: getButton() goes through getComponent(), so a property update before
// setComponent() would find no button and be dropped. Popup data is read here and in no other
// method of this class.
ButtonWrapper::ButtonWrapper (ScriptContentComponent* cc, ScriptButton* b, int i) : ScriptCreatedComponentWrapper (cc, i)
{
    auto* button = new juce::RealPaintProfiler::Profiled<VqToggleButton> (b->getName().toString());
    button->addListener (this);
    button->setup (cc->getProcessor(), i, b->getName().toString());

    if (b->getPopupData().isObject())
        button->setPopupData (copyOf (b->getPopupData()), b->getPopupPosition());

    button->updateValue (juce::dontSendNotification);
    setComponent (button);

    initAllProperties();

    juce::MouseCursor cursor;

    if (getMouseCursorFromParentPanel (b, cursor))
        button->setMouseCursor (cursor);
}

// This body runs before the base class is destroyed, so getComponent() can still give the button
// to unregister from.
ButtonWrapper::~ButtonWrapper()
{
    if (auto* button = getButton())
        button->removeListener (this);
}

// The cast gives null when there is no component or one of another type, so callers test the
// result.
VqToggleButton* ButtonWrapper::getButton() const { return dynamic_cast<VqToggleButton*> (getComponent()); }
SB* ButtonWrapper::getScriptButton() const { return dynamic_cast<SB*> (getScriptComponent()); }

// Without a script component the result is an empty var, which converts to false, 0 or an empty
// string, so callers can cast it unchecked.
juce::var ButtonWrapper::property (int i) const
{
    auto* sc = getScriptComponent();
    return sc != nullptr ? sc->getScriptObjectProperty (i) : juce::var();
}

void ButtonWrapper::updateComponent (int propertyIndex, juce::var newValue)
{
    ScriptCreatedComponentWrapper::updateComponent (propertyIndex, newValue);

    auto* button = getButton();
    auto* sc = getScriptComponent();

    if (button == nullptr || sc == nullptr)
        return;

    switch (propertyIndex)
    {
        case SC::text: button->setButtonText (newValue.toString()); break;
        case SC::enabled: button->setControlEnabled ((bool) newValue); break;
        case SC::tooltip: button->setTooltip (newValue.toString()); break;
        case SC::bgColour:
        case SC::itemColour:
        case SC::itemColour2:
        case SC::textColour: setControlColours (*button, *sc); break;
        case SC::saveInPreset: button->setMidiLearnEnabled ((bool) newValue); break;
        case SC::useUndoManager: button->setUseUndoManager ((bool) newValue); break;
        case SB::filmstripImage:
        case SB::numStrips:
        case SB::scaleFactor: updateFilmstrip(); break;
        case SB::radioGroup: updateRadioGroup(); break;
        case SB::isMomentary: button->setIsMomentary ((bool) newValue); break;
        case SB::enableMidiLearn: button->setMidiLearnEnabled ((bool) newValue); break;
        default: break;
    }
}

// Reads the properties again and sets the toggle state without notification, so a refresh does not
// count as a click. The radio group follows the toggle state, because joining a group acts on
// whether the button is on at that moment.
void ButtonWrapper::updateComponent()
{
    auto* button = getButton();
    auto* sc = getScriptComponent();

    if (button == nullptr || sc == nullptr)
        return;

    button->setControlEnabled ((bool) property (SC::enabled));
    button->setUseUndoManager ((bool) property (SC::useUndoManager));

    // The scale is changed in place on the filmstrip look-and-feel in use; no new one is made
    // here.
    if (auto* filmstrip = dynamic_cast<FilmstripLookAndFeel*> (&button->getLookAndFeel()))
        filmstrip->scaleFactor = (float) (double) property (SB::scaleFactor);

    button->setIsMomentary ((bool) property (SB::isMomentary));
    setControlColours (*button, *sc);
    button->setButtonText (property (SC::text).toString());
    button->setToggleState ((bool) sc->getValue(), juce::dontSendNotification);
    updateRadioGroup();
}

// The passed value is ignored: the button fetches its own value, silently, so the refresh is not
// taken for a user's change.
void ButtonWrapper::updateValue (juce::var)
{
    if (auto* button = getButton())
        button->updateValue (juce::dontSendNotification);
}

void ButtonWrapper::updateFilmstrip()
{
    auto* button = getButton();
    auto* sb = getScriptButton();

    if (button == nullptr || sb == nullptr)
        return;

    // A weakly held pool entry may have gone: then the button keeps what it has.
    auto* image = sb->getFilmstripImage().getData();

    if (image == nullptr)
        return;

    // Off the look-and-feel it was given first, so that the filmstrip is the only one it holds.
    button->setLookAndFeel (nullptr);

    auto* laf = new FilmstripLookAndFeel();
    // The strip count is parsed from text: "2" gives 2, and text that does not start with a number
    // gives 0.
    laf->setFilmstripImage (*image, property (SB::numStrips).toString().getIntValue(), (bool) property (SB::isVertical));
    laf->scaleFactor = (float) (double) property (SB::scaleFactor);
    button->setLookAndFeelOwned (laf);
}

void ButtonWrapper::updateRadioGroup()
{
    auto* button = getButton();

    if (button == nullptr)
        return;

    // With the button on, a change from group 0 to 3 switches off its siblings in group 3, with
    // notification. An empty property gives 0, which in JUCE means no group.
    const int group = (int) property (SB::radioGroup);

    // A button that is on turns the others of its new group off.
    if (group != button->getRadioGroupId())
        button->setRadioGroupId (group, juce::sendNotification);
}
} // namespace ovra::ScriptCreatedComponentWrappers
