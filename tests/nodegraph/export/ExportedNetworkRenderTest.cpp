// Exported networks compile and render as the graph does: networks built by a script, written out
// as classes into a project folder by the node export, compiled by g++ through the folder's include
// file against the tree's headers and linked with the engine's libraries into one program, which
// makes each class's node through the folder's factory and renders it on the same input at
// several block sizes. Its output is compared sample by sample with the network's own render.
#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_modules/effects/EffectTestRig.h"

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/parameters/MacroParameter.h"
#include "nodegraph/parameters/NodeParameter.h"
#include "nodegraph/export/NodeExport.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "scripting/processors/ScriptEffects.h"
#include "vq_core/util/ModalDialogs.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace ExportedNetworkRenderTest
{
using namespace ovra;
using namespace ovra::test;

constexpr int numSamples = 4096;
constexpr int preparedBlock = 512;
constexpr double sampleRate = 44100.0;
const int blockSizes[] = { 1, 64, 512 };

struct QuietMessages : public ModalDialogs::Handler
{
    QuietMessages() : scope (*this) {}
    void showMessage (const juce::String&, const juce::String& text, int) override { messages.add (text); }
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::StringArray messages;
    ModalDialogs::ScopedHandler scope;
};

/** Script lines that make a node below parent (a container's variable, or "n" for the root) and
    set parameters of it. */
juce::String node (const juce::String& path, const juce::String& id, const juce::String& parent,
                   std::initializer_list<std::pair<const char*, double>> values = {})
{
    juce::String s;
    s << "const var " << id << " = n.create(\"" << path << "\", \"" << id << "\");\n" << id << ".setParent(" << parent << ", -1);\n";

    for (const auto& [parameter, value] : values)
        s << id << ".getParameterReference(\"" << parameter << "\").setValueAndStoreAsync(" << juce::String (value, 6) << ");\n";

    return s;
}

/** One network per family of node types with a compiled form: each type in a branch of a split
    (a copy of the input each), its first parameter off its default where it has one. */
juce::String filterScript()
{
    juce::String s = node ("container.split", "s", "n");
    int i = 0;

    for (auto* type : { "one_pole", "svf", "svf_eq", "biquad", "ladder", "ring_mod", "moog", "allpass", "linkwitzriley" })
        s << node (juce::String ("filters.") + type, "f" + juce::String (i++), "s", { { "Frequency", 1500.0 + 300.0 * i }, { "Q", 2.5 } });

    return s + node ("filters.fir", "fir", "s") + node ("filters.convolution", "conv", "s");
}

/** Script lines that give a code node its code (one JavaScript string). */
juce::String code (const juce::String& id, const juce::String& text)
{
    return id + ".set(\"Code\", \"" + text.replace ("\n", "\\n") + "\");\n";
}

// Where the language's rules differ from C++'s: floats beyond the int range convert to INT_MIN, a
// wrap holds negative values by floor modulo, Math.max answers 0.0 for -0.0 and 0.0 (the sign
// shows in the infinity 1 / x).
const juce::String rulesCode = "float processSample(float x) { int big = (int)(x * 5.0e9f); int small = (int)(x * 100.0f); wrap<7> w = small; "
                               "float z = Math.max(x * 0.0f, 0.0f); float s = (1.0f / z) > 0.0f ? 0.5f : -0.5f; "
                               "return (float)(big / 1000000000) * 0.01f + (float)(small % 7) * 0.02f + (float)w * 0.03f + s; }\n";

/** A code node that follows the notes it is handed. */
const juce::String pitchCode = "float pitch = 0.0f;\nvoid handleEvent(OvraEvent& e) { pitch = (float)e.getNoteNumber() * 0.01f + (float)e.getVelocity() * 0.001f; }\n"
                               "float processSample(float x) { return x + pitch; }\n";

/** Code nodes of each callback mode for blocks and for frames, with parameters, globals, a span
    indexed by a wrap that steps below 0, Math, prepare and reset. */
juce::String codeNodeScript()
{
    const juce::String onePole = "float state = 0.0f;\nfloat coeff = 0.0f;\nvoid setFreq(double v) { coeff = (float)v; }\n"
                                 "void reset() { state = 0.0f; }\n"
                                 "float processSample(float x) { state = state + coeff * (x - state); return Math.max(state, -0.3f) + Math.abs(x) * 0.125f; }\n";
    const juce::String frameDelay = "span<float, 5> line;\nwrap<5> position;\nfloat mix = 0.0f;\n"
                                    "void setMix(double v) { mix = (float)v; }\n"
                                    "void processFrame(block f) { float d = line[position]; line[position] = f[0]; int next = position; position = next - 2; "
                                    "f[0] = f[0] + d * mix; f[1] = Math.sin(f[1]) * 0.5f; }\n";
    const juce::String channels = "float g = 1.0f;\ndouble rate = 0.0;\nvoid setGain(double v) { g = (float)v; }\nvoid setUnused(double v) {}\n"
                                  "void prepare(double sr, int bs, int ch) { rate = sr; }\n"
                                  "void processChannel(block b, int c) { for (auto& s : b) { s = Math.range(s * g, -0.4f, 0.45f) * (float)(c + 1) + (float)(rate * 0.000001); } }\n"
                                  "void processFrame(block f) { f[0] = f[0] * g + 0.125f; }\n";

    return node ("core.jit", "rules", "n") + code ("rules", rulesCode) + node ("core.jit", "sp", "n") + code ("sp", onePole) + "sp.getParameterReference(\"Freq\").setValueAndStoreAsync(0.3);\n"
           + node ("core.jit", "fd", "n") + code ("fd", frameDelay) + "fd.getParameterReference(\"Mix\").setValueAndStoreAsync(0.6);\n"
           + node ("core.jit", "ch", "n") + code ("ch", channels) + "ch.getParameterReference(\"Gain\").setValueAndStoreAsync(0.8);\n"
           + node ("container.frame2_block", "fr", "n") + node ("core.jit", "fch", "fr") + code ("fch", channels)
           + "fch.getParameterReference(\"Gain\").setValueAndStoreAsync(0.7);\n" + node ("core.jit", "fsp", "fr") + code ("fsp", onePole)
           + "fsp.getParameterReference(\"Freq\").setValueAndStoreAsync(0.9);\n" + node ("core.jit", "fbi", "fr")
           + code ("fbi", "void processChannel(block b, int c) { for (auto& s : b) { s = s * (float)(c + 1) - 0.25f; } }\n");
}

/** One place written and read through two names: an element with itself on the right of a
    compound assignment, a compare after a compound assignment in one expression, an element
    written before a reference loop over its span and read after it (sample mode); nested
    reference loops over a span of spans, a dyn view walked around a loop over its span, an
    inlined function writing the loop's element (frame mode). The operators C++ computes otherwise
    (a float remainder, an int division by a variable) refuse the export instead
    (JitNodeExport.OperationsWithoutTheSameCppResultRefuseTheExport). pitch follows the notes, so
    that the voices of the polyphonic case differ. */
const juce::String aliasSampleCode = "span<float, 4> s = { 0.25f, 0.5f, 0.75f, 1.0f };\nspan<float, 5> b;\nwrap<5> i;\nfloat g = 0.75f;\nfloat pitch = 0.0f;\n"
                                     "void setG(double v) { g = (float)v; }\n"
                                     "void handleEvent(OvraEvent& e) { pitch = (float)e.getNoteNumber() * 0.01f; }\n"
                                     "float processSample(float x) {\n"
                                     "  s[0] += s[0] * 0.25f; s[0] = s[0] * 0.5f + x; s[1] -= s[1] * x; s[3] *= s[3];\n"
                                     "  s[2] += x; float r = s[2] + (s[2] > 0.5f ? 0.125f : -0.125f); s[2] *= 0.5f;\n"
                                     "  b[i] -= x * 0.5f; for (auto& v : b) { v *= g; } r += b[i]; i += 1;\n"
                                     "  return r + s[0] * 0.125f + s[1] + s[3] + pitch; }\n";
const juce::String aliasFrameCode = "span<span<float, 3>, 2> m;\nspan<float, 4> line;\ndyn<float> view = line;\n"
                                    "void bump(float& v, float k) { v = v * 0.5f + k; }\n"
                                    "void processFrame(block f) {\n"
                                    "  for (auto& row : m) { for (auto& v : row) { v = v * 0.5f + row[0] * 0.25f + f[0] * 0.125f; } }\n"
                                    "  float t = 0.0f; for (auto& x : view) { for (auto& y : line) { y += x * 0.125f; } t += x; }\n"
                                    "  for (auto& v : line) { bump(v, f[1] * 0.25f); }\n"
                                    "  f[0] = f[0] + m[0][1] + m[1][2] + t * 0.25f; f[1] = f[1] * 0.5f + line[2] + (float)view.size() * 0.0625f; }\n";

const juce::String typeScripts[] = {
    node ("container.split", "s", "n") + node ("core.ramp", "rp", "s", { { "PeriodTime", 30.0 } })
        + node ("core.ramp_envelope", "re", "s", { { "Gate", 1.0 }, { "Ramp Time", 40.0 } })
        + node ("core.smoother", "sm", "s", { { "SmoothingTime", 80.0 } }) + node ("core.fix_delay", "fd", "s")
        + node ("core.fm", "fm", "s", { { "Frequency", 330.0 } }) + node ("core.mono2stereo", "ms", "s")
        + node ("core.tempo_sync", "ts", "s", { { "Multiplier", 3.0 } }) + node ("core.peak", "pk", "s")
        + node ("core.oscillator", "os", "s", { { "Mode", 2.0 }, { "Frequency", 99.0 } }),
    node ("container.split", "s", "n") + node ("math.mul", "a1", "s", { { "Value", 0.7 } })
        + node ("math.add", "a2", "s", { { "Value", 0.3 } }) + node ("math.sub", "a3", "s", { { "Value", 0.2 } })
        + node ("math.div", "a4", "s", { { "Value", 0.9 } }) + node ("math.tanh", "a5", "s", { { "Value", 0.6 } })
        + node ("math.clip", "a6", "s", { { "Value", 0.4 } }) + node ("math.clear", "a7", "s")
        + node ("math.sin", "a8", "s") + node ("math.pi", "a9", "s") + node ("math.sig2mod", "a10", "s")
        + node ("math.square", "a11", "s") + node ("container.chain", "positive", "s") + node ("math.abs", "a12", "positive")
        + node ("math.sqrt", "a13", "positive") + node ("math.pow", "a14", "positive", { { "Value", 0.5 } }),
    node ("container.split", "s", "n") + node ("fx.sampleandhold", "sh", "s", { { "Counter", 7.0 } })
        + node ("fx.bitcrush", "bc", "s", { { "Bit Depth", 6.0 } }) + node ("fx.haas", "hs", "s", { { "Position", 0.3 } })
        + node ("fx.phase_delay", "pd", "s", { { "Frequency", 700.0 } }) + node ("fx.reverb", "rv", "s")
        + node ("dynamics.gate", "gt", "s") + node ("dynamics.comp", "cp", "s") + node ("dynamics.limiter", "lm", "s")
        + node ("dynamics.envelope_follower", "ef", "s") + node ("routing.ms_encode", "me", "s")
        + node ("routing.ms_decode", "md", "s"),
};

/** One network as a script author builds it: the script's onInit after the network "n" exists.
    The network's ID is its case name (the exported class is named after it). */
struct Case
{
    const char* name;
    juce::String script;
    /** What the editor adds after the script (container parameters and their connections). */
    std::function<void (vennet::DspNetwork&)> edit = {};
    /** Built in a polyphonic script effect; its voices render interleaved, each with notes of
        its own (voiceNotes). */
    bool polyphonic = false;
    /** Rendered with the notes of noteEvents. */
    bool withEvents = false;
    /** The ID of the one node exported on its own (a code node's own class); null: the root
        network. Its parameters keep their defaults in the compiled program. */
    const char* exportedNode = nullptr;
};

/** Notes at fixed positions of the rendered stretch: (position, note on, note number). */
struct Note
{
    int position;
    bool on;
    int number;
};

const Note notes[] = { { 700, true, 69 }, { 2500, false, 69 }, { 3001, true, 76 }, { 3900, true, 57 } };

ovra::OvraEvent noteEvent (const Note& n, int timestamp)
{
    ovra::OvraEvent e (n.on ? ovra::OvraEvent::Type::NoteOn : ovra::OvraEvent::Type::NoteOff, (juce::uint8) n.number, 100, 1);
    e.setTimestamp (timestamp);
    return e;
}

/** A polyphonic network's rendered voices: each starts (a reset, then its note on) and ends at
    notes of its own, and all render block by block in turn, on a thread other than the message
    thread, as a synthesiser's voices render. */
constexpr int numRenderedVoices = 3;

const Note voiceNotes[numRenderedVoices][2] = { { { 300, true, 60 }, { 2500, false, 60 } },
                                                 { { 1200, true, 64 }, { 2800, false, 64 } },
                                                 { { 2100, true, 67 }, { 3100, false, 67 } } };

/** The voice notes as a C++ table for the rendering program: { position, on, number }. */
juce::String voiceNoteSource()
{
    juce::StringArray voices;

    for (const auto& v : voiceNotes)
    {
        juce::StringArray entries;

        for (const auto& n : v)
            entries.add ("{ " + juce::String (n.position) + ", " + (n.on ? "true" : "false") + ", " + juce::String (n.number) + " }");

        voices.add ("{ " + entries.joinIntoString (", ") + " }");
    }

    return "struct VoiceNote { int position; bool on; int number; };\nconst VoiceNote voiceNotes[" + juce::String (numRenderedVoices)
           + "][2] = { " + voices.joinIntoString (", ") + " };\n";
}

/** The same block's events as C++ for the rendering program. */
juce::String eventListSource()
{
    juce::String s;

    for (const auto& n : notes)
        s << "    if (" << n.position << " >= start && " << n.position << " < start + n) { ovra::OvraEvent e (ovra::OvraEvent::Type::"
          << (n.on ? "NoteOn" : "NoteOff") << ", " << n.number << ", 100, 1); e.setTimestamp (" << n.position << " - start); b.addEvent (e); }\n";

    return s;
}

/** A container parameter as the editor adds it, with its range, then set to the value (as a
    knob sets it, which reaches its targets; a connection made later gets it with the next set). */
vennet::NodeContainer::MacroParameter& addMacro (vennet::DspNetwork& n, const juce::String& id, juce::NormalisableRange<double> range,
                                                 double value)
{
    using namespace vennet;
    auto root = n.getRootNode()->getValueTree();
    juce::ValueTree p (PropertyIds::Parameter);
    storeRangeInTree (p, range, nullptr);
    p.setProperty (PropertyIds::ID, id, nullptr);
    p.setProperty (PropertyIds::Value, value, nullptr);
    root.getOrCreateChildWithName (PropertyIds::Parameters, nullptr).appendChild (p, nullptr);
    auto* node = n.getRootNode();
    return *dynamic_cast<NodeContainer::MacroParameter*> (node->getParameter (node->getNumParameters() - 1));
}

/** A connection of the parameter to a node's parameter, with the target range, operation and
    converter. */
void connect (vennet::NodeContainer::MacroParameter& m, const juce::String& nodeId, const juce::String& parameterId,
              juce::NormalisableRange<double> range, const juce::String& opType = "SetValue", const juce::String& converter = "Identity")
{
    using namespace vennet;
    juce::ValueTree c (PropertyIds::Connection);
    c.setProperty (PropertyIds::NodeId, nodeId, nullptr);
    c.setProperty (PropertyIds::ParameterId, parameterId, nullptr);
    c.setProperty (PropertyIds::Converter, converter, nullptr);
    c.setProperty (PropertyIds::OpType, opType, nullptr);
    storeRangeInTree (c, range, nullptr);
    m.getOrCreateConnectionTree().appendChild (c, nullptr);
}

// Parameter values are off their defaults throughout, so that a value the class text drops or
// misplaces shows in the output.
const Case cases[] = {
    { "gain_only", "const var g = n.create(\"core.gain\", \"g\");\n"
                   "g.setParent(n, -1);\n"
                   "g.getParameterReference(\"Gain\").setValueAndStoreAsync(-7.5);\n" },
    { "nested_chains", "const var c = n.create(\"container.chain\", \"inner\");\n"
                       "c.setParent(n, -1);\n"
                       "const var a = n.create(\"math.mul\", \"m\");\n"
                       "a.setParent(c, -1);\n"
                       "a.getParameterReference(\"Value\").setValueAndStoreAsync(0.6);\n"
                       "const var b = n.create(\"math.add\", \"ad\");\n"
                       "b.setParent(c, -1);\n"
                       "b.getParameterReference(\"Value\").setValueAndStoreAsync(0.125);\n"
                       "const var g = n.create(\"core.gain\", \"g\");\n"
                       "g.setParent(n, -1);\n"
                       "g.getParameterReference(\"Gain\").setValueAndStoreAsync(-3.0);\n" },
    { "split_sum", "const var s = n.create(\"container.split\", \"s\");\n"
                   "s.setParent(n, -1);\n"
                   "const var g1 = n.create(\"core.gain\", \"g1\");\n"
                   "g1.setParent(s, -1);\n"
                   "g1.getParameterReference(\"Gain\").setValueAndStoreAsync(-12.0);\n"
                   "const var o = n.create(\"core.oscillator\", \"o\");\n"
                   "o.setParent(s, -1);\n"
                   "o.getParameterReference(\"Frequency\").setValueAndStoreAsync(1234.5);\n"
                   "const var t = n.create(\"math.tanh\", \"t\");\n"
                   "t.setParent(s, -1);\n"
                   "t.getParameterReference(\"Value\").setValueAndStoreAsync(0.8);\n" },
    // A split leaves out the branches that are bypassed, for good or by a parameter.
    { "split_bypassed",
      node ("container.split", "s", "n") + node ("core.gain", "g", "s", { { "Gain", -6.0 } }) + node ("math.mul", "off", "s", { { "Value", 0.5 } })
          + "off.setBypassed(true);\n" + node ("math.mul", "switched", "s", { { "Value", 0.25 } })
          + node ("core.oscillator", "o", "s", { { "Frequency", 550.0 } }),
      [] (vennet::DspNetwork& n)
      {
          addMacro (n, "Off", { 0.0, 1.0, 1.0, 1.0 }, 0.0);
          n.findNode ("switched")->connectToBypass (vennet::createConnectionDragDescription (n.getRootNode()->readId(), "Off", false));
      } },
    { "multi_channels", "const var m = n.create(\"container.multi\", \"mc\");\n"
                        "m.setParent(n, -1);\n"
                        "const var l = n.create(\"core.gain\", \"left\");\n"
                        "l.setParent(m, -1);\n"
                        "l.getParameterReference(\"Gain\").setValueAndStoreAsync(-20.0);\n"
                        "const var r = n.create(\"math.mul\", \"right\");\n"
                        "r.setParent(m, -1);\n"
                        "r.getParameterReference(\"Value\").setValueAndStoreAsync(0.3);\n" },
    { "modulated", "const var mc = n.create(\"container.modchain\", \"control\");\n"
                   "mc.setParent(n, -1);\n"
                   "const var o = n.create(\"core.oscillator\", \"lfo\");\n"
                   "o.setParent(mc, -1);\n"
                   "o.getParameterReference(\"Frequency\").setValueAndStoreAsync(30.0);\n"
                   "const var p = n.create(\"core.peak\", \"pk\");\n"
                   "p.setParent(mc, -1);\n"
                   "const var g = n.create(\"core.gain\", \"g\");\n"
                   "g.setParent(n, -1);\n"
                   "g.getParameterReference(\"Smoothing\").setValueAndStoreAsync(5.0);\n"
                   "g.getParameterReference(\"Gain\").addConnectionFrom(\"pk\");\n" },
    // The graph's targets write the multiplier and the offset: the exported class does the same.
    { "modulatedops", "const var mc = n.create(\"container.modchain\", \"control\");\n"
                      "mc.setParent(n, -1);\n"
                      "const var o = n.create(\"core.oscillator\", \"lfo\");\n"
                      "o.setParent(mc, -1);\n"
                      "o.getParameterReference(\"Frequency\").setValueAndStoreAsync(30.0);\n"
                      "const var p = n.create(\"core.peak\", \"pk\");\n"
                      "p.setParent(mc, -1);\n"
                      "const var m = n.create(\"math.mul\", \"m\");\n"
                      "m.setParent(n, -1);\n"
                      "m.getParameterReference(\"Value\").setValueAndStoreAsync(0.8);\n"
                      "const var g = n.create(\"core.gain\", \"g\");\n"
                      "g.setParent(n, -1);\n"
                      "g.getParameterReference(\"Smoothing\").setValueAndStoreAsync(0.0);\n"
                      "g.getParameterReference(\"Gain\").setValueAndStoreAsync(-20.0);\n"
                      "const var tm = m.getParameterReference(\"Value\").addConnectionFrom(\"pk\");\n"
                      "tm.set(\"OpType\", \"Multiply\");\n"
                      "const var tg = g.getParameterReference(\"Gain\").addConnectionFrom(\"pk\");\n"
                      "tg.set(\"OpType\", \"Add\");\n"
                      "tg.set(\"MinValue\", 0.0);\n"
                      "tg.set(\"MaxValue\", 12.0);\n" },
    { "matrix", node ("routing.matrix", "mx", "n") + node ("math.mul", "after", "n", { { "Value", 0.5 } }) },
    // Add and Multiply on one target, from sources and from macros, behind a matrix: the class
    // combines them as the graph does, the offset moving the value before the multiplier scales it.
    { "bothops",
      node ("routing.matrix", "mx", "n") + "const var mc = n.create(\"container.modchain\", \"control\");\n"
          "mc.setParent(n, -1);\n"
          + node ("core.oscillator", "lfo", "mc", { { "Frequency", 30.0 } }) + node ("core.peak", "pm", "mc") + node ("core.peak", "pa", "mc")
          + node ("core.gain", "g", "n", { { "Gain", -20.0 }, { "Smoothing", 0.0 } }) + node ("math.mul", "m", "n", { { "Value", 0.8 } })
          + "const var tm = g.getParameterReference(\"Gain\").addConnectionFrom(\"pm\");\n"
            "tm.set(\"OpType\", \"Multiply\");\n"
            "tm.set(\"MinValue\", 0.5);\n"
            "tm.set(\"MaxValue\", 1.0);\n"
            "const var ta = g.getParameterReference(\"Gain\").addConnectionFrom(\"pa\");\n"
            "ta.set(\"OpType\", \"Add\");\n"
            "ta.set(\"MinValue\", 0.0);\n"
            "ta.set(\"MaxValue\", 12.0);\n",
      [] (vennet::DspNetwork& n)
      {
          auto& scale = addMacro (n, "Scale", { 0.0, 1.0, 0.01, 1.0 }, 0.75);
          connect (scale, "m", "Value", { 0.25, 1.0, 0.01, 1.0 }, "Multiply");
          auto& shift = addMacro (n, "Shift", { 0.0, 1.0, 0.01, 1.0 }, 0.5);
          connect (shift, "m", "Value", { 0.0, 0.5, 0.01, 1.0 }, "Add");
      } },
    { "bypassed", "const var g = n.create(\"core.gain\", \"off\");\n"
                  "g.setParent(n, -1);\n"
                  "g.getParameterReference(\"Gain\").setValueAndStoreAsync(-40.0);\n"
                  "g.setBypassed(true);\n"
                  "const var c = n.create(\"fx.bitcrush\", \"crush\");\n"
                  "c.setParent(n, -1);\n"
                  "c.getParameterReference(\"Bit Depth\").setValueAndStoreAsync(5.0);\n" },
    { "macros",
      node ("core.oscillator", "osc", "n", { { "Frequency", 440.0 } }) + node ("core.gain", "g1", "n") + node ("core.gain", "g2", "n")
          + node ("fx.bitcrush", "crush", "n", { { "Bit Depth", 4.5 } }) + node ("math.mul", "half", "n", { { "Value", 0.5 } }),
      [] (vennet::DspNetwork& n)
      {
          auto& level = addMacro (n, "Level", { -30.0, 0.0, 0.1, 1.0 }, -9.0);
          connect (level, "g1", "Gain", { -30.0, 0.0, 0.1, 1.0 });
          auto& pitch = addMacro (n, "Pitch", { 100.0, 1000.0, 1.0, 1.0 }, 250.0);
          connect (pitch, "osc", "Frequency", { 100.0, 1000.0, 1.0, 1.0 });
          auto& depth = addMacro (n, "Depth", { 0.0, 1.0, 0.01, 1.0 }, 0.5);
          connect (depth, "osc", "Frequency", { 0.0, 1.0, 0.01, 1.0 }, "Multiply");
          auto& mix = addMacro (n, "Mix", { 0.0, 1.0, 0.01, 1.0 }, 0.25);
          connect (mix, "g2", "Gain", { 0.0, 1.0, 0.01, 1.0 }, "SetValue", "Gain2Decibel");
          addMacro (n, "Off", { 0.0, 1.0, 1.0, 1.0 }, 1.0);
          n.findNode ("crush")->connectToBypass (vennet::createConnectionDragDescription (n.getRootNode()->readId(), "Off", false));
      } },
    { "blocks",
      node ("container.fix32_block", "f32", "n") + node ("core.gain", "fg", "f32", { { "Gain", -4.0 }, { "Smoothing", 3.0 } })
          + node ("core.oscillator", "fo", "f32", { { "Frequency", 220.0 } }) + node ("container.frame2_block", "fr2", "n")
          + node ("math.tanh", "ft", "fr2", { { "Value", 0.9 } }) + node ("core.gain", "frg", "fr2", { { "Gain", -2.0 } })
          + node ("container.frame1_block", "fr1", "n") + node ("fx.sampleandhold", "fsh", "fr1", { { "Counter", 3.0 } })
          + node ("container.framex_block", "frx", "n") + node ("math.mul", "fm", "frx", { { "Value", 0.8 } })
          + node ("container.midichain", "mid", "n") + node ("math.add", "ma", "mid", { { "Value", 0.05 } }) },
    { "oversampled",
      node ("container.oversample4x", "os4", "n") + node ("math.tanh", "ot", "os4", { { "Value", 0.9 } })
          + node ("core.gain", "og", "os4", { { "Gain", -1.5 } }) + node ("container.oversample2x", "os2", "n")
          + node ("fx.bitcrush", "ob", "os2", { { "Bit Depth", 8.0 } }) },
    { "expression",
      node ("core.simple_jit", "ex", "n") + "ex.set(\"Code\", \"input * 0.5 + 0.1\");\n" + node ("core.file_player", "fp", "n") },
    { "frames",
      node ("container.frame2_block", "fr", "n") + node ("container.split", "fs", "fr") + node ("core.gain", "fsg", "fs", { { "Gain", -5.0 } })
          + node ("math.mul", "fsm", "fs", { { "Value", 0.4 } }) + node ("container.multi", "fm", "fr")
          + node ("math.mul", "fml", "fm", { { "Value", 0.9 } }) + node ("math.add", "fmr", "fm", { { "Value", 0.1 } })
          + node ("container.modchain", "fmc", "fr") + node ("core.oscillator", "fo", "fmc", { { "Frequency", 40.0 } })
          + node ("core.peak", "fp", "fmc") + node ("core.gain", "fg", "fr", { { "Smoothing", 0.0 } })
          + "fg.getParameterReference(\"Gain\").addConnectionFrom(\"fp\");\n" },
    // The seq keeps a step per voice; the send and receive are one object for every voice, so a
    // voice hears what the voice before it sent.
    { "voices",
      "const var p0 = Engine.createAndRegisterSliderPackData(0);\nfor (i = 0; i < 16; i++) p0.setValue(i, 0.9 - 0.05 * i);\n"
          + node ("core.gain", "g", "n", { { "Gain", -6.0 } }) + node ("container.split", "s", "n")
          + node ("core.oscillator", "o", "s", { { "Frequency", 880.0 } }) + node ("math.mul", "m", "s", { { "Value", 0.7 } })
          + node ("core.seq", "sq", "s") + node ("routing.send", "tx", "n") + "tx.set(\"Connection\", \"rx\");\n"
          + node ("fx.bitcrush", "bc", "n", { { "Bit Depth", 7.0 } }) + node ("routing.receive", "rx", "n", { { "Feedback", 0.5 } }),
      {},
      true },
    // Each voice follows its own notes: oscillator and envelope take them, the code node and the
    // smoother keep one state per voice.
    { "poly_notes",
      node ("core.oscillator", "o", "n", { { "Frequency", 100.0 } }) + "o.set(\"UseMidi\", true);\n"
          + node ("core.ramp_envelope", "env", "n", { { "Ramp Time", 20.0 } }) + "env.set(\"UseMidi\", true);\n"
          + node ("core.jit", "lp", "n")
          + code ("lp", "float state = 0.0f;\nfloat coeff = 0.0f;\nvoid setFreq(double v) { coeff = (float)v; }\nvoid reset() { state = 0.0f; }\n"
                        "float processSample(float x) { state = state + coeff * (x - state); return state; }\n")
          + "lp.getParameterReference(\"Freq\").setValueAndStoreAsync(0.2);\n" + node ("core.jit", "pitch", "n") + code ("pitch", pitchCode)
          + node ("core.smoother", "sm", "n", { { "SmoothingTime", 30.0 } })
          + node ("core.gain", "g", "n", { { "Gain", -4.0 } }),
      {},
      true },
    { "notes",
      node ("container.midichain", "mc", "n") + node ("core.oscillator", "o", "mc", { { "Frequency", 100.0 } })
          + "o.set(\"UseMidi\", true);\n" + node ("core.ramp_envelope", "env", "mc", { { "Ramp Time", 30.0 } })
          + "env.set(\"UseMidi\", true);\n" + node ("core.jit", "pitch", "mc") + code ("pitch", pitchCode)
          + node ("core.gain", "g", "n", { { "Gain", -3.0 } }) + "g.set(\"UseResetValue\", true);\n"
          + "g.set(\"ResetValue\", 0.25);\n",
      {},
      false,
      true },
    { "bypassed_containers",
      node ("container.chain", "dynamic", "n") + node ("core.gain", "dg", "dynamic", { { "Gain", -24.0 } })
          + node ("container.split", "offsplit", "n") + node ("math.mul", "om", "offsplit", { { "Value", 0.1 } })
          + "offsplit.setBypassed(true);\n" + node ("math.mul", "after", "n", { { "Value", 0.75 } }),
      [] (vennet::DspNetwork& n)
      {
          // 0 is outside the connection's range 0.5 to 1.1: the chain is bypassed.
          addMacro (n, "Off", { 0.0, 1.0, 1.0, 1.0 }, 0.0);
          n.findNode ("dynamic")->connectToBypass (vennet::createConnectionDragDescription (n.getRootNode()->readId(), "Off", false));
      } },
    // A receive before its send hears the block before (feedback), one after it the same block;
    // in a frame container the pair goes through the frame slot. The sends name their receives
    // by ID, one of them before its receive exists.
    { "send_receive",
      node ("routing.send", "tx0", "n") + "tx0.set(\"Connection\", \"rx1\");\n"
          + node ("routing.receive", "rx0", "n", { { "Feedback", 0.4 } }) + node ("core.gain", "g", "n", { { "Gain", -6.0 } })
          + node ("routing.send", "tx1", "n") + "tx1.set(\"Connection\", \"rx0\");\n" + node ("math.mul", "m", "n", { { "Value", 0.5 } })
          + node ("routing.receive", "rx1", "n", { { "Feedback", 0.7 } }) + "rx1.set(\"AddToSignal\", false);\n"
          + node ("container.frame2_block", "fr", "n") + node ("routing.send", "tx2", "fr") + "tx2.set(\"Connection\", \"rx2\");\n"
          + node ("math.tanh", "ft", "fr", { { "Value", 0.8 } }) + node ("routing.receive", "rx2", "fr", { { "Feedback", 0.3 } }) },
    // The tables and slider packs of the script processor: the class carries copies of them.
    { "tables",
      "const var t0 = Engine.createAndRegisterTableData(0);\nt0.addTablePoint(0.3, 0.9);\n"
      "const var t1 = Engine.createAndRegisterTableData(1);\nt1.addTablePoint(0.6, 0.15);\n"
      "const var p0 = Engine.createAndRegisterSliderPackData(0);\n"
      "const var p1 = Engine.createAndRegisterSliderPackData(1);\nfor (i = 0; i < 16; i++) p1.setValue(i, 0.05 * i - 0.3);\n"
          + node ("container.split", "s", "n") + node ("core.table", "tb0", "s") + node ("core.table", "tb1", "s", { { "TableIndex", 1.0 } })
          + node ("core.seq", "sq0", "s") + node ("core.seq", "sq1", "s", { { "SliderPack", 1.0 } }) + node ("container.modchain", "mc", "s")
          + node ("core.oscillator", "lfo", "mc", { { "Frequency", 30.0 } }) + node ("core.table", "tb2", "mc", { { "TableIndex", 1.0 } })
          + node ("core.gain", "g", "n") + "g.getParameterReference(\"Gain\").addConnectionFrom(\"tb2\");\n"
          + node ("container.frame1_block", "fr", "n") + node ("core.seq", "sq2", "fr", { { "SliderPack", 1.0 } }) },
    { "code_nodes", codeNodeScript() },
    // A code node exported on its own is a node type of its own; its parameters keep their
    // defaults (these codes have none).
    { "code_alone", node ("core.jit", "solo", "n") + code ("solo", rulesCode), {}, false, false, "solo" },
    { "code_alone_poly", node ("core.jit", "psolo", "n") + code ("psolo", pitchCode), {}, true, false, "psolo" },
    { "code_alias_shapes", node ("core.jit", "as", "n") + code ("as", aliasSampleCode) + "as.getParameterReference(\"G\").setValueAndStoreAsync(0.6);\n"
                               + node ("core.jit", "af", "n") + code ("af", aliasFrameCode) },
    // The polyphonic node's voices share one compiled program, each with data of its own.
    { "code_alias_poly", node ("core.jit", "pas", "n") + code ("pas", aliasSampleCode) + node ("core.jit", "paf", "n") + code ("paf", aliasFrameCode), {}, true },
    { "core_types", typeScripts[0] },
    { "math_types", typeScripts[1] },
    { "fx_types", typeScripts[2] },
    { "filter_types", filterScript() },
    { "other_types",
      node ("container.split", "s", "n") + node ("analyse.fft", "ff", "s") + node ("analyse.oscilloscope", "sc", "s")
          + node ("core.timer", "tm", "s") + node ("core.midi", "mi", "s") + node ("core.ovra_mod", "om", "s")
          + node ("meta.width_bandpass", "wb", "s") + node ("meta.transient_designer", "td", "s") + node ("meta.tremolo", "tr", "s")
          + node ("meta.filter_delay", "fdl", "s") + node ("stk.delay_a", "da", "s") + node ("stk.delay_l", "dl", "s")
          + node ("stk.formswep", "fs", "s") + node ("stk.jc_rev", "jc", "s") + node ("stk.prc_rev", "prc", "s")
          + node ("stk.chorus", "ch", "s") + node ("stk.plucked", "pl", "s") + node ("stk.guitar", "gu", "s") },
};

StereoSignal makeInput()
{
    StereoSignal input (2, std::vector<float> (numSamples));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            input[(size_t) c][(size_t) i] = (float) (0.6 * std::sin (0.0131 * i + 0.9 * c) + 0.2 * std::sin (0.211 * i));

    return input;
}

/** A script effect whose onInit builds the case's network; prepared as the engine prepares it. */
struct ScriptedNetwork
{
    explicit ScriptedNetwork (const Case& c)
    {
        const auto onInit = juce::String ("const var n = Engine.createDspNetwork(\"") + c.name + "\");\n" + c.script;
        polyphonic = c.polyphonic;
        withEvents = c.withEvents;

        if (polyphonic)
        {
            voices = std::make_unique<JavascriptPolyphonicEffect> (&rig.mc, "fx", 256);
            result = compileSnippets (*voices, { { JavascriptPolyphonicEffect::onInit, onInit } }).result;
            network = voices->getActiveNetwork();
        }
        else
        {
            fx = new JavascriptMasterEffect (&rig.mc, "fx");
            rig.chain().getHandler()->add (fx, nullptr);
            result = compileSnippets (*fx, { { JavascriptMasterEffect::onInit, onInit } }).result;
            network = fx->getActiveNetwork();
        }

        if (network != nullptr && c.edit)
        {
            c.edit (*network);
            auto* root = network->getRootNode();

            // Each container parameter set once more, as a knob sets it: its targets take it.
            for (int i = 0; i < root->getNumParameters(); ++i)
                if (auto* m = dynamic_cast<vennet::NodeContainer::MacroParameter*> (root->getParameter (i)))
                    m->setValueAndStoreAsync (m->getValue());
        }

        // The values were stored asynchronously: the class text reads them from the trees.
        runMessageLoopFor (50);

        if (network != nullptr)
            network->prepareToPlay (sampleRate, preparedBlock);
    }

    /** The network's render of the input in blocks of blockSize; empty when a block was not
        rendered. */
    StereoSignal render (const StereoSignal& input, int blockSize)
    {
        if (polyphonic)
            return renderVoices (input, blockSize);

        auto out = input;
        juce::AudioSampleBuffer buffer (2, blockSize);

        for (int done = 0; done < numSamples; done += blockSize)
        {
            const int n = juce::jmin (blockSize, numSamples - done);
            buffer.setSize (2, n, false, false, true);

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + done, n);

            ovra::OvraEventBuffer events;

            if (withEvents)
                for (const auto& note : notes)
                    if (note.position >= done && note.position < done + n)
                        events.addEvent (noteEvent (note, note.position - done));

            if (! network->process (buffer, withEvents ? &events : nullptr))
                return {};

            for (int c = 0; c < 2; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, out[(size_t) c].begin() + done);
        }

        return out;
    }

    /** Every rendered voice's render of the input (channels 2 v and 2 v + 1), the voices in turn
        per block on a thread of its own: a voice index reaches its own voice only off the message
        thread. Empty when a block was not rendered. */
    StereoSignal renderVoices (const StereoSignal& input, int blockSize)
    {
        StereoSignal out;

        for (int v = 0; v < numRenderedVoices; ++v)
            out.insert (out.end(), input.begin(), input.end());

        bool ok = true;
        std::thread renderer ([&]
                              {
                                  for (int done = 0; done < numSamples && ok; done += blockSize)
                                  {
                                      const int n = juce::jmin (blockSize, numSamples - done);

                                      for (int v = 0; v < numRenderedVoices; ++v)
                                      {
                                          for (const auto& note : voiceNotes[v])
                                          {
                                              if (note.position >= done && note.position < done + n)
                                              {
                                                  if (note.on)
                                                      network->resetVoice (v);

                                                  network->handleVoiceEvent (noteEvent (note, note.position - done), v);
                                              }
                                          }

                                          float* channels[2] = { out[(size_t) (2 * v)].data() + done, out[(size_t) (2 * v + 1)].data() + done };
                                          vennet::ProcessBlockData d;
                                          d.data = channels;
                                          d.numChannels = 2;
                                          d.numSamples = n;
                                          ok = network->renderVoice (d, v) && ok;
                                      }
                                  }
                              });
        renderer.join();
        return ok ? out : StereoSignal();
    }

    EffectRig rig { sampleRate, preparedBlock };
    JavascriptMasterEffect* fx = nullptr;
    std::unique_ptr<JavascriptPolyphonicEffect> voices;
    bool polyphonic = false;
    bool withEvents = false;
    juce::Result result = juce::Result::ok();
    vennet::DspNetwork* network = nullptr;
};

