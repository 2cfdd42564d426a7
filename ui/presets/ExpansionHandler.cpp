/*
 * Finds loaded expansions by exact name or by the wildcard that starts a reference.
 */
#include "ui/presets/ExpansionHandler.h"

namespace ovra
{
ExpansionHandler::ExpansionHandler (MainController& m) : mc (m) { juce::ignoreUnused (mc); }

ExpansionHandler::~ExpansionHandler() = default;

bool ExpansionHandler::setCurrentExpansion (const juce::String& expansionName)
{
    Expansion* found = nullptr;

    for (auto* e : expansions)
    {
        if (e->getName() == expansionName)
        {
            found = e;
            break;
        }
    }

    // Naming the current expansion again, or an unknown name while there is none, changes nothing
    // and returns false.
    if (found == currentExpansion)
        return false;

    currentExpansion = found;
    return true;
}

Expansion* ExpansionHandler::getExpansionForWildcardReference (const juce::String& reference) const
{
    if (! enabled || ! reference.startsWith ("{EXP::"))
        return nullptr;

    // The closing brace in the wildcard keeps "Pad" from matching "{EXP::Pad2}".
    for (auto* e : expansions)
        if (reference.startsWith (e->getWildcard()))
            return e;

    return nullptr;
}
} // namespace ovra
