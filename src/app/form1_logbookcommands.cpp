// The logbook commands of the main window and the dive tree.
#include "app/form1.h"
#include "app/programstate.h"

void Form1::DeleteDiveCommand() {}
void Form1::OpenLogbookCommand() {}
void Form1::SaveLogbookAsCommand() {}
void Form1::ChooseDirectoryCommand(int) {}
void Form1::RefreshDiveIcon() {}
void Form1::RebuildDiveTree() {}
