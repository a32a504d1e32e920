// SDL 1.2 as sdl12-compat plays through SDL 2, which tells of a lost device
// (server gone, write failed) only through its own SDL_GetAudioDeviceStatus:
// sdl12-compat's SDL_GetAudioStatus goes on reporting its pause flag, and SDL 2
// goes on calling the callback into a buffer that nobody plays. Classic SDL 1.2
// ends its audio thread instead and reports SDL_AUDIO_STOPPED itself.
//
// This module finds SDL 2 in the process, if any, notes which of its devices
// were running right after our open, and tells when all of them have stopped.
// Only SDL 2's public calls are used, so it does not matter which device id a
// given sdl12-compat opens. It also hands back what SDL 2 keeps for a thread
// of ours that called it.
//
// Threading: NoteUnderlyingDevices runs on the thread that opened the device,
// UnderlyingDeviceLost on the window thread; they share one atomic.
// ReleaseSdl2ThreadState runs on the thread whose state it frees. All of them
// may run beside the audio callback: they touch no engine state.
#pragma once

namespace SDLaudio {

// After a successful open: remembers SDL 2's running devices (none when SDL 1.2
// is classic SDL 1.2, which has no SDL 2 underneath).
void NoteUnderlyingDevices();

// After a close: forgets them.
void ForgetUnderlyingDevices();

// True when SDL 2 runs underneath and every device noted at the open has
// stopped: the device is lost although SDL 1.2 still calls it open.
bool UnderlyingDeviceLost();

// SDL 2 keeps per-thread state (its error text) for every thread that calls
// it, and frees it by itself only for threads it started: a thread of ours
// that called SDL calls this before it ends. Nothing to do without SDL 2.
void ReleaseSdl2ThreadState();

}  // namespace SDLaudio
