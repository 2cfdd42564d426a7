#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class ModalBaseWindow;

/** The mix-in of a popup (a dialog, the preset browser, a settings window) that is shown inside
    the nearest ModalBaseWindow rather than in a window of its own. A class that derives it is a
    juce::Component as well. Once shown, the window owns it; it is closed with destroy. Message
    thread only. */
class QuasiModalComponent
{
public:
    QuasiModalComponent() = default;
    virtual ~QuasiModalComponent() = default;

    /** Shows this popup centred in the nearest ModalBaseWindow at or above componentInWindow,
        with its shadow and the keyboard focus; the popup the window showed before is deleted.
        Nothing happens without such a window. */
    void showInModalBaseWindow (juce::Component* componentInWindow);

    /** Shows this popup as an ordinary modal window of its own (where there is no ModalBaseWindow
        to show it in, as in a host without the editor): on the desktop with a shadow, centred
        over the component given (the main display without one), modal and with the keyboard
        focus. destroy closes it. Nothing happens while a window shows it as its popup. */
    void showAsModalWindow (juce::Component* centreOver = nullptr);

    /** Closes and deletes this popup: the window that shows it deletes it, or, for a popup that
        was not shown in one, it leaves its modal state, leaves the desktop and deletes itself.
        Nothing of the object may be touched after the call. */
    void destroy();

    /** Called just before the popup is deleted by the window that shows it or by destroy, while
        all of the popup still exists: a popup that runs a thread stops it here, so the thread
        never sees a half-destroyed popup. */
    virtual void prepareForDeletion() {}

    /** True once the popup has been shown in a ModalBaseWindow. */
    bool isShownQuasiModally() const noexcept { return isQuasiModal; }

private:
    juce::Component* asComponent() noexcept;

    bool isQuasiModal = false;

    JUCE_DECLARE_NON_COPYABLE (QuasiModalComponent)
};
} // namespace ovra
