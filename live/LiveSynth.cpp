// The live synth: notes under the device lock, the device's open and close.
#include "live/LiveSynth.h"

#include "audio/AudioDevice.h"
#include "audio/SDLaudio.h"

void LiveSynth::SetOpenListener(std::function<void()> started, std::function<void()> ended) {
    openStarted_ = std::move(started);
    openEnded_ = std::move(ended);
}

void LiveSynth::Open() {
    if (openStarted_) openStarted_();
    SDLaudio::DeviceOpenAsync([ended = openEnded_] {
        if (ended) ended();
    });
}

bool LiveSynth::Settle() {
    return SDLaudio::DeviceSettle() == SDLaudio::DeviceState::Open;
}

std::string LiveSynth::OpenError() const {
    return SDLaudio::AudioError();
}

void LiveSynth::Close(std::chrono::milliseconds deadline) {
    SDLaudio::DeviceClose(deadline);
}

void LiveSynth::SetCurvePoint(uint8_t voice, int oscillator, int row, int point, uint8_t value) {
    ksynth::Voices[voice].Curve(static_cast<unsigned>(oscillator), static_cast<unsigned>(row))
        [static_cast<std::size_t>(point)] = value;
}

void LiveSynth::SetOsc2Detune(int8_t value) {
    ksynth::Voices[0].Osc2Detune = value;
}

void LiveSynth::LoadEnvelopes(const Envelopes& envelopes) {
    // Both voices select instrument slot 0, so slot 0 gets each envelope twice.
    for (uint8_t e = 0; e < ksynth::EnvelopeCount; ++e) {
        ksynth::LoadEnvelope(0, e, envelopes[e]);
        ksynth::LoadEnvelope(1, e, envelopes[e]);
    }
}

void LiveSynth::Play(Note note, const Envelopes& envelopes) {
    const uint8_t noteValue = ksynth::NoteTable[note.Semitone];
    const uint32_t phaseStep = ksynth::NoteToPhaseStep(noteValue, note.OctaveIndex);
    lastNote_ = note;
    if (SDLaudio::DeviceRequestPlay()) {
        {
            // The renderer must see the note start whole: no frame between these writes.
            SDLaudio::AudioLockGuard lock;
            ksynth::StartNote(phaseStep, envelopes);
        }
        SDLaudio::AudioSetPaused(false);
        return;
    }
    // Not open, or lost (and then paused by DeviceRequestPlay): no callback can
    // run, so the note needs no lock; it sounds once the device opens. One
    // attempt per note.
    ksynth::StartNote(phaseStep, envelopes);
    if (SDLaudio::DeviceIsDead()) Open();
}

void LiveSynth::Stop() {
    SDLaudio::DeviceStop();
}

void LiveSynth::GuardExport(const std::function<void()>& work) const {
    // Without an open device no callback runs; an open one is locked even when
    // lost, since sdl12-compat goes on calling the renderer of a lost device
    // until it is closed.
    if (SDLaudio::GetDeviceState() == SDLaudio::DeviceState::Open) {
        SDLaudio::AudioLockGuard lock;
        work();
    } else {
        work();
    }
}
