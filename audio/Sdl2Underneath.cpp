// SDL 2 underneath sdl12-compat, asked through dlopen: the program neither links
// nor needs SDL 2, and finds it only when sdl12-compat has loaded it.
#include "audio/Sdl2Underneath.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdint>

namespace SDLaudio {
namespace {

// SDL 2's soname, the same for every SDL 2 release (its ABI is stable).
constexpr const char* Sdl2Library = "libSDL2-2.0.so.0";

// SDL 2 numbers open devices from 1 (SDL_OpenAudio's) and keeps at most 16.
constexpr uint32_t FirstDeviceId = 1;
constexpr uint32_t DeviceIdCount = 16;
// SDL_AUDIO_STOPPED in SDL 2's SDL_AudioStatus, the same value as in SDL 1.2's.
constexpr int Sdl2AudioStopped = 0;

using GetAudioDeviceStatus = int (*)(uint32_t);
using TlsCleanup = void (*)();

// One bit per device id that ran right after the open, bit 0 for id 1.
std::atomic<uint32_t> Noted{0};
static_assert(DeviceIdCount <= 32, "one bit per device id");

// Calls `use` with SDL 2's function `name` while SDL 2 is loaded; nothing when
// it is not (classic SDL 1.2). Looked up on every call: the reference taken is
// let go at once, so SDL 2 stays exactly as loaded as sdl12-compat keeps it.
template <typename Function, typename Use>
void WithSdl2(const char* name, Use use) {
    void* sdl2 = dlopen(Sdl2Library, RTLD_LAZY | RTLD_NOLOAD);
    if (!sdl2) return;
    const auto function = reinterpret_cast<Function>(dlsym(sdl2, name));
    if (function) use(function);
    dlclose(sdl2);
}

template <typename Use>
void WithSdl2Status(Use use) {
    WithSdl2<GetAudioDeviceStatus>("SDL_GetAudioDeviceStatus", use);
}

uint32_t RunningDevices(GetAudioDeviceStatus status) {
    uint32_t running = 0;
    for (uint32_t i = 0; i < DeviceIdCount; ++i) {
        if (status(FirstDeviceId + i) != Sdl2AudioStopped) running |= 1u << i;
    }
    return running;
}

}  // namespace

void NoteUnderlyingDevices() {
    uint32_t running = 0;
    WithSdl2Status([&](GetAudioDeviceStatus status) { running = RunningDevices(status); });
    Noted.store(running);
}

void ForgetUnderlyingDevices() {
    Noted.store(0);
}

bool UnderlyingDeviceLost() {
    const uint32_t noted = Noted.load();
    if (noted == 0) return false;
    bool lost = false;
    WithSdl2Status([&](GetAudioDeviceStatus status) { lost = (RunningDevices(status) & noted) == 0; });
    return lost;
}

void ReleaseSdl2ThreadState() {
    WithSdl2<TlsCleanup>("SDL_TLSCleanup", [](TlsCleanup cleanup) { cleanup(); });
}

}  // namespace SDLaudio
