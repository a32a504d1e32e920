// The editor's LV2 entry points: an X11 UI that embeds the page into the
// host's window and talks to the plugin through its ports only.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <memory>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "lv2/ports.h"
#include "lv2/ui/PortEditor.h"
#include "lv2/ui/qt_host.h"

namespace {

using tonare_lv2::PortEditor;

// The largest MIDI message the editor sends, after its atom header.
constexpr uint32_t MidiBytesMax = 3;

// Per-instance state the host holds as the UI handle. Instantiate fills it and Cleanup deletes it.
struct EditorInstance {
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    // Mapped URID of atom:eventTransfer, passed as the write protocol for MIDI atoms. Protocol 0
    // stays the one for plain float control values.
    LV2_URID eventTransfer = 0;
    LV2_URID midiEvent = 0;
    std::unique_ptr<PortEditor> editor;
    QWindow* host = nullptr;   // the host's window, as Qt sees it

    // Builds an atom header and the message bytes on the stack, then hands them to the host for
    // the MIDI input port. A three-byte Note On is written as sizeof(LV2_Atom) + 3 bytes; longer
    // messages are dropped.
    void SendMidi(const uint8_t* bytes, uint32_t size) {
        struct {
            LV2_Atom head;
            uint8_t body[MidiBytesMax];
        } event{{size, midiEvent}, {}};
        if (size > MidiBytesMax) return;
        std::memcpy(event.body, bytes, size);
        write(controller, tonare_lv2::MidiInPort, static_cast<uint32_t>(sizeof(LV2_Atom)) + size, eventTransfer, &event);
    }

    // Protocol 0 tells the host the buffer is one float for a control port.
    void WriteControl(uint32_t port, float value) { write(controller, port, sizeof value, 0, &value); }
};

EditorInstance* Of(LV2UI_Handle handle) { return static_cast<EditorInstance*>(handle); }

// Searches the host's null-terminated feature array in order; a null array or an unknown URI gives
// nullptr.
const void* FeatureData(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature) {
        if (std::strcmp((*feature)->URI, uri) == 0) return (*feature)->data;
    }
    return nullptr;
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    // Refuses any plugin but this one, and any host without a write function. The unique_ptr below
    // frees the instance on every later early return.
    if (pluginUri == nullptr || std::strcmp(pluginUri, tonare_lv2::PluginUri) != 0 || write == nullptr) return nullptr;
    const auto* map = static_cast<const LV2_URID_Map*>(FeatureData(features, LV2_URID__map));
    void* parent = const_cast<void*>(FeatureData(features, LV2_UI__parent));
    if (map == nullptr || map->map == nullptr || parent == nullptr) return nullptr;   // both required
    const auto* resize = static_cast<const LV2UI_Resize*>(FeatureData(features, LV2_UI__resize));

    auto instance = std::make_unique<EditorInstance>();
    instance->write = write;
    instance->controller = controller;
    instance->eventTransfer = map->map(map->handle, LV2_ATOM__eventTransfer);
    instance->midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);

    // Paired with ReleaseQApplication in Cleanup.
    if (!tonare_lv2::AcquireQApplication()) return nullptr;
    EditorInstance* self = instance.get();
    // The callbacks capture the raw instance pointer. That pointer stays valid because the editor
    // is owned by the instance and is destroyed before it.
    instance->editor = std::make_unique<PortEditor>(
        [self](uint32_t port, float value) { self->WriteControl(port, value); },
        [self](const uint8_t* bytes, uint32_t size) { self->SendMidi(bytes, size); });
    QWidget* root = instance->editor->Widget();
    // The page's own native window becomes a child of the host's X11 window.
    instance->host = QWindow::fromWinId(reinterpret_cast<WId>(parent));
    // A child window cannot take the activation itself; focus is the host's to give.
    root->setAttribute(Qt::WA_ShowWithoutActivating);
    // Forces a native window for the widget; without it, windowHandle() on the next line would be
    // null.
    root->winId();
    root->windowHandle()->setParent(instance->host);
    root->show();
    if (resize != nullptr && resize->ui_resize != nullptr) {
        // In the host's pixels, which a scaled screen multiplies.
        const qreal scale = root->devicePixelRatioF();
        // A 400 by 300 page at a ratio of 1.5 reports 600 by 450.
        resize->ui_resize(resize->handle, qRound(root->width() * scale), qRound(root->height() * scale));
    }
    *widget = reinterpret_cast<LV2UI_Widget>(root->winId());
    return instance.release();
}

void Cleanup(LV2UI_Handle handle) {
    EditorInstance* instance = Of(handle);
    // The editor goes first, so the page's window is torn down while its parent, the wrapped host
    // window, still exists.
    instance->editor.reset();
    delete instance->host;
    delete instance;
    tonare_lv2::ReleaseQApplication();
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    // Only plain float control updates are applied; other formats and wrong sizes are ignored.
    // memcpy avoids assuming the buffer is aligned for float.
    if (format != 0 || size != sizeof(float) || buffer == nullptr) return;
    float value = 0;
    std::memcpy(&value, buffer, sizeof value);
    Of(handle)->editor->PortChanged(port, value);
}

int Idle(LV2UI_Handle) {
    // Runs pending Qt events each time the host calls. Returning 0 tells the host the UI is still
    // open.
    QApplication::processEvents();
    return 0;
}

const LV2UI_Idle_Interface IdleInterface = {Idle};

const void* ExtensionData(const char* uri) {
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &IdleInterface : nullptr;
}

const LV2UI_Descriptor Descriptor = {tonare_lv2::EditorUri, Instantiate, Cleanup, PortEvent, ExtensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    // One UI per library: index 0 is the editor, and any other index ends the host's enumeration.
    return index == 0 ? &Descriptor : nullptr;
}
