// Turns ALSA sequencer events into the two things a MIDI keyboard can ask of the
// window: play one note, or stop. Pure; knows nothing of the sequencer handle.
// The message rules are midi/message.h's, shared with the plugin.
#pragma once

#include <alsa/asoundlib.h>

#include <optional>

#include "midi/message.h"

namespace midi {

// Note On with velocity > 0 on any channel plays its note when its octave index
// is 0..7; controllers 120 and 123 on any channel stop; everything else,
// Note Off and Note On with velocity 0 included, gives nothing: the window's
// keys have no release.
std::optional<MidiAction> DecodeMidiEvent(const snd_seq_event_t& event);

}  // namespace midi
