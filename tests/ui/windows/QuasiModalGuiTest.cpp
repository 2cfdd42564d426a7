// The quasi-modal pair on a real (virtual) display: a window that shows one popup at a time as
// its centred child with a drop shadow, popups shown, replaced and closed through it, and a
// popup that lives in a desktop window of its own, shown there as an ordinary modal window. Ownership is checked by safe pointers (and by
// the leak detector at the end of the run).
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "ui/windows/ModalBaseWindow.h"
#include "ui/windows/QuasiModalComponent.h"

namespace QuasiModalGuiTest
{
using ovra::ModalBaseWindow;
using ovra::QuasiModalComponent;
using ovra::test::ScopedWindow;

struct TestWindow : public juce::Component,
                    public ModalBaseWindow
{
    TestWindow() { addAndMakeVisible (inner); }
    void paint (juce::Graphics& g) override { g.fillAll (background); }
    void resized() override { inner.setBounds (10, 10, 50, 50); }

    static inline const juce::Colour background { 0xff808080 };
    juce::Component inner;
};

struct Popup : public juce::Component,
               public QuasiModalComponent
{
    explicit Popup (int w = 200, int h = 120) { setSize (w, h); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

/** The window's children other than its own child and the popup: the components of the shadow. */
int numShadowComponents (TestWindow& w)
{
    int n = 0;

    for (auto* c : w.getChildren())
        if (c != &w.inner && c != w.getModalComponent())
            ++n;

    return n;
}

TEST (ModalBaseWindow, SetModalComponentShadowsTheNewOneAtItsOwnSizeAndDeletesThePrevious)
{
    TestWindow window;
    ScopedWindow shown (window, 600, 400);

    auto* first = new Popup (150, 90);
    first->setTopLeftPosition (30, 40);
    juce::Component::SafePointer<juce::Component> firstWatch (first);
    window.setModalComponent (first);

    EXPECT_EQ (window.getModalComponent(), first);
    EXPECT_EQ (first->getParentComponent(), &window);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (30, 40, 150, 90)) << "its own place and size";
    ASSERT_NE (window.getShadower(), nullptr);
    EXPECT_EQ (window.getShadow().colour, juce::Colours::black);
    EXPECT_EQ (window.getShadow().radius, 20);
    EXPECT_EQ (window.getShadow().offset, juce::Point<int>());

    ScopedWindow::pump (50);
    const int shadowComponents = numShadowComponents (window);
    EXPECT_GT (shadowComponents, 0) << "the shadow lies beside the popup";

    const auto* firstShadower = window.getShadower();
    auto* second = new Popup (100, 60);
    window.setModalComponent (second);

    EXPECT_EQ (firstWatch, nullptr) << "the previous popup is deleted";
    EXPECT_EQ (window.getModalComponent(), second);
    EXPECT_NE (window.getShadower(), nullptr);
    juce::ignoreUnused (firstShadower);
    ScopedWindow::pump (50);
    EXPECT_EQ (numShadowComponents (window), shadowComponents) << "one shadow, the first one's went with it";

    // Showing the shown one again keeps it.
    window.setModalComponent (second);
    EXPECT_EQ (window.getModalComponent(), second);
    ScopedWindow::pump (50);
    EXPECT_EQ (numShadowComponents (window), shadowComponents);

    window.setModalComponent (nullptr);
    EXPECT_EQ (window.getModalComponent(), nullptr);
    EXPECT_EQ (window.getShadower(), nullptr);
    EXPECT_EQ (numShadowComponents (window), 0);
}

TEST (QuasiModalComponent, ShownFromAChildItIsCentredShadowedAndFocusedAndASecondReplacesIt)
{
    TestWindow window;
    ScopedWindow shown (window, 600, 400);

    auto* first = new Popup();
    juce::Component::SafePointer<juce::Component> firstWatch (first);
    first->showInModalBaseWindow (&window.inner);

    EXPECT_TRUE (first->isShownQuasiModally());
    EXPECT_EQ (window.getModalComponent(), first);
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (200, 140, 200, 120)) << "centred, its size kept";
    EXPECT_TRUE (first->getWantsKeyboardFocus());
    ScopedWindow::pump (50);
    EXPECT_TRUE (first->hasKeyboardFocus (true) || juce::Component::getCurrentlyFocusedComponent() == first);

    // The shadow darkens the window just outside the popup, and not far from it.
    auto image = window.createComponentSnapshot (window.getLocalBounds());
    const auto nearEdge = image.getPixelAt (195, 200);
    const auto farAway = image.getPixelAt (100, 200);
    EXPECT_LT (nearEdge.getBrightness(), farAway.getBrightness() - 0.05f) << nearEdge.toString();
    EXPECT_EQ (farAway, TestWindow::background);

    const int shadowComponents = numShadowComponents (window);
    auto* second = new Popup (100, 100);
    second->showInModalBaseWindow (first); // from inside the popup shown: still the same window
    EXPECT_EQ (firstWatch, nullptr);
    EXPECT_EQ (window.getModalComponent(), second);
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (250, 150, 100, 100));
    ScopedWindow::pump (50);
    EXPECT_EQ (numShadowComponents (window), shadowComponents);

