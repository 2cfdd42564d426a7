/*
 * Turns the font and colour properties of a script component into a JUCE font and component
 * colours. The two functions share no state.
 */
#include "scripting/components/wrappers/WrapperFonts.h"

#include "ui/floating_tiles/ColourFromVar.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"

#include <cmath>

namespace ovra::ScriptCreatedComponentWrappers
{
// The sources are tried in a fixed order, so a custom font registered under an embedded name is
// never reached. A height of 20000 becomes 10000, and an infinite one becomes 13.
juce::Font getFontForScript (const MainController* mc, const juce::String& name, const juce::String& style, float height)
{
    using Face = EmbeddedFonts::Face;

    // The same bounds as the main controller's font names: a height that is no number or far
    // outside them would make every later layout of the control meaningless.
    height = std::isfinite (height) ? juce::jlimit (minimumHeight, maximumHeight, height) : defaultHeight;

    if (name == EmbeddedFonts::oxygenFamily || name == "Default")
        return EmbeddedFonts::getFont (style == "Bold" ? Face::OxygenBold : Face::OxygenRegular, height);

    // The style is ignored here, as it is for custom fonts below, whose typeface already fixes it.
    if (name == EmbeddedFonts::sourceCodeProFamily)
        return EmbeddedFonts::getFont (Face::SourceCodeProRegular, height);

    if (mc != nullptr)
        if (auto typeface = mc->getTypefaceByName (name))
            return juce::Font (typeface).withHeight (height);

    return juce::Font (name, style, height);
}

// Note the crossing: "bgColour" sets the outline colour id, not a background. Colours are copied
// once, so call this again after a change.
void setControlColours (juce::Component& control, const ScriptingApi::Content::ScriptComponent& sc)
{
    using SC = ScriptingApi::Content::ScriptComponent;

    control.setColour (outlineColourId, getColourFromVar (sc.getScriptObjectProperty (SC::bgColour)));
    control.setColour (itemColourId, getColourFromVar (sc.getScriptObjectProperty (SC::itemColour)));
    control.setColour (itemColour2Id, getColourFromVar (sc.getScriptObjectProperty (SC::itemColour2)));
    control.setColour (textColourId, getColourFromVar (sc.getScriptObjectProperty (SC::textColour)));
}
} // namespace ovra::ScriptCreatedComponentWrappers
