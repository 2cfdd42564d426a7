/*
 * Turns an object's state into editable JSON text and puts the edited text back into the same
 * object. After construction an edit changes just the document, until F5 or the button runs
 * applyToObject, which parses, checks, restores and then refreshes the surrounding tile. The
 * object is held twice: a plain pointer to call, and a safe component pointer that becomes null
 * when the component is deleted. The second is tested before the first is used.
 */
#include "ui/floating_tiles/panels/JSONEditor.h"

#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/floating_tiles/FloatingTileLayout.h"
#include "ui/floating_tiles/panels/FocusReportingCodeEditor.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/util/ModalDialogs.h"

namespace ovra
{
// An object that is not a component leaves editedComponent null: its text is shown, but F5 and the
// button do nothing.
JSONEditor::JSONEditor (ObjectWithDefaultProperties* object)
    : juce::Component ("JSON Editor"), edited (object), editedComponent (dynamic_cast<juce::Component*> (object))
{
    tokeniser = std::make_unique<JavascriptTokeniser>();
    document = std::make_unique<juce::CodeDocument>();

    if (object != nullptr)
        document->replaceAllContent (BoundedJson::toString (object->toDynamicObject(), false, 8));

    // The loaded text is where undo stops and what counts as unchanged.
    document->clearUndoHistory();
    document->setSavePoint();
    // Listening starts after the text is loaded, so loading it cannot reach showHint while
    // hintLine is still null.
    document->addListener (this);

    auto* panel = dynamic_cast<FloatingTileContent*> (object);
    editor = std::make_unique<FocusReportingCodeEditor> (*document, tokeniser.get(), panel != nullptr ? panel->getMainController() : nullptr);
    addAndMakeVisible (*editor);
    editor->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xFF262626));
    editor->setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xFFCCCCCC));
    editor->setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (0xFFCCCCCC));
    editor->setColour (juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour (0xFF363636));
    editor->setColour (juce::CodeEditorComponent::highlightColourId, juce::Colour (0xFF666666));
    editor->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFFDDDDDD));
    editor->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x3DFFFFFF));
    editor->setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular, 17.0f));

    hintLine = std::make_unique<juce::Label>();
    hintLine->setColour (juce::Label::backgroundColourId, juce::Colour (0xFF363636));
    hintLine->setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
    hintLine->setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    hintLine->setEditable (false, false);
    addAndMakeVisible (*hintLine);

    applyButton = std::make_unique<juce::TextButton> ("Apply");
    applyButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    applyButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xA2616161));
    applyButton->addListener (this);
    addAndMakeVisible (*applyButton);

    constrainer.setMinimumSize (200, 300);
    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizer);
}

JSONEditor::~JSONEditor()
{
    // The code editor refers to both the document and the tokeniser, so it is deleted before
    // either of them.
    document->removeListener (this);
    editor.reset();
    applyButton.reset();
    hintLine.reset();
    tokeniser.reset();
    document.reset();
    resizer.reset();
}

bool JSONEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Held with shift, ctrl or alt, F5 is not taken. A false result lets JUCE offer the key to the
    // parent component.
    if (key.getKeyCode() == juce::KeyPress::F5Key && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && editedComponent != nullptr)
    {
        applyToObject();
        return true;
    }

    return false;
}

void JSONEditor::buttonClicked (juce::Button*)
{
    if (editedComponent != nullptr)
        applyToObject();
}

void JSONEditor::applyToObject()
{
    if (editedComponent == nullptr || edited == nullptr)
        return;

    auto* content = dynamic_cast<FloatingTileContent*> (edited);
    auto* tile = content != nullptr ? content->getParentShell() : nullptr;

    // The text becomes the panel's layout: it passes the limits of every layout from outside,
    // counted where the panel's tile sits in its tree.
    juce::var parsed;
    auto r = FloatingTileLayout::parseText (document->getAllContent(), parsed);

    // Only text that parsed is checked against the tree. Without a tile there is no position to
    // count from, and the parser's own result decides.
    if (r.wasOk() && tile != nullptr)
        r = tile->checkLayoutHere (parsed);

    // Up to here only the local parsed value was filled, so returning leaves the panel as it was.
    if (r.failed())
    {
        showMessageWindow ("JSON Parser Error", r.getErrorMessage(), 3);
        return;
    }

    edited->fromDynamicObject (parsed);

    if (tile != nullptr)
    {
        tile->refreshRootLayout();
        tile->refreshFoldButton();
        tile->refreshButtons();
        tile->refreshMouseClickTarget();
    }

    // Tested again, as the restore and the refreshes above may have deleted the component.
    if (editedComponent != nullptr)
        editedComponent->repaint();
}

void JSONEditor::showHint()
{
    // The unsigned difference survives a wrap of the 32-bit counter: created at 4294967000 and
    // read at 200 it gives 496, still below 1000, so no hint appears.
    if (juce::Time::getMillisecondCounter() - created < hintDelayMilliseconds)
        return;

    hintLine->setColour (juce::Label::backgroundColourId, juce::Colour (0x22FF0000));
    hintLine->setText ("Press F5 or Apply to apply the changes", juce::dontSendNotification);
}

void JSONEditor::codeDocumentTextInserted (const juce::String&, int) { showHint(); }
void JSONEditor::codeDocumentTextDeleted (int, int) { showHint(); }

void JSONEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 600 by 400 the button is 50 by 24 at (550, 376), the hint line fills the 550 pixels to
    // its left and the editor gets the upper 376. The minimums keep these sizes from going
    // negative in a tiny window.
    const int bw = juce::jmin (w, 50), bh = juce::jmin (h, 24);

    applyButton->setBounds (w - bw, h - bh, bw, bh);
    hintLine->setBounds (0, h - bh, w - bw, bh);
    editor->setBounds (0, 0, w, h - bh);
    // The resizer overlaps the button's lower right corner. It was added last, so it lies on top
    // and gets the mouse there.
    resizer->setBounds (w - 12, h - 12, 12, 12);
}
} // namespace ovra
