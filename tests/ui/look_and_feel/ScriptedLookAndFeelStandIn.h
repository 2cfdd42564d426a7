#pragma once

// A stand-in for the scripting layer's scripted look-and-feel: a creator to register for a test,
// and a look-and-feel that remembers its main controller and counts how many were made and
// destroyed (and on which thread).

#include "ui/look_and_feel/DefaultLookAndFeel.h"
#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace ovra::test
{
struct StandInScriptedLookAndFeel : public GlobalOvraLookAndFeel
{
    explicit StandInScriptedLookAndFeel (MainController& m) : mc (&m)
    {
        ++made;
        madeOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    }

    ~StandInScriptedLookAndFeel() override
    {
        ++destroyed;
        if (onDestroy)
            onDestroy (*this);
    }

    static std::unique_ptr<juce::LookAndFeel> create (MainController& m)
    {
        return std::make_unique<StandInScriptedLookAndFeel> (m);
    }

    static void resetCounts()
    {
        made = destroyed = 0;
        madeOnMessageThread = true;
        onDestroy = nullptr;
    }

    MainController* mc;

    static inline int made = 0, destroyed = 0;
    static inline bool madeOnMessageThread = true;
    static inline std::function<void (StandInScriptedLookAndFeel&)> onDestroy;
};

/** Registers a scripted creator for its lifetime (null: none), then restores the one before. */
struct ScopedScriptedCreator
{
    explicit ScopedScriptedCreator (ScriptedLookAndFeelCreator c = &StandInScriptedLookAndFeel::create)
        : before (setScriptedLookAndFeelCreator (c))
    {
        StandInScriptedLookAndFeel::resetCounts();
    }

    ~ScopedScriptedCreator()
    {
        setScriptedLookAndFeelCreator (before);
        StandInScriptedLookAndFeel::onDestroy = nullptr;
    }

    ScriptedLookAndFeelCreator before;
};

/** What a script's look-and-feel object is to the main controller: a counted object. */
struct StandInScriptObject : public juce::ReferenceCountedObject
{
};
} // namespace ovra::test
