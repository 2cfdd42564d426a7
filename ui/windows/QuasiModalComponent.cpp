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

    // A popup shown as a window of its own moves in: it leaves its modal state and the desktop.
    if (self->isCurrentlyModal (false))
        self->exitModalState (0);

    if (self->isOnDesktop())
        self->removeFromDesktop();

    self->setWantsKeyboardFocus (true);
    window->setModalComponent (self);
    self->setCentrePosition (window->getModalArea().getCentre());

    isQuasiModal = true;
    self->grabKeyboardFocus();
}

void QuasiModalComponent::showAsModalWindow (juce::Component* centreOver)
{
    auto* self = asComponent();

    if (self == nullptr || self->getParentComponent() != nullptr)
        return;

    juce::Rectangle<int> area;

    if (centreOver != nullptr && centreOver->isShowing())
        area = centreOver->getScreenBounds();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;

    isQuasiModal = false;
    self->setCentrePosition (area.getCentre());

    if (! self->isOnDesktop())
        self->addToDesktop (juce::ComponentPeer::windowHasDropShadow);

    self->setVisible (true);
    self->setWantsKeyboardFocus (true);

    if (! self->isCurrentlyModal (false))
        self->enterModalState (true, nullptr, false);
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