    juce::Component::SafePointer<juce::Component> secondWatch (second);
    second->destroy();
    EXPECT_EQ (secondWatch, nullptr);
    EXPECT_EQ (window.getModalComponent(), nullptr);
    EXPECT_EQ (numShadowComponents (window), 0);
}

TEST (QuasiModalComponent, WithoutAWindowAboveNothingHappens)
{
    juce::Component loose;
    juce::Component child;
    loose.addAndMakeVisible (child);

    Popup popup;
    popup.showInModalBaseWindow (&child);
    popup.showInModalBaseWindow (nullptr);
    EXPECT_FALSE (popup.isShownQuasiModally());
    EXPECT_EQ (popup.getParentComponent(), nullptr);

    // Nor may a popup be shown from inside itself.
    TestWindow window;
    auto* p = new Popup();
    juce::Component inside;
    p->addAndMakeVisible (inside);
    p->showInModalBaseWindow (&inside);
    EXPECT_EQ (window.getModalComponent(), nullptr);
    delete p;
}

TEST (QuasiModalComponent, DestroyOfAPopupInADesktopWindowLeavesTheModalStateAndTheDesktop)
{
    const int desktopBefore = juce::Desktop::getInstance().getNumComponents();
    const int modalBefore = juce::ModalComponentManager::getInstance()->getNumModalComponents();

    auto* popup = new Popup();
    juce::Component::SafePointer<juce::Component> watch (popup);
    popup->addToDesktop (0);
    popup->setVisible (true);
    popup->enterModalState (false);
    ScopedWindow::pump (20);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopBefore + 1);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), modalBefore + 1);

    popup->destroy();
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopBefore);
    ScopedWindow::pump (20);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), modalBefore);
}

TEST (QuasiModalComponent, DeletingTheWindowDeletesThePopupAndAPopupMovesBetweenWindows)
{
    juce::Component::SafePointer<juce::Component> watch;

    auto a = std::make_unique<TestWindow>();
    TestWindow b;
    a->setSize (300, 300);
    b.setSize (300, 300);

    auto* popup = new Popup (50, 50);
    watch = popup;
    popup->showInModalBaseWindow (&a->inner);
    EXPECT_EQ (a->getModalComponent(), popup);

    popup->showInModalBaseWindow (&b.inner);
    EXPECT_EQ (a->getModalComponent(), nullptr) << "the first window gave it up";
    EXPECT_EQ (b.getModalComponent(), popup);
    EXPECT_EQ (popup->getParentComponent(), &b);
    EXPECT_EQ (numShadowComponents (*a), 0);

    popup->showInModalBaseWindow (&a->inner);
    a.reset();
    EXPECT_EQ (watch, nullptr) << "the window deleted the popup it showed";
    EXPECT_EQ (b.getModalComponent(), nullptr);
}
TEST (ModalBaseWindow, APopupIsCentredInTheAreaTheWindowsInsetsLeave)
{
    // No window of the system leaves rows out; one with a bar of its own would.
    TestWindow plain;
    EXPECT_EQ (plain.getModalAreaTopInset(), 0);
    EXPECT_EQ (plain.getModalAreaBottomInset(), 0);

    struct WindowWithBars : public TestWindow
    {
        int getModalAreaTopInset() const override { return top; }
        int getModalAreaBottomInset() const override { return bottom; }
        int top = 60, bottom = 20;
    };

    WindowWithBars window;
    window.setSize (600, 400);
    EXPECT_EQ (window.getModalArea(), juce::Rectangle<int> (0, 60, 600, 320));

    auto* popup = new Popup (200, 120);
    popup->showInModalBaseWindow (&window.inner);
    EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> (200, 160, 200, 120));

    // Insets beyond the window's height leave an empty area at its bottom, never a negative one.
    window.top = 100000;
    window.bottom = -5;
    EXPECT_EQ (window.getModalArea(), juce::Rectangle<int> (0, 400, 600, 0));
}

