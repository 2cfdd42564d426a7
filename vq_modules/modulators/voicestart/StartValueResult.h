#pragma once

namespace ovra
{

/** What a voice-start value computation gives its modulator for one note-on: the value and,
    when the computation read a table whose display should move its ruler, the position (0..1) to
    send with the table-index message (-1: nothing to send). Audio thread. */
struct StartValueResult
{
    float value = 1.0f;
    float tablePosition = -1.0f;

    bool hasTablePosition() const noexcept { return tablePosition >= 0.0f; }
};

} // namespace ovra
