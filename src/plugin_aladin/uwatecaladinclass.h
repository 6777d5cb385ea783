// The Aladin download plug-in's object (one per module load) and its modal download dialog. The
// object keeps what the program hands over through the exports: copies of the 31 texts and of the
// help path, the port number, and borrowed pointers to the program's receive buffer and success
// flag, which it forgets when its dialog has returned. The dialog window is made for each download
// and destroyed before Create() returns, together with its timer, its posted events and its
// receive thread.
#pragma once

#include <array>
#include <string>

class QWidget;

namespace komx1 {

class UwatecAladinClass {
public:
    static constexpr int helpContext = 27;

    // Slots 1..31: 1, false otherwise (nothing stored).
    int SetDllText(unsigned slot, const char* text);
    void SetDllHelpFile(int enabled, const char* helpFile);
    void SetRxCom(int port) { port_ = port; }
    void SetRxBuffer(unsigned char* buffer) { buffer_ = buffer; }
    void SetSuccess(char* flag) { success_ = flag; }

    // Runs the download dialog modally over owner (may be null) and returns when it has closed.
    void Create(QWidget* owner);

    // Slot n (1..31), empty when never set.
    const std::string& text(int slot) const { return texts_[static_cast<std::size_t>(slot - 1)]; }
    bool helpAvailable() const { return helpAvailable_; }
    const std::string& helpFile() const { return helpFile_; }
    int port() const { return port_; }
    unsigned char* buffer() const { return buffer_; }
    char* success() const { return success_; }

private:
    std::array<std::string, 31> texts_;  // as many as komx::textSlotCount
    bool helpAvailable_ = false;
    std::string helpFile_;
    int port_ = 0;
    unsigned char* buffer_ = nullptr;
    char* success_ = nullptr;
};

}  // namespace komx1
