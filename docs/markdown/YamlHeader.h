#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The header block of a page: the keys and values written between two lines of three dashes at
    its top ("keywords", "summary", "icon", ...). A value type; any thread. */
struct YamlHeader
{
    struct Item
    {
        juce::String key;
        juce::StringArray values;
    };

    /** The first value of the first item with the key; empty when there is none. */
    juce::String getFirstValue (const juce::String& key) const
    {
        for (const auto& item : items)
            if (item.key == key)
                return item.values[0];

        return {};
    }

    /** All values of the first "keywords" item; empty without one. */
    juce::StringArray getKeywords() const
    {
        for (const auto& item : items)
            if (item.key == "keywords")
                return item.values;

        return {};
    }

    juce::String getFirstKeyword() const { return getFirstValue ("keywords"); }
    juce::String getIcon() const { return getFirstValue ("icon"); }
    juce::String getSummary() const { return getFirstValue ("summary"); }

    juce::Array<Item> items;
};
} // namespace ovra
