// The e-mail report's window side: the icon of its messages, and the link handed to the desktop.
#pragma once

#include <string>

#include "platform/dialogservice.h"
#include "settings/logic/mailreport.h"

platform::MessageIcon mailIcon(settings::MessageKind kind);

// Hands the link to the desktop's opener and waits a few seconds at most for its exit status,
// which says whether a mail client took it. The wait runs on a worker thread while the window
// keeps painting; input waits until it has answered.
bool openMailWithDesktop(const std::string& link);
