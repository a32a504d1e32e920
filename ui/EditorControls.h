// The controls of the "Instrument Editor" page, as editor_layout.cpp builds them
// and the page and its view use them, and the counts they share.
#pragma once

#include <array>

#include "engine/ksynth.h"

class Image;
class PageControl;
class PianoKey;
class QCheckBox;
class QLabel;
class QMenu;
class RadioGroup;
class ScrollBar;
class TabControl;

namespace layout {

// The piano keys: three rows of twelve, "lower", "middle" and "upper".
constexpr int OctaveOffsets = 3;
constexpr int SemitonesPerOctave = 12;
constexpr int KeyCount = OctaveOffsets * SemitonesPerOctave;

// The "Octave" group's items "1" .. "6", chosen with F1 .. F6.
constexpr int OctaveItems = 6;

// The curve bars: a Waveform column (ScrollBar1..9) and a Strength column
// (ScrollBar10..18), one row per curve point.
constexpr int CurveColumns = 2;
constexpr int CurveBarCount = CurveColumns * ksynth::CurvePointCount;

// The envelope bars, one per byte of an envelope's four steps.
constexpr int EnvelopeBarCount = 2 * ksynth::StepCount;

}  // namespace layout

struct EditorControls {
    QLabel* InstrumentLabel = nullptr;   // Label29, beside ScrollBar19
    ScrollBar* ScrollBar19 = nullptr;
    QLabel* LabelO2DT = nullptr;
    ScrollBar* ScrollBarO2DT = nullptr;
    TabControl* TabControl1 = nullptr;
    Image* Image1 = nullptr;
    std::array<ScrollBar*, layout::CurveBarCount> CurveBars{};     // ScrollBar1 .. ScrollBar18
    std::array<QLabel*, layout::CurveBarCount> CurveLabels{};      // Label1 .. Label9, LabelST1 .. LabelST9
    TabControl* TabControl2 = nullptr;
    std::array<ScrollBar*, layout::EnvelopeBarCount> EnvelopeBars{};   // ScrollBarAs, Av, Ds, Dv, Ss, Sv, Rs, Rv
    std::array<QLabel*, layout::EnvelopeBarCount> EnvelopeLabels{};    // LabelAs .. LabelRv
    QCheckBox* InvertBox = nullptr;   // CheckBox1
    QCheckBox* RepeatBox = nullptr;   // CheckBox2
    PageControl* PageControl1 = nullptr;
    RadioGroup* RadioGroup1 = nullptr;
    std::array<PianoKey*, layout::KeyCount> Keys{};   // in Tag order: ButtonCd .. ButtonBu
    QLabel* AudioStatusLine = nullptr;                // below the keys; hidden while sound works
    QMenu* Menu = nullptr;                            // the page's right-click menu
};
