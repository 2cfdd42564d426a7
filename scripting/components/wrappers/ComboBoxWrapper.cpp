/*
 * Keeps a combo box in step with its script component: property changes go through the switch in
 * updateComponent(), values through updateValue(). Items and font are rebuilt by helpers that read
 * the script object, not the value passed in, so the property has to be stored there first. The
 * box is looked up again on each call and may be null.
 */
#include "scripting/components/wrappers/ComboBoxWrapper.h"

#include "devtools/profiler/RealPaintProfiler.h"
#include "scripting/components/controls/VqComboBox.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "scripting/components/wrappers/WrapperFonts.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace ovra::ScriptCreatedComponentWrappers
{
using SC = ScriptingApi::Content::ScriptComponent;
using CB = ScriptingApi::Content::ScriptComboBox;

// The value is applied after the properties, since updateItems() empties the box and clearing a
// juce::ComboBox drops its selection. setComponent() has to come before initAllProperties(),
// because the update methods find the box through getComponent().
ComboBoxWrapper::ComboBoxWrapper (ScriptContentComponent* cc, ScriptComboBox* b, int i) : ScriptCreatedComponentWrapper (cc, i)
{
    auto* box = new juce::RealPaintProfiler::Profiled<VqComboBox> (b->getName().toString());
    box->setup (cc->getProcessor(), i, b->getName().toString());
    box->addListener (this);
    setComponent (box);

    initAllProperties();
    box->updateValue (juce::dontSendNotification);

    juce::MouseCursor cursor;

    if (getMouseCursorFromParentPanel (b, cursor))
        box->setMouseCursor (cursor);
}

ComboBoxWrapper::~ComboBoxWrapper()
{
    if (auto* box = getBox())
        box->removeListener (this);
}

// Null when there is no component or it is of another type; the callers check for that.
VqComboBox* ComboBoxWrapper::getBox() const { return dynamic_cast<VqComboBox*> (getComponent()); }
CB* ComboBoxWrapper::getScriptBox() const { return dynamic_cast<CB*> (getScriptComponent()); }

void ComboBoxWrapper::updateComponent (int propertyIndex, juce::var newValue)
{
    ScriptCreatedComponentWrapper::updateComponent (propertyIndex, newValue);

    auto* box = getBox();
    auto* sc = getScriptComponent();

    if (box == nullptr || sc == nullptr)
        return;

    switch (propertyIndex)
    {
        case SC::text: box->setTextWhenNothingSelected (newValue.toString()); break;
        case SC::enabled: box->setControlEnabled ((bool) newValue); break;
        case SC::tooltip: box->setTooltip (newValue.toString()); break;
        case SC::bgColour:
        case SC::itemColour:
        case SC::itemColour2:
        case SC::textColour: setControlColours (*box, *sc); break;
        case SC::useUndoManager: box->setUseUndoManager ((bool) newValue); break;
        case CB::items: updateItems(); break;
        case CB::fontName:
        case CB::fontSize:
        case CB::fontStyle: updateFont(); break;
        case CB::enableMidiLearn: box->setMidiLearnEnabled ((bool) newValue); break;
        default: break;
    }
}

// The argument is unused: the box refreshes from its own attribute, without notifying its
// listeners.
void ComboBoxWrapper::updateValue (juce::var)
{
    if (auto* box = getBox())
        box->updateValue (juce::dontSendNotification);
}

void ComboBoxWrapper::updateItems()
{
    auto* box = getBox();
    auto* sb = getScriptBox();

    if (box == nullptr || sb == nullptr)
        return;

    box->clear (juce::dontSendNotification);
    // Ids start at 1 because a juce::ComboBox reserves 0 for "nothing selected": the items A, B
    // and C get 1, 2 and 3.
    box->addItemList (sb->getItemList(), 1);
}

void ComboBoxWrapper::updateFont()
{
    auto* box = getBox();
    auto* sc = getScriptComponent();

    if (box == nullptr || sc == nullptr)
        return;

    // Without a connected script processor the font lookup gets a null main controller and the
    // same name, style and size.
    auto* jp = getConnectedJavascriptProcessor();
    const auto font = getFontForScript (jp != nullptr ? jp->getMainControllerOfScript() : nullptr,
                                        sc->getScriptObjectProperty (CB::fontName).toString(),
                                        sc->getScriptObjectProperty (CB::fontStyle).toString(),
                                        (float) (double) sc->getScriptObjectProperty (CB::fontSize));
    lookAndFeel.setComboBoxFont (font);
    // The size has not changed, so JUCE would not call this by itself; resized() makes the box
    // place its text label again with the look-and-feel it draws with.
    box->resized();
    box->repaint();
}
} // namespace ovra::ScriptCreatedComponentWrappers
