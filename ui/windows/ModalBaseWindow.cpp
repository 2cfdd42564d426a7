/*
 * Keeps a window's one popup and its drop shadow as a pair. Showing a different popup first clears
 * the old one, and the destructor clears the same way. Releasing instead hands the popup back
 * alive, for another window to adopt.
 */
#include "ui/windows/ModalBaseWindow.h"

#include "ui/windows/QuasiModalComponent.h"

namespace ovra
{
ModalBaseWindow::~ModalBaseWindow()
{
    clearModalComponent();
}

juce::Rectangle<int> ModalBaseWindow::getModalArea()
{
    auto* window = asComponent();

    if (window == nullptr)
        return {};

    auto area = window->getLocalBounds();
    // The bottom limit uses the height left by the top cut: height 100 with insets 70 and 50 loses
    // 70, then 30, leaving none.
    area.removeFromTop (juce::jlimit (0, area.getHeight(), getModalAreaTopInset()));
    area.removeFromBottom (juce::jlimit (0, area.getHeight(), getModalAreaBottomInset()));
    return area;
}

juce::Component* ModalBaseWindow::asComponent() noexcept
{
    return dynamic_cast<juce::Component*> (this);
}

ModalBaseWindow* ModalBaseWindow::findFor (juce::Component* c) noexcept
{
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* w = dynamic_cast<ModalBaseWindow*> (c))
            return w;

    return nullptr;
}

void ModalBaseWindow::setModalComponent (juce::Component* newComponent)
{
    // Clearing here would delete the very component about to be adopted.
    if (newComponent != nullptr && newComponent == modalComponent.get())
    {
        shadower = std::make_unique<juce::DropShadower> (shadow);
        shadower->setOwner (newComponent);
        return;
    }

    clearModalComponent();

    if (newComponent == nullptr)
        return;

    shadower = std::make_unique<juce::DropShadower> (shadow);
    modalComponent.reset (newComponent);

    if (auto* window = asComponent())
        window->addAndMakeVisible (newComponent);

    newComponent->setSize (newComponent->getWidth(), newComponent->getHeight());
    shadower->setOwner (newComponent);
}

void ModalBaseWindow::clearModalComponent()
{
    // The shadow follows the popup through a listener: it goes first.
    shadower.reset();

    // Must precede the deletion: the base destructor could no longer reach the popup's override.
    // Without a popup the cast gives null.
    if (auto* popup = dynamic_cast<QuasiModalComponent*> (modalComponent.get()))
        popup->prepareForDeletion();

    modalComponent.reset();
}

juce::Component* ModalBaseWindow::releaseModalComponent() noexcept
{
    shadower.reset();

    if (auto* c = modalComponent.get())
        if (auto* parent = c->getParentComponent())
            parent->removeChildComponent (c);

    // Ownership passes to the caller.
    return modalComponent.release();
}
} // namespace ovra
