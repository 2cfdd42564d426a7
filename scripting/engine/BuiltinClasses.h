#pragma once

#include "scripting/engine/ExpressionNodes.h"

namespace ovra
{

/** Methods every value reaches last: "dump" and "clone". */
struct Root::ObjectClass : public juce::DynamicObject
{
    ObjectClass();
    static juce::Identifier getClassName();
};

/** Methods of arrays ("push", "sort", "indexOf" ...), called with the array as `this`. */
struct Root::ArrayClass : public juce::DynamicObject
{
    ArrayClass();
    static juce::Identifier getClassName();
};

/** Methods of texts ("split", "substring", "indexOf" ...), called with the text as `this`. */
struct Root::StringClass : public juce::DynamicObject
{
    StringClass();
    static juce::Identifier getClassName();
};

/** "Math": an API class, so calls and constants are bound to table slots when the script is parsed. */
struct Root::MathClass : public ApiClass
{
    MathClass();
    juce::Identifier getObjectName() const override { return getClassName(); }
    static juce::Identifier getClassName();
};

/** "JSON": "stringify". */
struct Root::JSONClass : public juce::DynamicObject
{
    JSONClass();
    static juce::Identifier getClassName();
    static juce::var stringify (const juce::var::NativeFunctionArgs& a);
};

/** "Integer": "parseInt" (also the root's global "parseInt"). */
struct Root::IntegerClass : public juce::DynamicObject
{
    IntegerClass();
    static juce::Identifier getClassName();
    static juce::var parseInt (const juce::var::NativeFunctionArgs& a);
};

} // namespace ovra
