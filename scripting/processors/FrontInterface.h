#pragma once

namespace ovra
{
class JavascriptMidiProcessor;
class MainController;

/** The first script MIDI processor of the tree, in the processor iterator's order over the root
    chain (collected under the iterator lock, dead ones skipped), whose interface script made itself
    the front interface; null when there is none. Not on the audio thread. */
JavascriptMidiProcessor* findFrontInterfaceProcessor (MainController& mc);
} // namespace ovra
