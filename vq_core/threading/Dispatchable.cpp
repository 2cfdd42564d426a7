#include "vq_core/threading/Dispatchable.h"

namespace ovra
{
Dispatchable::Dispatchable()
{
    masterReference.getSharedPointer (this);
}

Dispatchable::~Dispatchable()
{
    masterReference.clear();
}
} // namespace ovra
