// A fake LV2 host for the plugin's editor: loads tonare_ui.so from the build
// tree, gives it an X11 window of its own as parent, maps URIs, and records
// every port write the editor makes.
#pragma once

#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QSize>

namespace tonare_test {

// One write_function call.
struct PortWrite {
    uint32_t Port = 0;
    uint32_t Protocol = 0;               // 0: a float control value
    std::vector<uint8_t> Bytes;

    float Value() const;                 // a control value
    uint32_t AtomType() const;           // an atom's type
    std::vector<uint8_t> AtomBody() const;
};

class EditorHost {
public:
    // `display` is an X server's name (":N"); `module` the editor's shared object.
    EditorHost(const std::string& display, const std::string& module);
    ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // Empty when the module, its descriptor or the X server is missing.
    std::string Error() const { return error_; }

    // Instantiates the editor in the parent window; false when it refused.
    bool Open();
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    void PortEvent(uint32_t port, float value);
    // Runs the editor's idle callback `times` times; the sum of what it answered.
    int Idle(int times = 1);

    uint32_t Map(const char* uri);
    std::vector<PortWrite>& Writes() { return writes_; }
    QSize Resized() const { return resized_; }
    unsigned long ParentWindow() const { return parent_; }
    unsigned long EditorWindow() const { return reinterpret_cast<unsigned long>(widget_); }

private:
    static void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);
    static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri);
    static int Resize(LV2UI_Feature_Handle handle, int width, int height);

    std::string error_;
    void* module_ = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    void* display_ = nullptr;                // Display*
    unsigned long parent_ = 0;               // Window
    LV2UI_Handle handle_ = nullptr;
    LV2UI_Widget widget_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    LV2_URID_Map map_{};
    LV2UI_Resize resize_{};
    std::map<std::string, uint32_t> uris_;
    std::vector<PortWrite> writes_;
    QSize resized_;
};

}  // namespace tonare_test
