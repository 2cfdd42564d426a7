#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
class MainController;

/** One loaded expansion: a named content package whose pools a "{EXP::<name>}" reference picks. */
class Expansion
{
public:
    explicit Expansion (const juce::String& expansionName) : name (expansionName) {}

    const juce::String& getName() const noexcept { return name; }
    juce::String getWildcard() const { return "{EXP::" + name + "}"; }

private:
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Expansion)
};

/** The main controller's list of loaded expansions, in load order, and the switch that enables
    them. Expansions are never loaded in this build, so the list stays empty; the handler exists
    so that pool references and the preset load can ask it. Message thread. */
class ExpansionHandler
{
public:
    explicit ExpansionHandler (MainController& mc);
    ~ExpansionHandler();

    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }

    int getNumExpansions() const noexcept { return expansions.size(); }
    Expansion* getExpansion (int index) const noexcept { return expansions[index]; }

    /** The expansion the user works in, or null. */
    Expansion* getCurrentExpansion() const noexcept { return currentExpansion; }

    /** The first loaded expansion with this name becomes the current one; when none has it (an
        empty name included) there is no current expansion. True when that changed anything. */
    bool setCurrentExpansion (const juce::String& expansionName);

    /** The loaded expansion a reference beginning with its wildcard names, or null when
        expansions are off or none matches. */
    Expansion* getExpansionForWildcardReference (const juce::String& reference) const;

private:
    MainController& mc;
    bool enabled = false;
    juce::OwnedArray<Expansion> expansions;
    Expansion* currentExpansion = nullptr; // one of the list, which never shrinks

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionHandler)
};

/** Whether the project runs as a full expansion (its interface is rebuilt after every preset
    load). This build never does. */
struct FullExpansionMode
{
    static bool isEnabled() noexcept { return false; }
};
} // namespace ovra
