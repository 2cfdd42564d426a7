#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace ovra
{
/** A named set of vector icons, each made by id. Every icon set of the interface (processor
    symbols, toolbar and node-editor buttons, browser buttons) derives from it; buttons and
    selectors ask a factory for a path by id and keep the path, not the factory. Message thread
    only. */
class PathFactory
{
public:
    /** The factory's name. */
    virtual juce::String getId() const = 0;

    virtual ~PathFactory();

    /** The icon of that id; an empty path for an id the factory does not know. */
    virtual juce::Path createPath (const juce::String& id) = 0;

    /** The ids the factory offers to a picker; none unless a factory says otherwise. */
    virtual juce::StringArray getOfferedIds() const { return {}; }

    /** Id and description pairs of the icons; none unless a factory says otherwise. */
    virtual juce::StringPairArray getDescriptions() const { return {}; }

    /** Appends an (id, description) pair: the description is the text without surrounding white
        space, the id that in url form (as icon names are looked up). */
    void addDescription (const juce::String& text);

    /** The pairs added so far, in order. */
    const std::vector<std::pair<juce::String, juce::String>>& getDescriptionList() const noexcept { return descriptions; }

    /** The ids a subclass has registered, each once, in the order of registration. */
    const juce::StringArray& getIdList() const noexcept { return ids; }

protected:
    /** Appends the id to the list unless it is there already. */
    void registerId (const juce::String& id);

private:
    juce::StringArray ids;
    std::vector<std::pair<juce::String, juce::String>> descriptions;
};

/** The outline stroked with curved joints and rounded ends, as the icon sets draw their lines. */
juce::Path strokedWithRoundEnds (const juce::Path& outline, float thickness);

/** A path of one straight segment. */
juce::Path lineSegment (float x1, float y1, float x2, float y2);

/** The question mark in a ring that help buttons show, in a 100 x 100 box. */
juce::Path createHelpIconPath();
} // namespace ovra
