#include "vq_core/data/ControlledObject.h"

namespace ovra
{

ControlledObject::ControlledObject (MainController* mc, bool shouldRegister)
    : registered (shouldRegister && mc != nullptr), controller (mc)
{
}

ControlledObject::~ControlledObject()
{
    masterReference.clear();
}

} // namespace ovra
