#pragma once

#include "ui/buttons/PathFactory.h"

#include <array>

namespace ovra
{
/** The icon set "Expansion Pack" of the expansion bar and its popups: "filebased" (a folder
    holding a page: an expansion kept as plain files), "new" (a folder with a plus), "open" (an
    opened folder), "rebuild" (two circling arrows), "undo" and "redo" (a bent arrow each way).
    Every icon is our own path in a 100 x 100 box. Message thread only. */
class ExpansionPathFactory : public PathFactory
{
public:
    static constexpr int numIcons = 6;

    /** The ids in table order. */
    static const std::array<const char*, numIcons>& getIconIds();

    juce::String getId() const override { return "Expansion Pack"; }

    /** The id is matched after the markdown url rule (lower case, blanks become "-"), so "New"
        finds "new". Every id of the table is registered on each call, so after the first one the
        id list holds all six in table order. Unknown ids give an empty path. */
    juce::Path createPath (const juce::String& id) override;

    /** The six ids, in table order. */
    juce::StringArray getOfferedIds() const override;

    JUCE_LEAK_DETECTOR (ExpansionPathFactory)
};
} // namespace ovra
