// The "Instrument Editor" page on the plugin's ports: the same page the window
// shows, with its own model, undo history and sharing. Every change of the
// model writes the control ports whose value changed, once; a port the host
// changed moves the model without an undo step and without being written back.
//
// Threading. The host's UI thread only, as every LV2 UI call.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "lv2/ports.h"
#include "lv2/ui/PortNotePlayer.h"

class History;
class InstrumentEditor;
class InstrumentModel;
class Sharing;
class QWidget;

namespace tonare_lv2 {

class PortEditor {
public:
    // Writes one control port's value.
    using ControlWriter = std::function<void(uint32_t port, float value)>;

    PortEditor(ControlWriter writeControl, PortNotePlayer::MidiSender sendMidi);
    ~PortEditor();
    PortEditor(const PortEditor&) = delete;
    PortEditor& operator=(const PortEditor&) = delete;

    // The host's news of a control port; other ports are ignored.
    void PortChanged(uint32_t port, float value);

    // The top-level widget to embed: the page, at the page's size.
    QWidget* Widget() const { return root_.get(); }
    InstrumentEditor* Page() const { return page_; }
    History* EditHistory() const { return history_; }

private:
    void WriteChangedControls();
    void ApplyControl(unsigned control, int value);

    ControlWriter writeControl_;
    PortNotePlayer player_;
    std::unique_ptr<InstrumentModel> model_;
    std::unique_ptr<QWidget> root_;   // goes before the model it shows
    History* history_;                // the root's children from here on
    InstrumentEditor* page_;
    Sharing* sharing_;
    // Each instrument control's value as the plugin last has it from us or the host.
    std::array<int, NoteOffControl> known_{};
};

}  // namespace tonare_lv2