juce::File compiler()
{
    for (auto path : { "/usr/bin/g++", "/usr/bin/c++" })
        if (juce::File (path).existsAsFile())
            return juce::File (path);

    return {};
}

/** The defines, include folders and link items the build wrote for programs on the engine. */
struct EngineFlags
{
    juce::StringArray compile, link;
};

EngineFlags readEngineFlags()
{
    EngineFlags f;
    juce::StringArray lines;
    lines.addLines (binaryDir().getChildFile ("generated/engine-build-flags.txt").loadFileAsString());

    for (const auto& line : lines)
    {
        const auto kind = line.upToFirstOccurrenceOf (" ", false, false);
        const auto value = line.fromFirstOccurrenceOf (" ", false, false).trim();

        if (value.isEmpty())
            continue;

        if (kind == "define")
            f.compile.addIfNotAlreadyThere ("-D" + value);
        else if (kind == "include")
            f.compile.addIfNotAlreadyThere ("-I" + value);
        else if (kind == "option")
            f.compile.addIfNotAlreadyThere (value);
        else if (kind == "link")
            f.link.add (value);
    }

    return f;
}

/** Runs a program; its output, with the exit code when it is not 0 (empty: it succeeded). */
juce::String runProgram (const juce::StringArray& args, int timeoutMs)
{
    juce::String output;
    const auto exitCode = ovra::test::runToEnd (args, output, timeoutMs);
    return exitCode == 0 ? juce::String() : output + "\n(exit code " + juce::String (exitCode) + ", -1: did not start, did not finish or killed)";
}

