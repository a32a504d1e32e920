// The LV2 entry points: the descriptor of urn:tonare:wave-generator over Synth.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <new>

#include "lv2/Synth.h"

namespace {

using tonare_lv2::Synth;

// The handle is the Synth pointer that Instantiate released to the host.
Synth* Of(LV2_Handle handle) { return static_cast<Synth*>(handle); }

LV2_Handle Instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) {
    const LV2_URID_Map* map = nullptr;
    // Walks the null-terminated feature array, tolerating a null array; if urid:map appears twice,
    // the last one counts.
    for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature) {
        if (std::strcmp((*feature)->URI, LV2_URID__map) == 0) map = static_cast<const LV2_URID_Map*>((*feature)->data);
    }
    if (map == nullptr || map->map == nullptr) return nullptr;   // urid:map is required
    // Both URIs are mapped once here, so the instance holds plain integers to compare event types
    // with.
    const Synth::Uris uris{map->map(map->handle, LV2_ATOM__Sequence), map->map(map->handle, LV2_MIDI__MidiEvent)};
    try {
        // Null from Create, for an unsupported rate, passes straight to the host as a failed
        // instantiation; otherwise the host owns the pointer until Cleanup deletes it.
        return Synth::Create(sampleRate, uris).release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data) { Of(handle)->Connect(port, data); }
void Activate(LV2_Handle handle) { Of(handle)->Activate(); }
void Run(LV2_Handle handle, uint32_t frames) { Of(handle)->Run(frames); }
void Cleanup(LV2_Handle handle) { delete Of(handle); }
const void* ExtensionData(const char*) { return nullptr; }

const LV2_Descriptor Descriptor = {tonare_lv2::PluginUri, Instantiate, ConnectPort, Activate, Run, nullptr, Cleanup,
                                   ExtensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &Descriptor : nullptr;
}
