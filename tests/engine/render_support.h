// What the renderer tests share: a rising curve, flat curves, and reading a
// sample out of rendered bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ksynth.h"

namespace render_support {

inline constexpr ksynth::CurvePoints Ramp = {0, 32, 64, 96, 128, 160, 192, 224, 255};

inline ksynth::CurvePoints Flat(uint8_t value) {
    ksynth::CurvePoints points;
    points.fill(value);
    return points;
}

// Frame `frame`, channel 0 (left) or 1 (right), of little-endian stereo bytes.
inline int16_t SampleAt(const std::vector<uint8_t>& block, int frame, int channel) {
    const int at = 4 * frame + 2 * channel;
    return static_cast<int16_t>(block[at] | block[at + 1] << 8);
}

}  // namespace render_support
