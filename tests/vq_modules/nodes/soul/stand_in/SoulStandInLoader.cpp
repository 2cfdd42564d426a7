// The stand-in loader library of the SOUL node tests: a shared library with the two exports the
// node looks up, whose patches are described by their manifest (SoulStandIn.h). Built in two
// forms: the version the node requires, and one that reports the version before it.

#include "tests/vq_modules/nodes/soul/stand_in/SoulStandIn.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#ifndef OVRA_STAND_IN_VERSION
#define OVRA_STAND_IN_VERSION 4101
#endif

#define STAND_IN_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
using namespace soul::patch;

SoulStandInStats stats;

class Text : public RefCountHelper<String>
{
public:
    explicit Text (std::string t) : text (std::move (t)) {}
    const char* getCharPointer() const override { return text.c_str(); }

    static String* create (const std::string& t)
    {
        auto* s = new Text (t);
        s->addRef();
        return s;
    }

private:
    const std::string text;
};

struct ParameterDescription
{
    std::string id, hidden;
    float minValue = 0.0f, maxValue = 1.0f, step = 0.0f;
};

struct PatchDescription
{
    std::vector<std::uint32_t> inputs, outputs;
    std::vector<ParameterDescription> parameters;
    bool playable = true, givesPlayer = true;
    int renderResult = 0;
};

std::vector<std::uint32_t> readCounts (const std::string& value)
{
    std::vector<std::uint32_t> counts;
    std::stringstream s (value);
    std::string item;

    while (std::getline (s, item, ','))
        if (item.find_first_not_of (" \t") != std::string::npos)
            counts.push_back ((std::uint32_t) std::strtoul (item.c_str(), nullptr, 10));

    return counts;
}

PatchDescription readManifest (VirtualFile& file)
{
    PatchDescription d;
    const auto size = file.getSize();

    if (size <= 0 || size > 65536)
        return d;

    std::string text ((size_t) size, '\0');
    const auto n = file.read (0, text.data(), (std::uint64_t) size);
    text.resize (n > 0 ? (size_t) n : 0);

    std::stringstream lines (text);
    std::string line;

    while (std::getline (lines, line))
    {
        if (! line.empty() && line.back() == '\r')
            line.pop_back();

        const auto colon = line.find (':');

        if (colon == std::string::npos)
            continue;

        const auto key = line.substr (0, colon);
        const auto value = line.substr (colon + 1);

        if (key == "inputs")
            d.inputs = readCounts (value);
        else if (key == "outputs")
            d.outputs = readCounts (value);
        else if (key == "playable")
            d.playable = value.find ("no") == std::string::npos;
        else if (key == "player")
            d.givesPlayer = value.find ("none") == std::string::npos;
        else if (key == "render")
            d.renderResult = std::atoi (value.c_str());
        else if (key == "parameter")
        {
            std::stringstream s (value);
            ParameterDescription p;
            s >> p.id >> p.minValue >> p.maxValue >> p.step;
            std::getline (s, p.hidden);

            const auto first = p.hidden.find_first_not_of (' ');
            p.hidden = first == std::string::npos ? std::string() : p.hidden.substr (first);
            d.parameters.push_back (p);
        }
    }

    return d;
}

class StandInParameter : public RefCountHelper<Parameter>
{
public:
    explicit StandInParameter (const ParameterDescription& d) : hidden (d.hidden)
    {
        name = Text::create (d.id);
        ID = Text::create (d.id);
        unit = Text::create ("");
        minValue = d.minValue;
        maxValue = d.maxValue;
        step = d.step;
        initialValue = d.minValue;
        value.store (d.minValue);
    }

    ~StandInParameter() override
    {
        name->release();
        ID->release();
        unit->release();
    }

    float getValue() const override { return value.load(); }
    void setValue (float v) override { value.store (v); }

    String* getProperty (const char* propertyName) const override
    {
        if (std::string (propertyName) == "hidden" && ! hidden.empty())
            return Text::create (hidden);

        return nullptr;
    }

    std::atomic<float> value { 0.0f };

private:
    const std::string hidden;
};

class Player : public RefCountHelper<PatchPlayer>
{
public:
    Player (const PatchDescription& d, const PlayerConfiguration& c) : description (d), configuration (c)
    {
        for (auto n : d.inputs)
            inputs.push_back ({ Text::create ("in"), n });

        for (auto n : d.outputs)
            outputs.push_back ({ Text::create ("out"), n });

        for (const auto& p : d.parameters)
        {
            auto* o = new StandInParameter (p);
            o->addRef();
            parameters.push_back (o);

            if (p.id == "gain")
                gain = o;
        }

        messages.push_back ({ Text::create ("compiled"), Text::create ("patch"), Text::create ("compiled"), 1, 1, false });
        ++stats.playersAlive;
    }

