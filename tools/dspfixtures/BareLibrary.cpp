// A DSP-module library file without "initialise" and "getModuleList", for the tests of the
// loading codes.

#include "dsp/modules/DspBaseObject.h"

extern "C"
{
__attribute__ ((visibility ("default"))) ovra::DspBaseObject* createDspObject (const char*)
{
    return nullptr;
}

__attribute__ ((visibility ("default"))) void destroyDspObject (ovra::DspBaseObject* object)
{
    delete object;
}
}
