#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The five colour ids every framework control and scripted component carries. The look-and-feels
    read them through the component's colour lookup (its own colour, its parents', its
    look-and-feel's; an id nobody set reads as opaque black). */
enum ComponentColourIds
{
    backgroundColourId = 0xff123532, ///< fill of dialog buttons and framework panels
    itemColourId = 0xff123533,       ///< "itemColour": top colour of the widget background
    itemColour2Id = 0xff123534,      ///< "itemColour2": bottom colour of the widget background
    outlineColourId = 0xff123535,    ///< "bgColour": outline of the widget background
    textColourId = 0xff123536        ///< "textColour": combo-box text and arrow
};

/** Sets the five ids on a component (transparent black, 0x66333333, 0xfb111111, white at alpha
    0x4c, white) and, with recursive, on all its descendants. Message thread only. */
void setDefaultColours (juce::Component& component, bool recursive);

/** The framework's drawing of filled curves (tables, envelopes, waveforms, filter curves): with
    borders the path is stroked in 0xccd3d3d3 and the bounds outlined in 0x19d3d3d3; the path is
    filled with a vertical gradient from 0x88ffffff to 0x11ffffff and given a white glow (alpha
    0x33 with borders, 0x19 without, radius 5). */
void drawPathWithBorders (juce::Graphics& g, const juce::Path& path, float width, float height, bool withBorders);
} // namespace ovra
