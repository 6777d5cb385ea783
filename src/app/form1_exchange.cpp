// The main window's side of bringing dives in and out: downloads, raw images, DataTrak files and
// the plug-in list.
#include "app/form1.h"
#include "app/programstate.h"

void Form1::ImportDataTrakLog() {}
void Form1::ExportDataTrakLog() {}
void Form1::LoadArwFile(const std::string&) {}
void Form1::ConvertAladinImage(const std::uint8_t*, int) {}
void Form1::DownloadCommand() {}
void Form1::RegisterPlugin() {}
void Form1::SavePluginList() {}

// The plug-in list is empty until plug-ins can be found and registered.
bool Form1::hasPlugin(int) const { return false; }

std::string Form1::pluginName(int) const { return text("MAINFORM_TEXT052"); }
