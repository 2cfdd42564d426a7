#pragma once

#include <cstddef>

/** The PNG bytes of the look-and-feels' built-in images, compiled into the library from
    ui/look_and_feel/images/ (see ui/CMakeLists.txt). Their addresses key the process-wide image
    cache, so every look-and-feel shares one decoded copy of each. */
namespace ovra::builtin_images
{
extern const unsigned char knobBody[];           // 96 x 12288: 128 knob-body frames of 96 x 96
extern const std::size_t knobBodySize;
extern const unsigned char knobArc[];            // 96 x 12288: 128 value-arc frames
extern const std::size_t knobArcSize;
extern const unsigned char knobArcSegmented[];   // 96 x 12288: 128 segmented value-arc frames
extern const std::size_t knobArcSegmentedSize;
extern const unsigned char toggleStrip[];        // 32 x 64: off above, on below
extern const std::size_t toggleStripSize;
extern const unsigned char barStrip[];           // 170 x 1536: 128 bar frames filling from the left
extern const std::size_t barStripSize;
extern const unsigned char bipolarBarStrip[];    // 170 x 1536: 128 bar frames filling from the centre
extern const std::size_t bipolarBarStripSize;
extern const unsigned char checkOn[];            // 18 x 18: a check mark in a square frame
extern const std::size_t checkOnSize;
extern const unsigned char checkOff[];           // 18 x 18: the empty frame
extern const std::size_t checkOffSize;
extern const unsigned char messageInfo[];        // 74 x 82 each: the four message icons
extern const std::size_t messageInfoSize;
extern const unsigned char messageWarning[];
extern const std::size_t messageWarningSize;
extern const unsigned char messageQuestion[];
extern const std::size_t messageQuestionSize;
extern const unsigned char messageError[];
extern const std::size_t messageErrorSize;
extern const unsigned char closeButton[];        // 48 x 48: the close button of popups
extern const std::size_t closeButtonSize;
extern const unsigned char keyBlackDown[];       // 19 x 92: the on-screen keyboard's pressed black key
extern const std::size_t keyBlackDownSize;
extern const unsigned char keyBlackUp[];         // 20 x 92: its released black key
extern const std::size_t keyBlackUpSize;
extern const unsigned char keyWhiteDown[];       // 27 x 150: its pressed white key
extern const std::size_t keyWhiteDownSize;
extern const unsigned char keyWhiteUp[];         // 27 x 151: its released white key
extern const std::size_t keyWhiteUpSize;
} // namespace ovra::builtin_images
