// The walk over every port of every client of an ALSA sequencer, for the
// program's client and for tests that look at the sequencer's graph.
#pragma once

#include <alsa/asoundlib.h>

#include <functional>

namespace midi {

// Calls `visit` with each client's info and each of its ports' info, in the
// sequencer's order. The infos are valid only during the call.
void ForEachSequencerPort(snd_seq_t* seq,
                          const std::function<void(const snd_seq_client_info_t*, const snd_seq_port_info_t*)>& visit);

}  // namespace midi
