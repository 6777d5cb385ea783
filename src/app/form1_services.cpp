// Commands whose work belongs to the logbook tools and the e-mail
// report. Each does nothing until its own area is built, so that every request already has its
// place in the dispatcher.
#include "app/form1.h"
#include "common/programstate.h"

void Form1::CollectStatistics() {}
void Form1::PrintLogbook() {}
void Form1::ChoosePrintFont(int) {}
void Form1::MailDiveReport() {}
