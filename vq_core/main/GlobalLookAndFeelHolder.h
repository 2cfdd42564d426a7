#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace ovra
{
class MainController;

/** The main controller's global look-and-feel: owns it, remembers the components it was given to
    and replaces it when the current script look-and-feel object changes.

    The object changes on whatever thread a script or a preset load runs; look-and-feels and
    components belong to the message thread. So a change only counts up a generation, and the
    replacement runs on the message thread (at once when the change was made there): it makes the
    look-and-feel the generation asks for, hands it to every component that holds the old one,
    then deletes the old one.

    The look-and-feels themselves and the colours that come with them are the interface layer's,
    which installs them once at start-up (setInterfaceLook). */
class GlobalLookAndFeelHolder : private juce::AsyncUpdater
{
public:
    /** What the interface layer makes for the holder. Each may be null: without a default the
        holder draws with JUCE's own look-and-feel, without the scripted creator nothing scripted
        is made and the look-and-feel stays, without the colours a component gets none. Message
        thread. */
    struct InterfaceLook
    {
        std::unique_ptr<juce::LookAndFeel> (*createDefault)() = nullptr;
        std::unique_ptr<juce::LookAndFeel> (*createScripted) (MainController&) = nullptr;
        void (*giveDefaultColours) (juce::Component&) = nullptr;
    };

    /** Installs what holders made from now on use and returns what was installed before. At
        start-up, before any main controller. */
    static InterfaceLook setInterfaceLook (const InterfaceLook& look) noexcept;

    /** Makes the interface layer's default look-and-feel. */
    explicit GlobalLookAndFeelHolder (MainController& mc);
    ~GlobalLookAndFeelHolder() override;

    juce::LookAndFeel& get() const noexcept { return *lookAndFeel; }
    bool isScripted() const noexcept { return scripted; }

    /** Gives c the look-and-feel (when it has another one) and remembers it. Message thread. */
    void giveTo (juce::Component& c);

    /** The current script look-and-feel object changed. Any thread. */
    void scriptLookAndFeelChanged();

private:
    void handleAsyncUpdate() override;

    /** Makes what the current object asks for, if anything changed since the last time. */
    void update();
    void replace (std::unique_ptr<juce::LookAndFeel> replacement, bool isScriptedNow);
    /** Drops the entries of deleted components and repeated entries. */
    void forgetDeadComponents();

    MainController& mc;
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    bool scripted = false;

    std::atomic<juce::uint32> requestedGeneration { 0 };
    juce::uint32 appliedGeneration = 0;

    juce::Array<juce::Component::SafePointer<juce::Component>> components;
    int pruneThreshold = 64;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalLookAndFeelHolder)
};
} // namespace ovra
