// The settings page: the options of the settings file, the download plug-ins and the logbook's dive
// computer, the e-mail settings and the presets that new dives of the open logbook receive. Every
// control edits the program state at once; what must be saved or applied afterwards is posted as a
// request for the dispatcher, and the presets mark the logbook modified instead. The page borrows
// the state and the texts; it owns its e-mail settings dialog.
#pragma once

#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/comport.h"
#include "settings/form_emailset.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class UpDown;

namespace common {
class LogbookState;
class RequestSink;
class Texts;
struct ArchiveSettings;
struct AutosaveSettings;
struct DownloadSettings;
struct MailSettings;
struct PrintFonts;
struct ProgramSettings;
}  // namespace common

class TabForm5 : public QWidget {
    Q_OBJECT
public:
    static constexpr int helpContext = 9;
    static constexpr int highestComPort = platform::highestComPort;

    // Icon n (0..9) of the main window's small icons, the choices of the notification-area icon.
    using IconSource = std::function<QIcon(int index)>;

    // The parts of the program state the page shows and changes, and where it posts its requests.
    struct State {
        common::LogbookState& logbook;  // its path and packing; the presets, kept in its header
        common::DownloadSettings& download;
        common::ArchiveSettings& archive;
        common::AutosaveSettings& autosave;
        const common::PrintFonts& fonts;
        common::ProgramSettings& program;
        common::MailSettings& mail;  // edited by the page's e-mail settings dialog
        common::RequestSink& requests;
    };

    TabForm5(const State& state, const common::Texts& texts, QWidget* parent = nullptr);

    void SetIconSource(IconSource source);

    void LoadFromState();
    void SetTexts();
    void ScanComPorts();
    void FillPluginList();
    void ShowSelectedComputer();
    void ShowDataFile();
    void ShowTableFile();
    // Greys the languages that have no file beside the program.
    void showLanguageFiles();
    void ShowArchivePath();
    void ShowPlanPath();
    void ShowNewDiveDefaults();
    void ShowPrintFonts();
    // Puts the language chosen before the user's last choice back and returns it; 0 and no change
    // when none was recorded.
    int RevertLanguage();

    // Handlers, also driven by tests.
    void OnComCheck();
    void EditEmailSettings();
    void RemovePlugin();
    void ChooseComputer();
    // Reads the memory load and shows it on progb_1; the page's paint event calls it.
    void ShowMemoryLoad();

    Form_emailset& emailForm() { return emailForm_; }

    QGroupBox* groupb_1 = nullptr;
    QComboBox* combo_com_port = nullptr;
    // Under the port box: why the configured port did not open (its device is missing, or no access).
    QLabel* label_commissing = nullptr;
    QPushButton* cb_comcheck = nullptr;
    QProgressBar* progb_comcheck = nullptr;
    QGroupBox* groupb_4 = nullptr;
    QComboBox* combo_language = nullptr;
    QCheckBox* checkbox_systray = nullptr;
    QLabel* label_sysiconselhotkey = nullptr;
    QSlider* slider_sysiconsel = nullptr;
    QLabel* pictb_1 = nullptr;
    QCheckBox* checkbox_batterywarn = nullptr;
    QLineEdit* textb_batwlevel = nullptr;
    UpDown* updown_batwlevel = nullptr;
    QLabel* label_4 = nullptr;
    QCheckBox* checkbox_olelink = nullptr;
    QCheckBox* checkbox_autosave = nullptr;
    QLineEdit* textb_autointerval = nullptr;
    UpDown* updown_autointerval = nullptr;
    QLabel* label_6 = nullptr;
    QCheckBox* checkbox_compress = nullptr;
    QCheckBox* checkbox_archivovat = nullptr;
    QLineEdit* textb_archivdelka = nullptr;
    UpDown* updown_archivdelka = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLineEdit* textb_archpath = nullptr;
    QPushButton* cb_archpath = nullptr;
    QCheckBox* checkbox_endprg = nullptr;
    QLabel* label_sstext = nullptr;
    QLineEdit* textb_sstime = nullptr;
    UpDown* updown_sstime = nullptr;
    QLabel* label_sekund = nullptr;
    QLabel* label_txtfont = nullptr;
    QPushButton* cb_txtfont = nullptr;
    QPushButton* cb_txtdeffont = nullptr;
    QLabel* label_grphtext = nullptr;
    QPushButton* cb_grphfont = nullptr;
    QPushButton* cb_grphdeffont = nullptr;
    QLabel* label_10 = nullptr;
    QProgressBar* progb_1 = nullptr;
    QPushButton* cb_smtpemail = nullptr;

    QLabel* label_1 = nullptr;
    QLineEdit* textb_datafile = nullptr;
    QPushButton* cb_browlgb = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* textb_tablefile = nullptr;
    QPushButton* cb_brow2 = nullptr;
    QLabel* label_plandirectory = nullptr;
    QLineEdit* textb_planpath = nullptr;
    QPushButton* cb_browplanpath = nullptr;
    QLabel* label_decocomputer = nullptr;
    QListWidget* lb_decocomputers = nullptr;
    QPushButton* cb_decoadd = nullptr;
    QPushButton* cb_decodel = nullptr;
    QPushButton* cb_decoset = nullptr;
    QLineEdit* textb_seldeco = nullptr;

    QGroupBox* groupb_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* textb_tanksize = nullptr;
    UpDown* updown_tanksize = nullptr;
    QLabel* label_tanksizehotkey = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* textb_startpres = nullptr;
    UpDown* updown_startpres = nullptr;
    QLabel* label_startpreshotkey = nullptr;
    QLabel* label_suithotkey = nullptr;
    QComboBox* combo_suit = nullptr;
    QLabel* label_partnerhotkey = nullptr;
    QLineEdit* textb_partner = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    std::string text(const char* key) const;
    void post(int code);
    void showTrayControls();
    void showTrayIcon();
    void selectComPort();
    void setEditText(QLineEdit* edit, int limit, const std::string& value);
    void setPluginButtons(bool enabled);
    void storeSetting(std::int32_t& field, std::int32_t value);

    void OnComSelected(int index);
    void OnLanguageSelected(int index);
    void OnSystrayClicked();
    void OnIconScrolled(int position);
    void OnBatteryWarnClicked();
    void OnBatteryLevelChanged();
    void OnAssociationClicked();
    void OnAutosaveClicked();
    void OnAutosaveIntervalChanged();
    void OnCompressClicked();
    void OnArchiveClicked();
    void OnArchivePeriodChanged();
    void OnEndQuestionClicked();
    void OnSlideDelayChanged();
    void OnTankChanged();
    void OnStartPressureChanged();
    void OnSuitSelected(int index);
    void OnPartnerChanged();

    State state_;
    const common::Texts& texts_;
    IconSource iconSource_;
    Form_emailset emailForm_;
    bool presetsLoaded_ = true;
    int previousLanguage_ = -1;
    bool revertingLanguage_ = false;
    bool settingTexts_ = false;
    bool filling_ = false;                          // LoadFromState runs
    const char* portLabelKey_ = "SETTING_TEXT050";  // the text label_commissing shows
};
