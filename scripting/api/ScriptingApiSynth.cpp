#include "scripting/api/ScriptingApiSynth.h"

#include "scripting/components/ScriptingContent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/events/EventIdHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/synth/ModulatorSynthVoice.h"

namespace ovra
{
namespace ScriptingApi
{
namespace
{
Synth* synthOf (ApiClass* a) { return static_cast<Synth*> (a); }

int clampEventTime (juce::int64 t) noexcept { return (int) juce::jlimit ((juce::int64) 0, (juce::int64) OvraEvent::maxTimestamp, t); }

OvraEvent makeScriptEvent (OvraEvent::Type type, int channel, int number, int value) noexcept
{
    return OvraEvent (type, (juce::uint8) number, (juce::uint8) value, (juce::uint8) channel);
}
} // namespace

Synth::Synth (ScriptObjectOwner* host, ModulatorSynth* ownerSynth)
    : ConstScriptingObject (host, 0), owner (ownerSynth), moduleBuilder (host != nullptr ? host->getOwnerAsProcessor() : nullptr)
{
    parentMidiProcessor = dynamic_cast<ScriptBaseMidiProcessor*> (getProcessor());
    scriptMidiProcessor = dynamic_cast<JavascriptMidiProcessor*> (getProcessor());

    addFunction ("addToFront", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     if (auto* p = synthOf (a)->scriptMidiProcessor)
                     {
                         p->addToFront ((bool) v);

                         if (auto* content = p->getContent())
                             if (auto* d = content->getUpdateDispatcher())
                                 d->startDispatching (30);
                     }
                     return {};
                 });
    addFunction ("deferCallbacks", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     if (auto* p = synthOf (a)->scriptMidiProcessor)
                         p->setDeferred ((bool) v);
                     return {};
                 });
    addFunction ("noteOff", [] (ApiClass* a, juce::var n) -> juce::var { synthOf (a)->addNoteOff (1, (int) n, 0); return {}; });
    addFunction ("noteOffByEventId", [] (ApiClass* a, juce::var id) -> juce::var { synthOf (a)->noteOffDelayedByEventId ((int) id, 0); return {}; });
    addFunction ("noteOffDelayedByEventId", [] (ApiClass* a, juce::var id, juce::var t) -> juce::var { synthOf (a)->noteOffDelayedByEventId ((int) id, (int) t); return {}; });
    addFunction ("playNote", [] (ApiClass* a, juce::var n, juce::var v) -> juce::var { return synthOf (a)->playNote ((int) n, (int) v); });
    addFunction ("playNoteWithStartOffset", [] (ApiClass* a, juce::var c, juce::var n, juce::var v, juce::var o) -> juce::var
                 {
                     if ((int) v == 0)
                     {
                         synthOf (a)->reportScriptError ("A velocity of 0 is not valid!");
                         return -1;
                     }

                     return synthOf (a)->addNoteOn ((int) c, (int) n, (int) v, 0, (int) o);
                 });
    addFunction ("setAttribute", [] (ApiClass* a, juce::var i, juce::var v) -> juce::var { synthOf (a)->setAttribute ((int) i, (float) (double) v); return {}; });
    addFunction ("getAttribute", [] (ApiClass* a, juce::var i) -> juce::var { return synthOf (a)->getAttribute ((int) i); });
    addFunction ("addNoteOn", [] (ApiClass* a, juce::var c, juce::var n, juce::var v, juce::var t) -> juce::var
                 { return synthOf (a)->addNoteOn ((int) c, (int) n, (int) v, (int) t); });
    addFunction ("addNoteOff", [] (ApiClass* a, juce::var c, juce::var n, juce::var t) -> juce::var { synthOf (a)->addNoteOff ((int) c, (int) n, (int) t); return {}; });
    addFunction ("addVolumeFade", [] (ApiClass* a, juce::var id, juce::var f, juce::var g) -> juce::var { synthOf (a)->addVolumeFade ((int) id, (int) f, (int) g); return {}; });
    addFunction ("addPitchFade", [] (ApiClass* a, juce::var id, juce::var f, juce::var c, juce::var fi) -> juce::var
                 { synthOf (a)->addPitchFade ((int) id, (int) f, (int) c, (int) fi); return {}; });
    addFunction ("addController", [] (ApiClass* a, juce::var c, juce::var n, juce::var v, juce::var t) -> juce::var
                 { synthOf (a)->addController ((int) c, (int) n, (int) v, (int) t); return {}; });
    addFunction ("addMessageFromHolder", [] (ApiClass* a, juce::var h) -> juce::var { return synthOf (a)->addMessageFromHolder (h); });
    addFunction ("setVoiceGainValue", [] (ApiClass* a, juce::var i, juce::var g) -> juce::var { synthOf (a)->setVoiceGainValue ((int) i, (float) (double) g); return {}; });
    addFunction ("setVoicePitchValue", [] (ApiClass* a, juce::var i, juce::var p) -> juce::var { synthOf (a)->setVoicePitchValue ((int) i, (double) p); return {}; });
    addFunction ("startTimer", [] (ApiClass* a, juce::var s) -> juce::var { synthOf (a)->startTimer ((double) s); return {}; });
    addFunction ("stopTimer", [] (ApiClass* a) -> juce::var { synthOf (a)->stopTimer(); return {}; });
    addFunction ("isTimerRunning", [] (ApiClass* a) -> juce::var { return synthOf (a)->isTimerRunning(); });
    addFunction ("getTimerInterval", [] (ApiClass* a) -> juce::var { return synthOf (a)->getTimerInterval(); });
    addFunction ("setMacroControl", [] (ApiClass* a, juce::var i, juce::var v) -> juce::var { synthOf (a)->setMacroControl ((int) i, (float) (double) v); return {}; });
    addFunction ("sendController", [] (ApiClass* a, juce::var n, juce::var v) -> juce::var { synthOf (a)->sendController ((int) n, (int) v); return {}; });
    addFunction ("sendControllerToChildSynths", [] (ApiClass* a, juce::var n, juce::var v) -> juce::var { synthOf (a)->sendController ((int) n, (int) v); return {}; });
    addFunction ("getNumPressedKeys", [] (ApiClass* a) -> juce::var { return synthOf (a)->getNumPressedKeys(); });
    addFunction ("isLegatoInterval", [] (ApiClass* a) -> juce::var { return synthOf (a)->getNumPressedKeys() != 1; });
    addFunction ("isSustainPedalDown", [] (ApiClass* a) -> juce::var { return synthOf (a)->isSustainPedalDown(); });
    addFunction ("isKeyDown", [] (ApiClass* a, juce::var n) -> juce::var { return synthOf (a)->isKeyDown ((int) n); });
    addFunction ("setClockSpeed", [] (ApiClass* a, juce::var d) -> juce::var { synthOf (a)->setClockSpeed ((int) d); return {}; });
    addFunction ("setShouldKillRetriggeredNote", [] (ApiClass* a, juce::var k) -> juce::var
                 {
                     if (auto* o = synthOf (a)->owner)
                         o->setKillRetriggeredNotes ((bool) k);
                     return {};
                 });

