#include "plugin_aladin/uwatecaladinclass.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/comport.h"
#include "platform/filepath.h"
#include "platform/qt/dialogunits.h"
#include "platform/replacefile.h"
#include "plugin_aladin/logic/portmessage.h"
#include "plugin_aladin/logic/receivethread.h"
#include "plugin_aladin/logic/serialport.h"
#include "plugin_interface/komxplugin.h"

namespace komx1 {

namespace {

using platform::du;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string localTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%2d. %2d. %04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// Writes the image through the platform writer: a failed write leaves an earlier file as it was,
// and a file saved over keeps its mode and group. 0 or the errno of the failure.
int writeImageFile(const std::string& path, const unsigned char* buffer) {
    return platform::replaceFile(path,
                                 std::string_view(reinterpret_cast<const char*>(buffer), komx::rxBufferUsed))
        .error;
}

// The window of one download. Everything the receive thread reports reaches it as an event posted
// to this window, so that only the window thread touches widgets.
class AladinWindow final : public QDialog, private ReceiveThread::Listener {
public:
    AladinWindow(const UwatecAladinClass& module, QWidget* owner);
    ~AladinWindow() override;

    QProgressBar* progb_1 = nullptr;
    QPushButton* cb_cancel = nullptr;
    QCheckBox* checkbox_arwfile = nullptr;
    QPushButton* cb_1 = nullptr;
    QLabel* pictb_1 = nullptr;
    QLabel* pictb_2 = nullptr;
    QLabel* pictb_comok = nullptr;
    QLabel* label_1 = nullptr;
    std::array<QLabel*, 7> steps{};  // label_2 .. label_8
    QLabel* label_9 = nullptr;
    QTimer* clockTimer = nullptr;

    void OpenComPort();

    void reject() override { OnCancelClick(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetTexts();
    void OnClockTimer();
    void OnClearBufferClick();
    void OnCancelClick() { OnClose(); }
    void OnClose();
    // error: the system's error number, 0 when there is no reason to give.
    void ShowPortFailure(int error);
    void ShowConnectionLost(int error);
    void ShowFailure(const char* name, const std::string& text, int progressSlot);
    void SaveImage();
    void SetProgressText(int slot);
    // The window's "listening" property: true while the receive thread reads with nothing of a
    // refused image left in its input, so that an image sent now is taken. Scripts wait for it.
    void setListening(bool listening) { setProperty("listening", listening); }
    const std::string& slot(int n) const { return module_.text(n); }
    template <typename F>
    void post(F&& f) {
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
    }

    // Receive thread side.
    void Progress(int count, bool receiving) override;
    void DataStarted() override;
    void ChecksumError() override;
    void InputPurged() override;
    void PortFailed(int error) override;
    void Finished(bool success) override;

    const UwatecAladinClass& module_;
    SerialPort port_;
    ReceiveThread thread_;
    std::atomic<int> shownCount_{0};
    std::atomic<int> postedPercent_{-1};
    std::atomic<bool> progressPosted_{false};
    bool clockGuard_ = false;
    bool closing_ = false;
    bool succeeded_ = false;
};

AladinWindow::AladinWindow(const UwatecAladinClass& module, QWidget* owner)
    : QDialog(owner), module_(module), thread_(port_, module.buffer(), module.success(), nullptr, *this) {
    setObjectName(QStringLiteral("UwatecAladinClass"));
    // A caption bar without the system menu and without a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(du(0, 0, 291, 203).size());
    // The template's 8-point font: 11 pixels at 96 dots an inch.
    QFont body = font();
    body.setPixelSize(11);
    setFont(body);

    auto label = [this](const char* name, QRect where) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(where);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    pictb_1 = label("pictb_1", du(7, 7, 21, 20));
    pictb_1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    label_1 = label("label_1", du(35, 7, 249, 14));
    QFont heading(QStringLiteral("Arial"));
    heading.setPixelSize(18);
    heading.setBold(true);
    label_1->setFont(heading);
    static constexpr const char* stepNames[7] = {"label_2", "label_3", "label_4", "label_5",
                                                 "label_6", "label_7", "label_8"};
    // label_8 is the fifth step on screen, between label_5 and label_6.
    static constexpr int stepRows[7] = {0, 1, 2, 3, 5, 6, 4};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i] = label(stepNames[i], du(35, 25 + 14 * stepRows[i], 224, 14));
    }
    pictb_2 = label("pictb_2", du(263, 26, 21, 20));
    pictb_2->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    pictb_comok = label("pictb_comok", du(263, 52, 21, 20));
    label_9 = label("label_9", du(35, 126, 160, 12));
    QFont clockFont = font();
    clockFont.setPixelSize(18);
    label_9->setFont(clockFont);

