// What the fuzz targets share: reading a fuzzer's bytes as a stream that gives
// zeros past its end, and stopping the run with the target's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }
    uint8_t Byte() { return AtEnd() ? 0 : data_[at_++]; }
    // `count` bytes, the first lowest.
    uint32_t Bytes(int count) {
        uint32_t value = 0;
        for (int b = 0; b < count; ++b) value |= static_cast<uint32_t>(Byte()) << (8 * b);
        return value;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Aborts, which libFuzzer reports as a crash with the input that led to it.
[[noreturn]] inline void Fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

}  // namespace fuzz
