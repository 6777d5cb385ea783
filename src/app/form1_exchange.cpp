// The main window's exchange commands, carried out by its ExchangeCommands, and the plug-ins' names.
#include "app/exchangecommands.h"
#include "app/form1.h"
#include "common/programstate.h"

void Form1::ImportDataTrakLog() {
    exchange_->importDataTrakLog();
}

void Form1::LoadArwFile(const std::string& path) {
    exchange_->loadArwFile(path);
}

void Form1::ConvertAladinImage(const std::uint8_t* image, int source) {
    exchange_->convertAladinImage(image, source);
}

bool Form1::hasPlugin(int downloadId) const {
    return state_.plugins.Has(downloadId);
}

std::string Form1::pluginName(int downloadId) const {
    return state_.plugins.Name(downloadId, text("MAINFORM_TEXT052"));
}
