// The host side of one download through a plug-in: the chosen entry found in the plug-in list,
// its module loaded by absolute path, the eight exports bound by name and the id checked, the
// help file, the 31 dialog texts, the port, a cleared receive buffer and a success flag handed
// over, the plug-in's dialog run, and the image's sum tested again. The module stays mapped. What the
// user sees of a failure is the caller's choice of message.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/pluginlist.h"
#include "exchange/logic/arwfile.h"
#include "exchange/logic/pluginmodule.h"
#include "platform/comport.h"

namespace exchange {

enum class DownloadOutcome {
    NoPlugin,        // no entry has the selected id
    NotDriven,       // the id lacks some bit of 0x7D0: this host drives no such plug-in
    Refused,         // asked for its id right before the load, the module crashed, ended or hung, or
                     // it is too large
    Failed,          // the module did not load (refusal says why, where known), lacks an export
                     // or has another id
    NoImage,         // the dialog closed without a good transfer
    ChecksumFailed,  // the plug-in reported success, but the image's sum does not match
    Received,        // the buffer holds an image whose sum matches
};

using DownloadTexts = std::array<std::string, 31>;  // slot n at index n - 1

struct DownloadRequest {
    std::int32_t selectedId = -1;
    bool helpAvailable = false;
    std::string helpFile;
    DownloadTexts texts;
    std::int32_t comPort = 1;
    void* ownerForm = nullptr;    // handed to a plug-in of type 0xABC: the main window
    void* ownerWindow = nullptr;  // handed to any other plug-in
    // Status line: loadingText + " " + the entry's name while loading, handingText while the
    // exports are bound.
    std::string loadingText;
    std::string handingText;
    std::function<void(const std::string& text)> status;
    // How the window waits while the module is asked for its id (up to moduleIdTimeoutMs).
    ProbeWait waitForProbe = waitInPlace;
};

using common::drivenByHost;

// The 31 texts: the language text of each slot's key, slot 28 the logbook's path. Slot 4 is
// formatted with the port; slots 23, 29 and 31 also name the device the port opens (31, for a
// user who may not read it, permissionText()).
DownloadTexts downloadTexts(const std::function<std::string(const char* key)>& text, std::int32_t comPort,
                            const std::string& logbookPath);

// What a user who may not read the device is told: to join its group only when that group may read
// and write it and is a port group (dialout, uucp) or an ordinary users' group (membership of a
// system group such as tty, disk or ssl-cert gives far more than a port); otherwise the device's
// owner, group and mode, and no group to join.
std::string permissionText(const std::function<std::string(const char* key)>& text, const std::string& device,
                           const platform::DeviceAccess& access);

// Runs the download. modulePath gets the entry's module path (for the failure message), refusal
// (when given) what the module did when it was asked for its id, or why it was not loaded (its
// file changed meanwhile, the loader's words). The module file is probed right
// before it is loaded, and the very file probed is loaded.
DownloadOutcome runPluginDownload(const common::PluginList& plugins, const DownloadRequest& request,
                                  RxBuffer& buffer, std::string& modulePath, ModuleId* refusal = nullptr);

}  // namespace exchange
