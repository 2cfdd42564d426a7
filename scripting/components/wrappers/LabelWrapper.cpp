/*
 * Carries text both ways between a script label and an editable label. Values from the script go
 * through showText(), which leaves an open editor alone when the text is unchanged; text the user
 * enters comes back through labelTextChanged(), which stores it and runs the control callback.
 * Texts set from the script's side are sent without notification, so they do not come back as user
 * edits. Font, colours and editability are each reapplied as a group from the script object's
 * properties.
 */
#include "scripting/components/wrappers/LabelWrapper.h"

#include "devtools/profiler/RealPaintProfiler.h"
#include "scripting/api/ApiHelpers.h"
#include "scripting/components/controls/MultilineLabel.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "scripting/components/wrappers/WrapperFonts.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/floating_tiles/ColourFromVar.h"

namespace ovra::ScriptCreatedComponentWrappers
{
using SC = ScriptingApi::Content::ScriptComponent;
using SL = ScriptingApi::Content::ScriptLabel;

// The label has to be set as the component before initAllProperties(), or getLabel() would find
// nothing to update. The first text is set without notification, so making the interface does not
// run the control callback.
LabelWrapper::LabelWrapper (ScriptContentComponent* cc, ScriptLabel* l, int i) : ScriptCreatedComponentWrapper (cc, i)
{
    auto* label = new juce::RealPaintProfiler::Profiled<MultilineLabel> (l->getName().toString());
    setComponent (label);
    label->addListener (this);

    initAllProperties();
    label->setText (l->getValue().toString(), juce::dontSendNotification);
}

LabelWrapper::~LabelWrapper()
{
    if (auto* label = getLabel())
        label->removeListener (this);
}

MultilineLabel* LabelWrapper::getLabel() const { return dynamic_cast<MultilineLabel*> (getComponent()); }

juce::var LabelWrapper::property (int i) const
{
    auto* sc = getScriptComponent();
    return sc != nullptr ? sc->getScriptObjectProperty (i) : juce::var();
}

// Indices from numBaseProperties up belong to the label and skip the base class. Font, colour and
// editability changes ignore newValue and read the script object, so it has to hold the new value
// already.
void LabelWrapper::updateComponent (int propertyIndex, juce::var newValue)
{
    if (propertyIndex < SC::numBaseProperties)
        ScriptCreatedComponentWrapper::updateComponent (propertyIndex, newValue);

    auto* label = getLabel();

    if (label == nullptr)
        return;

    switch (propertyIndex)
    {
        case SC::tooltip: label->setTooltip (newValue.toString()); break;
        case SC::bgColour:
        case SC::itemColour:
        case SC::itemColour2:
        case SC::textColour: updateColours(); break;
        case SL::fontName:
        case SL::fontSize:
        case SL::fontStyle:
        case SL::alignment: updateFont(); break;
        case SL::editable: updateEditability(); break;
        case SL::multiline: label->setMultiline ((bool) newValue); break;
        default: break;
    }
}

void LabelWrapper::updateComponent()
{
    if (auto* label = getLabel())
        label->setTooltip (property (SC::tooltip).toString());

    updateFont();
    updateColours();
    updateEditability();
}

// The passed value itself is shown here, as this wrapper does not bind the label to a processor
// attribute.
void LabelWrapper::updateValue (juce::var newValue)
{
    showText (newValue.toString());
}

// The comparison uses the label's committed text, not the editor's content. With "A" shown and
// "AB" being typed, an update to "A" leaves the editor open, while an update to "C" closes it and
// discards "AB".
void LabelWrapper::showText (const juce::String& text)
{
    // Setting a label's text closes its editor and drops what was typed in it, even when the text
    // is the one it shows: an update that arrives while the user types (a property set by the
    // script a moment earlier, a refresh) only goes through when it changes the text.
    if (auto* label = getLabel(); label != nullptr && label->getText() != text)
        label->setText (text, juce::dontSendNotification);
}

void LabelWrapper::labelTextChanged (juce::Label* l)
{
    auto* sc = getScriptComponent();
    auto* cc = getContentComponent();

    if (l == nullptr || sc == nullptr || cc == nullptr)
        return;

    // The value is stored before the callback runs, so a script that reads the component there
    // finds the new text. Without a script processor the text is still stored and just the
    // callback is left out.
    sc->setValue (l->getText());

    if (auto* p = cc->getScriptProcessor())
        p->controlCallback (sc, sc->getValue());
}

void LabelWrapper::updateFont()
{
    auto* label = getLabel();

    if (label == nullptr)
        return;

    auto* jp = getConnectedJavascriptProcessor();
    const auto style = property (SL::fontStyle).toString();
    label->setFont (getFontForScript (jp != nullptr ? jp->getMainControllerOfScript() : nullptr, property (SL::fontName).toString(),
                                      style, (float) (double) property (SL::fontSize)));
    // Set on each font update, so choosing another style shows the text again. The comparison is
    // case-sensitive: "password" does not mask it.
    label->setPasswordMode (style == "Password");
    label->repaint();

    // A name the list does not know gives centred text.
    const auto justification = ApiHelpers::getJustification (property (SL::alignment).toString());

    if (justification != label->getJustificationType())
    {
        label->setJustificationType (justification);
        label->repaint();
    }
}

void LabelWrapper::updateColours()
{
    auto* label = getLabel();

    if (label == nullptr)
        return;

    const auto text = getColourFromVar (property (SC::textColour));
    const auto bg = getColourFromVar (property (SC::bgColour));
    const auto item = getColourFromVar (property (SC::itemColour));

    label->setColour (juce::Label::textColourId, text);
    label->setColour (juce::Label::backgroundColourId, bg);
    label->setColour (juce::Label::backgroundWhenEditingColourId, bg);
    label->setColour (juce::Label::textWhenEditingColourId, text);
    label->setColour (juce::TextEditor::highlightColourId, text);
    // Selected text lies on a highlight in the text colour, so it needs the opposite: white text
    // turns black on white when selected.
    label->setColour (juce::TextEditor::highlightedTextColourId, text.contrasting (1.0f));
    label->setColour (juce::TextEditor::focusedOutlineColourId, item);
    label->setColour (juce::CaretComponent::caretColourId, text);
    label->setColour (juce::Label::outlineColourId, item);
}

void LabelWrapper::updateEditability()
{
    auto* label = getLabel();
    auto* sc = getScriptComponent();

    if (label == nullptr || sc == nullptr)
        return;

    // The script's value goes in first, through showText(), so that a change of editability does
    // not throw away typing when the text is the same.
    showText (sc->getValue().toString());

    const bool editable = (bool) property (SL::editable);
    // One click opens the editor, a double click is not required, and losing the focus keeps what
    // was typed instead of discarding it.
    label->setEditable (editable, false, false);
    label->setWantsKeyboardFocus (editable);
    // A label that is not editable lets clicks pass to whatever lies beneath it.
    label->setInterceptsMouseClicks (editable, editable);
    label->setMultiline ((bool) property (SL::multiline));
}
} // namespace ovra::ScriptCreatedComponentWrappers
