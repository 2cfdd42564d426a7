#pragma once

#include "devtools/debug/DebugInformation.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/engine/RootObject.h"

namespace ovra
{
/** What the code editor learns of the object a panel's mouse routine receives ("event"): the
    object has no class of its own, so this fixed description lists its properties with their
    types and texts. It holds no state. */
struct ManualEventObject : public ManualDebugObject
{
    juce::Identifier getObjectName() const override { return "event"; }
    juce::Identifier getInstanceName() const override { return "event"; }

    /** The 19 property names in listing order. */
    void getAllConstants (juce::Array<juce::Identifier>& names) const override;

    /** A new entry for one of the event's properties (the caller owns it); null for other names. */
    DebugInformationBase* createChildInformation (const juce::Identifier& childName) const override;

    /** The property names in listing order. */
    static juce::Array<juce::Identifier> getPropertyNames();
};

/** Appends the names of the namespace's inline functions with numParameters parameters (-1: any),
    prefixed with the namespace's id and a full stop unless it is the root namespace. */
void addInlineCallbackNames (int numParameters, const OvraJavascriptEngine::RootObject::JavascriptNamespace& ns,
                             juce::StringArray& names);

/** The engine's callback candidates: the one-parameter inline functions of the root namespace,
    then of each namespace in order. */
juce::StringArray getInlineCallbackCandidates (const OvraJavascriptEngine& engine);
} // namespace ovra
