// The piano keys of the "Instrument Editor" page: their names, Tags, places,
// tooltips and accessible names.
#include "ui/keyboard_layout.h"

#include <array>

#include <QString>

#include "ui/keymap.h"
#include "ui/pianokey.h"

using namespace layout;

namespace {

// Piano keys: Tag = 16 x octave offset + semitone.
constexpr int TagsPerOffset = 16;
// Key names spell a sharp as S: ButtonCS0 is C# of the middle octave.
constexpr std::array<const char*, SemitonesPerOctave> KeyNoteNames = {"C", "CS", "D", "DS", "E", "F",
                                                                      "FS", "G", "GS", "A", "AS", "B"};
constexpr std::array<const char*, OctaveOffsets> OffsetNames = {"d", "0", "u"};
// What a musician calls the rows, for tooltips and screen readers.
constexpr std::array<const char*, OctaveOffsets> SpokenOffsetNames = {"lower", "middle", "upper"};
constexpr int WhiteKeysPerOctave = 7;
constexpr int WhiteKeyWidth = 15;
constexpr int BlackKeyWidth = 11;
constexpr int BlackKeyHeight = 55;
constexpr int BlackKeyShift = 9;   // from the left edge of the white key a semitone below

// Left edge of a key: white keys side by side in pitch order, black keys shifted
// from their lower neighbour.
constexpr int KeyLeft(int offset, int semitone) {
    if (IsBlackKey(semitone)) return KeyLeft(offset, semitone - 1) + BlackKeyShift;
    int whiteBelow = 0;
    for (int s = 0; s < semitone; ++s) whiteBelow += IsBlackKey(s) ? 0 : 1;
    return KeyboardLeft + WhiteKeyWidth * (WhiteKeysPerOctave * offset + whiteBelow);
}

}  // namespace

void layout::BuildKeyboard(QWidget& page, std::array<PianoKey*, KeyCount>& keys) {
    // White keys first, so that every black key lies on top of its two white neighbours.
    for (const bool black : {false, true}) {
        for (int offset = 0; offset < OctaveOffsets; ++offset) {
            for (int semitone = 0; semitone < SemitonesPerOctave; ++semitone) {
                if (IsBlackKey(semitone) != black) continue;
                const auto s = static_cast<std::size_t>(semitone);
                const auto o = static_cast<std::size_t>(offset);
                auto* key = new PianoKey(TagsPerOffset * offset + semitone, &page);
                key->setObjectName(QString("Button") + KeyNoteNames[s] + OffsetNames[o]);
                key->setGeometry(KeyLeft(offset, semitone), KeyboardTop, black ? BlackKeyWidth : WhiteKeyWidth,
                                 black ? BlackKeyHeight : WhiteKeyHeight);
                key->setFocusPolicy(Qt::NoFocus);
                const QString spoken = QString("%1, %2 octave").arg(ksynth::SemitoneNames[s], SpokenOffsetNames[o]);
                const QString keyNames = keymap::KeyNames(key->Tag);
                key->setAccessibleName(spoken);
                key->setToolTip(keyNames.isEmpty() ? spoken : QString("%1 (key %2)").arg(spoken, keyNames));
                keys[static_cast<std::size_t>(SemitonesPerOctave * offset + semitone)] = key;
            }
        }
    }
}

