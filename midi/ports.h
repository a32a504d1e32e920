// The walk over every port of every client of an ALSA sequencer, for the
// program's client and for tests that look at the sequencer's graph.
#pragma once

#include <alsa/asoundlib.h>

#include <functional>

namespace midi {

// Calls `visit` with the client number, the client's name and the port's info
// for each port of each client, in the sequencer's order. The name and the info
// are valid only during the call.
void ForEachSequencerPort(snd_seq_t* seq,
                          const std::function<void(int, const char*, const snd_seq_port_info_t*)>& visit);

}  // namespace midi
