// The live synth: a note sets voice 0 to the key's pitch and remembers itself,
// shape points and the detune reach their voice, the device plays from the
// first note and pauses on Stop, and without a device a note still reaches
// the engine.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "audio/AudioDevice.h"
#include "engine/ksynth.h"
#include "instrument/Instrument.h"
#include "live/LiveSynth.h"

namespace {

// The frequency index (hertz) each note reaches, as the note triggering's table
// works it out: (256 + note byte) x 2^(octave index - 4).
struct NoteCase {
    const char* name;
    LiveSynth::Note note;
    int frequencyIndex;
};
constexpr NoteCase NoteCases[] = {
    {"A at octave index 4 is A 440", {9, 4}, 440},
    {"C at octave index 0 is the lowest", {0, 0}, 16},
    {"B at octave index 7 is the highest", {11, 7}, 3952},
};

class LiveSynthTest : public ::testing::Test {
protected:
    void SetUp() override {
        ksynth::BuildTables();
        ksynth::ResetEngine();
    }
    // A note's open attempt must not outlive the test: its thread would race the exit.
    void TearDown() override {
        EXPECT_TRUE(SDLaudio::DeviceClose(std::chrono::seconds(5)));
        SDLaudio::SetDeviceCalls(nullptr, nullptr);
    }
};

// A device that never opens: a note's open attempt fails at once and no
// callback ever touches the engine under the test's feet.
std::atomic<int> OpenAttempts{0};
bool FailingOpen() {
    ++OpenAttempts;
    return false;
}
void NoClose() {}

TEST_F(LiveSynthTest, ANoteSetsVoice0ToItsPitchAndIsRemembered) {
    SDLaudio::SetDeviceCalls(FailingOpen, NoClose);
    OpenAttempts = 0;
    LiveSynth synth;
    EXPECT_FALSE(synth.LastNote().has_value()) << "no note before the first";
    for (const NoteCase& c : NoteCases) {
        const int attempts = OpenAttempts;
        synth.Play(c.note, DefaultEnvelopes);
        ASSERT_TRUE(SDLaudio::DeviceWaitSettled(std::chrono::seconds(5))) << c.name;
        EXPECT_EQ(OpenAttempts, attempts + 1) << c.name << ": one open attempt per note without a device";
        EXPECT_EQ(ksynth::Voices[0].PhaseStep.load(), ksynth::FrequencyTable[c.frequencyIndex]) << c.name;
        ASSERT_TRUE(synth.LastNote().has_value()) << c.name;
        EXPECT_EQ(synth.LastNote()->Semitone, c.note.Semitone) << c.name;
        EXPECT_EQ(synth.LastNote()->OctaveIndex, c.note.OctaveIndex) << c.name;
        // Each note restarts the envelopes from the given ones.
        EXPECT_EQ(ksynth::TickCountdown, 0) << c.name;
    }
}

TEST_F(LiveSynthTest, ShapePointsAndTheDetuneReachTheirVoiceAtOnce) {
    LiveSynth synth;
    synth.SetCurvePoint(1, 1, ksynth::Strength, 8, 77);
    synth.SetCurvePoint(0, 0, ksynth::Waveform, 0, 5);
    synth.SetOsc2Detune(-16);
    EXPECT_EQ(ksynth::Voices[1].Osc2Strength[8], 77);
    EXPECT_EQ(ksynth::Voices[0].Osc1Waveform[0], 5);
    EXPECT_EQ(ksynth::Voices[0].Osc2Detune.load(), -16);
    EXPECT_EQ(ksynth::Voices[1].Osc2Detune.load(), 0) << "the detune is voice 0's only";
}

TEST_F(LiveSynthTest, TheDevicePlaysFromTheFirstNoteAndPausesOnStop) {
    LiveSynth synth;
    int started = 0;
    bool ended = false;
    synth.SetOpenListener([&] { ++started; }, [&] { ended = true; });
    synth.Open();
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(SDLaudio::DeviceWaitSettled(std::chrono::seconds(10)));
    EXPECT_TRUE(ended);
    ASSERT_TRUE(synth.Settle()) << synth.OpenError();
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED) << "the device opens paused";

    synth.Play({9, 4}, DefaultEnvelopes);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    EXPECT_EQ(ksynth::Voices[0].PhaseStep.load(), ksynth::FrequencyTable[440]);
    synth.Stop();
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
    ASSERT_TRUE(synth.LastNote().has_value()) << "Stop keeps the last note";
    EXPECT_EQ(synth.LastNote()->Semitone, 9);

    synth.Close(std::chrono::seconds(5));
    EXPECT_EQ(SDLaudio::GetDeviceState(), SDLaudio::DeviceState::Closed);
}

}  // namespace
