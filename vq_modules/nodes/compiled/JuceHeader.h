#pragma once

// The header a project folder's exported include file starts with: JUCE and everything the
// exported classes compile against. A build of a project's exported nodes puts this folder on its
// include path.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "vq_modules/nodes/compiled/CompiledNodes.h"
