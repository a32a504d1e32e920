// The ALSA event decoder: the event as the raw message it stands for, decoded by
// the one message decoder.
#include "midi/decode.h"

#include <array>
#include <cstdint>

namespace midi {
namespace {

constexpr uint8_t ChannelMask = 0x0F;

std::optional<MidiAction> Decode(uint8_t type, unsigned channel, unsigned first, unsigned second) {
    // Values that do not fit a data byte would change meaning when cut to 7 bits.
    if (first >= DataByteLimit || second >= DataByteLimit)
        return std::nullopt;
    const std::array<uint8_t, ChannelMessageSize> message = {
        static_cast<uint8_t>(type | (channel & ChannelMask)), static_cast<uint8_t>(first),
        static_cast<uint8_t>(second)};
    return DecodeMidiMessage(message.data(), message.size());
}

}  // namespace

std::optional<MidiAction> DecodeMidiEvent(const snd_seq_event_t& event) {
    std::optional<MidiAction> action;
    switch (event.type) {
    case SND_SEQ_EVENT_NOTEON:
        action = Decode(StatusNoteOn, event.data.note.channel, event.data.note.note, event.data.note.velocity);
        break;
    case SND_SEQ_EVENT_CONTROLLER:
        action = Decode(StatusControlChange, event.data.control.channel, event.data.control.param,
                        event.data.control.value < 0 ? 0u : static_cast<unsigned>(event.data.control.value) & 0x7Fu);
        break;
    default:
        return std::nullopt;
    }
    // The window's keys have no release.
    if (action && action->kind == MidiActionKind::Release)
        return std::nullopt;
    return action;
}

}  // namespace midi
