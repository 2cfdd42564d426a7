#pragma once

#include "scripting/components/ScriptFloatingTile.h"
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"

namespace ovra
{
class FloatingTile;

namespace ScriptCreatedComponentWrappers
{
/** Shows a script floating tile as a floating tile of its own (a root without a container), built
    from the JSON description the component keeps of its panel: the panel type of "ContentType",
    the colours, "Font", "FontSize" and the keys of "Data". A change of one of those rebuilds the
    panel; a value the script sets rebuilds it while "updateAfterInit" is on. The tile is not
    opaque: the interface shows through where its panel does not paint.

    Message thread only. */
class FloatingTileWrapper : public ScriptCreatedComponentWrapper
{
public:
    using ScriptFloatingTile = ScriptingApi::Content::ScriptFloatingTile;

    FloatingTileWrapper (ScriptContentComponent* contentComponent, ScriptFloatingTile* tile, int index);

    void updateComponent (int propertyIndex, juce::var newValue) override;
    void updateComponent() override {}
    void updateValue (juce::var newValue) override;

    FloatingTile* getTile() const;

private:
    juce::var getPanelDescription() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingTileWrapper)
};
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
