/*
 * Shows and edits the expression of one simple_jit object. Return hands the field's text to the
 * object, and the following repaint asks the object for its compile result, from which both the
 * background and the message are derived. No result is cached here, so a compilation started
 * elsewhere shows up at the next repaint. Each access goes through getObject(), whose null means
 * that the node is gone.
 */
#include "vq_modules/nodes/core/SimpleJitComponent.h"

#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_modules/nodes/core/SimpleJitNode.h"

namespace vennet::core
{
using Face = ovra::EmbeddedFonts::Face;

SimpleJitComponent::SimpleJitComponent (simple_jit* object) : jitObject (object)
{
    expressionEditor.setFont (ovra::EmbeddedFonts::getFont (Face::SourceCodeProRegular, 14.0f));
    expressionEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff333333));
    expressionEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    expressionEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x9990ffb1));
    expressionEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    expressionEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    expressionEditor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    expressionEditor.addListener (this);
    addAndMakeVisible (expressionEditor);

    // Filled without a change notification, since this text comes from the object and is no edit.
    if (object != nullptr)
        expressionEditor.setText (object->getExpressionProperty().toString(), false);

    setSize (defaultWidth, defaultHeight);
}

simple_jit* SimpleJitComponent::getObject() const
{
    // The weak reference is typed to the base class; the downcast holds because the constructor
    // accepts nothing but a simple_jit. Null stays null.
    return static_cast<simple_jit*> (jitObject.get());
}

SimpleJitComponent::~SimpleJitComponent()
{
    expressionEditor.removeListener (this);
}

juce::Colour SimpleJitComponent::getBackgroundColour() const
{
    auto* o = getObject();
    const auto result = o != nullptr ? o->getCompileResult() : juce::var();

    // A void result covers both a missing object and one that has compiled nothing yet.
    if (! result.isObject())
        return juce::Colours::white;

    // Only the hue of the base colour survives: saturation 0.2 and brightness 0.4 turn the green
    // into about (82, 102, 82).
    if ((bool) result.getProperty ("success", false))
        return juce::Colour (0xff008000).withSaturation (0.2f).withBrightness (0.4f);

    return juce::Colour (0xffff0000).withSaturation (0.2f).withBrightness (0.2f);
}

juce::String SimpleJitComponent::getMessage() const
{
    auto* o = getObject();
    const auto result = o != nullptr ? o->getCompileResult() : juce::var();

    if (! result.isObject() || (bool) result.getProperty ("success", false))
        return {};

    return result.getProperty ("message", {}).toString();
}

void SimpleJitComponent::paint (juce::Graphics& g)
{
    g.fillAll (getBackgroundColour());

    const auto message = getMessage();

    if (message.isEmpty())
        return;

    const int W = getWidth(), H = getHeight();
    // At height 50 the strip starts at 24, where the field ends, and the text spans 26 to 48. The
    // limits keep the rectangle from going negative in a tiny component.
    const int strip = juce::jmin (H, messageHeight);
    // The cast selects the 8-bit overload, 0x99 being 60 % opacity; the float overload expects 0
    // to 1.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.setFont (ovra::EmbeddedFonts::getFont (Face::OxygenBold, 14.0f));
    g.drawText (message, juce::Rectangle<int> (2, H - strip + 2, juce::jmax (0, W - 4), juce::jmax (0, strip - 4)),
                juce::Justification::centredLeft, true);
}

void SimpleJitComponent::resized()
{
    expressionEditor.setBounds (0, 0, getWidth(), juce::jmin (getHeight(), editorHeight));
}

void SimpleJitComponent::textEditorReturnKeyPressed (juce::TextEditor& e)
{
    if (auto* o = getObject())
        o->setExpressionProperty (e.getText());

    repaint();
}
} // namespace vennet::core
