// ovra-product-samples <soundfont.sf2> <output folder>
// Writes the product's sample archive (Orvenilde3Samples.zt1, installed with the plug-in's sample
// installer) and its sample maps (SampleMaps.xml, the form of product/pools/SampleMapResources.xml)
// from a General MIDI SoundFont (the build uses Debian's FluidR3_GM.sf2).
#include "tools/productsamples/ProductSamples.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: ovra-product-samples <soundfont.sf2> <output folder>\n");
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto soundFont = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto folder = cwd.getChildFile (juce::String::fromUTF8 (argv[2]));

    ovra::productsamples::Output output;
    if (const auto r = ovra::productsamples::build (soundFont, folder, output); r.failed())
    {
        std::fprintf (stderr, "ovra-product-samples: %s\n", r.getErrorMessage().toRawUTF8());
        return 1;
    }

    for (const auto& map : output.maps)
        std::printf ("%s: %d samples\n", map["ID"].toString().toRawUTF8(), map.getNumChildren());
    std::printf ("wrote %s (%lld bytes)\n", output.archive.getFullPathName().toRawUTF8(), (long long) output.archive.getSize());
    return 0;
}
