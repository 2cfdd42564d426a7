/*
 * Builds the callback-level and mouse-event property names as new arrays, so a caller may change
 * its copy; reordering the first list would renumber the callback levels.
 */
#include "vq_core/events/MouseCallbackVocabulary.h"

namespace ovra
{
juce::StringArray getCallbackLevelNames()
{
    return { "No Callbacks", "Context Menu", "Clicks Only", "Clicks & Hover", "Clicks, Hover & Dragging", "All Callbacks" };
}

juce::StringArray getMouseEventPropertyNames()
{
    return { "mouseDownX", "mouseDownY", "x", "y", "clicked", "doubleClick", "rightClick", "mouseUp", "drag", "dragX",
             "dragY", "insideDrag", "hover", "result", "itemText", "shiftDown", "cmdDown", "altDown", "ctrlDown" };
}
} // namespace ovra
