/*
 * Ties an object's place on the main controller's list to its lifetime, and nulls weak references
 * to it at destruction.
 */
#include "vq_core/data/ControlledObject.h"

#include "vq_core/main/MainController.h"

namespace ovra
{

// A null controller leaves the object unregistered, so the destructor can rely on the flag alone.
ControlledObject::ControlledObject (MainController* mc, bool shouldRegister)
    : registered (shouldRegister && mc != nullptr), controller (mc)
{
    if (registered)
        controller->addControlledObject (this);
}

ControlledObject::~ControlledObject()
{
    if (registered)
        controller->removeControlledObject (this);

    masterReference.clear();
}

} // namespace ovra
