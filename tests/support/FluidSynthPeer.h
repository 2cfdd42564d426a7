#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace ovra::test
{
/** The calls of libfluidsynth's C interface (Debian's libfluidsynth3, opened at run time: Debian
    ships its development files only with much else) that the peers of the tests and benchmarks
    make. One table, opened once and never closed: libfluidsynth's SoundFont layer (libinstpatch)
    does not start a second time in one process. Its warnings (channel 10 has no drum kit in
    these SoundFonts: true and beside the point) are silenced; errors still print. */
struct FluidSynthLibrary
{
    static FluidSynthLibrary& get()
    {
        static auto* l = new FluidSynthLibrary();
        return *l;
    }

    bool isValid() const noexcept { return error.isEmpty(); }
    /** Why the library is unusable: not installed, or a function missing. */
    const juce::String& getError() const noexcept { return error; }

    void* (*newSettings)() = nullptr;
    void (*deleteSettings) (void*) = nullptr;
    int (*setNum) (void*, const char*, double) = nullptr;
    int (*setInt) (void*, const char*, int) = nullptr;
    void* (*newSynth) (void*) = nullptr;
    void (*deleteSynth) (void*) = nullptr;
    int (*loadSoundFont) (void*, const char*, int) = nullptr;
    int (*programChange) (void*, int, int) = nullptr;
    int (*setInterpolation) (void*, int, int) = nullptr;
    int (*noteOn) (void*, int, int, int) = nullptr;
    int (*noteOff) (void*, int, int) = nullptr;
    int (*controlChange) (void*, int, int, int) = nullptr;
    int (*pitchBend) (void*, int, int) = nullptr;
    int (*writeFloat) (void*, int, void*, int, int, void*, int, int) = nullptr;
    int (*systemReset) (void*) = nullptr;
    int (*allSoundsOff) (void*, int) = nullptr;
    int (*activeVoices) (void*) = nullptr;
    void* (*setLogFunction) (int, void*, void*) = nullptr;

private:
    FluidSynthLibrary()
    {
        if (! handle.open ("libfluidsynth.so.3"))
        {
            error = "libfluidsynth.so.3 is missing (scripts/setup installs libfluidsynth3)";
            return;
        }

        const bool found = find (newSettings, "new_fluid_settings") && find (deleteSettings, "delete_fluid_settings")
                           && find (setNum, "fluid_settings_setnum") && find (setInt, "fluid_settings_setint")
                           && find (newSynth, "new_fluid_synth") && find (deleteSynth, "delete_fluid_synth")
                           && find (loadSoundFont, "fluid_synth_sfload") && find (programChange, "fluid_synth_program_change")
                           && find (setInterpolation, "fluid_synth_set_interp_method") && find (noteOn, "fluid_synth_noteon")
                           && find (noteOff, "fluid_synth_noteoff") && find (controlChange, "fluid_synth_cc")
                           && find (pitchBend, "fluid_synth_pitch_bend") && find (writeFloat, "fluid_synth_write_float")
                           && find (systemReset, "fluid_synth_system_reset") && find (allSoundsOff, "fluid_synth_all_sounds_off")
                           && find (activeVoices, "fluid_synth_get_active_voice_count")
                           && find (setLogFunction, "fluid_set_log_function");
        if (! found)
            return;

        constexpr int warningLevel = 2;
        setLogFunction (warningLevel, nullptr, nullptr);
    }

    template <typename Function>
    bool find (Function& f, const char* name)
    {
        f = reinterpret_cast<Function> (handle.getFunction (name));
        if (f == nullptr)
            error = juce::String ("libfluidsynth has no ") + name;
        return f != nullptr;
    }

    juce::DynamicLibrary handle;
    juce::String error;
};

/** fluidsynth rendering a General MIDI SoundFont on channel 0, without reverb and chorus, at unity
    gain: the peer the instrument's renders compare with. Empty (isValid false, the reason in
    getError) when the library or the SoundFont cannot be loaded. */
class FluidSynthPeer
{
public:
    FluidSynthPeer (const juce::File& soundFont, double sampleRate)
    {
        if (! f.isValid())
        {
            error = f.getError();
            return;
        }

        settings = f.newSettings();
        if (settings == nullptr || f.setNum (settings, "synth.sample-rate", sampleRate) != 0 || f.setInt (settings, "synth.reverb.active", 0) != 0
            || f.setInt (settings, "synth.chorus.active", 0) != 0 || f.setNum (settings, "synth.gain", 1.0) != 0
            || f.setInt (settings, "synth.polyphony", 256) != 0)
        {
            error = "fluidsynth refuses its settings";
            return;
        }

        synth = f.newSynth (settings);
        if (synth == nullptr || f.loadSoundFont (synth, soundFont.getFullPathName().toRawUTF8(), 1) < 0)
            error = "fluidsynth does not load " + soundFont.getFullPathName();
    }

    ~FluidSynthPeer()
    {
        if (synth != nullptr)
            f.deleteSynth (synth);
        if (settings != nullptr)
            f.deleteSettings (settings);
    }

    bool isValid() const noexcept { return synth != nullptr && error.isEmpty(); }
    const juce::String& getError() const noexcept { return error; }

    /** Renders numSamples stereo from silence (every voice, controller and the wheel reset),
        playing the events (sample positions from the start) on channel 0 in program `program`:
        notes, controllers and pitch bends. */
    juce::AudioBuffer<float> render (const juce::MidiBuffer& events, int numSamples, int program)
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        f.allSoundsOff (synth, -1);
        f.systemReset (synth);
        f.programChange (synth, 0, program);
        int done = 0;

        auto renderTo = [&] (int end)
        {
            while (done < end)
            {
                const int n = juce::jmin (64, end - done);
                f.writeFloat (synth, n, out.getWritePointer (0, done), 0, 1, out.getWritePointer (1, done), 0, 1);
                done += n;
            }
        };

        for (const auto m : events)
        {
            renderTo (juce::jmin (numSamples, m.samplePosition));
            const auto msg = m.getMessage();
            if (msg.isNoteOn())
                f.noteOn (synth, 0, msg.getNoteNumber(), msg.getVelocity());
            else if (msg.isNoteOff())
                f.noteOff (synth, 0, msg.getNoteNumber());
            else if (msg.isController())
                f.controlChange (synth, 0, msg.getControllerNumber(), msg.getControllerValue());
            else if (msg.isPitchWheel())
                f.pitchBend (synth, 0, msg.getPitchWheelValue());
        }

        renderTo (numSamples);
        return out;
    }

private:
    FluidSynthLibrary& f = FluidSynthLibrary::get();
    juce::String error;
    void* settings = nullptr;
    void* synth = nullptr;
};
} // namespace ovra::test