    addModuleMethods();
}

// ------------------------------------------------------------------------------------ key state

void Synth::handleNoteCounter (const OvraEvent& e, bool isNoteOn) noexcept
{
    if (e.isArtificial())
        return;

    const int n = e.getNoteNumber() & 127;
    const juce::uint64 bit = (juce::uint64) 1 << (n & 63);

    if (isNoteOn)
    {
        ++pressedKeyCount;
        pressedKeys[n >> 6].fetch_or (bit);
        return;
    }

    int c = pressedKeyCount.load();
    while (! pressedKeyCount.compare_exchange_weak (c, juce::jmax (0, c - 1)))
    {
    }

    pressedKeys[n >> 6].fetch_and (~bit);
}

void Synth::clearNoteCounter() noexcept
{
    pressedKeyCount.store (0);
    pressedKeys[0].store (0);
    pressedKeys[1].store (0);
}

bool Synth::isKeyDown (int n) const noexcept
{
    if (! juce::isPositiveAndBelow (n, 128))
        return false;

    return (pressedKeys[n >> 6].load() & ((juce::uint64) 1 << (n & 63))) != 0;
}

// ------------------------------------------------------------------------------------ events

int Synth::getBaseTime() const noexcept
{
    if (parentMidiProcessor != nullptr)
        if (auto* e = parentMidiProcessor->getCurrentEvent())
            return e->getTimestamp();

    return 0;
}

