/*
 * Makes the weak-reference link when the object is constructed and cuts it exactly once, in the
 * destructor at the latest.
 */
#include "vq_core/threading/Dispatchable.h"

namespace ovra
{
Dispatchable::Dispatchable()
{
    masterReference.getSharedPointer (this);
}

Dispatchable::~Dispatchable()
{
    if (! unlinked)
        masterReference.clear();
}

void Dispatchable::unlinkWeakReferences() noexcept
{
    if (! unlinked)
    {
        unlinked = true;
        masterReference.clear();
    }
}
} // namespace ovra
