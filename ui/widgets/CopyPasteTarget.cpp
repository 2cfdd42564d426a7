/*
 * Copy-paste focus moves in two steps: takeCopyPasteFocus looks up a handler through the
 * process-wide function, and that handler deselects its old target before the new one marks itself
 * selected. The mix-in is no component itself, so it casts to one wherever it has to repaint or
 * draw.
 */
#include "ui/widgets/CopyPasteTarget.h"

namespace ovra
{
namespace
{
CopyPasteTarget::HandlerFunction& handlerFunction()
{
    static CopyPasteTarget::HandlerFunction f;
    return f;
}
} // namespace

CopyPasteTarget::Handler::~Handler() = default;

void CopyPasteTarget::Handler::setCopyPasteTarget (CopyPasteTarget* newTarget)
{
    // Taking the focus twice with the same target skips the deselection; a target destroyed
    // meanwhile reads as null here.
    if (auto* old = current.get(); old != nullptr && old != newTarget)
        old->deselectCopyPasteTarget();

    current = newTarget;
}

void CopyPasteTarget::setHandlerFunction (HandlerFunction f)
{
    JUCE_ASSERT_MESSAGE_THREAD
    handlerFunction() = std::move (f);
}

CopyPasteTarget::CopyPasteTarget() = default;

CopyPasteTarget::~CopyPasteTarget()
{
    // Turns weak references, such as a handler's current target, to null.
    masterReference.clear();
}

void CopyPasteTarget::takeCopyPasteFocus()
{
    auto& f = handlerFunction();
    auto* component = dynamic_cast<juce::Component*> (this);

    if (! f || component == nullptr)
        return;

    if (auto* handler = f (component))
    {
        handler->setCopyPasteTarget (this);
        selected = true;
        component->repaint();
    }
}

void CopyPasteTarget::paintOutlineIfSelected (juce::Graphics& g)
{
    if (! selected)
        return;

    if (auto* component = dynamic_cast<juce::Component*> (this))
    {
        g.setColour (juce::Colour (outlineColour));
        g.drawRect (component->getLocalBounds().toFloat(), 1.0f);
    }
}

void CopyPasteTarget::deselectCopyPasteTarget()
{
    selected = false;

    if (auto* component = dynamic_cast<juce::Component*> (this))
        component->repaint();
}
} // namespace ovra
