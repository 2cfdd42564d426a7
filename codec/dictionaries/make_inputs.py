#!/usr/bin/env python3
"""Writes the training inputs of the four zstd dictionaries into inputs/<kind>/.

The inputs are our own data of each kind, made from the engine's vocabulary (processor types, chain
names, sample properties, interface-script calls, user-preset controls) with a fixed seed, so that a
rerun writes the same files. They are committed; rerun this only to change what the dictionaries
learn, then run ./retrain.

    python3 make_inputs.py            # rewrites inputs/ (deletes the old files first)
    python3 make_inputs.py --out DIR --seed TEXT --binary
                                      # fresh data of each kind in DIR (trees as binary streams),
                                      # for measuring the dictionaries on data they were not trained on
"""

import argparse
import os
import random
import shutil
import sys
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
COUNTS = {"preset": 120, "javascript": 220, "userpreset": 260, "samplemap": 90}

NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
INSTRUMENTS = ["Piano", "Strings", "Choir", "Harp", "Celesta", "Marimba", "Bells", "Organ", "Pad",
               "Cello", "Violins", "Flute", "Guitar", "Bass", "Drums", "Texture", "Brass", "Kalimba",
               "Dulcimer", "Voice", "Glass", "Felt Piano", "Music Box", "Synth Lead"]
ARTICULATIONS = ["Sustain", "Staccato", "Legato", "Pizzicato", "Tremolo", "Release", "Soft", "Hard",
                 "Long", "Short", "Muted", "Open", "Swell", "Spiccato"]
MICS = ["Close", "Room", "Hall", "Ambient", "Spot", "Surround", "Mono", "Stereo"]
CATEGORIES = ["Keys", "Pads", "Leads", "Textures", "Plucks", "Ambience", "Bass", "Atmospheres",
              "Cinematic", "Percussion"]
BANKS = ["Factory", "Essentials", "Soundscapes", "Signature", "Init"]
TAGS = ["Warm", "Bright", "Dark", "Evolving", "Soft", "Aggressive", "Wide", "Intimate", "Lo-Fi",
        "Airy", "Percussive", "Cinematic", "Clean", "Vintage", "Modern", "Dreamy"]
WORDS = ["Morning", "Dust", "Glow", "River", "Velvet", "Hollow", "Silver", "Drift", "Ember", "Frost",
         "Tide", "Echo", "Amber", "Bloom", "Night", "Cloud", "Stone", "Wire", "Ghost", "Pulse"]


def fmt(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, float):
        text = repr(round(value, 6))
        return text if "." in text or "e" in text else text + ".0"
    return str(value)


def element(tag, attributes, children=(), indent=0):
    pad = " " * indent
    attrs = "".join(" %s=%s" % (k, quoteattr(fmt(v))) for k, v in attributes)
    if not children:
        return "%s<%s%s/>\n" % (pad, tag, attrs)
    inner = "".join(element(*c, indent=indent + 2) for c in children)
    return "%s<%s%s>\n%s%s</%s>\n" % (pad, tag, attrs, inner, pad, tag)


