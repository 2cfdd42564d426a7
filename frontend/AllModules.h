#pragma once

namespace ovra
{
// Registers the processor types of every module folder with the process-wide module registry, so
// the factory types can create them, the panel types of every panel folder with the content
// factory's registry, so floating tiles can create them, and the pools' key-image loader of the
// on-screen keyboard. Called at start-up before any tree is built (the plug-in's processor and the
// test programs do); idempotent and safe from several plug-in instances at once.
void registerAllModules();
} // namespace ovra
