#pragma once

#include "ui/buttons/PathFactory.h"

namespace ovra
{
/** The icon set "FooterFactory": the two symbols of a documentation page's footer buttons, "next"
    (an arrow into a page) and "discussion" (two speech bubbles). Each is our own path in a
    100 x 100 box. Message thread only. */
class FooterPathFactory : public PathFactory
{
public:
    juce::String getId() const override { return "FooterFactory"; }

    /** The name is matched after the markdown url rule (lower case, blanks become "-"), so the
        button texts "Next" and "Discussion" pick the two icons. Both ids are registered on the
        first call; any other name gives an empty path. */
    juce::Path createPath (const juce::String& name) override;

    JUCE_LEAK_DETECTOR (FooterPathFactory)
};
} // namespace ovra
