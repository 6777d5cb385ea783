// Commands whose work belongs to the logbook tools, the decompression tables and the e-mail
// report. Each does nothing until its own area is built, so that every request already has its
// place in the dispatcher.
#include "app/form1.h"
#include "common/programstate.h"

void Form1::ChooseDecoTableFile() {}
void Form1::LoadDecoTables(const std::string&) {}
void Form1::FreeDecoTables() {}
void Form1::MailDiveReport() {}
