#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
/** The mix-in of a top-level window (the plug-in editor) that shows one popup at a time as a
    child of its own, with a drop shadow, instead of opening a window on the desktop. The window
    owns the popup it shows: showing another or clearing it deletes the previous one, and so does
    the window's destruction. A class that derives it is a juce::Component as well. Message
    thread only. */
class ModalBaseWindow
{
public:
    /** The shadow every popup gets: black, radius 20, no offset. */
    static inline const juce::DropShadow defaultShadow { juce::Colours::black, 20, {} };

    ModalBaseWindow() = default;

    /** Deletes the shadow, then the popup. */
    virtual ~ModalBaseWindow();

    /** The rows at the top and at the bottom of the window that a popup is centred without (a
        bar of the window's own that stays usable above or below it). Both are 0: every window of
        the system centres its popups in its whole area; one with such a bar answers its height. */
    virtual int getModalAreaTopInset() const { return 0; }
    virtual int getModalAreaBottomInset() const { return 0; }

    /** The area a popup is centred in: the window's bounds without the two insets (each limited
        to what the window's height leaves). */
    juce::Rectangle<int> getModalArea();

    /** Deletes the current popup and its shadow, takes ownership of the new component (null
        clears), makes it a visible child of the window at its own size and gives it the shadow.
        Showing the component that is shown already only renews its shadow. */
    void setModalComponent (juce::Component* newComponent);

    /** Deletes the popup and its shadow. */
    void clearModalComponent();

    /** The popup shown, or null. */
    juce::Component* getModalComponent() const noexcept { return modalComponent.get(); }
    bool isCurrentlyModal() const noexcept { return modalComponent != nullptr; }

    /** The shadow of the popup shown, or null. */
    juce::DropShadower* getShadower() const noexcept { return shadower.get(); }
    const juce::DropShadow& getShadow() const noexcept { return shadow; }

    /** The window as a component: the object that derives this mix-in. */
    juce::Component* asComponent() noexcept;

    /** The nearest window of this kind at or above c; null when there is none. */
    static ModalBaseWindow* findFor (juce::Component* c) noexcept;

private:
    friend class QuasiModalComponent;

    /** Gives up the popup without deleting it (for a popup that moves to another window). */
    juce::Component* releaseModalComponent() noexcept;

    std::unique_ptr<juce::Component> modalComponent;
    juce::DropShadow shadow = defaultShadow;
    std::unique_ptr<juce::DropShadower> shadower;

    JUCE_DECLARE_NON_COPYABLE (ModalBaseWindow)
};
} // namespace ovra
