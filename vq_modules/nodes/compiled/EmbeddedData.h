#pragma once

// The data that table and seq nodes read from their host processor, written into the class text
// of an exported network and read back by the compiled objects, which have no host: each table
// as its length in samples and its 512 entries, each slider pack as its values, both in JUCE's
// base64 ("size.text"), so the compiled objects read exactly the floats the graph's nodes read.

#include "nodegraph/export/EmbeddedDataUser.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <juce_core/juce_core.h>

namespace vennet::compiled
{
/** The tables of a compiled table node, made from the text the export wrote: one entry per table
    of the host, a missing one (or one that is no sample table) as "-". */
class EmbeddedTables : public ovra::LookupTableProcessor
{
public:
    /** "length:entries" per table, separated by ";"; empty without tables. Message thread. */
    static juce::String write (ovra::LookupTableProcessor* host)
    {
        if (host == nullptr)
            return {};

        juce::StringArray items;

        for (int i = 0; i < host->getNumTables(); ++i)
        {
            if (auto* t = dynamic_cast<ovra::SampleLookupTable*> (host->getTable (i)))
            {
                juce::MemoryBlock entries (t->getReadPointer(), sizeof (float) * (size_t) ovra::SampleLookupTable::tableSize);
                items.add (juce::String (t->getLengthInSamples()) + ":" + entries.toBase64Encoding());
            }
            else
            {
                items.add ("-");
            }
        }

        return items.joinIntoString (";");
    }

    /** Replaces the tables by those of the text; an item that does not read back is a table of
        zeros. Building thread. */
    void restore (const juce::String& text)
    {
        tables.clear();
        juce::StringArray items;
        items.addTokens (text, ";", "");

        for (const auto& item : items)
        {
            if (item == "-")
            {
                tables.add (nullptr);
                continue;
            }

            auto* t = tables.add (new ovra::SampleLookupTable());
            juce::MemoryBlock entries;

            if (entries.fromBase64Encoding (item.fromFirstOccurrenceOf (":", false, false))
                && entries.getSize() == sizeof (float) * (size_t) ovra::SampleLookupTable::tableSize)
                entries.copyTo (t->getWritePointer(), 0, entries.getSize());

            // A table whose length was never set keeps the factor of a new one.
            if (const int length = item.upToFirstOccurrenceOf (":", false, false).getIntValue(); length >= 0)
                t->setLengthInSamples ((double) length);
        }
    }

    ovra::Table* getTable (int index) override { return tables[index]; }
    int getNumTables() const override { return tables.size(); }

private:
    juce::OwnedArray<ovra::SampleLookupTable> tables;
};

/** The slider packs of a compiled seq node, made from the text the export wrote: the values of
    each pack of the host, separated by ";" (a missing pack as "-"). */
class EmbeddedSliderPacks : public ovra::SliderPackProcessor
{
public:
    /** Message thread. */
    static juce::String write (ovra::SliderPackProcessor* host)
    {
        if (host == nullptr)
            return {};

        juce::StringArray items;

        for (int i = 0; i < host->getNumSliderPacks(); ++i)
        {
            const auto* p = host->getSliderPackData (i);
            items.add (p != nullptr ? p->toBase64() : juce::String ("-"));
        }

        return items.joinIntoString (";");
    }

    /** Building thread. */
    void restore (const juce::String& text)
    {
        packs.clear();
        juce::StringArray items;
        items.addTokens (text, ";", "");

        for (const auto& item : items)
        {
            if (item == "-")
            {
                packs.add (nullptr);
                continue;
            }

            packs.add (new ovra::SliderPackData (nullptr, nullptr))->fromBase64 (item);
        }
    }

    ovra::SliderPackData* getSliderPackData (int index) override { return packs[index]; }
    const ovra::SliderPackData* getSliderPackData (int index) const override { return packs[index]; }
    int getNumSliderPacks() const override { return packs.size(); }

private:
    juce::OwnedArray<ovra::SliderPackData> packs;
};
} // namespace vennet::compiled
