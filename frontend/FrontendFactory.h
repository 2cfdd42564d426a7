#pragma once

namespace ovra
{
class FrontendProcessor;

/** Builds the plug-in's processor from the product content compiled into the library: unpacks
    the processor tree and the external files, hands over the pool blocks, installs the factory
    user presets and decides from the sample folder whether the engine may run. The caller owns
    the result. A failure while installing or checking is shown as overlay state 8; the processor
    is still returned. Message thread. */
FrontendProcessor* createFrontendProcessorFromEmbeddedData();
} // namespace ovra
