/*
 * Shows a job's window centred over a component that blocks the mouse, with a progress bar beneath
 * it. setDialog swaps the window in and lays it out, and the listener callback centres it again
 * when it changes size. The window is held by a SafePointer, so one that its owner deletes simply
 * reads as null here.
 */
#include "ui/windows/ThreadWithQuasiModalProgressWindowOverlay.h"

#include "ui/look_and_feel/DefaultLookAndFeel.h"

namespace ovra
{
ThreadWithQuasiModalProgressWindow::Overlay::Overlay() : lookAndFeel (createDefaultLookAndFeel())
{
    setInterceptsMouseClicks (true, true);

    // The bar keeps a reference to progress, so progress must outlive it.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    addAndMakeVisible (*progressBar);
    progressBar->setLookAndFeel (lookAndFeel.get());
    progressBar->setOpaque (true);
}

ThreadWithQuasiModalProgressWindow::Overlay::~Overlay()
{
    if (auto* d = dialog.getComponent())
    {
        d->removeComponentListener (this);

        // The window goes on with its job: it must not keep the look-and-feel deleted below.
        if (&d->getLookAndFeel() == lookAndFeel.get())
            d->setLookAndFeel (nullptr);

        // The job owns its window; the overlay only lets go of it.
        removeChildComponent (d);
    }

    // The bar must let go of the look-and-feel before lookAndFeel is destroyed.
    progressBar->setLookAndFeel (nullptr);
    progressBar.reset();
    lookAndFeel.reset();
}

void ThreadWithQuasiModalProgressWindow::Overlay::watchDialog (juce::Component* newDialog)
{
    if (auto* old = dialog.getComponent())
        old->removeComponentListener (this);

    dialog = newDialog;

    if (newDialog != nullptr)
        newDialog->addComponentListener (this);
}

void ThreadWithQuasiModalProgressWindow::Overlay::setDialog (juce::Component* newDialog)
{
    toFront (false);
    setVisible (newDialog != nullptr);
    watchDialog (newDialog);

    if (newDialog == nullptr)
        return;

    newDialog->toFront (false);
    removeAllChildren();
    addAndMakeVisible (newDialog);
    addAndMakeVisible (*progressBar);
    resized();
}

void ThreadWithQuasiModalProgressWindow::Overlay::resized()
{
    auto* d = dialog.getComponent();

    if (d == nullptr)
        return;

    d->setCentrePosition (getLocalBounds().getCentre());
    // A 400 by 200 window in a 1000 by 600 overlay sits at x 300 with its bottom at 400, so the
    // bar starts at y 420.
    progressBar->setBounds (d->getX(), d->getBottom() + progressBarGap, d->getWidth(), progressBarHeight);
}

void ThreadWithQuasiModalProgressWindow::Overlay::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // Centring only moves the window, so the callback it causes has wasResized false and does not
    // recurse.
    if (wasResized && &c == dialog.getComponent())
        resized();
}
} // namespace ovra
