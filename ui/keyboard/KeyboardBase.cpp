/*
 * Searches a component's ancestors for a keyboard owner by dynamic cast.
 */
#include "ui/keyboard/KeyboardBase.h"

namespace ovra
{

juce::Component* ComponentWithKeyboard::findKeyboardFor (juce::Component* c)
{
    // The nearest owner decides, even when its keyboard is null.
    for (auto* p = c != nullptr ? c->getParentComponent() : nullptr; p != nullptr; p = p->getParentComponent())
        if (auto* owner = dynamic_cast<ComponentWithKeyboard*> (p))
            return owner->getKeyboard();

    return nullptr;
}

} // namespace ovra
