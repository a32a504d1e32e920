// The walk over every port of every client of an ALSA sequencer.
#include "midi/ports.h"

namespace midi {

void ForEachSequencerPort(snd_seq_t* seq,
                          const std::function<void(int, const char*, const snd_seq_port_info_t*)>& visit) {
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    // Client -1 makes the first query return the lowest-numbered client.
    snd_seq_client_info_set_client(clientInfo, -1);
    // Stops when a query fails, which is how alsa reports that no client or port follows.
    while (snd_seq_query_next_client(seq, clientInfo) >= 0) {
        const int client = snd_seq_client_info_get_client(clientInfo);
        snd_seq_port_info_set_client(portInfo, client);
        // The port cursor restarts at -1 for each client, and the one portInfo object is reused
        // across every visit.
        snd_seq_port_info_set_port(portInfo, -1);
        while (snd_seq_query_next_port(seq, portInfo) >= 0)
            visit(client, snd_seq_client_info_get_name(clientInfo), portInfo);
    }
}

}  // namespace midi