/** g++ over the source: syntax only, or a program linked with the engine's libraries. The exit
    code's text, with the compiler's messages, on failure. */
juce::String compile (const juce::File& source, const juce::File& program, bool syntaxOnly)
{
    const auto flags = readEngineFlags();
    juce::StringArray args { compiler().getFullPathName(), "-std=c++17", "-O1", "-ffp-contract=off", "-w" };
    args.addArray (flags.compile);
    // Where a project's include file finds JuceHeader.h.
    args.add ("-I" + sourceDir().getChildFile ("vq_modules/nodes/compiled").getFullPathName());
    args.addArray ({ "-x", "c++", source.getFullPathName(), "-x", "none" });

    if (syntaxOnly)
    {
        args.add ("-fsyntax-only");
    }
    else
    {
        args.addArray ({ "-o", program.getFullPathName() });

        if (juce::File ("/usr/bin/mold").existsAsFile())
            args.add ("-fuse-ld=mold");

        args.add ("-Wl,--start-group");
        args.addArray (flags.link);
        args.add ("-Wl,--end-group");
    }

    return runProgram (args, 600000);
}

/** The program that renders every exported class: input.raw (two channels of numSamples floats
    one after the other) in, <case>_<block size>.raw out. Each render builds its class as a
    node builds its object: parameters collected (the class text's createParameters), the
    wrapping node's parameters sent their defaults, then prepare and reset. */
