#include "ui/buttons/PathFactory.h"

namespace ovra
{
PathFactory::~PathFactory() = default;

void PathFactory::registerId (const juce::String& id)
{
    ids.addIfNotAlreadyThere (id);
}
} // namespace ovra