def note_name(n):
    return "%s%d" % (NOTE_NAMES[n % 12], n // 12 - 2)


# ---- processor-tree presets -------------------------------------------------------------------

MODULATORS = {
    "voice": [("SimpleEnvelope", [("Attack", 5.0), ("Release", 10.0), ("LinearMode", 1)]),
              ("AHDSR", [("Attack", 10.0), ("AttackLevel", 0.0), ("Hold", 10.0), ("Decay", 300.0),
                         ("Sustain", -12.0), ("Release", 20.0), ("AttackCurve", 0.0),
                         ("DecayCurve", 0.0), ("EcoMode", 1)]),
              ("Velocity", [("UseTable", 0), ("Inverted", 0), ("DecibelMode", 0)]),
              ("KeyNumber", []),
              ("RandomModulator", [("UseTable", 0)]),
              ("ConstantModulator", []),
              ("TableEnvelope", [("Attack", 100.0), ("Release", 500.0)])],
    "time": [("LFO", [("Frequency", 3.0), ("FadeIn", 1000.0), ("WaveFormType", 1), ("Legato", 1),
                      ("TempoSync", 0), ("SmoothingTime", 5.0), ("NumSteps", 16), ("LoopEnabled", 1),
                      ("PhaseOffset", 0.0), ("SyncToMasterClock", 0), ("IgnoreNoteOn", 0)]),
             ("PitchWheel", [("UseTable", 0), ("Inverted", 0), ("SmoothTime", 200.0)]),
             ("MidiController", [("Inverted", 0), ("UseTable", 0), ("ControllerNumber", 1),
                                 ("SmoothTime", 200.0), ("DefaultValue", 0.0)]),
             ("MacroModulator", [("MacroIndex", 0), ("SmoothTime", 200.0), ("UseTable", 0)])],
}
EFFECTS = [("SimpleReverb", [("RoomSize", 0.8), ("Damping", 0.6), ("WetLevel", 0.2), ("DryLevel", 0.8),
                             ("Width", 0.8), ("FreezeMode", 0.1)]),
           ("SimpleGain", [("Gain", 0.0), ("Delay", 0.0), ("Width", 100.0), ("Balance", 0.0),
                           ("InvertPolarity", 0)]),
           ("StereoFX", [("Pan", 0.0), ("Width", 100.0)]),
           ("PolyphonicFilter", [("Gain", 0.0), ("Frequency", 20000.0), ("Q", 1.0), ("Mode", 6),
                                 ("Quality", 0), ("BipolarIntensity", 0.0)]),
           ("Delay", [("DelayTimeLeft", 300.0), ("DelayTimeRight", 250.0), ("FeedbackLeft", 0.3),
                      ("FeedbackRight", 0.3), ("LowPassFreq", 20000.0), ("HiPassFreq", 40.0),
                      ("Mix", 0.2), ("TempoSync", 1)]),
           ("Chorus", [("Rate", 0.2), ("Width", 0.5), ("Feedback", 0.3), ("Delay", 0.5)]),
           ("CurveEq", [("NumFilters", 2), ("FFTEnabled", 1)]),
           ("Saturator", [("Saturation", 0.3), ("WetAmount", 1.0), ("PreGain", 0.0),
                          ("PostGain", 0.0)]),
           ("Dynamics", [("GateEnabled", 0), ("CompressorEnabled", 1), ("CompressorThreshold", -12.0),
                         ("CompressorRatio", 4.0), ("CompressorAttack", 10.0),
                         ("CompressorRelease", 100.0), ("LimiterEnabled", 0)]),
           ("Convolution", [("DryGain", 0.0), ("WetGain", -12.0), ("Latency", 0),
                            ("ImpulseLength", 1.0), ("ProcessInput", 1), ("UseBackgroundThread", 0),
                            ("Predelay", 0.0), ("HiCut", 20000.0), ("Damping", 0.0),
                            ("FileName", "{PROJECT_FOLDER}Impulses/Hall.wav")])]
SYNTHS = [("StreamingSampler", [("Gain", 1.0), ("Balance", 0.0), ("VoiceLimit", 256),
                                ("KillFadeTime", 20.0), ("IconColour", 0), ("PreloadSize", 8192),
                                ("BufferSize", 4096), ("VoiceAmount", 256), ("SamplerRepeatMode", 3),
                                ("RRGroupAmount", 1), ("PitchTracking", 1), ("OneShot", 0),
                                ("CrossfadeGroups", 0), ("Purged", 0), ("Reversed", 0),
                                ("NumChannels", 1), ("UseStaticMatrix", 0), ("Group0Table", ""),
                                ("LowPassEnvelopeOrder", 0), ("SampleMapID", "")]),
          ("SineSynth", [("Gain", 0.25), ("Balance", 0.0), ("VoiceLimit", 64), ("KillFadeTime", 20.0),
                         ("OctaveTranspose", 0), ("SemiTones", 0), ("UseFreqRatio", 0),
                         ("CoarseFreqRatio", 1.0), ("FineFreqRatio", 0.0), ("SaturationAmount", 0.0)]),
          ("WaveSynth", [("Gain", 0.25), ("Balance", 0.0), ("VoiceLimit", 64), ("KillFadeTime", 20.0),
                         ("OctaveTranspose1", 0), ("WaveForm1", 1), ("Detune1", 0.0), ("Pan1", 0.0),
                         ("OctaveTranspose2", 0), ("WaveForm2", 3), ("Detune2", 0.0), ("Pan2", 0.0),
                         ("Mix", 0.5), ("EnableSecondOscillator", 1), ("PulseWidth1", 0.5),
                         ("PulseWidth2", 0.5)]),
          ("Noise", [("Gain", 0.1), ("Balance", 0.0), ("VoiceLimit", 32), ("KillFadeTime", 20.0)]),
          ("WavetableSynth", [("Gain", 0.25), ("Balance", 0.0), ("VoiceLimit", 64),
                              ("KillFadeTime", 20.0), ("HqMode", 1), ("LoadedBankIndex", -1),
                              ("TableIndexValue", 1.0)])]
CHAINS = [("MidiProcessorChain", "Midi Processor"), ("ModulatorChain", "GainModulation"),
          ("ModulatorChain", "PitchModulation"), ("EffectChain", "FX")]


def jitter(rng, value):
    if isinstance(value, float):
        return round(value * rng.uniform(0.2, 1.8), 3) if value else (round(rng.uniform(-1, 1), 3) if rng.random() < 0.2 else 0.0)
    if isinstance(value, int) and not isinstance(value, bool) and value > 1 and rng.random() < 0.4:
        return max(0, value + rng.randint(-value // 2, value // 2))
    return value


def editor_states(rng, kind):
    states = [("BodyShown", rng.choice([0, 1])), ("Visible", 1), ("Solo", 0)]
    if kind == "synth":
        states += [("Folded", rng.choice([0, 1])), ("MidiProcessorShown", 0), ("GainModulationShown", 1),
                   ("PitchModulationShown", rng.choice([0, 1])), ("EffectChainShown", 1)]
    return ("EditorStates", states)


def processor(rng, type_id, proc_id, params, kind, children):
    attributes = [("Type", type_id), ("ID", proc_id), ("Bypassed", rng.random() < 0.1)]
    attributes += [(k, jitter(rng, v)) for k, v in params]
    if kind == "modulator":
        attributes.insert(3, ("Intensity", round(rng.uniform(0, 1), 3) if rng.random() < 0.5 else 1.0))
    return ("Processor", attributes, [editor_states(rng, kind), ("ChildProcessors", [], children)])


def script_processor(rng, name):
    content = [("Control", [("type", rng.choice(["ScriptSlider", "ScriptButton", "ScriptComboBox"])),
                            ("id", "%s%d" % (rng.choice(["Knob", "Button", "Combo"]), i)),
                            ("value", round(rng.uniform(0, 1), 3))], [])
               for i in range(rng.randint(1, 8))]
    attributes = [("Type", "ScriptProcessor"), ("ID", name), ("Bypassed", 0),
                  ("Script", "function onInit()\n{\n\tContent.makeFrontInterface(600, 500);\n}\n"
                   "function onNoteOn()\n{\n\t\n}\n function onNoteOff()\n{\n\t\n}\n "
                   "function onController()\n{\n\t\n}\n function onTimer()\n{\n\t\n}\n "
                   "function onControl(number, value)\n{\n\t\n}\n")]
    return ("Processor", attributes, [editor_states(rng, "midi"), ("ChildProcessors", [], []),
                                      ("Content", [], content),
                                      ("UIData", [("Source", "%sUIData" % name.replace(" ", ""))], [])])


def sample_children(rng, count):
    out = []
    for i in range(count):
        root = rng.randint(21, 108)
        out.append(("sample", [("ID", i), ("FileName", "{PROJECT_FOLDER}%s_%s.wav" % (note_name(root), rng.choice(ARTICULATIONS))),
                               ("Root", root), ("LoKey", root - 1), ("HiKey", root + 1), ("LoVel", 0),
                               ("HiVel", 127), ("RRGroup", 1)], []))
    return out


def synth(rng, depth):
    type_id, params = rng.choice(SYNTHS)
    name = "%s %s" % (rng.choice(INSTRUMENTS), rng.choice(ARTICULATIONS))
    chains = []
    for chain_type, chain_id in CHAINS:
        inner = []
        if chain_type == "MidiProcessorChain" and rng.random() < 0.6:
            inner.append(script_processor(rng, "%s Script" % name))
        if chain_id == "GainModulation":
            for _ in range(rng.randint(1, 3)):
                t, p = rng.choice(MODULATORS["voice"] + MODULATORS["time"])
                inner.append(processor(rng, t, "%s %s" % (name, t), p, "modulator", []))
        if chain_id == "PitchModulation" and rng.random() < 0.5:
            t, p = rng.choice(MODULATORS["time"])
            inner.append(processor(rng, t, "%s Vibrato" % name, p, "modulator", []))
        if chain_id == "FX":
            for _ in range(rng.randint(0, 3)):
                t, p = rng.choice(EFFECTS)
                inner.append(processor(rng, t, "%s %s" % (name, t), p, "effect", []))
        chains.append(("Processor", [("Type", chain_type), ("ID", chain_id), ("Bypassed", 0)],
                       [editor_states(rng, "chain"), ("ChildProcessors", [], inner)]))
    node = processor(rng, type_id, name, params, "synth", chains)
    if type_id == "StreamingSampler":
        count = rng.randint(2, 12)
        node[2].append(("samplemap", [("ID", name.replace(" ", "_")), ("SaveMode", 2),
                                      ("RRGroupAmount", 1), ("MicPositions", ";")],
                        sample_children(rng, count)))
    return node


def preset_tree(rng):
    children = [synth(rng, 1) for _ in range(rng.randint(1, 5))]
    master_chains = [("Processor", [("Type", "MidiProcessorChain"), ("ID", "Midi Processor"), ("Bypassed", 0)],
                      [editor_states(rng, "chain"), ("ChildProcessors", [], [script_processor(rng, "Interface")])]),
                     ("Processor", [("Type", "ModulatorChain"), ("ID", "GainModulation"), ("Bypassed", 0),
                                    ("Intensity", 1.0)], [editor_states(rng, "chain"), ("ChildProcessors", [], [])]),
                     ("Processor", [("Type", "EffectChain"), ("ID", "FX"), ("Bypassed", 0)],
                      [editor_states(rng, "chain"), ("ChildProcessors", [], [
                          processor(rng, t, "Master %s" % t, p, "effect", [])
                          for t, p in rng.sample(EFFECTS, rng.randint(0, 3))])])]
    root = ("Processor", [("Type", "SynthChain"), ("ID", "Master Chain"), ("Bypassed", 0), ("Gain", 1.0),
                          ("Balance", 0.0), ("VoiceLimit", 256), ("KillFadeTime", 20.0), ("IconColour", 0),
                          ("packageName", ""), ("BuildVersion", 650)],
            [editor_states(rng, "synth"), ("ChildProcessors", [], master_chains + children),
             ("RoutingMatrix", [("NumSourceChannels", 2), ("Channel0", 0), ("Send0", -1),
                                ("Channel1", 1), ("Send1", -1)], []),
             ("macro_controls", [], [("macro", [("name", "Macro %d" % (i + 1)), ("value", 0.0),
                                                ("midi_cc", -1)], []) for i in range(8)]),
             ("MidiAutomation", [], []), ("MPEData", [("Enabled", 0)], [])])
    return root


# ---- sample maps ------------------------------------------------------------------------------

def sample_map(rng, index):
    instrument = rng.choice(INSTRUMENTS)
    articulation = rng.choice(ARTICULATIONS)
    map_id = "%s/%s_%s" % (instrument.replace(" ", ""), instrument.replace(" ", ""), articulation)
    mics = rng.sample(MICS, rng.choice([1, 1, 1, 2, 3]))
    layers = rng.choice([1, 2, 3, 4, 5])
    rr = rng.choice([1, 1, 2, 3, 4])
    step = rng.choice([1, 2, 3, 4, 6, 12])
    low, high = rng.randint(21, 48), rng.randint(72, 108)
    while ((high - low) // step + 1) * layers * rr > 80:
        step += 1
    rate = rng.choice([44100.0, 48000.0, 96000.0])
    samples = []
    offset = 0
    for root in range(low, high + 1, step):
        for layer in range(layers):
            lo_vel = layer * 128 // layers
            hi_vel = (layer + 1) * 128 // layers - 1
            for group in range(1, rr + 1):
                length = rng.randint(20000, 600000)
                name = "%s_%s_%s_v%d_rr%d" % (instrument.replace(" ", ""), articulation, note_name(root), layer + 1, group)
                attributes = [("ID", len(samples)), ("FileName", "{PROJECT_FOLDER}%s.wav" % name),
                              ("Root", root), ("LoKey", max(0, root - step // 2)),
                              ("HiKey", min(127, root + (step - 1) // 2)), ("LoVel", lo_vel),
                              ("HiVel", hi_vel), ("RRGroup", group), ("MonolithOffset", offset),
                              ("MonolithLength", length), ("SampleRate", rate)]
                offset += length
                if rng.random() < 0.5:
                    attributes.append(("Volume", round(rng.uniform(-6, 3), 2)))
                if rng.random() < 0.3:
                    attributes.append(("Pan", rng.randint(-30, 30)))
                if rng.random() < 0.4:
                    attributes += [("Normalized", 1), ("NormalizedPeak", round(rng.uniform(1.0, 4.0), 5))]
                if rng.random() < 0.3:
                    attributes.append(("Pitch", rng.randint(-20, 20)))
                if rng.random() < 0.4:
                    start = rng.randint(0, 2000)
                    attributes += [("SampleStart", start), ("SampleEnd", length), ("SampleStartMod", rng.randint(0, 4000))]
                if rng.random() < 0.35:
                    loop_start = rng.randint(length // 4, length // 2)
                    attributes += [("LoopEnabled", 1), ("LoopStart", loop_start),
                                   ("LoopEnd", rng.randint(loop_start + 1000, length)),
                                   ("LoopXFade", rng.choice([0, 512, 2048, 4096]))]
                if layers > 1 and rng.random() < 0.5:
                    attributes += [("LowerVelocityXFade", rng.randint(0, 10)), ("UpperVelocityXFade", rng.randint(0, 10))]
                if rng.random() < 0.1:
                    attributes.append(("SampleState", 0))
                children = []
                if len(mics) > 1:
                    children = [("file", [("FileName", "{PROJECT_FOLDER}%s_%s.wav" % (name, mic))], []) for mic in mics]
                samples.append(("sample", attributes, children))
    root_attrs = [("ID", map_id), ("RRGroupAmount", rr), ("MicPositions", "".join(m + ";" for m in mics) if len(mics) > 1 else ";"),
                  ("SaveMode", 2), ("MonolithReference", map_id), ("MonolithSplitAmount", 0)]
    return ("samplemap", root_attrs, samples)


# ---- user presets -----------------------------------------------------------------------------

def user_preset(rng):
    controls = []
    for i in range(rng.randint(6, 40)):
        kind = rng.choice(["ScriptSlider"] * 4 + ["ScriptButton", "ScriptComboBox", "ScriptTable", "ScriptSliderPack"])
        name = {"ScriptSlider": rng.choice(["Knob", "Attack", "Release", "Reverb", "Cutoff", "Resonance", "Volume", "Pan", "Drive", "Width"]),
                "ScriptButton": rng.choice(["Button", "Legato", "Sustain", "Bypass", "Mono"]),
                "ScriptComboBox": rng.choice(["Combo", "Mode", "Articulation", "Mic"]),
                "ScriptTable": "Table", "ScriptSliderPack": "SliderPack"}[kind] + str(i + 1)
        if kind == "ScriptSlider":
            value = round(rng.uniform(0, 1), 6) if rng.random() < 0.6 else float(rng.randint(-100, 100))
        elif kind == "ScriptButton":
            value = rng.choice([0.0, 1.0])
        elif kind == "ScriptComboBox":
            value = float(rng.randint(1, 8))
        elif kind == "ScriptTable":
            points = "".join("%d.%d.%d." % (rng.randint(0, 99), rng.randint(0, 99), rng.randint(0, 9)) for _ in range(rng.randint(2, 6)))
            value = "24.%s..........AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" % points
        else:
            value = "64.%s" % "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") for _ in range(rng.randint(20, 80)))
        controls.append(("Control", [("type", kind), ("id", name), ("value", value)], []))
    modules = []
    if rng.random() < 0.4:
        modules = [("Module", [("ID", "%s %s" % (rng.choice(INSTRUMENTS), rng.choice(ARTICULATIONS))),
                               ("Bypassed", 0), ("SampleMapID", "%s_%s" % (rng.choice(INSTRUMENTS).replace(" ", ""), rng.choice(ARTICULATIONS)))], [])
                   for _ in range(rng.randint(1, 3))]
    automation = [("Controller", [("Controller", rng.randint(1, 127)), ("Processor", "Interface"),
                                  ("MacroIndex", -1), ("Start", 0.0), ("End", 1.0), ("FullStart", 0.0),
                                  ("FullEnd", 1.0), ("Skew", 1.0), ("Interval", 0.01),
                                  ("Attribute", rng.randint(0, 20)), ("Inverted", 0)], [])
                  for _ in range(rng.choice([0, 0, 1, 2]))]
    tags = ", ".join(rng.sample(TAGS, rng.randint(0, 3)))
    attributes = [("Version", "3.0.0")]
    if tags:
        attributes.append(("Tags", tags))
    if rng.random() < 0.3:
        attributes.append(("Notes", "%s %s for %s." % (rng.choice(WORDS), rng.choice(["layer", "sound", "texture", "patch"]), rng.choice(CATEGORIES).lower())))
    children = [("Content", [], controls), ("Modules", [], modules), ("MidiAutomation", [], automation),
                ("MPEData", [("Enabled", 0)], [])]
    return '<?xml version="1.0" encoding="UTF-8"?>\n\n' + element("Preset", attributes, children)


# ---- interface scripts ------------------------------------------------------------------------

def js_name(rng):
    return rng.choice(["Attack", "Release", "Decay", "Sustain", "Reverb", "Delay", "Cutoff", "Volume",
                       "Pan", "Width", "Drive", "Tone", "Mix", "Rate", "Depth", "Legato", "Glide"])


def interface_script(rng):
    lines = []
    width, height = rng.choice([(600, 500), (800, 450), (900, 600), (1000, 650), (700, 400)])
    lines.append("Content.makeFrontInterface(%d, %d);" % (width, height))
    lines.append("")
    if rng.random() < 0.5:
        lines.append('include("%s.js");' % rng.choice(["LookAndFeel", "Presets", "Keyboard", "Helpers", "Sequencer"]))
        lines.append("")
    modules = []
    for _ in range(rng.randint(1, 4)):
        kind, getter = rng.choice([("Sampler", "getSampler"), ("Modulator", "getModulator"),
                                   ("Effect", "getEffect"), ("ChildSynth", "getChildSynth"),
                                   ("MidiProcessor", "getMidiProcessor")])
        name = "%s %s" % (rng.choice(INSTRUMENTS), rng.choice(ARTICULATIONS))
        var = "".join(w.capitalize() for w in name.split()) + kind
        modules.append((var, kind))
        lines.append('const var %s = Synth.%s("%s");' % (var, getter, name))
    lines.append("")
    used = set()
    for i in range(rng.randint(3, 14)):
        kind = rng.choice(["Knob", "Knob", "Knob", "Button", "ComboBox", "Label", "Panel", "Image"])
        base = js_name(rng) if kind in ("Knob", "Button") else kind
        name = "%s%d" % (base, i + 1)
        if name in used:
            continue
        used.add(name)
        x, y = rng.randint(0, width - 100), rng.randint(0, height - 60)
        lines.append('const var %s = Content.add%s("%s", %d, %d);' % (name, kind, name, x, y))
        props = []
        if kind == "Knob":
            lo, hi = rng.choice([(0.0, 1.0), (-100.0, 0.0), (0.0, 100.0), (-24.0, 24.0), (0.0, 20000.0)])
            props = [('"text"', '"%s"' % base), ('"min"', fmt(lo)), ('"max"', fmt(hi)),
                     ('"mode"', '"%s"' % rng.choice(["NormalizedPercentage", "Decibel", "Frequency", "Time", "Linear", "Pan"])),
                     ('"stepSize"', rng.choice(["0.01", "0.1", "1"])), ('"middlePosition"', fmt(round((lo + hi) / 4, 2))),
                     ('"style"', '"%s"' % rng.choice(["Knob", "Horizontal", "Vertical"]))]
        elif kind == "Button":
            props = [('"text"', '"%s"' % base), ('"isMomentary"', rng.choice(["0", "1"])), ('"radioGroup"', str(rng.randint(0, 3)))]
        elif kind == "ComboBox":
            items = "\\n".join(rng.sample(ARTICULATIONS, rng.randint(2, 6)))
            props = [('"items"', '"%s"' % items), ('"defaultValue"', "1")]
        elif kind == "Label":
            props = [('"text"', '"%s"' % rng.choice(WORDS)), ('"fontSize"', str(rng.choice([12, 14, 16, 18, 24]))),
                     ('"editable"', "false"), ('"alignment"', '"centred"')]
        elif kind == "Panel":
            props = [('"width"', str(rng.randint(100, 400))), ('"height"', str(rng.randint(50, 300))),
                     ('"allowCallbacks"', '"Clicks & Hover"'), ('"bgColour"', "0x%08X" % rng.getrandbits(32))]
        else:
            props = [('"fileName"', '"{PROJECT_FOLDER}%s.png"' % rng.choice(["background", "knob_strip", "logo", "button"])),
                     ('"allowCallbacks"', '"No Callbacks"')]
        for key, value in rng.sample(props, rng.randint(1, len(props))):
            lines.append("%s.set(%s, %s);" % (name, key, value))
        if kind in ("Knob", "Button", "ComboBox") and modules:
            var, mkind = rng.choice(modules)
            lines.append("")
            lines.append("inline function on%sControl(component, value)" % name)
            lines.append("{")
            body = rng.choice([
                "\t%s.setAttribute(%s.%s, value);" % (var, var, rng.choice(["Gain", "Attack", "Release", "Frequency", "Mix", "Bypass"])),
                "\t%s.setBypassed(!value);" % var,
                '\tConsole.print("%s: " + value);' % name,
                "\tlocal v = Engine.getDecibelsForGainFactor(value);\n\t%s.setAttribute(0, v);" % var,
                "\tif (value)\n\t\t%s.setAttribute(1, 1.0);\n\telse\n\t\t%s.setAttribute(1, 0.0);" % (var, var)])
            lines.append(body)
            lines.append("};")
            lines.append("")
            lines.append("%s.setControlCallback(on%sControl);" % (name, name))
        lines.append("")
    if rng.random() < 0.4:
        panel = "Panel%d" % rng.randint(1, 20)
        lines += ["const var %s = Content.addPanel(\"%s\", 0, 0);" % (panel, panel),
                  "%s.setPaintRoutine(function(g)" % panel,
                  "{",
                  "\tg.fillAll(this.get(\"bgColour\"));",
                  "\tg.setColour(Colours.withAlpha(Colours.white, %s));" % fmt(round(rng.uniform(0.1, 1.0), 2)),
                  "\tg.setFont(\"Oxygen\", %d);" % rng.choice([12, 14, 16]),
                  "\tg.drawAlignedText(this.get(\"text\"), [0, 0, this.getWidth(), this.getHeight()], \"centred\");",
                  "});", ""]
    if rng.random() < 0.5:
        lines += ["const var laf = Engine.createGlobalScriptLookAndFeel();", "",
                  "laf.registerFunction(\"drawRotarySlider\", function(g, obj)",
                  "{",
                  "\tvar a = obj.area;",
                  "\tg.setColour(obj.bgColour);",
                  "\tg.fillEllipse([a[0] + 2, a[1] + 2, a[2] - 4, a[3] - 4]);",
                  "\tvar start = 2.5;",
                  "\tvar end = start * 2 * obj.valueNormalized - start;",
                  "\tg.rotate(end, [a[2] / 2, a[3] / 2]);",
                  "\tg.setColour(obj.itemColour1);",
                  "\tg.fillRoundedRectangle([a[2] / 2 - 2, 4, 4, a[3] / 4], 2.0);",
                  "});", ""]
    if rng.random() < 0.3:
        lines += ["Synth.startTimer(%s);" % rng.choice(["0.05", "0.1", "0.5", "1.0"]), ""]
    callbacks = [
        ("onNoteOn", ["\tlocal n = Message.getNoteNumber();", "\tlocal v = Message.getVelocity();",
                      "\tif (v < %d)\n\t\tMessage.ignoreEvent(true);" % rng.randint(1, 40),
                      "\tSynth.addNoteOn(1, n + %d, v, 0);" % rng.choice([7, 12, -12]),
                      "\tConsole.print(\"Note: \" + n);"]),
        ("onNoteOff", ["\tMessage.ignoreEvent(false);", "\tSynth.noteOffByEventId(Message.getEventId());"]),
        ("onController", ["\tif (Message.getControllerNumber() == %d)\n\t\tMessage.ignoreEvent(true);" % rng.randint(1, 127)]),
        ("onTimer", ["\tlocal pos = Engine.getHostBpm();", "\tLabel1.set(\"text\", Engine.doubleToString(pos, 1));"]),
        ("onControl", ["\tConsole.print(number.getId() + \": \" + value);"])]
    for name, body in callbacks:
        arguments = "number, value" if name == "onControl" else ""
        lines.append("function %s(%s)" % (name, arguments))
        lines.append("{")
        lines += rng.sample(body, rng.randint(0, len(body))) if rng.random() < 0.7 else ["\t"]
        lines.append("}")
        lines.append(" ")
    return "\n".join(lines) + "\n"


def write(root, kind, index, text, extension, binary):
    path = os.path.join(root, kind, "%s_%03d.%s" % (kind, index, extension))
    if binary and extension == "xml":
        import xml.etree.ElementTree as ET
        import valuetree_stream
        with open(path[:-3] + "bin", "wb") as f:
            f.write(valuetree_stream.tree(ET.fromstring(text)))
        return
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=os.path.join(HERE, "inputs"))
    parser.add_argument("--seed", default="inputs")
    parser.add_argument("--binary", action="store_true")
    args = parser.parse_args()
    sys.dont_write_bytecode = True
    sys.path.insert(0, HERE)
    root = args.out
    if os.path.isdir(root):
        shutil.rmtree(root)
    for kind in COUNTS:
        os.makedirs(os.path.join(root, kind))
    makers = {
        "preset": lambda rng, i: (element(*preset_tree(rng)), "xml"),
        "samplemap": lambda rng, i: (element(*sample_map(rng, i)), "xml"),
        "userpreset": lambda rng, i: (user_preset(rng), "kvx"),
        "javascript": lambda rng, i: (interface_script(rng), "js"),
    }
    for kind, count in COUNTS.items():
        rng = random.Random("ovra-%s-%s" % (kind, args.seed))
        for i in range(count):
            text, extension = makers[kind](rng, i)
            write(root, kind, i, text, extension, args.binary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
