// A program outside the engine's build: it only needs ovra_engine's include paths and libraries.
#include "vq_core/events/OvraEvent.h"

#include <cstdio>

int main()
{
    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
    std::printf ("note %d\n", e.getNoteNumber());
    return e.getNoteNumber() == 60 ? 0 : 1;
}
