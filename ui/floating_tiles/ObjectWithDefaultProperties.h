#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
/** The base of every object whose settings travel as one JSON object (a juce::var holding a
    juce::DynamicObject): an ordered list of properties, each addressed by its index, with its JSON
    key and its default. Written JSON leaves out what equals its default, read JSON gives every
    missing key its default, and keys outside the list are ignored.

    The base keeps its own storage (a default and a live juce::Value per property); panels, panel
    colours and tile layouts keep theirs elsewhere and override the five virtual operations, which
    every per-index step below goes through. Message thread. */
class ObjectWithDefaultProperties
{
public:
    virtual ~ObjectWithDefaultProperties() = default;

    /** The object as JSON: a new object holding every property the default rule lets through, in
        index order. */
    virtual juce::var toDynamicObject() const;

    /** Sets every live value from the object's key, or from its default where the key is missing
        (a var holding no object resets everything). Listeners of the values are told. */
    virtual void fromDynamicObject (const juce::var& object);

    /** The default of a property; void outside the list. */
    virtual juce::var getDefaultProperty (int index) const;

    virtual int getNumDefaultableProperties() const;

    /** The JSON key of a property; the null identifier outside the list. */
    virtual juce::Identifier getDefaultablePropertyId (int index) const;

    /** Sets the value under the key of that index on the object the var holds (which must hold
        one: the caller's object changes), unless the default rule leaves it out: a value equal to a
        default that is neither void nor undefined is not written, and a key already there stays. */
    void storePropertyInObject (juce::var& object, int index, const juce::var& value,
                                const juce::var& defaultValue = juce::var()) const;

    /** The object's value under the key of that index, or the default of that index when the var
        holds no object or the object lacks the key. */
    juce::var getPropertyWithDefault (const juce::var& object, int index) const;

    /** Whether the default rule writes a value: always for a void or undefined default, otherwise
        only when it differs from the default. */
    static bool differsFromDefault (const juce::var& value, const juce::var& defaultValue);

protected:
    /** Appends a property with its key and default to the base's own storage; its live value
        starts at the default. */
    void addDefaultableProperty (const juce::Identifier& id, const juce::var& defaultValue);

    /** The live value of a property of the base's own storage (index inside the list). */
    juce::Value& getDefaultableValue (int index) { return values.getReference (index); }

private:
    juce::NamedValueSet defaults;
    juce::Array<juce::Value> values;

    JUCE_LEAK_DETECTOR (ObjectWithDefaultProperties)
};
} // namespace ovra
