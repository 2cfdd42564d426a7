#pragma once

// The fixed type lists of the processor factory types: one table per kind of chain, each entry the
// type identifier written as "Type" into a saved state and the name shown in menus. The position in
// a table is the index that the factory types take in createProcessor, so the order is part of the
// stored format and must never change.
//
// Processor classes answer getType() from these constants (for example
// `static juce::Identifier getClassType() { return juce::Identifier (FactoryTypeTables::soundGenerators()[0].type); }`),
// so a list entry and a saved "Type" can never differ.
//
// Plain constant data: safe to read from any thread.

namespace ovra
{

struct FactoryTypeTableEntry
{
    const char* type;        // type identifier as text
    const char* displayName; // exact, misspellings included: saved data and scripts compare them
};

// A read-only view of one table.
struct FactoryTypeTable
{
    const FactoryTypeTableEntry* entries = nullptr;
    int size = 0;

    const FactoryTypeTableEntry& operator[] (int index) const noexcept { return entries[index]; }
    const FactoryTypeTableEntry* begin() const noexcept { return entries; }
    const FactoryTypeTableEntry* end() const noexcept { return entries + size; }

    // The position of the first entry with this type identifier, or -1.
    int indexOf (const char* type) const noexcept;
};

namespace FactoryTypeTables
{
const FactoryTypeTable& soundGenerators();   // ModulatorSynthChainFactoryType
const FactoryTypeTable& voiceStartModulators(); // VoiceStartModulatorFactoryType
const FactoryTypeTable& timeVariantModulators(); // TimeVariantModulatorFactoryType
const FactoryTypeTable& envelopes();         // EnvelopeModulatorFactoryType
const FactoryTypeTable& effects();           // EffectProcessorChainFactoryType
const FactoryTypeTable& midiProcessors();    // MidiProcessorFactoryType, its own three entries
const FactoryTypeTable& hardcodedScripts();  // HardcodedScriptFactoryType

// The MIDI processor factory numbers the hardcoded scripts after its own entries.
constexpr int firstHardcodedScriptIndex = 3;
} // namespace FactoryTypeTables

} // namespace ovra