    progb_1 = new QProgressBar(this);
    progb_1->setObjectName(QStringLiteral("progb_1"));
    progb_1->setGeometry(du(7, 142, 277, 14));
    progb_1->setRange(0, static_cast<int>(komx::rxImageBytes));
    progb_1->setTextVisible(true);
    progb_1->setAlignment(Qt::AlignCenter);

    checkbox_arwfile = new QCheckBox(this);
    checkbox_arwfile->setObjectName(QStringLiteral("checkbox_arwfile"));
    checkbox_arwfile->setGeometry(du(7, 162, 277, 12));

    cb_1 = new QPushButton(this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    cb_1->setGeometry(du(7, 181, 90, 15));
    cb_1->setAutoDefault(false);
    cb_cancel = new QPushButton(this);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    cb_cancel->setGeometry(du(229, 181, 55, 15));
    cb_cancel->setDefault(true);  // Enter presses it; Esc reaches reject()

    clockTimer = new QTimer(this);
    clockTimer->setObjectName(QStringLiteral("clockTimer"));
    clockTimer->setInterval(999);
    connect(clockTimer, &QTimer::timeout, this, &AladinWindow::OnClockTimer);
    connect(cb_1, &QPushButton::clicked, this, &AladinWindow::OnClearBufferClick);
    connect(cb_cancel, &QPushButton::clicked, this, &AladinWindow::OnCancelClick);

    SetTexts();
    checkbox_arwfile->setChecked(false);
    label_9->setText(q(localTimeText()));
    clockTimer->start();
    if (module_.success()) *module_.success() = 0;
    progb_1->setValue(0);
    SetProgressText(22);
}

AladinWindow::~AladinWindow() {
    thread_.Stop();
    thread_.Join();
}

void AladinWindow::SetTexts() {
    setWindowTitle(q(slot(1)));
    label_1->setText(q(slot(2)));
    // Slots 3..9 go to label_2, label_3, label_4, label_5, label_8, label_6, label_7.
    static constexpr int labelOfSlot[7] = {0, 1, 2, 3, 6, 4, 5};
    for (int i = 0; i < 7; ++i) steps[static_cast<std::size_t>(labelOfSlot[i])]->setText(q(slot(3 + i)));
    checkbox_arwfile->setText(q(slot(12)));
    cb_1->setText(q(slot(13)));
    cb_cancel->setText(q(slot(14)));
}

void AladinWindow::SetProgressText(int n) {
    // "%" would be read as a placeholder of the bar's format.
    progb_1->setFormat(q(slot(n)).replace(QLatin1Char('%'), QLatin1String("%%")));
}

void AladinWindow::OpenComPort() {
    if (!module_.buffer()) {
        ShowPortFailure(0);
        return;
    }
    if (!port_.Open(platform::comDevicePath(module_.port()))) {
        ShowPortFailure(port_.lastError());
        return;
    }
    pictb_comok->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));
    SetProgressText(10);
    thread_.Start();
    setListening(true);
}

void AladinWindow::ShowPortFailure(int error) {
    ShowFailure("portFailure", portMessage(slot(23), error, slot(31)), 24);
}

void AladinWindow::ShowConnectionLost(int error) {
    ShowFailure("connectionLost", portMessage(slot(29), error), 30);
}

void AladinWindow::ShowFailure(const char* name, const std::string& text, int progressSlot) {
    pictb_comok->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    SetProgressText(progressSlot);
    QMessageBox box(QMessageBox::Critical, q(slot(25)), q(text), QMessageBox::Ok, this);
    box.setObjectName(QLatin1String(name));
    box.exec();
}

void AladinWindow::OnClockTimer() {
    if (clockGuard_) return;
    clockGuard_ = true;
    label_9->setText(q(localTimeText()));
    clockGuard_ = false;
}

void AladinWindow::OnClearBufferClick() {
    port_.PurgeInput();
}

void AladinWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnClose();
}

