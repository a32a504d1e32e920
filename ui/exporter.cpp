// Export of the note from the window: the action, the save dialog's proposal,
// the render beside the live synth, and the messages.
#include "ui/exporter.h"

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>

#include "instrument/InstrumentText.h"
#include "live/LiveSynth.h"
#include "ui/InstrumentModel.h"

namespace {

// The dialog's selected filter comes back as one of these exact strings, and ExportNote compares
// it with FlacFilter to choose the format.
const QString Caption = QStringLiteral("Export note");
const QString WavFilter = QStringLiteral("WAV audio (*.wav)");
const QString FlacFilter = QStringLiteral("FLAC audio (*.flac)");

// Before the first note: ButtonA0, semitone 9 at octave offset 1.
constexpr uint8_t FirstNoteSemitone = 9;
// Added to the store's octave group index: with Octave 2 selected, the first note is semitone 9 at
// octave index 3.
constexpr uint8_t FirstNoteOffset = 1;

// These two are the defaults held in fileDialog_ and messageBox_; ExportNote calls only through
// those members.
QString AskWithQtDialog(QWidget* parent, const QString& caption, const QString& proposed, const QString& filters,
                        QString* selected) {
    return QFileDialog::getSaveFileName(parent, caption, proposed, filters, selected);
}

void ShowWarning(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::warning(parent, caption, text);
}

}  // namespace

Exporter::Exporter(InstrumentModel* model, const LiveSynth& live, QWidget* window, QMenu* menu)
    : QObject(window), model_(model), live_(live), window_(window), fileDialog_(AskWithQtDialog),
      messageBox_(ShowWarning) {
    // The action belongs to the window as well as the menu, so Ctrl+E works across the window even
    // when the menu is closed.
    action_ = new QAction(QStringLiteral("Export note…"), window);
    action_->setObjectName("ActionExportNote");
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    action_->setShortcutContext(Qt::WindowShortcut);
    // The page's menu is a context menu: some styles hide shortcuts there unless told.
    action_->setShortcutVisibleInContextMenu(true);
    window->addAction(action_);
    menu->addAction(action_);
    connect(action_, &QAction::triggered, this, [this] { ExportNote(); });
}

soundexport::NoteChoice Exporter::NoteToExport() const {
    // The last note the live synth played wins; only before any note does the fixed first note
    // apply.
    if (const std::optional<LiveSynth::Note> last = live_.LastNote()) return {last->Semitone, last->OctaveIndex};
    return {FirstNoteSemitone, static_cast<uint8_t>(model_->Store().Octave + FirstNoteOffset)};
}

ksynth::NoteInstrument Exporter::CurrentInstrument() const {
    return NoteInstrumentOf(model_->Value());
}

QString Exporter::ProposedPath() const {
    // Folder fallback: the folder of the last export, then the user's Music folder, then home.
    QString folder = lastFolder_;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    const QString name = QStringLiteral("tonare-%1.wav").arg(QString::fromStdString(NoteName(NoteToExport())));
    return QDir(folder).filePath(name);
}

void Exporter::ExportNote() {
    // Rendered at once: what sounds at Ctrl+E is exported, whatever plays while the dialog is open.
    const soundexport::NoteChoice note = NoteToExport();
    const std::string instrumentLine = InstrumentToText(model_->Value());
    const std::vector<int16_t> samples = soundexport::RenderNote(CurrentInstrument(), note);
    if (soundexport::IsSilent(samples)) {
        messageBox_(window_, Caption, QStringLiteral("The note is silent: its volume is 0 from the start. "
                                                   "No file was written."));
        return;
    }

    QString filter = WavFilter;
    // The filter starts at WAV; the dialog writes the user's choice back into filter.
    QString path = fileDialog_(window_, Caption, ProposedPath(), WavFilter + ";;" + FlacFilter, &filter);
    // An empty path means the dialog was cancelled, so nothing is written and lastFolder_ keeps
    // its value.
    if (path.isEmpty()) return;
    const soundexport::FileFormat chosen =
        filter == FlacFilter ? soundexport::FileFormat::Flac : soundexport::FileFormat::Wav;
    const soundexport::FileFormat format = soundexport::FormatForPath(QFile::encodeName(path).toStdString(), chosen);
    // A name without a known extension gets the one of the chosen type.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lower-cased first, so "bass.WAV" is kept as it is, while "bass" with FLAC
    // chosen becomes "bass.flac".
    if (suffix != "wav" && suffix != "flac") path += format == soundexport::FileFormat::Flac ? ".flac" : ".wav";
    // Remembered before writing, so a failed write still moves the next proposal into this folder.
    lastFolder_ = QFileInfo(path).absolutePath();

    const soundexport::ExportResult result =
        soundexport::WriteNote(samples, note, instrumentLine, QFile::encodeName(path).toStdString(), format);
    // Only WriteFailed produces a message; any other outcome finishes without one.
    if (result.Outcome == soundexport::ExportOutcome::WriteFailed) {
        messageBox_(window_, Caption,
                    QStringLiteral("Could not write “%1”: %2.")
                        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(result.Reason.c_str())));
    }
}
