// The plug-ins' names, as the main window's commands show them.
#include "app/exchangecommands.h"
#include "app/form1.h"
#include "common/programstate.h"

bool Form1::hasPlugin(int downloadId) const {
    return state_.plugins.Has(downloadId);
}

std::string Form1::pluginName(int downloadId) const {
    return state_.plugins.Name(downloadId, text("MAINFORM_TEXT052"));
}
