#include "docs/editor/MarkdownEditorTarget.h"
#include "docs/viewer/MarkdownPreview.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/SafeFiles.h"

namespace ovra
{
MarkdownEditorTarget::MarkdownEditorTarget (MainController* mcToUse) : mc (mcToUse) {}

MarkdownEditorTarget::~MarkdownEditorTarget()
{
    // The viewer may outlive the editor: it must not call a listener that has gone.
    if (auto* p = getPreview())
        p->viewport.removeListener (this);
}

MarkdownPreview* MarkdownEditorTarget::getPreview() const noexcept
{
    return dynamic_cast<MarkdownPreview*> (preview.getComponent());
}

void MarkdownEditorTarget::setPreview (MarkdownPreview* newPreview)
{
    if (auto* old = getPreview())
        old->viewport.removeListener (this);

    preview = newPreview;

    if (newPreview != nullptr)
        newPreview->viewport.addListener (this);
}

bool MarkdownEditorTarget::findPreview()
{
    if (getPreview() != nullptr)
        return true;

    if (mc == nullptr)
        return false;

    auto* current = dynamic_cast<MarkdownPreview*> (mc->getCurrentDocumentationViewer());

    if (current == nullptr)
        return false;

    setPreview (current);
    return true;
}

bool MarkdownEditorTarget::loadFile (const juce::File& file)
{
    if (! SafeFiles::isRegularFile (file))
        return false;

    // As the viewer reads the page: a NUL byte shows as U+FFFD instead of ending the text, so that
    // saving the edited page does not drop what followed it.
    loadText (MarkdownParser::readPageFile (file));
    currentFile = file;
    return true;
}

void MarkdownEditorTarget::loadText (const juce::String& text)
{
    auto& doc = getCodeEditor().getDocument();
    doc.replaceAllContent (text);
    doc.clearUndoHistory();
    doc.setSavePoint();
    getCodeEditor().moveCaretToTop (false);
    currentFile = juce::File();
    contentLoaded();
}

juce::String MarkdownEditorTarget::getSelectedText()
{
    auto& ed = getCodeEditor();
    return ed.getDocument().getTextBetween (ed.getSelectionStart(), ed.getSelectionEnd());
}
} // namespace ovra