int Synth::applyAudioThreadStep (int t) const noexcept
{
    if (parentMidiProcessor != nullptr && parentMidiProcessor->isOnAudioThread())
        if (auto* mc = parentMidiProcessor->getMainController())
            return juce::jmax (0, t - mc->getBufferSizeForCurrentBlock());

    return t;
}

bool Synth::isDeferred() const noexcept { return scriptMidiProcessor != nullptr && scriptMidiProcessor->isDeferred(); }

int Synth::queueArtificialNoteOn (OvraEvent& e)
{
    auto& h = parentMidiProcessor->getMainController()->getEventHandler();
    e.setEventId (h.takeNextEventId());
    parentMidiProcessor->submitEvent (ScriptBaseMidiProcessor::EventJob::AddNoteOn, e);
    return e.getEventId();
}

int Synth::playNote (int noteNumber, int velocity)
{
    if (velocity == 0)
    {
        reportScriptError ("A velocity of 0 is not valid!");
        return -1;
    }

    return addNoteOn (1, noteNumber, velocity, 0);
}

int Synth::addNoteOn (int c, int n, int v, int t, int startOffset)
{
    if (c < 1 || c > 16) { reportScriptError ("Channel must be between 1 and 16."); return -1; }
    if (n < 0 || n > 127) { reportScriptError ("Note number must be between 0 and 127"); return -1; }
    if (v < 0 || v > 127) { reportScriptError ("Velocity must be between 0 and 127"); return -1; }
    if (t < 0) { reportScriptError ("Timestamp must be >= 0"); return -1; }
    if (parentMidiProcessor == nullptr) { reportScriptError ("Only valid in MidiProcessors"); return -1; }

    if (startOffset > 65535)
    {
        // The field has 16 bits: larger offsets are limited rather than wrapped.
        reportScriptError ("Max start offset is 65536 (2^16)");
        startOffset = 65535;
    }

    const int time = clampEventTime ((juce::int64) applyAudioThreadStep (t) + getBaseTime());
    auto e = makeScriptEvent (OvraEvent::Type::NoteOn, c, n, v);
    e.setStartOffset ((juce::uint16) juce::jmax (0, startOffset));
    e.setTimestamp (time);
    e.setArtificial();
    return queueArtificialNoteOn (e);
}

void Synth::addNoteOff (int c, int n, int t)
{
    if (c < 1 || c > 16) { reportScriptError ("Channel must be between 1 and 16."); return; }
    if (n < 0 || n > 127) { reportScriptError ("Note number must be between 0 and 127"); return; }
    if (t < 0) { reportScriptError ("Timestamp must be > 0"); return; }
    if (parentMidiProcessor == nullptr)
        return;

    auto e = makeScriptEvent (OvraEvent::Type::NoteOff, c, n, 127);
    e.setTimestamp (clampEventTime ((juce::int64) juce::jmax (t, 1) + getBaseTime()));
    e.setArtificial();
    parentMidiProcessor->submitEvent (ScriptBaseMidiProcessor::EventJob::NoteOffForLast, e);
}

void Synth::noteOffDelayedByEventId (int eventId, int t)
{
    if (parentMidiProcessor == nullptr)
    {
        reportScriptError ("Can't call this outside of MIDI script processors");
        return;
    }

    OvraEvent e;
    e.setEventId ((juce::uint16) eventId);
    e.setTimestamp (clampEventTime ((juce::int64) applyAudioThreadStep (t) + getBaseTime()));
    parentMidiProcessor->submitEvent (ScriptBaseMidiProcessor::EventJob::NoteOffById, e, clampEventTime (t));
}

void Synth::addVolumeFade (int eventId, int fadeTimeMs, int targetGain)
{
    if (parentMidiProcessor == nullptr) { reportScriptError ("Only valid in MidiProcessors"); return; }
    if (eventId <= 0) { reportScriptError ("Event ID must be positive"); return; }
    if (fadeTimeMs < 0) { reportScriptError ("Fade time must be positive"); return; }

    const int base = getBaseTime();
    auto fade = makeScriptEvent (OvraEvent::Type::VolumeFade, 1, fadeTimeMs & 0x7F, (fadeTimeMs >> 7) & 0x7F);
    fade.setGain ((int) (juce::int8) (juce::uint8) targetGain);
    fade.setEventId ((juce::uint16) eventId);
    fade.setTimestamp (base);
    fade.setArtificial();
    parentMidiProcessor->submitEvent (ScriptBaseMidiProcessor::EventJob::Add, fade);

    if (targetGain == -100)
    {
        const double sr = parentMidiProcessor->getSampleRate();
        OvraEvent off;
        off.setEventId ((juce::uint16) eventId);
        off.setTimestamp (clampEventTime ((juce::int64) ((double) fadeTimeMs / 1000.0 * sr + 1.0) + base));
        off.setArtificial();
        parentMidiProcessor->submitEvent (ScriptBaseMidiProcessor::EventJob::FadeNoteOff, off);
    }
}

