// Compiled only so that this target owns the precompiled header the project's targets reuse.
