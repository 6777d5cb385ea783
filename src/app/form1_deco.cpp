// The decompression tables of the main window: read at start-up, replaced on request 12, freed at
// shutdown. The window owns the tables; the decompression page borrows them.
#include <QFileInfo>

#include "app/form1.h"
#include "app/logic/decotablefile.h"
#include "app/settingsfiles.h"
#include "common/programstate.h"
#include "common/telluser.h"
#include "common/wutils.h"
#include "deco/tabform3.h"
#include "deco/tabform7.h"
#include "settings/tabform5.h"

bool Form1::readDecoTables(const std::string& path, deco::DecoTables& into) {
    const auto failure = decoflow::readTables(path, into, utils_);
    if (failure) {
        common::tellUserText(utils_, {"MSG_HEAD001", failure->textKey, platform::MessageIcon::Stop},
                             failure->text);
    }
    return !failure;
}

void Form1::LoadDecoTables(const std::string& path) {
    deco::DecoTables loaded;
    if (readDecoTables(path, loaded)) decoTables_ = std::move(loaded);
    if (tabForm7) tabForm7->Recalculate();
}

void Form1::FreeDecoTables() {
    decoTables_.clear();
}

// The new file is read into tables of its own first: only a file that was read replaces the
// tables in use and becomes the configured one.
void Form1::ChooseDecoTableFile() {
    SetStatusText(text("MSG_STATUS179"), false);
    platform::FileRequest request;
    request.mode = platform::FileRequest::Open;
    request.title = text("MAINFORM_STR180");
    const QFileInfo current(QString::fromStdString(state_.decoTablePath));
    request.folder = current.absolutePath().toStdString() + "/";
    request.fileName = current.fileName().toStdString();
    request.filter = text("MAINFORM_TEXT008") + " (*.dct *.DCT);;" + text("MAINFORM_TEXT007") + " (*)";
    // The file in use chosen again is read again (it may have been corrected meanwhile); a name
    // that differs from it only in case is another file here.
    const auto chosen = platform::dialogs().chooseFile(request);
    if (!chosen) return;

    deco::DecoTables loaded;
    if (!readDecoTables(*chosen, loaded)) return;
    SetStatusText(text("MSG_STATUS181"), false);
    decoTables_ = std::move(loaded);
    state_.decoTablePath = *chosen;
    settingsFiles_->saveSettings();
    tabForm5->ShowTableFile();
    tabForm3->SetTables(&decoTables_);
    tabForm3->ShowDeco();
    tabForm7->Recalculate();
}
