// The "Instrument Editor" page as one widget: the "Instrument" bar and "OSC2
// Detune", the oscillator tabs with the preview and the 18 curve bars, the
// envelope tabs with their 8 bars, "Invert" and "Repeat", the effect pages,
// "Octave", the piano keys and the page's right-click menu. It edits the
// instrument model through the undo history and plays the live synth; it
// needs no window around it.
//
// Threading: window thread only. Edits reach the engine through the model,
// notes through the live synth.
#pragma once

#include <cstdint>
#include <random>

#include <QString>
#include <QWidget>

#include "ui/EditorControls.h"
#include "ui/ParameterStore.h"

class History;
class InstrumentModel;
class InstrumentView;
class NotePlayer;
class QAction;
class QMenu;

class InstrumentEditor : public QWidget, public EditorControls {
    Q_OBJECT
public:
    // Builds every control of the page; the model's next change shows on them.
    // The page becomes the live synth's open listener (the line below the keys
    // tells how opening went), so the synth opens only while the page lives.
    InstrumentEditor(InstrumentModel* model, History* history, NotePlayer& live, QWidget* parent = nullptr);

    InstrumentModel* Model() const { return model_; }
    History* EditHistory() const { return history_; }
    // The page's right-click menu, opened anywhere on the page outside the bars.
    // Features put their actions here (addAction), each once, when they are
    // built; "Undo …" and "Redo …" come first.
    QMenu* Menu() const { return EditorControls::Menu; }
    // "New": the shown oscillator's 18 points drawn at random, as one undo step.
    QAction* NewInstrumentAction() const { return newInstrument_; }

    // The model's store: the instrument, the tabs, the note and the octave.
    ParameterStore& Store;
    std::mt19937 Random;   // "New" draws its bytes from here; seeded at creation

    // The 18 curve bars: ScrollBar1..9 edit the Waveform points, 10..18 the Strength points.
    void ScrollBar1Change(QObject* Sender, int ScrollPos);
    void ScrollBar2Change(QObject* Sender, int ScrollPos);
    void ScrollBar3Change(QObject* Sender, int ScrollPos);
    void ScrollBar4Change(QObject* Sender, int ScrollPos);
    void ScrollBar5Change(QObject* Sender, int ScrollPos);
    void ScrollBar6Change(QObject* Sender, int ScrollPos);
    void ScrollBar7Change(QObject* Sender, int ScrollPos);
    void ScrollBar8Change(QObject* Sender, int ScrollPos);
    void ScrollBar9Change(QObject* Sender, int ScrollPos);
    void ScrollBar10Change(QObject* Sender, int ScrollPos);
    void ScrollBar11Change(QObject* Sender, int ScrollPos);
    void ScrollBar12Change(QObject* Sender, int ScrollPos);
    void ScrollBar13Change(QObject* Sender, int ScrollPos);
    void ScrollBar14Change(QObject* Sender, int ScrollPos);
    void ScrollBar15Change(QObject* Sender, int ScrollPos);
    void ScrollBar16Change(QObject* Sender, int ScrollPos);
    void ScrollBar17Change(QObject* Sender, int ScrollPos);
    void ScrollBar18Change(QObject* Sender, int ScrollPos);

    // The 8 envelope bars, in the order of the envelope's bytes.
    void ScrollBarAsChange(QObject* Sender, int ScrollPos);
    void ScrollBarAvChange(QObject* Sender, int ScrollPos);
    void ScrollBarDsChange(QObject* Sender, int ScrollPos);
    void ScrollBarDvChange(QObject* Sender, int ScrollPos);
    void ScrollBarSsChange(QObject* Sender, int ScrollPos);
    void ScrollBarSvScroll(QObject* Sender, int ScrollPos);
    void ScrollBarRsChange(QObject* Sender, int ScrollPos);
    void ScrollBarRvChange(QObject* Sender, int ScrollPos);

    void CheckBox1Click(QObject* Sender);   // "Invert"
    void CheckBox2Click(QObject* Sender);   // "Repeat"
    void ScrollBarO2DTScroll(QObject* Sender, int ScrollPos);
    void TabControl1Change(QObject* Sender);
    void TabControl2Change(QObject* Sender);

    // Notes: a piano key's click, the "Octave" group, and a note from anywhere
    // (computer keyboard, MIDI) at an octave offset from the selected "Octave".
    void ButtonPlayNote(QObject* Sender);
    void RadioGroup1Click(QObject* Sender);
    void PlayNote(int semitone, uint8_t offset);
    void StopNote();
    // Lights the key of the sounding note (null: none).
    void ShowSoundingKey(PianoKey* key);
    PianoKey* KeyAt(int offset, int semitone) const;   // octave offset 0..2, semitone 0..11

    // "New": randomises the shown oscillator.
    void NewInstrument();

    // Selects a tab as a click on it would, running its handler; nothing when it
    // is already selected.
    void SelectOscillatorTab(int oscillator);
    void SelectEnvelopeTab(int envelope);
    // Sends the shown oscillator's 18 points to the engine again, which shows
    // them on the bars, their labels and the preview.
    void RefreshOscillatorPage();
    // Shows the selected envelope on its 8 bars, their labels and the two boxes.
    void RefreshEnvelopePage();
    // Repaints Image1 from the selected oscillator's curves.
    void DrawPreview();

    // The line below the piano keys that says why no sound is heard; empty hides it.
    void ShowAudioStatus(const QString& text);

signals:
    // A note was started from the page, by any of its ways in.
    void NoteStarted();
    // The sounding note was stopped.
    void NoteStopped();

private:
    // Which control raises which handler.
    void ConnectHandlers();
    // What the curve and envelope bars' handlers do, bar 0..17 and byte 0..7.
    void CurveBarChange(int bar, int position);
    void EnvelopeBarChange(int byte, int position);
    void EnvelopeBoxClick(int byte, bool checked);
    // Once an open attempt of the live synth has ended.
    void AudioSettled();

    InstrumentModel* model_;
    History* history_;
    NotePlayer& live_;
    InstrumentView* view_;
    QAction* newInstrument_;
};
