/*
 * Reaches the expansion handler by a run-time cast, which passes a null handler through as null.
 */
#include "pools/ExpansionFolders.h"

#include "vq_core/main/ExpansionLibrary.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
ExpansionFolders* ExpansionFolders::of (MainController* mc) noexcept
{
    return mc != nullptr ? dynamic_cast<ExpansionFolders*> (mc->getExpansionLibrary()) : nullptr;
}
} // namespace ovra