void Synth::addPitchFade (int eventId, int fadeTimeMs, int coarse, int fine)
{
    if (parentMidiProcessor == nullptr) { reportScriptError ("Only valid in MidiProcessors"); return; }
    if (eventId <= 0) { reportScriptError ("Event ID must be positive"); return; }
    if (fadeTimeMs < 0) { reportScriptError ("Fade time must be positive"); return; }

    auto fade = makeScriptEvent (OvraEvent::Type::PitchFade, 1, fadeTimeMs & 0x7F, (fadeTimeMs >> 7) & 0x7F);
    fade.setCoarseDetune (coarse);
    fade.setFineDetune (fine);
    fade.setEventId ((juce::uint16) eventId);
    fade.setTimestamp (getBaseTime());
    fade.setArtificial();
    parentMidiProcessor->submitEvent (ScriptBaseMidiProcessor::EventJob::Add, fade);
}

void Synth::addController (int c, int number, int value, int t)
{
    if (c < 1 || c > 16) { reportScriptError ("Channel must be between 1 and 16."); return; }
    if (number < 0 || number > 127) { reportScriptError ("CC number must be between 0 and 127"); return; }
    if (value < 0 || value > 127) { reportScriptError ("CC Value must be between 0 and 127"); return; }
    if (t < 0) { reportScriptError ("Timestamp must be > 0"); return; }
    if (parentMidiProcessor == nullptr)
        return;

    auto e = makeScriptEvent (OvraEvent::Type::Controller, c, number, value);
    e.setTimestamp (clampEventTime ((juce::int64) t + getBaseTime()));
    e.setArtificial();
    parentMidiProcessor->submitEvent (ScriptBaseMidiProcessor::EventJob::Add, e);
}

void Synth::sendController (int number, int value)
{
    if (parentMidiProcessor == nullptr) { reportScriptError ("Only valid in MidiProcessors"); return; }
    if (number <= 0) { reportScriptError ("CC number must be positive"); return; }
    if (value < 0) { reportScriptError ("CC value must be positive"); return; }

    auto e = number == 129 ? makeScriptEvent (OvraEvent::Type::PitchBend, 1, value & 0x7F, (value >> 7) & 0x7F)
                           : makeScriptEvent (OvraEvent::Type::Controller, 1, number & 255, value & 255);
    e.setTimestamp (getBaseTime());
    parentMidiProcessor->submitEvent (ScriptBaseMidiProcessor::EventJob::Add, e);
}

int Synth::addMessageFromHolder (const juce::var& holderVar)
{
    if (parentMidiProcessor == nullptr) { reportScriptError ("Only valid in MidiProcessors"); return 0; }

    auto* holder = dynamic_cast<ScriptingObjects::ScriptingMessageHolder*> (holderVar.getObject());

    if (holder == nullptr) { reportScriptError ("Not a message holder"); return 0; }

    auto e = holder->getMessageCopy();

    if (e.isEmpty()) { reportScriptError ("Event is empty"); return 0; }

    e.setArtificial();

    if (e.isNoteOn())
        return queueArtificialNoteOn (e);

    if (e.isNoteOff())
    {
        parentMidiProcessor->submitEvent (e.getEventId() == 0 ? ScriptBaseMidiProcessor::EventJob::NoteOffForLast
                                                              : ScriptBaseMidiProcessor::EventJob::Add,
                                          e);
        return e.getTimestamp();
    }

    parentMidiProcessor->submitEvent (ScriptBaseMidiProcessor::EventJob::Add, e);
    return 0;
}

// ------------------------------------------------------------------------------------ timer