juce::String rendererSource (const juce::File& folder, const juce::StringArray& classNames)
{
    juce::String s;
    // As a plug-in build compiles a project's exported nodes: the folder's include file, which
    // starts with JuceHeader.h and ends with the folder's factory.
    s << "#include \"" << folder.getChildFile ("includes.cpp").getFullPathName() << "\"\n";
    s << "#include \"vq_core/events/OvraEventBuffer.h\"\n";

    s << R"(
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

constexpr int numSamples = )" << numSamples << R"(;
constexpr int numVoices = )" << numRenderedVoices << R"(;
)" << voiceNoteSource() << R"(

/** The events of the rendered stretch whose positions lie in [start, start + n), at their
    positions in the block. */
void eventsOfBlock (ovra::OvraEventBuffer& b, int start, int n)
{
    b.clear();
)" << eventListSource() << R"(
}

bool render (const char* name, const char* className, const std::vector<float>& input, const char* folder, bool polyphonic, bool withEvents)
{
    for (int blockSize : { 1, 64, 512 })
    {
        // The node the folder's factory makes for the class's path: the class inside the node
        // that carries a DSP object, as a frozen network is carried. Its parameters become the
        // node's, its inner node properties live in the node's tree. A polyphonic class renders
        // its voices in turn, on a thread of their own, as the network does.
        std::atomic<int> voice { -1 };
        juce::ValueTree tree ("Node");
        tree.setProperty ("ID", className, nullptr);
        tree.setProperty ("FactoryPath", juce::String ("project.") + className, nullptr);
        vennet::project::Factory factory (nullptr);
        std::unique_ptr<vennet::NodeBase> node (factory.createNode (tree, polyphonic));

        if (node == nullptr)
        {
            std::printf ("the factory makes no node for project.%s\n", className);
            return false;
        }

        vennet::PrepareSpecs specs;
        specs.numChannels = 2;
        specs.blockSize = )" << preparedBlock << R"(;
        specs.sampleRate = )" << juce::String (sampleRate, 1) << R"(;
        specs.voiceIndex = polyphonic ? &voice : nullptr;
        node->prepare (specs);
        voice = 0;
        node->reset();

        std::vector<float> data;

        if (polyphonic)
        {
            for (int v = 0; v < numVoices; ++v)
                data.insert (data.end(), input.begin(), input.end());

            std::thread renderer ([&]
                                  {
                                      for (int done = 0; done < numSamples; done += blockSize)
                                      {
                                          const int n = std::min (blockSize, numSamples - done);

                                          for (int v = 0; v < numVoices; ++v)
                                          {
                                              voice = v;

                                              for (const auto& note : voiceNotes[v])
                                              {
                                                  if (note.position >= done && note.position < done + n)
                                                  {
                                                      if (note.on)
                                                          node->reset();

                                                      ovra::OvraEvent e (note.on ? ovra::OvraEvent::Type::NoteOn : ovra::OvraEvent::Type::NoteOff, note.number, 100, 1);
                                                      e.setTimestamp (note.position - done);
                                                      node->handleEvent (e);
                                                  }
                                              }

                                              float* channels[2] = { data.data() + (2 * v) * numSamples + done, data.data() + (2 * v + 1) * numSamples + done };
                                              vennet::ProcessBlockData d;
                                              d.data = channels;
                                              d.numChannels = 2;
                                              d.numSamples = n;
                                              node->process (d);
                                          }
                                      }
                                  });
            renderer.join();
        }
        else
        {
        data = input;
        ovra::OvraEventBuffer events;

        for (int done = 0; done < numSamples; done += blockSize)
        {
            const int n = std::min (blockSize, numSamples - done);
            float* channels[2] = { data.data() + done, data.data() + numSamples + done };
            vennet::ProcessBlockData d;
            d.data = channels;
            d.numChannels = 2;
            d.numSamples = n;

            if (withEvents)
            {
                eventsOfBlock (events, done, n);
                d.eventBuffer = &events;
            }

            node->process (d);
        }
        }

        const auto file = std::string (folder) + "/" + name + "_" + std::to_string (blockSize) + ".raw";
        auto* f = std::fopen (file.c_str(), "wb");
        if (f == nullptr || std::fwrite (data.data(), sizeof (float), data.size(), f) != data.size())
            return false;
        std::fclose (f);
    }

    return true;
}

int main (int, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI init;
    std::vector<float> input (2 * numSamples);
    auto* f = std::fopen (argv[1], "rb");
    if (f == nullptr || std::fread (input.data(), sizeof (float), input.size(), f) != input.size())
        return 2;
    std::fclose (f);
    bool ok = true;
)";

    for (int i = 0; i < classNames.size(); ++i)
        s << "    ok = render (\"" << cases[i].name << "\", \"" << classNames[i] << "\", input, argv[2], " << (cases[i].polyphonic ? "true" : "false")
          << ", " << (cases[i].withEvents ? "true" : "false") << ") && ok;\n";

    s << "    return ok ? 0 : 3;\n}\n";
    return s;
}

