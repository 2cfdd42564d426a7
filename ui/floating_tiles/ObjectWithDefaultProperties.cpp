/*
 * Turns an indexed list of properties into a JSON object and back, leaving out values that equal
 * their default. Both directions loop over the virtual count and go through the per-index helpers,
 * so a derived class can replace the key, default or count without rewriting the loops. The base's
 * defaults and values share one index.
 */
#include "ui/floating_tiles/ObjectWithDefaultProperties.h"

namespace ovra
{
juce::var ObjectWithDefaultProperties::toDynamicObject() const
{
    juce::var object (new juce::DynamicObject());

    for (int i = 0; i < getNumDefaultableProperties(); ++i)
    {
        // A derived class with its own storage can report more properties than values holds; those
        // read as void here.
        const auto value = juce::isPositiveAndBelow (i, values.size()) ? values.getReference (i).getValue() : juce::var();
        storePropertyInObject (object, i, value, getDefaultProperty (i));
    }

    return object;
}

void ObjectWithDefaultProperties::fromDynamicObject (const juce::var& object)
{
    for (int i = 0; i < getNumDefaultableProperties(); ++i)
        if (juce::isPositiveAndBelow (i, values.size()))
            values.getReference (i).setValue (getPropertyWithDefault (object, i));
}

juce::var ObjectWithDefaultProperties::getDefaultProperty (int index) const
{
    return juce::isPositiveAndBelow (index, defaults.size()) ? *defaults.getVarPointerAt (index) : juce::var();
}

int ObjectWithDefaultProperties::getNumDefaultableProperties() const
{
    return defaults.size();
}

juce::Identifier ObjectWithDefaultProperties::getDefaultablePropertyId (int index) const
{
    return juce::isPositiveAndBelow (index, defaults.size()) ? defaults.getName (index) : juce::Identifier();
}

bool ObjectWithDefaultProperties::differsFromDefault (const juce::var& value, const juce::var& defaultValue)
{
    // With a default of 5, a value of 5 is left out and 6 is written; with a void default even a
    // void value is written.
    return defaultValue.isVoid() || defaultValue.isUndefined() || ! (value == defaultValue);
}

void ObjectWithDefaultProperties::storePropertyInObject (juce::var& object, int index, const juce::var& value,
                                                         const juce::var& defaultValue) const
{
    jassert (object.getDynamicObject() != nullptr);
    const auto id = getDefaultablePropertyId (index);

    if (auto* o = object.getDynamicObject(); o != nullptr && id.isValid() && differsFromDefault (value, defaultValue))
        o->setProperty (id, value);
}

juce::var ObjectWithDefaultProperties::getPropertyWithDefault (const juce::var& object, int index) const
{
    const auto id = getDefaultablePropertyId (index);

    // Tests for the key, not the value: a key holding null counts as present and its null is
    // returned instead of the default.
    if (auto* o = object.getDynamicObject(); o != nullptr && id.isValid() && o->hasProperty (id))
        return o->getProperty (id);

    return getDefaultProperty (index);
}

void ObjectWithDefaultProperties::addDefaultableProperty (const juce::Identifier& id, const juce::var& defaultValue)
{
    // Each key must be added once: set on a known key replaces its default without a new slot,
    // while add always appends.
    defaults.set (id, defaultValue);
    values.add (juce::Value (defaultValue));
}
} // namespace ovra
