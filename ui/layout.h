// The window's layout: BuildWindow makes every control of the main window with
// its name, caption, place and range; the counts of it that the handlers share.
#pragma once

#include <QFont>
#include <QString>

#include "engine/ksynth.h"

class TForm1;

namespace layout {

// Builds the frame and every control into `form`'s members, connected to no
// handler, and the "Instrument Editor" page's context menu.
void BuildWindow(TForm1& form);

// The piano keys: three rows of twelve, "lower", "middle" and "upper".
constexpr int OctaveOffsets = 3;
constexpr int SemitonesPerOctave = 12;
constexpr int KeyCount = OctaveOffsets * SemitonesPerOctave;
// Where the keys sit on the "Instrument Editor" page: their top-left corner and
// the height of a white key.
constexpr int KeyboardLeft = 348;
constexpr int KeyboardTop = 404;
constexpr int WhiteKeyHeight = 87;
// Builds the 36 keys into form.Keys, in Tag order (keyboard_layout.cpp).
void BuildKeyboard(TForm1& form);

// Fills the "About" page: logo and text (about_layout.cpp).
void BuildAboutPage(TForm1& form);

// The font `family` at a size in pixels, as the window's fonts are given.
QFont PixelFont(const QString& family, int pixels, bool bold = false);

// The "Octave" group's items "1" .. "6", chosen with F1 .. F6.
constexpr int OctaveItems = 6;

// The curve bars: a Waveform column (ScrollBar1..9) and a Strength column
// (ScrollBar10..18), one row per curve point.
constexpr int CurveColumns = 2;
constexpr int CurveBarCount = CurveColumns * ksynth::CurvePointCount;

// The envelope bars, one per byte of an envelope's four steps.
constexpr int EnvelopeBarCount = 2 * ksynth::StepCount;

}  // namespace layout
