// The instrument model: writes the store and the live synth, then tells the editor.
#include "ui/InstrumentModel.h"

#include "live/NotePlayer.h"

namespace {

// Any row value other than ksynth::Waveform selects the Strength curve, so this never fails on a
// row number; it just falls back to Strength.
ksynth::CurvePoints& Row(OscillatorShape& shape, int row) {
    return row == ksynth::Waveform ? shape.Waveform : shape.Strength;
}

const ksynth::CurvePoints& Row(const OscillatorShape& shape, int row) {
    return row == ksynth::Waveform ? shape.Waveform : shape.Strength;
}

// Turns the callers' int positions into std::array subscripts; nothing here checks their range.
std::size_t Index(int i) {
    return static_cast<std::size_t>(i);
}

// Only What and OscillatorIndex are set; every other field keeps its default 0, so a receiver
// reads only the fields its Part uses.
InstrumentChange Of(InstrumentChange::Part what, int oscillator = 0) {
    InstrumentChange change{};
    change.What = what;
    change.OscillatorIndex = oscillator;
    return change;
}

}  // namespace

InstrumentModel::InstrumentModel(NotePlayer& live, QObject* parent) : QObject(parent), live_(live) {}

// The detune is kept in detune_, not in the store, so it is joined to the store's curves and
// envelopes here.
Instrument InstrumentModel::Value() const {
    return {store_.OscillatorCurves, store_.Envelopes, detune_};
}

const OscillatorShape& InstrumentModel::Oscillator(int oscillator) const {
    return store_.OscillatorCurves[Index(oscillator)];
}

uint8_t InstrumentModel::CurvePoint(int oscillator, int row, int point) const {
    return Row(Oscillator(oscillator), row)[Index(point)];
}

const ksynth::EnvelopeParams& InstrumentModel::Envelope(int envelope) const {
    return store_.Envelopes[Index(envelope)];
}

uint8_t InstrumentModel::EnvelopeByte(int envelope, int byte) const {
    // The byte number picks a member pointer from ksynth::EnvelopeFields: bytes below InvertByte
    // are the steps' length and value pairs, then Invert, then Repeat.
    return Envelope(envelope).*ksynth::EnvelopeFields[Index(byte)];
}

void InstrumentModel::SetCurvePoint(int oscillator, int row, int point, uint8_t value) {
    // The store is written before Changed is emitted, so any handler reading the model back
    // already sees the new value.
    Row(store_.OscillatorCurves[Index(oscillator)], row)[Index(point)] = value;
    live_.SetCurvePoint(store_.VoiceIndex, oscillator, row, point, value);
    InstrumentChange change = Of(InstrumentChange::CurvePoint, oscillator);
    change.Row = row;
    change.Point = point;
    emit Changed(change);
}

void InstrumentModel::SetEnvelopeByte(int envelope, int byte, uint8_t value) {
    // The live synth is not written here; only a later key press takes the new envelope from the
    // store.
    store_.Envelopes[Index(envelope)].*ksynth::EnvelopeFields[Index(byte)] = value;
    InstrumentChange change = Of(InstrumentChange::EnvelopeByte);
    change.EnvelopeIndex = envelope;
    change.Byte = byte;
    emit Changed(change);
}

void InstrumentModel::SetOsc2Detune(int8_t value) {
    WriteDetune(value);
    emit Changed(Of(InstrumentChange::Detune));
}

void InstrumentModel::SetOscillator(int oscillator, const OscillatorShape& shape) {
    WriteOscillator(oscillator, shape);
    emit Changed(Of(InstrumentChange::Oscillator, oscillator));
}

// Each oscillator goes through WriteOscillator, so the live voice gets every point, yet the views
// get one Whole change instead of one per oscillator.
void InstrumentModel::SetInstrument(const Instrument& instrument) {
    for (int oscillator = 0; oscillator < OscillatorCount; ++oscillator) {
        WriteOscillator(oscillator, instrument.OscillatorCurves[Index(oscillator)]);
    }
    store_.Envelopes = instrument.Envelopes;
    WriteDetune(instrument.Osc2Detune);
    emit Changed(Of(InstrumentChange::Whole));
}

void InstrumentModel::WriteOscillator(int oscillator, const OscillatorShape& shape) {
    // The store takes the whole shape at once; the live voice then gets it as 2 × CurvePointCount
    // single-point writes.
    store_.OscillatorCurves[Index(oscillator)] = shape;
    // Point by point, as the bars write them: the renderer may read between the bytes.
    for (int row : {ksynth::Waveform, ksynth::Strength}) {
        for (int point = 0; point < ksynth::CurvePointCount; ++point) {
            live_.SetCurvePoint(store_.VoiceIndex, oscillator, row, point, Row(shape, row)[Index(point)]);
        }
    }
}

void InstrumentModel::WriteDetune(int8_t value) {
    // Kept in the model rather than the store, which has no detune field.
    detune_ = value;
    // Always voice 0, whichever voice the curve bars write.
    live_.SetOsc2Detune(value);
}