    ~Player() override
    {
        for (auto& b : inputs)
            b.name->release();

        for (auto& b : outputs)
            b.name->release();

        for (auto* p : parameters)
            p->release();

        for (auto& m : messages)
        {
            m.fullMessage->release();
            m.fileName->release();
            m.description->release();
        }

        --stats.playersAlive;
    }

    Span<CompilationMessage> getCompileMessages() const override { return span (messages); }
    bool isPlayable() const override { return description.playable; }
    bool needsRebuilding (const PlayerConfiguration& c) override { return c.sampleRate != configuration.sampleRate; }
    Span<Bus> getInputBuses() const override { return span (inputs); }
    Span<Bus> getOutputBuses() const override { return span (outputs); }

    Span<Parameter* const> getParameters() const override
    {
        auto* first = reinterpret_cast<Parameter* const*> (parameters.data());
        return { first, first + parameters.size() };
    }

    void reset() override { ++stats.resets; }

    RenderResult render (RenderContext& rc) override
    {
        const int block = stats.renders.fetch_add (1);

        for (std::uint32_t i = 0; i < rc.numMIDIMessagesIn; ++i)
        {
            const int n = stats.numEvents.load();

            if (n < SoulStandInStats::maxEvents)
            {
                stats.events[n] = rc.incomingMIDI[i];
                stats.eventBlocks[n] = block;
                stats.numEvents.store (n + 1);
            }
        }

        if (description.renderResult != 0)
            return (RenderResult) description.renderResult;

        std::uint32_t numIn = 0, numOut = 0;

        for (auto n : description.inputs)
            numIn += n;

        for (auto n : description.outputs)
            numOut += n;

        if (rc.numOutputChannels != numOut || rc.numInputChannels != numIn)
            return wrongNumberOfChannels;

        const float g = gain != nullptr ? gain->getValue() : 1.0f;

        for (std::uint32_t i = 0; i < rc.numFrames; ++i)
        {
            const float in0 = numIn > 0 ? rc.inputChannels[0][i] : 1.0f;

            for (std::uint32_t c = 0; c < numOut; ++c)
            {
                const float in = numIn > 1 ? rc.inputChannels[c][i] : in0;
                rc.outputChannels[c][i] = in * g;
            }
        }

        return ok;
    }

private:
    template <class T>
    static Span<T> span (const std::vector<T>& v)
    {
        auto* first = const_cast<T*> (v.data());
        return { first, first + v.size() };
    }

    const PatchDescription description;
    const PlayerConfiguration configuration;
    std::vector<Bus> inputs, outputs;
    std::vector<StandInParameter*> parameters;
    std::vector<CompilationMessage> messages;
    StandInParameter* gain = nullptr;
};

class Instance : public RefCountHelper<PatchInstance>
{
public:
    explicit Instance (VirtualFile& manifest) : description (readManifest (manifest)) { ++stats.bundles; }

    PatchPlayer* compileNewPlayer (const PlayerConfiguration& c, CompilerCache* cache, void*, void*, DebugMessageHandler* debug) override
    {
        if (auto hook = stats.onCompile.load())
            hook();

        // The compiled code would be cached: learn the size of a stored item, then read it.
        if (cache != nullptr)
        {
            char data[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
            const auto size = cache->readItemFromCache ("stand_in", nullptr, 0);

            if (size == 0)
                cache->storeItemInCache ("stand_in", data, sizeof (data));
            else if (size == sizeof (data) && cache->readItemFromCache ("stand_in", data, sizeof (data)) == size)
                ++stats.cacheItemsRead;
        }

        if (debug != nullptr)
            debug->handleDebugMessage (0, "compiled");

        ++stats.playersCompiled;

        if (! description.givesPlayer)
            return nullptr;

        auto* p = new Player (description, c);
        p->addRef();
        return p;
    }

private:
    const PatchDescription description;
};
} // namespace

STAND_IN_EXPORT int getSOULPatchLibraryVersion()
{
    return OVRA_STAND_IN_VERSION;
}

STAND_IN_EXPORT PatchInstance* createSOULPatchBundle (VirtualFile* manifest, void*)
{
    return manifest != nullptr ? new Instance (*manifest) : nullptr;
}

STAND_IN_EXPORT SoulStandInStats* soulStandInStats()
{
    return &stats;
}
