#pragma once

#include "scripting/engine/OvraJavascriptEngine.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace ovra::test
{

/** An engine owner for tests: serves include scripts from a map and records composed messages. */
struct RecordingOwner : public OvraJavascriptEngine::Owner
{
    juce::String getExternalScriptFromCollection (const juce::String& name) override { return scripts[name]; }
    void reportScriptMessage (const juce::String& location, const juce::String& message) override
    {
        messages.add (message);
        locations.add (location);
    }

    std::map<juce::String, juce::String> scripts;
    juce::StringArray messages, locations;
};

/** Runs a script, then evaluates an expression and returns its value. */
inline juce::var run (OvraJavascriptEngine& engine, const juce::String& script, const juce::String& expression)
{
    auto r = engine.execute (script);
    EXPECT_TRUE (r.wasOk()) << script << "\n -> " << r.getErrorMessage();
    juce::Result evalResult = juce::Result::ok();
    auto v = engine.evaluate (expression, &evalResult);
    EXPECT_TRUE (evalResult.wasOk()) << expression << "\n -> " << evalResult.getErrorMessage();
    return v;
}

/** A short text naming the kind of a value, for tables of expected results. */
inline juce::String kindOf (const juce::var& v)
{
    if (v.isVoid()) return "void";
    if (v.isUndefined()) return "undefined";
    if (v.isInt()) return "int";
    if (v.isInt64()) return "int64";
    if (v.isBool()) return "bool";
    if (v.isDouble()) return "double";
    if (v.isString()) return "string";
    if (v.isArray()) return "array";
    return "object";
}

/** kind + ":" + text, or the JSON text for arrays. */
inline juce::String describe (const juce::var& v)
{
    if (v.isArray())
        return "array:" + juce::JSON::toString (v, true);

    if (v.isBool())
        return (bool) v ? "bool:true" : "bool:false";

    if (v.isDouble())
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.17g", (double) v);
        return "double:" + juce::String (text);
    }

    return kindOf (v) + ":" + v.toString();
}

} // namespace ovra::test
