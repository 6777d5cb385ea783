// The download plug-in interface: the eight plain C functions every download plug-in module
// exports, as the program binds them by name after loading the module, and the layout of the
// receive buffer the program hands over. Both deliverables include this header and nothing else
// of each other, so it includes nothing of the program.
//
// Order of a download: load the module; GetDllType_ and GetDownloadId_ (the id is checked); the
// other six bound; SetDllHelpFile_; SetDllText_ for slots 1..31; SetRxCom_; SetRxBuffer_;
// SetSuccess_; GoForm_ (returns when the plug-in's dialog has closed, with no thread, timer or
// posted event of the plug-in left); unload. The program owns the buffer, the flag, the texts and
// the help path: the plug-in copies texts and path and uses the two pointers only until GoForm_
// has returned.
#pragma once

#include <cstddef>
#include <cstdint>

namespace komx {

// GetDllType_ of a plug-in built on the program's own Qt: GoForm_ takes the program's main
// window (a QWidget*) as the owner of its dialog.
inline constexpr int dllTypeNative = 0xABC;     // 2748
inline constexpr int downloadIdAladin = 0x7D0;  // 2000
inline constexpr int textSlotCount = 31;        // SetDllText_ slots 1..31

// Receive buffer, bytes: preamble AA AA AA 00, the 2044-byte memory image, the sum of bytes
// 0..2047 as u16 little-endian, the host time of reception as u32 little-endian seconds.
inline constexpr std::size_t rxBufferReserve = 2056;  // what the program allocates
inline constexpr std::size_t rxBufferUsed = 2054;     // what a plug-in writes
inline constexpr std::size_t rxImageBytes = 2050;     // preamble, image and sum: what the wire carries
inline constexpr std::size_t rxChecksumOffset = 2048;
inline constexpr std::size_t rxStampOffset = 2050;

// The export names, as the program binds them.
inline constexpr const char* exportGoForm = "GoForm_";
inline constexpr const char* exportGetDownloadId = "GetDownloadId_";
inline constexpr const char* exportGetDllType = "GetDllType_";
inline constexpr const char* exportSetRxBuffer = "SetRxBuffer_";
inline constexpr const char* exportSetRxCom = "SetRxCom_";
inline constexpr const char* exportSetSuccess = "SetSuccess_";
inline constexpr const char* exportSetDllText = "SetDllText_";
inline constexpr const char* exportSetDllHelpFile = "SetDllHelpFile_";

}  // namespace komx

extern "C" {
// ownerForm: the program's main window (QWidget*) for a plug-in of type dllTypeNative, else null;
// ownerWindow: the native window handle for other plug-ins (unused by ours). Returns 0.
using GoFormFn = int (*)(void* ownerForm, void* ownerWindow);
using GetDownloadIdFn = int (*)();
using GetDllTypeFn = int (*)();
using SetRxBufferFn = unsigned char* (*)(unsigned char* buffer);
using SetRxComFn = int (*)(int port);
using SetSuccessFn = char* (*)(char* flag);
// 1 when slot lies in 1..31 and the text was copied, else 0. Texts are UTF-8.
using SetDllTextFn = int (*)(unsigned slot, const char* text);
using SetDllHelpFileFn = void (*)(int enabled, const char* helpFile);
}
