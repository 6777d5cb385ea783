// KOMX1: the download plug-in for Uwatec Aladin dive computers. The eight exports of the
// download plug-in interface, over the module's one UwatecAladinClass object, which is made when
// the module is loaded and deleted when it is unloaded.
#include <QApplication>
#include <new>

#include "plugin_aladin/uwatecaladinclass.h"
#include "plugin_interface/komxplugin.h"

#define KOMX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

komx1::UwatecAladinClass* module = nullptr;

// Process attach and detach. The module keeps no other state, and the object lives only between
// the two, so a second load always starts from nothing.
__attribute__((constructor)) void attach() {
    module = new (std::nothrow) komx1::UwatecAladinClass;
}

__attribute__((destructor)) void detach() {
    delete module;
    module = nullptr;
}

}  // namespace

KOMX_EXPORT int GetDownloadId_() {
    return komx::downloadIdAladin;
}

KOMX_EXPORT int GetDllType_() {
    return komx::dllTypeNative;
}

KOMX_EXPORT void SetDllHelpFile_(int enabled, const char* helpFile) {
    if (module) module->SetDllHelpFile(enabled, helpFile);
}

KOMX_EXPORT int SetDllText_(unsigned slot, const char* text) {
    return module ? module->SetDllText(slot, text) : 0;
}

KOMX_EXPORT int SetRxCom_(int port) {
    if (module) module->SetRxCom(port);
    return port;
}

KOMX_EXPORT unsigned char* SetRxBuffer_(unsigned char* buffer) {
    if (module) module->SetRxBuffer(buffer);
    return buffer;
}

KOMX_EXPORT char* SetSuccess_(char* flag) {
    if (module) module->SetSuccess(flag);
    return flag;
}

KOMX_EXPORT int GoForm_(void* ownerForm, void* /*ownerWindow: not used*/) {
    // Widgets need the program's application object; without one there is no dialog to run.
    if (!module || !qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    module->Create(static_cast<QWidget*>(ownerForm));
    return 0;
}
