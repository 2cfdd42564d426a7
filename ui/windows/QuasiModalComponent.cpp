#include "ui/windows/QuasiModalComponent.h"

#include "ui/windows/ModalBaseWindow.h"

namespace ovra
{
juce::Component* QuasiModalComponent::asComponent() noexcept
{
    return dynamic_cast<juce::Component*> (this);
}

void QuasiModalComponent::showInModalBaseWindow (juce::Component* componentInWindow)
{
    auto* self = asComponent();
    auto* window = ModalBaseWindow::findFor (componentInWindow);

    // A popup cannot be shown from inside itself, and needs a window above the component.
    if (self == nullptr || window == nullptr || self == componentInWindow || self->isParentOf (componentInWindow))
        return;

    // A popup that another window shows moves: that window gives it up without deleting it.
    if (auto* previous = ModalBaseWindow::findFor (self->getParentComponent()))
        if (previous != window && previous->getModalComponent() == self)
            previous->releaseModalComponent();

    self->setWantsKeyboardFocus (true);
    window->setModalComponent (self);

    if (auto* w = window->asComponent())
        self->setCentrePosition (w->getLocalBounds().getCentre());

    isQuasiModal = true;
    self->grabKeyboardFocus();
}

void QuasiModalComponent::destroy()
{
    auto* self = asComponent();

    if (self == nullptr)
    {
        prepareForDeletion();
        delete this;
        return;
    }

    if (isQuasiModal)
    {
        if (auto* window = ModalBaseWindow::findFor (self->getParentComponent()))
        {
            if (window->getModalComponent() == self)
            {
                window->clearModalComponent();
                return;
            }
        }
    }

    prepareForDeletion();

    if (self->isCurrentlyModal (false))
        self->exitModalState (0);

    if (self->isOnDesktop())
        self->removeFromDesktop();

    delete this;
}
} // namespace ovra
