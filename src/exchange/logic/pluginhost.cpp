#include "exchange/logic/pluginhost.h"

#include <memory>
#include <set>
#include <string>

#include "common/checkedformat.h"
#include "exchange/logic/aladinimage.h"
#include "exchange/logic/pluginmodule.h"
#include "platform/comport.h"
#include "plugin_interface/komxplugin.h"

namespace exchange {

static_assert(komx::rxBufferReserve == aladin::bufferReserve && komx::rxBufferUsed == aladin::bufferSize &&
                  komx::rxChecksumOffset == aladin::checksumOffset &&
                  komx::rxStampOffset == aladin::stampOffset,
              "the plug-in interface and the image layout describe one buffer");

static_assert(std::tuple_size_v<DownloadTexts> == komx::textSlotCount);

DownloadTexts downloadTexts(const std::function<std::string(const char* key)>& text, std::int32_t comPort,
                            const std::string& logbookPath) {
    const std::string device = platform::comDevicePath(comPort);
    return {
        text("ALADINRX_TEXT001"),
        text("ALADINRX_TEXT002"),
        text("ALADINRX_TEXT003"),
        common::formatText(text("ALADINRX_STR003"), comPort),
        text("ALADINRX_TEXT004"),
        text("ALADINRX_TEXT005"),
        text("ALADINRX_TEXT006"),
        text("ALADINRX_TEXT007"),
        text("ALADINRX_TEXT008"),
        text("ALADINRX_STR011"),
        text("ALADINRX_STR012"),
        text("ALADINRX_TEXT009"),
        text("ALADINRX_TEXT010"),
        text("CB_CANCEL001"),
        text("ALADINRX_STR009"),
        text("ALADINRX_STR010"),
        text("ALADINRX_STR005"),
        text("ALADINRX_STR008"),
        text("ALADINRX_STR007"),
        text("ALADINRX_TEXT012"),
        text("ALADINRX_TEXT013"),
        text("ALADINRX_STR002"),
        common::formatText(text("ALADINRX_STR001"), comPort, device),
        text("ALADINRX_STR005"),
        text("MSG_HEAD001"),
        text("ALADINRX_TEXT014"),
        text("ALADINRX_TEXT015"),
        logbookPath,
        common::formatText(text("ALADINRX_STR013"), comPort, device),
        text("ALADINRX_STR014"),
        permissionText(text, device, platform::deviceAccess(device)),
    };
}

namespace {

// A group whose membership is the advice: one made for the serial ports (dialout, uucp), or an
// ordinary users' group. Any other system group may give far more than a port (ssl-cert reads the
// private keys, disk the disks, backup, lp, mail, www-data their services' files).
bool groupToJoin(const platform::DeviceAccess& access) {
    static const std::set<std::string, std::less<>> portGroups = {"dialout", "uucp"};
    if (access.group.empty() || access.groupId == 0) return false;
    return portGroups.count(access.group) != 0 || access.userGroups.holds(access.groupId);
}

std::string octalMode(unsigned mode) {
    std::string digits;
    for (int shift = 9; shift >= 0; shift -= 3) digits += static_cast<char>('0' + ((mode >> shift) & 7));
    return digits;
}

}  // namespace

std::string permissionText(const std::function<std::string(const char* key)>& text, const std::string& device,
                           const platform::DeviceAccess& access) {
    if (!access.known) return common::formatText(text("ALADINRX_STR601"), device);
    const bool groupReadsAndWrites = (access.mode & 060) == 060;
    if (groupReadsAndWrites && groupToJoin(access)) {
        return common::formatText(text("ALADINRX_STR015"), device, access.group, access.group);
    }
    const std::string owner = access.owner.empty() ? std::to_string(access.ownerId) : access.owner;
    const std::string group = access.group.empty() ? std::to_string(access.groupId) : access.group;
    return common::formatText(text("ALADINRX_STR600"), device, owner, group, octalMode(access.mode));
}

namespace {

struct Exports {
    GoFormFn goForm = nullptr;
    SetRxBufferFn setRxBuffer = nullptr;
    SetRxComFn setRxCom = nullptr;
    SetSuccessFn setSuccess = nullptr;
    SetDllTextFn setDllText = nullptr;
    SetDllHelpFileFn setDllHelpFile = nullptr;