void Synth::startTimer (double seconds)
{
    if (parentMidiProcessor == nullptr || owner == nullptr)
    {
        reportScriptError ("Timers only work in MIDI processors!");
        return;
    }

    auto& slot = parentMidiProcessor->timerSlotIndex;

    if (isDeferred())
    {
        if (slot >= 0)
            owner->stopTimer (slot);

        scriptMidiProcessor->juce::Timer::startTimer (juce::jmax (1, (int) (seconds * 1000.0)));
        slot = -1;
        return;
    }

    if (slot == -1)
    {
        slot = owner->getFreeTimerSlot();

        if (slot == -1)
        {
            reportScriptError ("All 4 timers are used");
            return;
        }
    }

    // Restarted from its own tick, the timer counts from that tick's exact time.
    if (auto* e = parentMidiProcessor->getCurrentEvent(); e != nullptr && e->isTimerEvent() && (int) e->getChannel() == slot)
        owner->restartTimerFromTick (slot, seconds);
    else
        owner->startTimer (slot, seconds, getBaseTime());
}

void Synth::stopTimer()
{
    if (parentMidiProcessor == nullptr || owner == nullptr)
        return;

    auto& slot = parentMidiProcessor->timerSlotIndex;

    if (isDeferred())
    {
        if (slot >= 0)
            owner->stopTimer (slot);

        scriptMidiProcessor->juce::Timer::stopTimer();
        return;
    }

    if (slot >= 0)
        owner->stopTimer (slot);

    slot = -1;
}

bool Synth::isTimerRunning() const
{
    if (isDeferred())
        return scriptMidiProcessor->isTimerRunning();

    return parentMidiProcessor != nullptr && owner != nullptr && parentMidiProcessor->timerSlotIndex >= 0
           && owner->getTimerInterval (parentMidiProcessor->timerSlotIndex) != 0.0;
}

double Synth::getTimerInterval() const
{
    if (isDeferred())
        return scriptMidiProcessor->getTimerInterval() / 1000.0;

    if (parentMidiProcessor != nullptr && owner != nullptr && parentMidiProcessor->timerSlotIndex >= 0)
        return owner->getTimerInterval (parentMidiProcessor->timerSlotIndex);

    return 0.0;
}

// ------------------------------------------------------------------------------------ owner

juce::var Synth::getAttribute (int index) const
{
    if (owner == nullptr)
        return -1;

    return owner->getAttribute (index);
}

void Synth::setAttribute (int index, float value)
{
    if (owner == nullptr)
        return;

    owner->setInternalAttribute (index, value);
    owner->sendChangeMessage();
}

void Synth::setMacroControl (int macroIndex, float value)
{
    auto* chain = dynamic_cast<ModulatorSynthChain*> (owner);

    if (chain == nullptr)
    {
        reportScriptError ("setMacroControl() can only be called on ModulatorSynthChains");
        return;
    }

    if (macroIndex < 1 || macroIndex > 8)
    {
        reportScriptError ("macroIndex must be between 1 and 8!");
        return;
    }

    if (auto* data = chain->getMacroControlData (macroIndex - 1))
        data->setValue (value);

    chain->sendChangeMessage();
}

void Synth::setClockSpeed (int d)
{
    if (owner == nullptr)
        return;

    int e = 0;

    switch (d)
    {
        case 0:  e = ModulatorSynth::clockOff; break;
        case 1:  e = -2; break;
        case 2:  e = -1; break;
        case 4:  e = 0; break;
        case 8:  e = 1; break;
        case 16: e = 2; break;
        case 32: e = 3; break;
        default: reportScriptError ("Unknown clockspeed. Use 1,2,4,8,16 or 32"); return;
    }

    owner->setClockExponent (e);
}

void Synth::setVoiceGainValue (int voiceIndex, float gain)
{
    if (owner == nullptr || voiceIndex >= owner->getNumVoices())
        return;

    if (auto* v = dynamic_cast<ModulatorSynthVoice*> (owner->getVoice (juce::jmax (0, voiceIndex))))
        v->setScriptGainValue (gain);
}

void Synth::setVoicePitchValue (int voiceIndex, double pitch)
{
    if (owner == nullptr || voiceIndex >= owner->getNumVoices())
        return;

    if (auto* v = dynamic_cast<ModulatorSynthVoice*> (owner->getVoice (juce::jmax (0, voiceIndex))))
        v->setScriptPitchValue ((double) (float) pitch);
}
} // namespace ScriptingApi
} // namespace ovra
