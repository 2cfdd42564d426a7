#include "tests/support/RealKeyboard.h"

#include "tools/testhost/XInput.h"

#include <X11/keysym.h>

namespace ovra::test
{

/** Counts the key-state calls JUCE makes on the focused component for each press and release of
    a key that is no modifier (the component's own keyStateChanged answers false by default), and
    keeps the key presses the component did not consume. */
struct RealKeyboard::Listener : public juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& k, juce::Component*) override
    {
        passedOn = k;
        ++numPassedOn;
        return false;
    }

    bool keyStateChanged (bool isKeyDown, juce::Component*) override
    {
        (isKeyDown ? numDowns : numUps)++;
        return false;
    }

    int numDowns = 0, numUps = 0, numPassedOn = 0;
    juce::KeyPress passedOn;
};

bool RealKeyboard::isAvailable() const
{
    return testhost::XInput::isAvailable();
}

RealKeyboard::Delivery RealKeyboard::press (juce::Component& target, const char* keySymbol, juce::ModifierKeys mods)
{
    namespace XInput = testhost::XInput;
    auto* peer = target.getPeer();
    const auto symbol = XInput::keySymbolNamed (keySymbol);

    if (! isAvailable() || peer == nullptr || symbol == 0)
        return {};

    // Xvfb runs without a window manager: the window takes the focus itself, then JUCE hears of
    // it before the component asks for its own.
    XInput::focusWindow ((juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    target.grabKeyboardFocus();

    // Key listeners hear a key before their component does: the one that tells a consumed key
    // from one handed on sits on the parent, which gets only what the target did not consume. The
    // release may go to a popup the key opened: it is awaited at the window's top component.
    Listener atTarget, atParent, atTop;

    // A key may delete the component it goes to (Escape closing a window): each is held weakly.
    juce::Component::SafePointer<juce::Component> safeTarget (&target), parent (target.getParentComponent()),
        top (target.getTopLevelComponent());
    target.addKeyListener (&atTarget);
    top->addKeyListener (&atTop);

    if (parent != nullptr)
        parent->addKeyListener (&atParent);

    const unsigned long modifierSymbols[] = { XK_Shift_L, XK_Control_L, XK_Alt_L };
    const bool held[] = { mods.isShiftDown(), mods.isCtrlDown() || mods.isCommandDown(), mods.isAltDown() };
    bool sent = true;

    for (int i = 0; i < 3; ++i)
        if (held[i])
            sent = XInput::setKeyDown (modifierSymbols[i], true) && sent;

    sent = XInput::setKeyDown (symbol, true) && sent;
    sent = XInput::setKeyDown (symbol, false) && sent;

    for (int i = 3; --i >= 0;)
        if (held[i])
            sent = XInput::setKeyDown (modifierSymbols[i], false) && sent;

    // The release arrives after the press: once the window has had it, the press was handled.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    while (atTop.numUps == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    if (safeTarget != nullptr)
        safeTarget->removeKeyListener (&atTarget);

    if (top != nullptr)
        top->removeKeyListener (&atTop);

    if (parent != nullptr)
        parent->removeKeyListener (&atParent);

    Delivery result;
    result.arrived = sent && atTarget.numPassedOn > 0 && atTop.numUps > 0;
    result.consumed = result.arrived && atParent.numPassedOn == 0;
    result.passedOn = atParent.passedOn;
    return result;
}
} // namespace ovra::test