    bool complete() const {
        return goForm && setRxBuffer && setRxCom && setSuccess && setDllText && setDllHelpFile;
    }
};

// Hands everything over and runs the dialog; true when the plug-in set the success flag. Each call
// is a call into the module's code (callModule): what it leaves armed or installed is put back.
bool drive(const Exports& x, GetDllTypeFn getType, const DownloadRequest& request, RxBuffer& buffer) {
    // The plug-in writes only what came in: nothing of an earlier download may pass for it.
    buffer.fill(0);
    std::int32_t success = 0;
    callModule(x.setDllHelpFile, request.helpAvailable ? 1 : 0, request.helpFile.c_str());
    for (unsigned slot = 1; slot <= request.texts.size(); ++slot) {
        (void)callModule(x.setDllText, slot, request.texts[slot - 1].c_str());
    }
    (void)callModule(x.setRxCom, request.comPort);
    (void)callModule(x.setRxBuffer, buffer.data());
    (void)callModule(x.setSuccess, reinterpret_cast<char*>(&success));
    if ((callModule(getType) & 0xFFFF) == komx::dllTypeNative) {
        (void)callModule(x.goForm, request.ownerForm, static_cast<void*>(nullptr));
    } else {
        (void)callModule(x.goForm, static_cast<void*>(nullptr), request.ownerWindow);
    }
    return success != 0;
}

}  // namespace

DownloadOutcome runPluginDownload(const common::PluginList& plugins, const DownloadRequest& request,
                                  RxBuffer& buffer, std::string& modulePath, ModuleId* refusal) {
    const common::PluginEntry* entry = plugins.Find(request.selectedId);
    if (!entry) return DownloadOutcome::NoPlugin;
    modulePath = entry->modulePath;
    if (!drivenByHost(request.selectedId)) return DownloadOutcome::NotDriven;
    const auto status = [&request](const std::string& text) {
        if (request.status) request.status(text);
    };
    status(request.loadingText + " " + entry->displayName);

    bool received = false;
    {
        // The file may have changed since the list was read (an update, a rebuild): a module that
        // crashes, ends or hangs when asked is never loaded into the program.
        CheckedModule checked =
            loadChecked(entry->modulePath, moduleIdTimeoutMs, request.waitForProbe, entry->downloadId);
        if (checked.answer.refused()) {
            if (refusal) *refusal = checked.answer;
            return DownloadOutcome::Refused;
        }
        // Another id than the entry's: never loaded.
        if (checked.answer.value && checked.answer.value != entry->downloadId) return DownloadOutcome::Failed;
        const std::unique_ptr<PluginModule> module = std::move(checked.module);
        if (!module) {
            // Changed while it was loaded, or the loader would not: the reason goes with the failure.
            if (refusal) *refusal = checked.answer;
            return DownloadOutcome::Failed;
        }
        const auto getType = module->Function<GetDllTypeFn>(komx::exportGetDllType);
        const auto getId = module->Function<GetDownloadIdFn>(komx::exportGetDownloadId);
        // The id is the probe's answer for this very file: asked again here, a module slow to
        // answer would hold the caller's thread (the window's) as long.
        if (!getType || !getId) return DownloadOutcome::Failed;

        Exports x;
        x.goForm = module->Function<GoFormFn>(komx::exportGoForm);
        x.setRxBuffer = module->Function<SetRxBufferFn>(komx::exportSetRxBuffer);
        x.setRxCom = module->Function<SetRxComFn>(komx::exportSetRxCom);
        x.setSuccess = module->Function<SetSuccessFn>(komx::exportSetSuccess);
        x.setDllText = module->Function<SetDllTextFn>(komx::exportSetDllText);
        x.setDllHelpFile = module->Function<SetDllHelpFileFn>(komx::exportSetDllHelpFile);
        status(request.handingText);
        if (!x.complete()) return DownloadOutcome::Failed;
        received = drive(x, getType, request, buffer);
    }  // the module stays mapped: a thread of its own may still run its code
    if (!received) return DownloadOutcome::NoImage;
    if (!aladin::checksumMatches(buffer.data())) return DownloadOutcome::ChecksumFailed;
    return DownloadOutcome::Received;
}

}  // namespace exchange
