#include "pools/ValueTreeConverters.h"

namespace ovra
{
juce::ValueTree ValueTreeConverters::convertDynamicObjectToValueTree (const juce::var& object, const juce::Identifier& type)
{
    juce::ValueTree tree (type);

    if (auto* o = object.getDynamicObject())
    {
        for (const auto& p : o->getProperties())
        {
            if (p.value.getDynamicObject() != nullptr)
                tree.appendChild (convertDynamicObjectToValueTree (p.value, p.name), nullptr);
            else
                tree.setProperty (p.name, p.value, nullptr);
        }
    }

    return tree;
}

juce::var ValueTreeConverters::convertValueTreeToDynamicObject (const juce::ValueTree& tree)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        object->setProperty (name, tree[name]);
    }

    for (const auto& child : tree)
        object->setProperty (child.getType(), convertValueTreeToDynamicObject (child));

    return result;
}
} // namespace ovra
