// The instrument the window edits, and the one way to change it: every curve
// point, envelope byte and the OSC2 detune is set here, which writes the
// editor's store and the live synth and then says once what changed.
//
// Threading. Window thread only. Curve points and the detune go into the live
// synth's voice as single atomic bytes, which the audio callback may read
// beside it at any time; envelopes stay in the store until the next key press
// loads them.
#pragma once

#include <cstdint>

#include <QObject>

#include "instrument/Instrument.h"
#include "ui/ParameterStore.h"

class NotePlayer;

// What one change of the model touched, so that a view redraws only what it shows.
struct InstrumentChange {
    enum Part { CurvePoint, EnvelopeByte, Detune, Oscillator, Whole };
    Part What = Whole;
    int OscillatorIndex = 0;   // CurvePoint, Oscillator
    int Row = 0;               // CurvePoint: ksynth::Waveform or ksynth::Strength
    int Point = 0;             // CurvePoint
    int EnvelopeIndex = 0;     // EnvelopeByte
    int Byte = 0;              // EnvelopeByte: index into ksynth::EnvelopeFields
};

class InstrumentModel : public QObject {
    Q_OBJECT
public:
    // The envelope's bytes after its four steps, as ksynth::EnvelopeFields orders them.
    static constexpr int InvertByte = 2 * ksynth::StepCount;
    static constexpr int RepeatByte = InvertByte + 1;
    static constexpr int EnvelopeByteCount = static_cast<int>(ksynth::EnvelopeFields.size());

    // Holds the editor's store: its curves and envelopes are the instrument's,
    // and curve points go to the live synth's voice the store names.
    InstrumentModel(NotePlayer& live, QObject* parent);

    // The store, also for the editor's selections (tabs, note, octave); its
    // curves and envelopes are written through the setters below only.
    ParameterStore& Store() { return store_; }
    const ParameterStore& Store() const { return store_; }

    Instrument Value() const;
    const OscillatorShape& Oscillator(int oscillator) const;
    uint8_t CurvePoint(int oscillator, int row, int point) const;
    const ksynth::EnvelopeParams& Envelope(int envelope) const;
    uint8_t EnvelopeByte(int envelope, int byte) const;
    int8_t Osc2Detune() const { return detune_; }

    // Each setter writes its values and emits Changed once, also when a value
    // stays the same: a repeated position still rewrites the engine's byte.
    // Curve points go into the store and at once into the live synth; envelope
    // bytes into the store only; the detune into the live synth's voice 0.
    void SetCurvePoint(int oscillator, int row, int point, uint8_t value);
    void SetEnvelopeByte(int envelope, int byte, uint8_t value);
    void SetOsc2Detune(int8_t value);
    void SetOscillator(int oscillator, const OscillatorShape& shape);
    void SetInstrument(const Instrument& instrument);

signals:
    void Changed(const InstrumentChange& change);

private:
    void WriteOscillator(int oscillator, const OscillatorShape& shape);
    void WriteDetune(int8_t value);

    NotePlayer& live_;
    ParameterStore store_{};
    int8_t detune_ = 0;
};
