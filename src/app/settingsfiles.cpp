#include "app/settingsfiles.h"

#include <cstring>
#include <utility>

#include "app/logic/settingsfile.h"
#include "app/windowservices.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/telluser.h"
#include "common/wutils.h"

SettingsFiles::SettingsFiles(const MINFO& state, const common::WUtils& utils, const std::string& programDir,
                             WindowServices& window)
    : state_(state), utils_(utils), programDir_(programDir), window_(window) {}

void SettingsFiles::saveSettings() {
    saveWith(&settingsfile::saveSettings);
}

void SettingsFiles::saveEmailSettings() {
    saveWith(&settingsfile::saveEmailSettings);
}

void SettingsFiles::saveColorSettings() {
    saveWith(&settingsfile::saveColorSettings);
}

void SettingsFiles::saveWith(SettingsWriter write) {
    window_.showStatus(utils_.GetLangText("MSG_STATUS138"));
    showSettingsFailure(write(settingsfile::open(programDir_), state_));
    window_.updateStatusPanes();
}

void SettingsFiles::showSettingsFailure(const settingsfile::Written& written) {
    if (!written.failed()) return;
    (void)common::tellUserText(
        utils_, {"MSG_HEAD001", "SAFETY_STR001", platform::MessageIcon::Stop, platform::MessageButtons::Ok},
        utils_.GetLangText("SAFETY_STR001") + "\n\n" +
            common::formatText(utils_.GetLangText("MAINFORM_STR290"), settingsPath_,
                               std::strerror(written.error)));
}
