#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** The description of a processor class for the documentation: two texts and two lists of
    entries. Created by Processor::createDocumentation and owned by the caller. */
class ProcessorDocumentation
{
public:
    /** One attribute of the class. */
    struct Entry
    {
        int index = -1;
        juce::Identifier id;
        juce::String name;
        juce::String description;
        juce::String additionalInfo;
    };

    virtual ~ProcessorDocumentation() = default;

    juce::String name;
    juce::String description;

    juce::Array<Entry> attributes;
    juce::Array<Entry> chains;

    JUCE_LEAK_DETECTOR (ProcessorDocumentation)
};

} // namespace ovra
