#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace ovra
{

/** Conversions between value trees and script objects (juce::DynamicObject in a juce::var), and the
    compressed text form of a tree: JUCE's binary tree form, zlib-compressed at level 9, as
    juce::MemoryBlock base64 ("size.text", not RFC 4648).

    Each function builds new trees or objects and only reads its input, so any thread may call it
    while nobody changes the input. Wrong input never throws: it gives an invalid or empty tree or
    an empty object. Objects nested deeper than maxDepth (a script object that holds itself, for
    example) end in an empty child there instead of exhausting the stack. */
namespace ValueTreeConverters
{
constexpr int maxDepth = 256;

/** Properties become properties; each child becomes an object stored under its type (children of
    one type overwrite each other, the last wins). */
juce::var convertValueTreeToDynamicObject (const juce::ValueTree& tree);

/** A tree of the given type: object values (arrays included) become children named after the
    property, filled from the value when it is a juce::DynamicObject and empty otherwise; other
    values become properties. A value that is no object gives an empty tree of that type. */
juce::ValueTree convertDynamicObjectToValueTree (const juce::var& object, const juce::Identifier& rootType);

juce::String convertValueTreeToBase64 (const juce::ValueTree& tree);

/** Invalid for text that is not a compressed tree (it passes the engine's bounded tree reader). */
juce::ValueTree convertBase64ToValueTree (const juce::String& text);

juce::var convertBase64ToDynamicObject (const juce::String& text);
juce::String convertDynamicObjectToBase64 (const juce::var& object, const juce::Identifier& rootType);

/** An array gives "ContentProperties" with one child per element; an object gives "Component" with
    its non-array properties, and one child per element of its "childComponents" array; anything
    else gives an invalid tree. */
juce::ValueTree convertContentPropertiesToValueTree (const juce::var& componentList);

/** Sets every property of the tree on the object (through its own setter); nothing when the value
    holds no juce::DynamicObject. */
void copyValueTreePropertiesToDynamicObject (const juce::ValueTree& tree, const juce::var& object);

/** Calls f for the node; when it gives true, visits the children in order, depth first. The first
    false ends the whole walk and is returned; true when every visited node gave true. */
bool forEach (const juce::ValueTree& node, const std::function<bool (juce::ValueTree&)>& f);
} // namespace ValueTreeConverters

} // namespace ovra
