// The dive report by e-mail: the selected dive's report handed to the mail client as a "mailto:"
// link, or reviewed in the composer and sent through the SMTP client's status window.
#pragma once

class Form1;
class MINFO;

namespace common {
class WUtils;
}

void mailDiveReport(Form1& window, MINFO& state, common::WUtils& utils);
