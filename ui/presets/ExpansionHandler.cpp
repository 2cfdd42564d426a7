#include "ui/presets/ExpansionHandler.h"

namespace ovra
{
ExpansionHandler::ExpansionHandler (MainController& m) : mc (m) { juce::ignoreUnused (mc); }

ExpansionHandler::~ExpansionHandler() = default;

Expansion* ExpansionHandler::getExpansionForWildcardReference (const juce::String& reference) const
{
    if (! enabled || ! reference.startsWith ("{EXP::"))
        return nullptr;

    for (auto* e : expansions)
        if (reference.startsWith (e->getWildcard()))
            return e;

    return nullptr;
}
} // namespace ovra