/** A render of numChannels channels, one after the other. */
StereoSignal readRender (const juce::File& f, int numChannels)
{
    juce::MemoryBlock block;

    if (! f.loadFileAsData (block) || block.getSize() != sizeof (float) * (size_t) (numChannels * numSamples))
        return {};

    StereoSignal out ((size_t) numChannels, std::vector<float> (numSamples));

    for (int c = 0; c < numChannels; ++c)
        std::memcpy (out[(size_t) c].data(), static_cast<const float*> (block.getData()) + c * numSamples, sizeof (float) * numSamples);

    return out;
}

TEST (ExportedNetworkRender, CompiledClassesRenderAsTheirNetworksBitForBit)
{
    if (! compiler().existsAsFile())
        GTEST_SKIP() << "no g++ on this machine: the exported classes cannot be compiled";

    ScopedTempDir temp;
    QuietMessages dialogs;
    const auto input = makeInput();

    // The classes go into a project folder, with its include file and factory.
    vennet::NodeExport::setProjectFolder (temp.dir);
    const juce::ScopeGuard noProjectFolder { [] { vennet::NodeExport::setProjectFolder ({}); } };

    // Every class text goes into the folder the way the node export writes it, named after the
    // network's root.
    juce::StringArray classNames;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScriptedNetwork n (c);
        ASSERT_TRUE (n.result.wasOk()) << n.result.getErrorMessage();
        ASSERT_NE (n.network, nullptr);
        auto* root = dynamic_cast<vennet::NodeContainer*> (n.network->getRootNode());
        ASSERT_NE (root, nullptr);
        ASSERT_TRUE (root->checkCppExport().wasOk()) << root->checkCppExport().getErrorMessage();
        auto* exported = c.exportedNode != nullptr ? n.network->findNode (c.exportedNode) : &root->asNode();
        ASSERT_NE (exported, nullptr);
        classNames.add (exported->readId());
        ASSERT_TRUE (vennet::NodeExport::exportNode (classNames[classNames.size() - 1], exported->getCppClass (true), temp.dir).wasOk())
            << dialogs.messages.joinIntoString ("\n");
    }

    // The program outside the folder: the include file lists every .cpp file in it.
    const auto programFolder = temp.dir.getChildFile ("program");
    ASSERT_TRUE (programFolder.createDirectory());
    const auto source = programFolder.getChildFile ("renderer.cpp");
    const auto program = programFolder.getChildFile ("renderer");
    ASSERT_TRUE (source.replaceWithText (rendererSource (temp.dir, classNames)));

    // Kept for a person to read: <test output folder>/exported-networks/
    const auto kept = outputDir().getChildFile ("exported-networks");
    kept.createDirectory();

    for (const auto& c : classNames)
        temp.dir.getChildFile (c + ".cpp").copyFileTo (kept.getChildFile (c + ".cpp"));

    ASSERT_TRUE (binaryDir().getChildFile ("generated/engine-build-flags.txt").existsAsFile())
        << "the build wrote no engine-build-flags.txt (tests/CMakeLists.txt): nothing to compile the classes with";
    const auto errors = compile (source, program, false);
    ASSERT_EQ (errors, "") << "the exported classes do not compile or link";

    juce::MemoryBlock raw;
    raw.append (input[0].data(), sizeof (float) * numSamples);
    raw.append (input[1].data(), sizeof (float) * numSamples);
    const auto inputFile = temp.dir.getChildFile ("input.raw");
    ASSERT_TRUE (inputFile.replaceWithData (raw.getData(), raw.getSize()));
    ASSERT_EQ (runProgram ({ program.getFullPathName(), inputFile.getFullPathName(), temp.dir.getFullPathName() }, 120000), "");

    for (const auto& c : cases)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (c.name) + ", block size " + juce::String (blockSize));

            // A fresh network per block size: the compiled class starts fresh too.
            ScriptedNetwork n (c);
            ASSERT_NE (n.network, nullptr);
            const auto expected = n.render (input, blockSize);
            ASSERT_FALSE (expected.empty()) << "the network rendered no block";
            const auto actual = readRender (temp.dir.getChildFile (juce::String (c.name) + "_" + juce::String (blockSize) + ".raw"),
                                            (int) expected.size());
            ASSERT_FALSE (actual.empty()) << "the compiled class wrote no render";

            // The render must also differ from the input: a class that ran nothing would agree with
            // a network that ran nothing.
            EXPECT_NE (expected, input);

            // And the voices must differ from each other, or a class that rendered one voice
            // everywhere would pass.
            if (c.polyphonic)
            {
                EXPECT_NE (expected[0], expected[2]);
            }

            int mismatches = 0;

            for (int ch = 0; ch < (int) expected.size(); ++ch)
                for (int i = 0; i < numSamples; ++i)
                    if (std::memcmp (&expected[(size_t) ch][(size_t) i], &actual[(size_t) ch][(size_t) i], sizeof (float)) != 0 && mismatches++ == 0)
                        ADD_FAILURE() << "first difference at channel " << ch << ", sample " << i << ": network "
                                      << expected[(size_t) ch][(size_t) i] << ", compiled " << actual[(size_t) ch][(size_t) i];

            EXPECT_EQ (mismatches, 0);
        }
    }
}

