#pragma once

#include "scripting/engine/OvraJavascriptEngine.h"

namespace ovra
{

/** One reachability pair found by the cyclic-reference check. */
struct OvraJavascriptEngine::CyclicReferenceCheckBase::Reference
{
    Reference() = default;
    Reference (const juce::var& p, const juce::var& c, const juce::Identifier& pName, const juce::Identifier& cName);

    bool isEmpty() const noexcept;
    bool isCyclic() const;
    bool operator== (const Reference& other) const;

    /** Arrays are identical when they share their storage, other values when they are equal by the
        equality of their kind (objects: the same object). */
    static bool identical (const juce::var& a, const juce::var& b);

    juce::var parent, child;
    juce::Identifier parentName, childName;
    juce::String description;
};

/** The state of one run of the cyclic-reference check. The check runs on a worker thread; the host
    (the dialog that runs it, may be null) receives status texts and can ask it to stop. */
struct OvraJavascriptEngine::CyclicReferenceCheckBase::CycleCheckData
{
    struct Host
    {
        virtual ~Host() = default;
        virtual void setStatusMessage (const juce::String& text) = 0;
        virtual bool threadShouldExit() const = 0;
    };

    static constexpr int maxDepth = 200;

    bool check (const juce::var& value, const juce::Identifier& name);
    bool addReference (const juce::var& parent, const juce::Identifier& parentName, const juce::var& child,
                       const juce::Identifier& childName);
    static bool canHoldReferences (const juce::var& value);

    void setStatus (const juce::String& text) const
    {
        if (dialog != nullptr)
            dialog->setStatusMessage (text);
    }

    bool shouldExit() const { return dialog != nullptr && dialog->threadShouldExit(); }

    double* progress = nullptr;
    Host* dialog = nullptr;
    juce::Array<Reference> references;
    juce::String resultText;
    int numChecked = 0;
    int depth = 0;
    int level = 0;
    bool depthLimitReached = false;
};

} // namespace ovra
