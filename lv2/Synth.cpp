// The plugin's run(): shape controls into voice 0, then the block rendered in
// pieces between the MIDI events, each event applied at its frame.
#include "lv2/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <tuple>

namespace tonare_lv2 {
namespace {

constexpr unsigned CurveControls = TextEnvelopesAt - TextCurvesAt;
// int16 to float: exact, so multiplying by 32768 gives the sample back.
constexpr float SampleScale = 32768.0f;

std::once_flag TablesBuilt;

}  // namespace

std::unique_ptr<Synth> Synth::Create(double sampleRate, const Uris& uris) {
    if (!(sampleRate >= ksynth::EngineConfig::LowestSampleRate - 0.5 &&
          sampleRate < ksynth::EngineConfig::HighestSampleRate + 0.5))
        return nullptr;
    std::call_once(TablesBuilt, ksynth::BuildTables);
    return std::unique_ptr<Synth>(new Synth(static_cast<uint32_t>(std::lround(sampleRate)), uris));
}

Synth::Synth(uint32_t sampleRate, const Uris& uris)
    : uris_(uris), engine_(std::make_unique<ksynth::Engine>(sampleRate)) {}

void Synth::Connect(uint32_t port, void* data) {
    if (port == MidiInPort) {
        midiIn_ = static_cast<const LV2_Atom_Sequence*>(data);
    } else if (port == OutLeftPort || port == OutRightPort) {
        outputs_[port - OutLeftPort] = static_cast<float*>(data);
    } else if (port >= FirstInstrumentPort && port < PortCount) {
        controls_[port - FirstInstrumentPort] = static_cast<const float*>(data);
    }
}

void Synth::Activate() {
    engine_->Reset();
    shapeKnown_ = false;   // the voice's curves are zero again
    playing_ = false;
    sounding_.reset();
}

int Synth::Control(unsigned control) const {
    const float* port = controls_[control];
    const ControlRange& range = ControlRanges[control];
    return port == nullptr ? range.Default : ControlValue(*port, range);
}

// Curve points and the detune are heard from this run on, as the window's edits;
// only points that changed are stored, so an unchanged voice derives nothing anew.
void Synth::ApplyShape() {
    // The 36 points and the detune, as sent; a port not connected counts as its default.
    std::array<uint32_t, std::tuple_size_v<decltype(shapeSent_)>> sent;
    for (unsigned k = 0; k < sent.size(); ++k) {
        const unsigned control = k < CurveControls ? TextCurvesAt + k : unsigned{TextDetuneAt};
        const float* port = controls_[control];
        const float value = port == nullptr ? static_cast<float>(ControlRanges[control].Default) : *port;
        std::memcpy(&sent[k], &value, sizeof value);
    }
    if (shapeKnown_ && sent == shapeSent_) return;
    shapeSent_ = sent;
    shapeKnown_ = true;

    ksynth::VoiceState& voice = engine_->Voices[0];
    for (unsigned control = 0; control < CurveControls; ++control) {
        const unsigned curve = control / ksynth::CurvePointCount;
        auto& point = voice.Curve(curve / 2, curve % 2)[control % ksynth::CurvePointCount];
        const auto value = static_cast<uint8_t>(Control(TextCurvesAt + control));
        if (point.load() != value) point = value;
    }
    const auto detune = static_cast<int8_t>(Control(TextDetuneAt));
    if (voice.Osc2Detune.load() != detune) voice.Osc2Detune = detune;
}

void Synth::Handle(const midi::MidiAction& action) {
    switch (action.kind) {
    case midi::MidiActionKind::Play: {
        // The envelopes as the controls hold them now, as a key press reloads them.
        std::array<ksynth::EnvelopeParams, ksynth::EnvelopeCount> envelopes{};
        for (unsigned e = 0; e < ksynth::EnvelopeCount; ++e) {
            for (unsigned f = 0; f < EnvelopeFieldCount; ++f) {
                const unsigned control = TextEnvelopesAt + e * EnvelopeFieldCount + f;
                const int value = Control(control);
                envelopes[e].*ksynth::EnvelopeFields[f] = KindOfControl(control) == ControlKind::Toggle
                                                              ? (value != 0 ? BoxChecked : BoxUnchecked)
                                                              : static_cast<uint8_t>(value);
            }
        }
        const uint8_t note = ksynth::NoteTable[static_cast<std::size_t>(action.semitone)];
        engine_->StartNote(engine_->NoteToPhaseStep(note, static_cast<uint8_t>(action.octaveIndex)), envelopes);
        playing_ = true;
        sounding_ = action;
        break;
    }
    case midi::MidiActionKind::Stop:
        playing_ = false;
        sounding_.reset();
        break;
    case midi::MidiActionKind::Release:
        if (!sounding_ || sounding_->semitone != action.semitone || sounding_->octaveIndex != action.octaveIndex)
            break;
        if (Control(NoteOffControl) == NoteOffStops) {
            playing_ = false;
            sounding_.reset();
        }
        break;
    }
}

// Frames [from, to) of the outputs: the engine's samples while a note plays,
// silence (and a frozen engine) otherwise.
void Synth::Play(uint32_t from, uint32_t to) {
    if (!playing_) {
        for (float* out : outputs_)
            if (out != nullptr) std::fill(out + from, out + to, 0.0f);
        return;
    }
    while (from < to) {
        const uint32_t count = std::min(to - from, ScratchFrames);
        engine_->Render(scratch_.data(), count);
        for (unsigned side = 0; side < outputs_.size(); ++side) {
            float* const out = outputs_[side];
            if (out == nullptr) continue;
            const uint8_t* in = scratch_.data() + side * sizeof(int16_t);
            for (uint32_t frame = 0; frame < count; ++frame, in += BytesPerFrame) {
                int16_t sample;
                std::memcpy(&sample, in, sizeof sample);
                out[from + frame] = static_cast<float>(sample) / SampleScale;
            }
        }
        from += count;
    }
}

void Synth::Run(uint32_t frames) {
    ApplyShape();
    uint32_t done = 0;
    const LV2_Atom_Sequence* sequence = midiIn_;
    if (sequence != nullptr && uris_.AtomSequence != 0 && sequence->atom.type == uris_.AtomSequence &&
        sequence->atom.size >= sizeof(LV2_Atom_Sequence_Body)) {
        // Each event is checked to lie inside the sequence's size: a host's cut-short
        // sequence ends the walk instead of reading past it.
        const auto* body = reinterpret_cast<const uint8_t*>(&sequence->body);
        const uint64_t size = sequence->atom.size;
        uint64_t at = sizeof(LV2_Atom_Sequence_Body);
        while (at + sizeof(LV2_Atom_Event) <= size) {
            const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + at);
            const uint64_t eventSize = event->body.size;
            if (eventSize > size - at - sizeof(LV2_Atom_Event)) break;
            if (event->body.type == uris_.MidiEvent && uris_.MidiEvent != 0) {
                // Late or early stamps play at the nearest frame of this block, in order.
                const int64_t stamp = event->time.frames;
                const uint32_t frame = stamp <= static_cast<int64_t>(done)     ? done
                                       : stamp >= static_cast<int64_t>(frames) ? frames
                                                                                : static_cast<uint32_t>(stamp);
                Play(done, frame);
                done = frame;
                const auto* message = reinterpret_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&event->body));
                if (const auto action = midi::DecodeMidiMessage(message, event->body.size)) Handle(*action);
            }
            at += (sizeof(LV2_Atom_Event) + eventSize + 7) & ~uint64_t{7};
        }
    }
    Play(done, frames);
}

}  // namespace tonare_lv2
