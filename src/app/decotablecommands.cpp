#include "app/decotablecommands.h"

#include <QFileInfo>
#include <utility>

#include "app/logic/decotablefile.h"
#include "app/settingsfiles.h"
#include "app/windowservices.h"
#include "common/settingsstate.h"
#include "common/telluser.h"
#include "common/texts.h"
#include "deco/tabform3.h"
#include "deco/tabform7.h"
#include "platform/dialogservice.h"
#include "settings/tabform5.h"

bool DecoTableCommands::read(const std::string& path, deco::DecoTables& into) const {
    const auto failure = decoflow::readTables(path, into, parts_.texts);
    if (failure) {
        common::tellUserText(parts_.texts, {"MSG_HEAD001", failure->textKey, platform::MessageIcon::Stop},
                             failure->text);
    }
    return !failure;
}

void DecoTableCommands::load(const std::string& path) {
    deco::DecoTables loaded;
    if (read(path, loaded)) parts_.tables = std::move(loaded);
    parts_.planner.Recalculate();
}

// The new file is read into tables of its own first: only a file that was read replaces the
// tables in use and becomes the configured one.
void DecoTableCommands::chooseFile() {
    const common::Texts& texts = parts_.texts;
    window_.showStatus(texts.GetLangText("MSG_STATUS179"));
    platform::FileRequest request;
    request.mode = platform::FileRequest::Open;
    request.title = texts.GetLangText("MAINFORM_STR180");
    const QFileInfo current(QString::fromStdString(parts_.program.decoTablePath));
    request.folder = current.absolutePath().toStdString() + "/";
    request.fileName = current.fileName().toStdString();
    request.filter = texts.GetLangText("MAINFORM_TEXT008") + " (*.dct *.DCT);;" +
                     texts.GetLangText("MAINFORM_TEXT007") + " (*)";
    // The file in use chosen again is read again (it may have been corrected meanwhile); a name
    // that differs from it only in case is another file here.
    const auto chosen = platform::dialogs().chooseFile(request);
    if (!chosen) return;

    deco::DecoTables loaded;
    if (!read(*chosen, loaded)) return;
    window_.showStatus(texts.GetLangText("MSG_STATUS181"));
    parts_.tables = std::move(loaded);
    parts_.program.decoTablePath = *chosen;
    parts_.settingsFiles.saveSettings();
    parts_.settings.ShowTableFile();
    parts_.deco.SetTables(&parts_.tables);
    parts_.deco.ShowDeco();
    parts_.planner.Recalculate();
}
