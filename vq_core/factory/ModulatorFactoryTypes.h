#pragma once

#include "vq_core/factory/TableFactoryType.h"

// The factory types of the modulator chains. The modulation mode is the integer value of
// Modulation::Mode, passed on to every modulator created.

namespace ovra
{

class VoiceStartModulatorFactoryType : public TableFactoryType
{
public:
    VoiceStartModulatorFactoryType (int numVoices, int modulationMode, Processor* owner);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;

private:
    const int numVoices;
    const int mode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceStartModulatorFactoryType)
};

class TimeVariantModulatorFactoryType : public TableFactoryType
{
public:
    TimeVariantModulatorFactoryType (int modulationMode, Processor* owner);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;

private:
    const int mode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeVariantModulatorFactoryType)
};

class EnvelopeModulatorFactoryType : public TableFactoryType
{
public:
    EnvelopeModulatorFactoryType (int numVoices, int modulationMode, Processor* owner);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;

private:
    const int numVoices;
    const int mode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeModulatorFactoryType)
};

// The factory of a modulator chain: the allowed types of a voice-start, a time-variant and an
// envelope factory type joined in that order. Its constrainer is passed on to the three.
class ModulatorChainFactoryType : public TableFactoryType
{
public:
    ModulatorChainFactoryType (int numVoices, int modulationMode, Processor* owner);
    ~ModulatorChainFactoryType() override;

    // Three submenus "VoiceStart", "TimeVariant" and "Envelopes" with consecutive item ids.
    int fillPopupMenu (juce::PopupMenu& m, int firstId) override;

    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    void setConstrainer (Constrainer* newConstrainer, bool ownConstrainer = true) override;

private:
    std::unique_ptr<VoiceStartModulatorFactoryType> voiceStartFactory;
    std::unique_ptr<TimeVariantModulatorFactoryType> timeVariantFactory;
    std::unique_ptr<EnvelopeModulatorFactoryType> envelopeFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorChainFactoryType)
};

} // namespace ovra
