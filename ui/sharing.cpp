// Copy, paste and drop of a whole instrument: the clipboard's text, a dropped
// file's comment, the messages, and the one undo step.
#include "ui/sharing.h"

#include <variant>

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include "export/soundfile.h"
#include "instrument/InstrumentText.h"
#include "ui/InstrumentModel.h"
#include "ui/history.h"

namespace {

// One caption serves every warning here, including those about dropped files.
const QString Caption = QStringLiteral("Paste instrument");

// The window-wide shortcut context lets the key work from any focused child. The same action sits
// on the window and on the menu, so both trigger one handler.
QAction* WindowAction(QWidget* window, QMenu* menu, const QString& text, const char* name,
                      const QKeySequence& key) {
    auto* action = new QAction(text, window);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    // The page's menu is a context menu: some styles hide shortcuts there unless told.
    action->setShortcutVisibleInContextMenu(true);
    window->addAction(action);
    menu->addAction(action);
    return action;
}

// Only the file name is shown, in curly quotes: /tmp/bell.wav reads “bell.wav”.
QString Quoted(const QString& path) {
    return QStringLiteral("\u201c%1\u201d").arg(QFileInfo(path).fileName());
}

}  // namespace

Sharing::Sharing(InstrumentModel* model, History* history, QWidget* window, QMenu* menu)
    : QObject(window), model_(model), history_(history), window_(window) {
    // These are the platform's standard Copy and Paste keys, so within this window they copy and
    // paste whole instruments.
    copy_ = WindowAction(window, menu, QStringLiteral("Copy instrument"), "ActionCopyInstrument", QKeySequence::Copy);
    paste_ = WindowAction(window, menu, QStringLiteral("Paste instrument"), "ActionPasteInstrument", QKeySequence::Paste);
    connect(copy_, &QAction::triggered, this, [this] { CopyInstrument(); });
    connect(paste_, &QAction::triggered, this, [this] { PasteInstrument(); });
    window->setAcceptDrops(true);
    // Drag and drop on the window are handled in eventFilter below.
    window->installEventFilter(this);
}

void Sharing::CopyInstrument() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(InstrumentToText(model_->Value())));
}

void Sharing::PasteInstrument() {
    PasteText(QGuiApplication::clipboard()->text());
}

// A parse failure shows the parser's message and changes nothing. A success becomes one undo step,
// and an instrument equal to the current one still returns true though no step is made.
bool Sharing::PasteText(const QString& text) {
    const InstrumentTextResult read = InstrumentFromText(text.toStdString());
    if (const auto* failure = std::get_if<InstrumentTextFailure>(&read)) {
        Warn(QString::fromStdString(failure->Message));
        return false;
    }
    history_->ReplaceInstrument(std::get<Instrument>(read), StepName);
    return true;
}

bool Sharing::DropFile(const QString& path) {
    // The path goes through the local file-name encoding for the std::string reader.
    const soundexport::CommentRead tag = soundexport::ReadSoundFileComment(QFile::encodeName(path).toStdString());
    // Shared by a sound file with no comment and by a comment that holds no instrument.
    const QString noInstrument =
        QStringLiteral("%1 holds no TONARE instrument: only WAV and FLAC files exported by TONARE carry one.")
            .arg(Quoted(path));
    switch (tag.Outcome) {
    case soundexport::CommentReadOutcome::NotASoundFile:
        Warn(QStringLiteral("%1 is not a sound file. Drop a WAV or FLAC file exported by TONARE to take "
                            "its instrument.")
                 .arg(Quoted(path)));
        return false;
    case soundexport::CommentReadOutcome::NoComment:
        Warn(noInstrument);
        return false;
    case soundexport::CommentReadOutcome::Read:
    // The count is listed so the switch names every enumerator; both cases go on to parse.
    case soundexport::CommentReadOutcome::CommentReadOutcomeCount:
        break;
    }
    const InstrumentTextResult read = InstrumentFromText(tag.Comment);
    if (const auto* failure = std::get_if<InstrumentTextFailure>(&read)) {
        // Other parse errors keep the parser's message, prefixed with the file name.
        Warn(failure->Kind == InstrumentTextError::NotAnInstrument
                 ? noInstrument
                 : QStringLiteral("%1: %2").arg(Quoted(path), QString::fromStdString(failure->Message)));
        return false;
    }
    history_->ReplaceInstrument(std::get<Instrument>(read), StepName);
    return true;
}

bool Sharing::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Only data with URLs is
    // accepted, yet the event is consumed either way.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* move = static_cast<QDragMoveEvent*>(event);
        if (move->mimeData()->hasUrls()) move->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        // The drop is accepted before the checks, and only the first URL is read; any others are
        // ignored.
        drop->acceptProposedAction();
        if (urls.isEmpty() || !urls.first().isLocalFile()) {
            Warn(QStringLiteral("TONARE takes an instrument only from a file on this computer."));
        } else {
            DropFile(urls.first().toLocalFile());
        }
        return true;
    }
    // Every other event goes on to the window.
    return false;
}

void Sharing::Warn(const QString& text) {
    QMessageBox::warning(window_, Caption, text);
}
