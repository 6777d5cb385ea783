#include "platform/qt/qtdialogservice.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "platform/qt/filedialoglisting.h"
#include "platform/qt/fonts.h"

namespace platform {

namespace {

QMessageBox::Icon iconOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case MessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton buttonOf(MessageAnswer answer) {
    switch (answer) {
        case MessageAnswer::Cancel:
            return QMessageBox::Cancel;
        case MessageAnswer::Yes:
            return QMessageBox::Yes;
        case MessageAnswer::No:
            return QMessageBox::No;
        case MessageAnswer::Retry:
            return QMessageBox::Retry;
        case MessageAnswer::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Closing the box with its close button or Escape counts as its cancelling answer.
MessageAnswer answerOf(int button, MessageButtons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Retry:
            return MessageAnswer::Retry;
        default:
            break;
    }
    if (buttons == MessageButtons::YesNo) return MessageAnswer::No;
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

// A box taller than the screen would put its buttons out of reach: its text is cut, line by line
// from the end, until it fits in half the screen's height at the width a box takes, and the whole
// text goes into the details, which scroll. (The box lays its text out only once shown, so the
// text is measured here.)
void fitOnScreen(QMessageBox& box) {
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const int room = available.height() / 2;
    const int width = std::min(available.width() / 2, 500);
    const QFontMetrics metrics(box.font());
    const auto heightOf = [&](const QString& text) {
        return metrics.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, text).height();
    };
    const QString whole = box.text();
    if (heightOf(whole) <= room) return;
    box.setDetailedText(whole);
    QStringList lines = whole.split(u'\n');
    QString shown;
    while (lines.size() > 1) {
        lines.removeLast();
        shown = lines.join(u'\n') + QStringLiteral("\n\u2026");
        if (heightOf(shown) <= room) break;
    }
    box.setText(shown);
}

}  // namespace

MessageAnswer QtDialogService::showMessage(const MessageRequest& request) {
    QMessageBox box(iconOf(request.icon), QString::fromStdString(request.title),
                    QString::fromStdString(request.text), buttonsOf(request.buttons), parent_);
    box.setDefaultButton(buttonOf(request.defaultAnswer));
    fitOnScreen(box);
    QTimer watch;
    if (request.outdated) {
        QObject::connect(&watch, &QTimer::timeout, &box, [&box, &request] {
            if (!request.outdated()) return;
            if (QAbstractButton* answer = box.button(buttonOf(request.defaultAnswer))) answer->click();
        });
        watch.start(250);
    }
    return answerOf(box.exec(), request.buttons);
}

std::optional<std::string> QtDialogService::chooseFile(const FileRequest& request) {
    const QString folder = QString::fromStdString(request.folder);
    const QString start =
        request.fileName.empty() ? folder : folder + QString::fromStdString(request.fileName);
    const QString title = QString::fromStdString(request.title);
    const QString filter = QString::fromStdString(request.filter);
    if (request.mode == FileRequest::Open && !request.mustExist) {
        // An open dialog that also takes a name no file has yet (a new logbook). Qt's own dialog:
        // a native open dialog (GTK's) accepts only files that exist.
        QFileDialog dialog(parent_, title, folder, filter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().constFirst().toStdString();
    }
    const QString chosen = request.mode == FileRequest::Save
                               ? QFileDialog::getSaveFileName(parent_, title, start, filter)
                               : QFileDialog::getOpenFileName(parent_, title, start, filter);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

// Qt's own dialog, not the desktop's: only it can carry the caller's widgets beside its list. A
// folder it reads afresh is sorted once read, its files' types are asked once per extension and a
// selection of many files is taken in one pass, so that a folder of many thousand pictures leaves
// the window live.
std::optional<std::vector<std::string>> QtDialogService::chooseFiles(const FileRequest& request) {
    FileTypeCache types;
    QFileDialog dialog(parent_, QString::fromStdString(request.title), QString::fromStdString(request.folder),
                       QString::fromStdString(request.filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&types);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    new FolderReadingHold(dialog);
    new LargeSelection(dialog);
    if (auto* hook = dynamic_cast<QtFileDialogHook*>(request.hook)) {
        hook->OnFileDialogInit(dialog);
        QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                         [hook, &dialog](const QString& path) { hook->OnFileDialogSelChange(dialog, path); });
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(chosen.size()));
    for (const QString& path : chosen) paths.push_back(path.toStdString());
    return paths;
}

std::optional<std::string> QtDialogService::chooseFolder(const std::string& title,
                                                         const std::string& startFolder) {
    const QString chosen = QFileDialog::getExistingDirectory(parent_, QString::fromStdString(title),
                                                             QString::fromStdString(startFolder));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

std::optional<RgbColour> QtDialogService::chooseColour(const RgbColour& initial, const std::string& title) {
    const QColor chosen = QColorDialog::getColor(QColor(initial.red, initial.green, initial.blue), parent_,
                                                 QString::fromStdString(title));
    if (!chosen.isValid()) return std::nullopt;
    return RgbColour{chosen.red(), chosen.green(), chosen.blue()};
}

std::optional<std::string> QtDialogService::chooseFont(const std::string& initial) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, fontFromDescription(initial), parent_);
    if (!ok) return std::nullopt;
    return describeFont(chosen);
}

}  // namespace platform