// A class text that names a node type the compiled layer lacks fails to compile, naming it: the
// render test above cannot pass by leaving such a network out.
TEST (ExportedNetworkRender, AClassNamingANodeTypeWithoutCompiledFormFailsToCompile)
{
    if (! compiler().existsAsFile())
        GTEST_SKIP() << "no g++ on this machine: the exported classes cannot be compiled";

    ScopedTempDir temp;
    QuietMessages dialogs;
    // The SOUL node has no patch loader here, so no compiled form either.
    const Case lacking { "lacking", "const var f = n.create(\"core.soul\", \"sp\");\n"
                                        "f.setParent(n, -1);\n" };
    ScriptedNetwork n (lacking);
    ASSERT_NE (n.network, nullptr);
    const auto text = n.network->getRootNode()->getCppClass (true);
    ASSERT_TRUE (text.contains ("core::soul")) << text;
    const auto className = n.network->getRootNode()->readId();
    ASSERT_TRUE (vennet::NodeExport::exportNode (className, text, temp.dir).wasOk());

    const auto source = temp.dir.getChildFile ("check.cpp");
    ASSERT_TRUE (source.replaceWithText ("#include \"vq_modules/nodes/compiled/CompiledNodes.h\"\n#include \""
                                         + temp.dir.getChildFile (className + ".cpp").getFullPathName() + "\"\n"));
    const auto errors = compile (source, {}, true);
    // The message names the type, not only the file.
    EXPECT_TRUE (errors.contains ("soul") && errors.contains ("is not a member of") && errors.contains ("vennet::core")) << errors;
}
} // namespace ExportedNetworkRenderTest
