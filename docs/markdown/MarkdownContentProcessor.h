#pragma once

#include "docs/markdown/MarkdownDatabaseHolder.h"
#include "docs/markdown/MarkdownParser.h"

namespace ovra
{
/** The base of every object that owns a private set of link resolvers and image providers which
    its documentation holder hands out (the documentation viewer, the cache updater, the crawler):
    it registers with the holder as a database listener for its whole life and clones its set into
    the parsers it makes. Message thread. */
class MarkdownContentProcessor : public MarkdownDatabaseHolder::DatabaseListener
{
public:
    /** Registers with the holder, which must outlive the processor. */
    explicit MarkdownContentProcessor (MarkdownDatabaseHolder& holder);

    /** Deregisters, then deletes the link resolvers and then the image providers. */
    ~MarkdownContentProcessor() override;

    void databaseWasRebuilt() override {}

    /** Called after the holder has handed out a fresh set of resolvers and providers. */
    virtual void resolversUpdated() {}

    /** The link as this processor would have it; unchanged here. */
    virtual MarkdownLink adjustLink (const MarkdownLink& link) const { return link; }

    /** Deletes every provider and resolver (the holder does this before it hands out a new set). */
    void clearResolvers();

    /** Takes ownership; appended as they come (the holder hands them out in order). */
    void addImageProvider (MarkdownParser::ImageProvider* provider);
    void addLinkResolver (MarkdownParser::LinkResolver* resolver);

    /** Clones of the whole set, bound to the parser, through its registration rules (a clone whose
        id the parser has already is deleted). */
    void cloneResolversInto (MarkdownParser& parser) const;

    MarkdownDatabaseHolder& getHolder() const noexcept { return holder; }

    // Fields in their order.
    juce::OwnedArray<MarkdownParser::ImageProvider> imageProviders;
    juce::OwnedArray<MarkdownParser::LinkResolver> linkResolvers;

protected:
    MarkdownDatabaseHolder& holder;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownContentProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownContentProcessor)
};
} // namespace ovra