void AladinWindow::keyPressEvent(QKeyEvent* event) {
    // Help: the help file's format has no viewer on this system; the key does nothing else.
    if (event->key() == Qt::Key_F1) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Every way of closing ends here, on the window thread: the thread is stopped and waited for, a
// good image is saved when asked, the reminder shown, the port closed.
void AladinWindow::OnClose() {
    if (closing_) return;
    closing_ = true;
    thread_.Stop();
    thread_.Join();
    if (succeeded_ && checkbox_arwfile->isChecked() && module_.success() && *module_.success() == 1)
        SaveImage();
    QMessageBox reminder(QMessageBox::Warning, q(slot(15)), q(slot(16)), QMessageBox::Ok, this);
    reminder.setObjectName(QStringLiteral("closingReminder"));
    reminder.exec();
    port_.Close();
    clockTimer->stop();
    done(0);
}

void AladinWindow::SaveImage() {
    std::string suggested = platform::folderOf(slot(28)) + slot(26) + ".ARW";
    QFileDialog dialog(this, q(slot(27)));
    dialog.setObjectName(QStringLiteral("arwSaveDialog"));
    // Qt's own dialog: the same on every desktop, and one a test can answer.
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(
        {q(slot(20)) + QStringLiteral(" (*.arw *.ARW)"), q(slot(21)) + QStringLiteral(" (*)")});
    dialog.selectFile(q(suggested));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    std::string path = dialog.selectedFiles().front().toStdString();
    if (path.empty()) return;
    if (!platform::hasExtension(path)) path += ".ARW";
    if (const int error = writeImageFile(path, module_.buffer()); error != 0) {
        QMessageBox box(QMessageBox::Critical, q(slot(25)), q(path + ": " + std::strerror(error)),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("saveFailed"));
        box.exec();
    }
}

// Receive thread side: nothing here touches a widget.

void AladinWindow::Progress(int count, bool) {
    shownCount_ = count;
    // The bar is repainted only when its percentage moves: one paint per byte would be thousands.
    const int percent =
        static_cast<int>(static_cast<std::size_t>(count < 0 ? 0 : count) * 100 / komx::rxImageBytes);
    if (postedPercent_.exchange(percent) == percent) return;
    if (progressPosted_.exchange(true)) return;  // one update waiting is enough
    post([this] {
        progressPosted_ = false;
        progb_1->setValue(shownCount_.load());
    });
}

void AladinWindow::DataStarted() {
    post([this] { SetProgressText(11); });
}

void AladinWindow::ChecksumError() {
    post([this] {
        setListening(false);
        QMessageBox box(QMessageBox::Warning, q(slot(19)), q(slot(18)), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("checksumError"));
        box.exec();
        SetProgressText(10);
        thread_.AcknowledgeChecksumError();
    });
}

void AladinWindow::InputPurged() {
    post([this] { setListening(true); });
}

void AladinWindow::PortFailed(int error) {
    post([this, error] {
        if (!closing_) ShowConnectionLost(error);
    });
}

void AladinWindow::Finished(bool success) {
    post([this, success] {
        succeeded_ = success;
        if (success) OnClose();
    });
}

}  // namespace

int UwatecAladinClass::SetDllText(unsigned slot, const char* text) {
    static_assert(std::tuple_size_v<decltype(texts_)> == komx::textSlotCount);
    if (slot < 1 || slot > texts_.size()) return 0;
    texts_[slot - 1] = text ? text : "";
    return 1;
}

void UwatecAladinClass::SetDllHelpFile(int enabled, const char* helpFile) {
    helpAvailable_ = enabled != 0;
    helpFile_ = helpFile ? helpFile : "";
}

void UwatecAladinClass::Create(QWidget* owner) {
    {
        AladinWindow window(*this, owner);
        // The port is opened once the window shows, so that its failure box has a parent on screen.
        QTimer::singleShot(0, &window, [&window] { window.OpenComPort(); });
        window.exec();
    }
    // The program's buffer and flag are borrowed for this download only.
    buffer_ = nullptr;
    success_ = nullptr;
}

}  // namespace komx1
