// The main window: its top row and pages, the "Instrument Editor" page placed
// on them, and its handlers for the lifecycle, the top row and the computer
// keyboard and MIDI. The window owns the live synth, the instrument model and
// its history, and the features that work on them.
#pragma once

#include <QHash>
#include <QWidget>

#include "live/LiveSynth.h"
#include "ui/layout.h"

class Exporter;
class History;
class InstrumentEditor;
class InstrumentModel;
class QKeyEvent;
class Sharing;

class TForm1 : public QWidget, public WindowControls {
    Q_OBJECT
public:
    // Builds every control, then runs FormCreate, before the window is first shown.
    TForm1();
    // Runs FormDestroy, so the audio device closes before the store goes away.
    ~TForm1() override;

    // Lifecycle, pages and the top row.
    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void PageControl2Change(QObject* Sender);
    void Button1Click(QObject* Sender);   // "New"
    void Button5Click(QObject* Sender);   // "Stop"
    void Button6Click(QObject* Sender);   // "Quit"

    // Playing from the computer keyboard and from MIDI, through the page as the
    // mouse plays: a note key plays its piano key's note, Esc is "Stop", F1..F6
    // pick the "Octave" items.
    bool FormKeyDown(QObject* Sender, QKeyEvent* Key);
    void FormKeyUp(QObject* Sender, QKeyEvent* Key);
    void MidiNoteOn(QObject* Sender, int Semitone, int OctaveIndex);
    void MidiStop(QObject* Sender);

    // The "Instrument Editor" page (TInst).
    InstrumentEditor* Editor() const { return editor_; }
    // Ctrl+E and "Export note…": the last note played, as a sound file.
    Exporter* NoteExporter() const { return exporter_; }
    // Ctrl+C, Ctrl+V, "Copy instrument", "Paste instrument" and dropped files.
    Sharing* InstrumentSharing() const { return sharing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Which control of the window raises which handler.
    void ConnectHandlers();

    LiveSynth live_;
    InstrumentModel* model_;
    History* history_;
    InstrumentEditor* editor_;
    Exporter* exporter_;
    Sharing* sharing_;

    // Timestamps of the last release of each held-down key: X repeats a held key
    // as release + press pairs that share one timestamp.
    QHash<quint64, quint64> keyReleases_;
};

// The program's one main window.
extern TForm1* Form1;
