#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The owner of a documentation: it tells where its markdown pages lie, so that renderers made for
    it can resolve the links of a page against that folder. So far only its folders live here; the
    database, the content processors and the listeners join it with the documentation browser.
    A renderer keeps a plain pointer to it and is told nothing when it goes: the holder outlives
    the renderers its owner makes. Message thread. */
class MarkdownDatabaseHolder
{
public:
    virtual ~MarkdownDatabaseHolder();

    /** The folder of "content.dat" and "images.dat". */
    virtual juce::File getCachedDocFolder() const = 0;

    /** The folder of the markdown sources. */
    virtual juce::File getDatabaseRootDirectory() const = 0;

    /** The source folder exists as a folder. */
    bool databaseRootDirectoryExists() const;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownDatabaseHolder)
};
} // namespace ovra
