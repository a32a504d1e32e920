// The fake host: dlopen, an Xlib parent window, URID map and a write recorder.
#include "tests/lv2/editor_host.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstring>

#include "lv2/ports.h"

namespace tonare_test {

namespace {

// Bigger than the page, as a host's frame around the editor.
constexpr unsigned ParentWidth = 900;
constexpr unsigned ParentHeight = 700;

}  // namespace

// Only a write exactly the size of a float is read as a control value. Any other size, such as an
// atom, gives 0.
float PortWrite::Value() const {
    float value = 0;
    if (Bytes.size() == sizeof value) std::memcpy(&value, Bytes.data(), sizeof value);
    return value;
}

// Copies the atom header (size, then type) from the start of the write. A write shorter than the
// header leaves the zeroed head, so the type is 0.
uint32_t PortWrite::AtomType() const {
    LV2_Atom head{};
    if (Bytes.size() >= sizeof head) std::memcpy(&head, Bytes.data(), sizeof head);
    return head.type;
}

// Everything after the 8-byte header is returned as the body; for a 3-byte MIDI message, the body
// is those 3 bytes. A write shorter than the header gives an empty body.
std::vector<uint8_t> PortWrite::AtomBody() const {
    if (Bytes.size() < sizeof(LV2_Atom)) return {};
    return {Bytes.begin() + sizeof(LV2_Atom), Bytes.end()};
}

// Stops at the first failure, with error_ set. display_ then stays null, so the destructor touches
// no X resources, and Open refuses.
EditorHost::EditorHost(const std::string& display, const std::string& module) {
    // RTLD_NOW resolves every symbol at load, so unresolved ones fail here and not later.
    // RTLD_LOCAL keeps the module's symbols out of the global namespace.
    module_ = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
        error_ = dlerror();
        return;
    }
    using DescriptorFunction = const LV2UI_Descriptor* (*)(uint32_t);
    const auto entry = reinterpret_cast<DescriptorFunction>(dlsym(module_, "lv2ui_descriptor"));
    descriptor_ = entry == nullptr ? nullptr : entry(0);
    if (descriptor_ == nullptr) {
        error_ = "no lv2ui_descriptor(0) in " + module;
        return;
    }
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        error_ = "cannot open X display " + display;
        return;
    }
    display_ = x;
    // XSync waits until the server has created and mapped the window, so it exists before an
    // editor is embedded in it.
    parent_ = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, ParentWidth, ParentHeight, 0, 0, 0);
    XMapWindow(x, parent_);
    XSync(x, False);
}

EditorHost::~EditorHost() {
    // Cleans up the editor while its display and parent window still exist.
    Close();
    if (display_ != nullptr) {
        auto* x = static_cast<Display*>(display_);
        XDestroyWindow(x, parent_);
        XCloseDisplay(x);
    }
    // The module stays loaded: Qt keeps pointers into it (its metaobjects) until exit.
}

bool EditorHost::Open() {
    // Refuses after a failed constructor, and also when the editor is already open, so a second
    // Open without Close returns false.
    if (!error_.empty() || handle_ != nullptr) return false;
    // map_ and resize_ are members because the features point at them, and the editor may keep
    // those pointers after instantiate. The LV2_Feature structs themselves only live during this
    // call.
    map_ = {this, MapUri};
    resize_ = {this, Resize};
    const LV2_Feature mapFeature{LV2_URID__map, &map_};
    const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent_)};
    const LV2_Feature resizeFeature{LV2_UI__resize, &resize_};
    const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
    const LV2_Feature* features[] = {&mapFeature, &parentFeature, &resizeFeature, &idleFeature, nullptr};
    handle_ = descriptor_->instantiate(descriptor_, tonare_lv2::PluginUri, "", Write, this, &widget_, features);
    if (handle_ == nullptr) return false;
    // Without extension_data, or without an idle interface, idle_ is null and Idle returns 0.
    idle_ = descriptor_->extension_data == nullptr
                ? nullptr
                : static_cast<const LV2UI_Idle_Interface*>(descriptor_->extension_data(LV2_UI__idleInterface));
    return true;
}

void EditorHost::Close() {
    if (handle_ == nullptr) return;
    descriptor_->cleanup(handle_);
    handle_ = nullptr;
    widget_ = nullptr;
}

void EditorHost::PortEvent(uint32_t port, float value) {
    descriptor_->port_event(handle_, port, sizeof value, 0, &value);
}

int EditorHost::Idle(int times) {
    int answers = 0;
    // Sums what each idle call returns. The loop runs no times when the editor gave no idle
    // interface.
    for (int k = 0; k < times && idle_ != nullptr; ++k) answers += idle_->idle(handle_);
    return answers;
}

uint32_t EditorHost::Map(const char* uri) { return MapUri(this, uri); }

void EditorHost::Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                       const void* buffer) {
    // The controller is the `this` passed to instantiate. The bytes are copied because the buffer
    // belongs to the editor.
    auto* host = static_cast<EditorHost*>(const_cast<void*>(controller));
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    host->writes_.push_back({port, protocol, std::vector<uint8_t>(bytes, bytes + size)});
}

LV2_URID EditorHost::MapUri(LV2_URID_Map_Handle handle, const char* uri) {
    auto& uris = static_cast<EditorHost*>(handle)->uris_;
    const auto found = uris.find(uri);
    if (found != uris.end()) return found->second;
    // Ids start at 1 and grow by one per new URI. For example, the first URI maps to 1, a second
    // one to 2, and the first again to 1, so 0 is never given out.
    const auto id = static_cast<uint32_t>(uris.size() + 1);
    uris.emplace(uri, id);
    return id;
}

int EditorHost::Resize(LV2UI_Feature_Handle handle, int width, int height) {
    // Keeps only the latest requested size and reports success with 0.
    static_cast<EditorHost*>(handle)->resized_ = QSize(width, height);
    return 0;
}

}  // namespace tonare_test