/** Counts the presses that reach it. */
struct PressCounter : public juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    int presses = 0;
};

TEST (QuasiModalComponent, ShownAsAnOrdinaryModalWindowItBlocksTheEditorUntilDestroyedOrMovedIn)
{
    TestWindow window;
    PressCounter counter;
    window.addAndMakeVisible (counter);
    counter.setBounds (400, 300, 100, 50);
    ScopedWindow shown (window, 600, 400);
    ovra::test::MouseDriver mouse (window);

    mouse.click (counter, { 10, 10 });
    ASSERT_EQ (counter.presses, 1);

    const int desktopBefore = juce::Desktop::getInstance().getNumComponents();
    const int modalBefore = juce::ModalComponentManager::getInstance()->getNumModalComponents();

    auto* popup = new Popup (200, 120);
    juce::Component::SafePointer<juce::Component> watch (popup);
    popup->showAsModalWindow (&window);
    ScopedWindow::pump (50);

    EXPECT_TRUE (popup->isOnDesktop());
    EXPECT_TRUE (popup->isCurrentlyModal (false));
    EXPECT_FALSE (popup->isShownQuasiModally());
    EXPECT_EQ (popup->getParentComponent(), nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopBefore + 1);
    EXPECT_EQ (popup->getScreenBounds().getCentre(), window.getScreenBounds().getCentre());
    EXPECT_EQ (window.getModalComponent(), nullptr);

    // A press on the window below is blocked while the popup is modal.
    mouse.click (counter, { 10, 10 });
    EXPECT_EQ (counter.presses, 1);

    // Shown again as a window: nothing more is opened.
    popup->showAsModalWindow (&window);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopBefore + 1);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), modalBefore + 1);

    // Moved into the window as its popup, it is a window no more and the editor takes presses.
    popup->showInModalBaseWindow (&window.inner);
    ScopedWindow::pump (20);
    EXPECT_FALSE (popup->isOnDesktop());
    EXPECT_FALSE (popup->isCurrentlyModal (false));
    EXPECT_EQ (window.getModalComponent(), popup);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopBefore);
    mouse.click (counter, { 10, 10 });
    EXPECT_EQ (counter.presses, 2);

    // A popup a window shows cannot be taken out as a window of its own.
    popup->showAsModalWindow (&window);
    EXPECT_EQ (window.getModalComponent(), popup);
    EXPECT_FALSE (popup->isOnDesktop());

    popup->destroy();
    EXPECT_EQ (watch, nullptr);

    // Once more as a window, then destroyed there: the desktop and the modal stack are as before.
    auto* second = new Popup (100, 100);
    watch = second;
    second->showAsModalWindow();
    ScopedWindow::pump (20);
    EXPECT_TRUE (second->isCurrentlyModal (false));
    second->destroy();
    EXPECT_EQ (watch, nullptr);
    ScopedWindow::pump (20);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopBefore);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), modalBefore);
    mouse.click (counter, { 10, 10 });
    EXPECT_EQ (counter.presses, 3);
}
} // namespace QuasiModalGuiTest
