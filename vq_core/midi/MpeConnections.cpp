/*
 * Clears the master reference, so weak references to a destroyed listener read null.
 */
#include "vq_core/midi/MpeConnections.h"

namespace ovra
{
MpeListener::~MpeListener() { masterReference.clear(); }
} // namespace ovra
