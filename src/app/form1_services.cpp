// Commands whose work belongs to the logbook commands, the exchange of dives, the logbook tools,
// the decompression tables and the e-mail report. Each does nothing until its own area is built,
// so that every request already has its place in the dispatcher.
#include "app/form1.h"
#include "app/programstate.h"

void Form1::AddDiveCommand() {}
void Form1::DeleteDiveCommand() {}
void Form1::OpenLogbookCommand() {}
void Form1::SaveLogbookAsCommand() {}
void Form1::ChooseDirectoryCommand(int) {}
void Form1::ImportDataTrakLog() {}
void Form1::ExportDataTrakLog() {}
void Form1::LoadArwFile(const std::string&) {}
void Form1::DownloadCommand() {}
void Form1::RegisterPlugin() {}
void Form1::SavePluginList() {}
void Form1::JoinDives() {}
void Form1::CollectStatistics() {}
void Form1::PrintLogbook() {}
void Form1::ChoosePrintFont(int) {}
void Form1::ChooseDecoTableFile() {}
void Form1::LoadDecoTables(const std::string&) {}
void Form1::FreeDecoTables() {}
void Form1::MailDiveReport() {}
void Form1::RefreshDiveIcon() {}
void Form1::RebuildDiveTree() {}

// The plug-in list is empty until plug-ins can be found and registered.
bool Form1::hasPlugin(int) const { return false; }

std::string Form1::pluginName(int) const { return text("MAINFORM_TEXT052"); }
