// SDL 1.2's ALSA driver asks to be woken when half its buffer is free, which an
// ALSA plugin may never signal; this caps that wake-up threshold at one period,
// and gives a buffer SDL sized alone periods of a quarter of it.
//
// Why: SDL sets a buffer of two blocks and avail_min of one block (2048 frames).
// The pulse plugin allows no fewer than three periods, so SDL gets 227-frame
// periods, and the plugin's poll descriptor turns ready as soon as one period
// is writable. Each poll() then returns at once while libasound waits for 2048
// frames: the audio thread spins. With the threshold at one period, poll()
// sleeps until the plugin has room and every wake-up writes what fits. Where
// SDL set only the buffer size (its fallback when two periods are refused, as
// by the pulse plugin), libasound's shortest period of 5 ms would wake the
// thread 200 times a second; a quarter buffer is 43 times.
//
// sdl12-compat plays through SDL 2, whose ALSA driver asks for periods of one
// block and avail_min of one period: it calls the cap, which then changes
// nothing, and never calls snd_pcm_hw_params_set_buffer_size_near. Its thread
// sleeps in poll() without these rules (tests/audio/cpu_test.cpp).
//
// Threading: the override runs on whichever thread opens an ALSA PCM (SDL opens
// it on the device worker); it keeps no state of its own besides the real
// function's address, found once.
#pragma once

#include <alsa/asoundlib.h>

namespace SDLaudio {

// The wake-up threshold a PCM with this period size gets when `requested`
// frames are asked for: the request, but never more than one period. A period
// of 0 (hardware parameters not yet set) leaves the request as it is.
snd_pcm_uframes_t WakeupThreshold(snd_pcm_uframes_t requested, snd_pcm_uframes_t period);

// The period asked for a buffer of `buffer` frames whose period SDL left open.
snd_pcm_uframes_t PeriodForBuffer(snd_pcm_uframes_t buffer);

// libasound's own `name`, the definition after the program's override: by
// `version` first, else by whatever version libasound has; null when it has none.
void* RealAlsaFunction(const char* name, const char* version);

// The two overrides, given libasound's own function. When that is null they
// succeed and leave `params` as they are, so the device still opens with
// libasound's defaults: an override never costs the sound.
using SetAvailMin = int (*)(snd_pcm_t*, snd_pcm_sw_params_t*, snd_pcm_uframes_t);
using SetBufferSizeNear = int (*)(snd_pcm_t*, snd_pcm_hw_params_t*, snd_pcm_uframes_t*);
int CapAvailMin(SetAvailMin real, snd_pcm_t* pcm, snd_pcm_sw_params_t* params, snd_pcm_uframes_t val);
int SizeBufferAndPeriod(SetBufferSizeNear real, snd_pcm_t* pcm, snd_pcm_hw_params_t* params,
                        snd_pcm_uframes_t* val);

// True when the process-wide snd_pcm_sw_params_set_avail_min and
// snd_pcm_hw_params_set_buffer_size_near, the ones SDL's driver calls, are this
// module's. Calling it also links the
// override into any program that uses SDLaudio.
bool WakeupCapInstalled();

}  // namespace SDLaudio
