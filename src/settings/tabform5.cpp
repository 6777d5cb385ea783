/*
 * The Settings page for program options, files and folders, download plug-ins and new-dive
 * presets. Its controls are placed in dialog units and named, so SetTexts can caption them by
 * object name; construction then wires the handlers and scans the serial ports. LoadFromState
 * fills every control from the shared State with filling_ set, and values re-stored through
 * setEditText then post a save request only when they changed. Each handler writes the edited
 * value back into state_ and either posts a request code for the owner to act on or marks the
 * logbook modified for presets kept in the logbook. File, font and e-mail buttons change nothing
 * here: they post requests, or in the e-mail case run a form.
 */
#include "settings/tabform5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QStyle>
#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/logbookstate.h"
#include "common/objectname.h"
#include "common/requestcodes.h"
#include "common/settingsstate.h"
#include "common/storedtextbox.h"
#include "common/texts.h"
#include "platform/comport.h"
#include "platform/filepath.h"
#include "platform/programdir.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"
#include "settings/logic/memoryload.h"
#include "settings/logic/settingsvalues.h"
#include "settings/updown.h"

namespace {

using platform::du;

// The mark of the entry that names a configured port whose device is missing.
constexpr int missingPortRole = Qt::UserRole + 1;
// Any value works as long as selectComPort searches for the same one; real ports keep their
// numbers under Qt::UserRole, a different role, so they never match.
constexpr int missingPortMark = 1;

// The widget is named first and then placed, and the concrete pointer type is returned, so callers
// keep access to the members of QLabel, QCheckBox and the rest.
template <typename T>
T* place(T* widget, const char* name, QRect where) {
    common::named(widget, name)->setGeometry(where);
    return widget;
}

QString qText(const std::string& s) {
    return QString::fromStdString(s);
}

// Typing limits of the numeric boxes (characters).
constexpr int limitBattery = 2;
constexpr int limitAutosave = 2;
constexpr int limitArchive = 3;
constexpr int limitSlide = 4;
constexpr int limitTank = 2;
constexpr int limitPressure = 3;
// Given to the free-text partner box, so setEditText only ever raises its limit.
constexpr int noLimit = 32767;  // QLineEdit's own

// Sizes both the icon table and the slider's range, 0 through 9.
constexpr int trayIconCount = 10;
// combo_suit shows these six in order, and presetSuit stores the position plus one: the third suit
// is stored as 3, and 0 selects none.
constexpr std::array<const char*, 6> suitKeys{"DIVE_TEXT064", "DIVE_TEXT065", "DIVE_TEXT066",
                                              "DIVE_TEXT067", "DIVE_TEXT068", "DIVE_TEXT069"};

// The validator accepts digits only, the empty text included, and maxLength caps the count: with a
// limit of 2, typing a third digit into "99" is refused.
QLineEdit* numericEdit(QWidget* parent, const char* name, QRect where, int limit) {
    auto* edit = place(new QLineEdit(parent), name, where);
    edit->setMaxLength(limit);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// Read-only: these paths change only through the dialogs reached by posted requests.
QLineEdit* pathEdit(QWidget* parent, const char* name, QRect where) {
    auto* edit = place(new QLineEdit(parent), name, where);
    edit->setReadOnly(true);
    return edit;
}

QComboBox* dropDown(QWidget* parent, const char* name, QRect where) {
    auto* combo = place(new QComboBox(parent), name, where);
    // The visible row count comes from the font: with a 13-pixel line, 125 * 13 / 8 = 203 in
    // integer arithmetic, and 203 / 13 gives 15 rows.
    combo->setMaxVisibleItems(125 * 13 / 8 / combo->fontMetrics().height());
    return combo;
}

void setBarColour(QProgressBar* bar, const common::Colour& c) {
    // An unchanged colour returns early, so the regular memory-load update after each paint leaves
    // the palette alone and does not trigger a further repaint.
    if (bar->palette().color(QPalette::Highlight) == QColor(c.red, c.green, c.blue)) return;
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, QColor(c.red, c.green, c.blue));
    bar->setPalette(palette);
}

}  // namespace

TabForm5::TabForm5(const State& state, const common::Texts& texts, QWidget* parent)
    : QWidget(parent), state_(state), texts_(texts), emailForm_(state.mail, texts) {
    setObjectName(QStringLiteral("TabForm5"));
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    setMinimumSize(platform::duSize(434, 392));
    // The default icon source draws from ten standard style icons; the index is clamped into 0..9,
    // so a stored trayIcon of 12 shows the last icon and -3 shows the first.
    iconSource_ = [this](int index) {
        static constexpr std::array<QStyle::StandardPixmap, trayIconCount> icons{
            QStyle::SP_ComputerIcon,    QStyle::SP_DriveHDIcon,           QStyle::SP_DirIcon,
            QStyle::SP_FileIcon,        QStyle::SP_DesktopIcon,           QStyle::SP_TrashIcon,
            QStyle::SP_DriveNetIcon,    QStyle::SP_MessageBoxInformation, QStyle::SP_BrowserReload,
            QStyle::SP_DialogHelpButton};
        return style()->standardIcon(
            icons[static_cast<std::size_t>(std::clamp(index, 0, trayIconCount - 1))]);
    };
    // iconSource_ must be set before this call, since createControls ends by drawing the tray
    // icon; controls must exist before connectHandlers wires them and before ScanComPorts fills
    // the port box.
    createControls();
    connectHandlers();
    ScanComPorts();
}

void TabForm5::SetIconSource(IconSource source) {
    // A null source keeps the current one; the picture is redrawn either way.
    if (source) iconSource_ = std::move(source);
    showTrayIcon();
}

void TabForm5::createControls() {
    // Left column: the program's options.
    groupb_1 = place(new QGroupBox(this), "groupb_1", du(6, 4, 100, 38));
    combo_com_port = dropDown(groupb_1, "combo_com_port", du(6, 12, 62, 13));
    cb_comcheck = place(new QPushButton(QStringLiteral("?"), groupb_1), "cb_comcheck", du(72, 12, 20, 13));
    progb_comcheck = place(new QProgressBar(groupb_1), "progb_comcheck", du(6, 28, 86, 6));
    // The range matches the scan loop, whose values run from 1 to highestComPort.
    progb_comcheck->setRange(0, highestComPort);
    progb_comcheck->setTextVisible(false);
    // The bar stays hidden until a scan shows it.
    setBarColour(progb_comcheck, common::Colour{0, 0, 255});
    progb_comcheck->hide();
    // Where the scan's bar stands while it runs.
    label_commissing = place(new QLabel(groupb_1), "label_commissing", du(6, 25, 86, 10));
    label_commissing->hide();

    groupb_4 = place(new QGroupBox(this), "groupb_4", du(112, 4, 108, 38));
    combo_language = dropDown(groupb_4, "combo_language", du(6, 12, 96, 13));
    // Position in this list is the language number stored in state_.program.language and handed to
    // languageFilePath, so the order must stay in step with both.
    for (const char* name : {"Čeština", "English", "German", "French", "Spanish", "Italiano"}) {
        combo_language->addItem(QString::fromUtf8(name));
    }
    // No language shows as chosen until LoadFromState selects one.
    combo_language->setCurrentIndex(-1);

    checkbox_systray = place(new QCheckBox(this), "checkbox_systray", du(6, 48, 214, 10));
    label_sysiconselhotkey = place(new QLabel(this), "label_sysiconselhotkey", du(16, 62, 100, 10));
    slider_sysiconsel = place(new QSlider(Qt::Horizontal, this), "slider_sysiconsel", du(118, 59, 74, 16));
    // One slider step per tray icon.
    slider_sysiconsel->setRange(0, trayIconCount - 1);
    slider_sysiconsel->setPageStep(1);
    slider_sysiconsel->setTickPosition(QSlider::TicksBelow);
    slider_sysiconsel->setTickInterval(1);
    pictb_1 = place(new QLabel(this), "pictb_1", du(196, 59, 16, 14));
    pictb_1->setAlignment(Qt::AlignCenter);

    checkbox_batterywarn = place(new QCheckBox(this), "checkbox_batterywarn", du(6, 80, 144, 10));
    textb_batwlevel = numericEdit(this, "textb_batwlevel", du(152, 78, 24, 12), limitBattery);
    updown_batwlevel =
        place(new UpDown(textb_batwlevel, 1, 99, 1, 1, this), "updown_batwlevel", du(176, 78, 9, 12));
    label_4 = place(new QLabel(this), "label_4", du(188, 80, 34, 10));
    checkbox_olelink = place(new QCheckBox(this), "checkbox_olelink", du(6, 95, 214, 10));
    checkbox_autosave = place(new QCheckBox(this), "checkbox_autosave", du(6, 110, 144, 10));
    textb_autointerval = numericEdit(this, "textb_autointerval", du(152, 108, 24, 12), limitAutosave);
    updown_autointerval =
        place(new UpDown(textb_autointerval, 0, 99, 1, 0, this), "updown_autointerval", du(176, 108, 9, 12));
    label_6 = place(new QLabel(this), "label_6", du(188, 110, 34, 10));
    checkbox_compress = place(new QCheckBox(this), "checkbox_compress", du(6, 125, 214, 10));
    checkbox_archivovat = place(new QCheckBox(this), "checkbox_archivovat", du(6, 140, 144, 10));
    textb_archivdelka = numericEdit(this, "textb_archivdelka", du(152, 138, 24, 12), limitArchive);
    updown_archivdelka =
        place(new UpDown(textb_archivdelka, 0, 999, 1, 0, this), "updown_archivdelka", du(176, 138, 9, 12));
    label_7 = place(new QLabel(this), "label_7", du(188, 140, 34, 10));
    label_8 = place(new QLabel(this), "label_8", du(16, 154, 204, 10));
    textb_archpath = pathEdit(this, "textb_archpath", du(16, 164, 150, 12));
    cb_archpath = place(new QPushButton(this), "cb_archpath", du(168, 163, 52, 14));
    checkbox_endprg = place(new QCheckBox(this), "checkbox_endprg", du(6, 183, 214, 10));
    label_sstext = place(new QLabel(this), "label_sstext", du(6, 198, 144, 10));
    textb_sstime = numericEdit(this, "textb_sstime", du(152, 196, 24, 12), limitSlide);
    updown_sstime =
        place(new UpDown(textb_sstime, 0, 9999, 1, 0, this), "updown_sstime", du(176, 196, 9, 12));
    label_sekund = place(new QLabel(this), "label_sekund", du(188, 198, 34, 10));

    label_txtfont = place(new QLabel(this), "label_txtfont", du(6, 216, 214, 16));
    cb_txtfont = place(new QPushButton(this), "cb_txtfont", du(6, 233, 105, 14));
    cb_txtdeffont = place(new QPushButton(this), "cb_txtdeffont", du(115, 233, 105, 14));
    label_grphtext = place(new QLabel(this), "label_grphtext", du(6, 252, 214, 16));
    cb_grphfont = place(new QPushButton(this), "cb_grphfont", du(6, 269, 105, 14));
    cb_grphdeffont = place(new QPushButton(this), "cb_grphdeffont", du(115, 269, 105, 14));

    cb_smtpemail = place(new QPushButton(this), "cb_smtpemail", du(6, 292, 214, 14));
    label_10 = place(new QLabel(this), "label_10", du(6, 314, 90, 10));
    progb_1 = place(new QProgressBar(this), "progb_1", du(98, 313, 122, 11));
    progb_1->setRange(0, 100);
    // A middle value shows until the first memory reading arrives after a paint.
    progb_1->setValue(50);
    progb_1->setTextVisible(true);
    progb_1->setAlignment(Qt::AlignCenter);
    setBarColour(progb_1, settings::MemoryLoadColour(0));

    // Right column: files and folders, the download plug-ins and the new-dive presets.
    label_1 = place(new QLabel(this), "label_1", du(228, 4, 200, 10));
    textb_datafile = pathEdit(this, "textb_datafile", du(228, 14, 146, 12));
    cb_browlgb = place(new QPushButton(this), "cb_browlgb", du(376, 13, 52, 14));
    label_2 = place(new QLabel(this), "label_2", du(228, 30, 200, 10));
    textb_tablefile = pathEdit(this, "textb_tablefile", du(228, 40, 146, 12));
    cb_brow2 = place(new QPushButton(this), "cb_brow2", du(376, 39, 52, 14));
    label_plandirectory = place(new QLabel(this), "label_plandirectory", du(228, 56, 200, 10));
    textb_planpath = pathEdit(this, "textb_planpath", du(228, 66, 146, 12));
    cb_browplanpath = place(new QPushButton(this), "cb_browplanpath", du(376, 65, 52, 14));

    label_decocomputer = place(new QLabel(this), "label_decocomputer", du(228, 86, 200, 10));
    lb_decocomputers = place(new QListWidget(this), "lb_decocomputers", du(228, 96, 200, 62));
    cb_decoadd = place(new QPushButton(this), "cb_decoadd", du(228, 161, 64, 14));
    cb_decodel = place(new QPushButton(this), "cb_decodel", du(296, 161, 64, 14));
    cb_decoset = place(new QPushButton(this), "cb_decoset", du(364, 161, 64, 14));
    // Deleting and choosing stay off until a plug-in line is selected.
    setPluginButtons(false);
    textb_seldeco = pathEdit(this, "textb_seldeco", du(228, 179, 200, 12));
    // The selected-computer box takes the button face as its background, so it reads as a caption
    // rather than an edit field.
    QPalette face = textb_seldeco->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    textb_seldeco->setPalette(face);

    groupb_2 = place(new QGroupBox(this), "groupb_2", du(228, 198, 200, 84));
    label_3 = place(new QLabel(groupb_2), "label_3", du(6, 14, 84, 10));
    textb_tanksize = numericEdit(groupb_2, "textb_tanksize", du(92, 12, 24, 12), limitTank);
    updown_tanksize =
        place(new UpDown(textb_tanksize, 1, 99, 1, 12, groupb_2), "updown_tanksize", du(116, 12, 9, 12));
    label_tanksizehotkey = place(new QLabel(groupb_2), "label_tanksizehotkey", du(128, 14, 66, 10));
    label_5 = place(new QLabel(groupb_2), "label_5", du(6, 30, 84, 10));
    textb_startpres = numericEdit(groupb_2, "textb_startpres", du(92, 28, 24, 12), limitPressure);
    updown_startpres =
        place(new UpDown(textb_startpres, 1, 999, 10, 200, groupb_2), "updown_startpres", du(116, 28, 9, 12));
    label_startpreshotkey = place(new QLabel(groupb_2), "label_startpreshotkey", du(128, 30, 66, 10));
    label_suithotkey = place(new QLabel(groupb_2), "label_suithotkey", du(6, 46, 84, 10));
    combo_suit = dropDown(groupb_2, "combo_suit", du(92, 44, 102, 13));
    // Placeholders give combo_suit its six entries before SetTexts runs, so ShowNewDiveDefaults
    // can already select by position.
    for (std::size_t i = 0; i < suitKeys.size(); ++i) combo_suit->addItem(QStringLiteral("-"));
    combo_suit->setCurrentIndex(-1);
    label_partnerhotkey = place(new QLabel(groupb_2), "label_partnerhotkey", du(6, 63, 84, 10));
    textb_partner = place(new QLineEdit(groupb_2), "textb_partner", du(92, 61, 102, 12));
    common::keepLogbookText(textb_partner, texts_);  // the logbook keeps the preset buddies

    showTrayIcon();
}

void TabForm5::connectHandlers() {
    connect(cb_comcheck, &QPushButton::clicked, this, &TabForm5::OnComCheck);
    // activated fires only on a user's choice, so the indexes set by selectComPort and
    // LoadFromState store nothing.
    connect(combo_com_port, &QComboBox::activated, this, &TabForm5::OnComSelected);
    connect(combo_language, &QComboBox::activated, this, &TabForm5::OnLanguageSelected);
    connect(checkbox_systray, &QCheckBox::clicked, this, &TabForm5::OnSystrayClicked);
    // valueChanged also fires when the value is set from code, which is why LoadFromState blocks
    // the slider while setting it.
    connect(slider_sysiconsel, &QSlider::valueChanged, this, &TabForm5::OnIconScrolled);
    connect(checkbox_batterywarn, &QCheckBox::clicked, this, &TabForm5::OnBatteryWarnClicked);
    // textChanged is the signal setEditText emits itself, so filling the box re-stores the value
    // through this handler.
    connect(textb_batwlevel, &QLineEdit::textChanged, this, &TabForm5::OnBatteryLevelChanged);
    connect(checkbox_olelink, &QCheckBox::clicked, this, &TabForm5::OnAssociationClicked);
    connect(checkbox_autosave, &QCheckBox::clicked, this, &TabForm5::OnAutosaveClicked);
    connect(textb_autointerval, &QLineEdit::textChanged, this, &TabForm5::OnAutosaveIntervalChanged);
    connect(checkbox_compress, &QCheckBox::clicked, this, &TabForm5::OnCompressClicked);
    connect(checkbox_archivovat, &QCheckBox::clicked, this, &TabForm5::OnArchiveClicked);
    connect(textb_archivdelka, &QLineEdit::textChanged, this, &TabForm5::OnArchivePeriodChanged);
    connect(checkbox_endprg, &QCheckBox::clicked, this, &TabForm5::OnEndQuestionClicked);
    connect(textb_sstime, &QLineEdit::textChanged, this, &TabForm5::OnSlideDelayChanged);

    // These buttons only post a request code to the shared queue; the owner opens the dialogs and
    // applies the result.
    connect(cb_txtfont, &QPushButton::clicked, this, [this] { post(REQUEST_TEXT_PRINT_FONT); });
    connect(cb_grphfont, &QPushButton::clicked, this, [this] { post(REQUEST_GRAPH_PRINT_FONT); });
    connect(cb_txtdeffont, &QPushButton::clicked, this, [this] { post(REQUEST_DEFAULT_TEXT_FONT); });
    connect(cb_grphdeffont, &QPushButton::clicked, this, [this] { post(REQUEST_DEFAULT_GRAPH_FONT); });
    connect(cb_browlgb, &QPushButton::clicked, this, [this] { post(REQUEST_OPEN_LOGBOOK); });
    connect(cb_brow2, &QPushButton::clicked, this, [this] { post(REQUEST_CHOOSE_DECO_TABLE); });
    connect(cb_archpath, &QPushButton::clicked, this, [this] { post(REQUEST_CHOOSE_ARCHIVE_DIR); });
    connect(cb_browplanpath, &QPushButton::clicked, this, [this] { post(REQUEST_CHOOSE_PLAN_DIR); });
    connect(cb_smtpemail, &QPushButton::clicked, this, &TabForm5::EditEmailSettings);

    connect(lb_decocomputers, &QListWidget::itemSelectionChanged, this,
            [this] { setPluginButtons(!lb_decocomputers->selectedItems().isEmpty()); });
    connect(cb_decoadd, &QPushButton::clicked, this, [this] { post(REQUEST_ADD_PLUGIN); });
    connect(cb_decodel, &QPushButton::clicked, this, &TabForm5::RemovePlugin);
    connect(cb_decoset, &QPushButton::clicked, this, &TabForm5::ChooseComputer);

    connect(textb_tanksize, &QLineEdit::textChanged, this, &TabForm5::OnTankChanged);
    connect(textb_startpres, &QLineEdit::textChanged, this, &TabForm5::OnStartPressureChanged);
    connect(combo_suit, &QComboBox::activated, this, &TabForm5::OnSuitSelected);
    connect(textb_partner, &QLineEdit::textChanged, this, &TabForm5::OnPartnerChanged);
}

std::string TabForm5::text(const char* key) const {
    return texts_.GetLangText(key);
}

// Requests only go into the shared state's queue; this page never carries them out itself.
void TabForm5::post(int code) {
    state_.requests.postRequest(code);
}

namespace {

// The line of a refused entry holds its place in the refused list here, that of an entry whose
// module was not found its place in that list; -1 on the other lines.
constexpr int refusedRole = Qt::UserRole + 1;
// Both roles sit beside the download id, which every line keeps under Qt::UserRole.
constexpr int absentRole = Qt::UserRole + 2;

// A line without the role holds an invalid QVariant and reads as -1, so an index of 0 is told
// apart from no index.
int indexIn(const QListWidgetItem* item, int role) {
    const QVariant index = item->data(role);
    return index.isValid() ? index.toInt() : -1;
}

// An entry kept in the list file whose module is not in use in this run.
bool keptOnly(const QListWidgetItem* item) {
    return indexIn(item, refusedRole) >= 0 || indexIn(item, absentRole) >= 0;
}

}  // namespace

void TabForm5::setPluginButtons(bool enabled) {
    cb_decodel->setEnabled(enabled);
    // A refused entry, or one whose module was not found, can only be removed.
    const QListWidgetItem* item = lb_decocomputers->currentItem();
    // Example: a selected refused line leaves Delete on and Choose off; a selected line in use
    // turns both on.
    cb_decoset->setEnabled(enabled && !(item && keptOnly(item)));
}

// The page's own filling raises the change handler as typing does, so a value the box cannot
// show as it is (a period of 90 s shown as 1 minute) is stored again as shown. The typing limit
// grows to fit: a limit cutting the text would store a different number.
void TabForm5::setEditText(QLineEdit* edit, int limit, const std::string& value) {
    const QString shown = qText(value);
    // Example: an archive period shown as "1000" in a box limited to 3 gets a limit of 4, so the
    // text is not cut to "100".
    edit->setMaxLength(std::max(limit, static_cast<int>(shown.size())));
    {
        // The blocker keeps setText from signalling, so the handler runs exactly once, by the
        // explicit emit below, whether or not the text differs from what the box showed.
        const QSignalBlocker quiet(edit);
        edit->setText(shown);
    }
    emit edit->textChanged(shown);
}

void TabForm5::ScanComPorts() {
    // The combo stays disabled when nothing is found; selectComPort reads the disabled state as an
    // empty scan.
    combo_com_port->setEnabled(false);
    progb_comcheck->show();
    combo_com_port->clear();
    for (int n = 1; n <= highestComPort; ++n) {
        progb_comcheck->setValue(n);
        // Each found port keeps its number under Qt::UserRole, which selectComPort and
        // OnComSelected read.
        if (platform::probeComPort(n)) combo_com_port->addItem(QStringLiteral("COM%1").arg(n), n);
    }
    progb_comcheck->hide();
    if (combo_com_port->count() == 0) {
        combo_com_port->addItem(QStringLiteral("???"));
        combo_com_port->setCurrentIndex(0);
        return;
    }
    // The box is enabled with nothing selected; selectComPort picks the configured port
    // afterwards.
    combo_com_port->setCurrentIndex(-1);
    combo_com_port->setEnabled(true);
}

// A configured port that did not open is still named, at the top of the list (without a port
// number of its own, so choosing it changes nothing), and the line under the box says why: its
// device is missing, or it is there and this user may not open it ("no access", as the download
// would say at length); with no port at all it stands in for the "???" of an empty scan.
void TabForm5::selectComPort() {
    // The missing-port line from an earlier call is removed first, so repeated reloads and rescans
    // never stack several of them.
    const int missing = combo_com_port->findData(missingPortMark, missingPortRole);
    if (missing >= 0) combo_com_port->removeItem(missing);
    label_commissing->hide();
    // findData searches Qt::UserRole, where the scan stored each port number.
    const int index = combo_com_port->findData(state_.download.comPort);
    // A found port, or no port configured (a number below 1), only needs selecting: index -1 then
    // leaves the box blank.
    if (index >= 0 || state_.download.comPort < 1) {
        combo_com_port->setCurrentIndex(index);
        if (index < 0 && !combo_com_port->isEnabled()) combo_com_port->setCurrentIndex(0);  // the "???" stays
        return;
    }
    if (!combo_com_port->isEnabled()) combo_com_port->clear();
    combo_com_port->insertItem(0, QStringLiteral("COM%1").arg(state_.download.comPort));
    // The line holds no port under Qt::UserRole, only the mark, so choosing it changes nothing.
    combo_com_port->setItemData(0, missingPortMark, missingPortRole);
    combo_com_port->setCurrentIndex(0);
    // The key is kept so SetTexts can translate the line again; a port refused for access gets
    // SETTING_TEXT051, any other state SETTING_TEXT050.
    portLabelKey_ = platform::comPortState(state_.download.comPort) == platform::ComPortState::NoAccess
                        ? "SETTING_TEXT051"
                        : "SETTING_TEXT050";
    label_commissing->setText(qText(text(portLabelKey_)));
    label_commissing->show();
}

void TabForm5::OnComCheck() {
    ScanComPorts();
    // The rescan clears the list, so the configured port, or its missing-port line, is selected
    // again afterwards.
    selectComPort();
}

void TabForm5::LoadFromState() {
    // While filling_ is set, storeSetting posts a save only for values that change.
    filling_ = true;
    selectComPort();
    checkbox_systray->setChecked(state_.program.minimizeToTray);
    checkbox_olelink->setChecked(state_.program.checkAssociation);
    checkbox_compress->setChecked(state_.logbook.packLogbook);
    checkbox_endprg->setChecked(state_.program.askOnExit);
    ShowPrintFonts();
    showTrayControls();
    checkbox_batterywarn->setChecked(state_.download.batteryWarning);
    // Each numeric box is enabled only while its feature is switched on.
    textb_batwlevel->setEnabled(state_.download.batteryWarning);
    checkbox_autosave->setChecked(state_.autosave.autosaveEnabled);
    textb_autointerval->setEnabled(state_.autosave.autosaveEnabled);
    checkbox_archivovat->setChecked(state_.archive.archiveEnabled);
    for (QWidget* w : std::initializer_list<QWidget*>{textb_archivdelka, textb_archpath, cb_archpath}) {
        w->setEnabled(state_.archive.archiveEnabled);
    }
    ShowDataFile();
    ShowTableFile();
    ShowArchivePath();
    ShowPlanPath();
    setEditText(textb_batwlevel, limitBattery, settings::NumberText(state_.download.batteryThreshold));
    setEditText(textb_autointerval, limitAutosave, settings::AutosaveText(state_.autosave.autosavePeriod));
    setEditText(textb_archivdelka, limitArchive, settings::ArchiveText(state_.archive.archivePeriod));
    // The language files are checked before a language is selected.
    showLanguageFiles();
    // A stored language outside the list leaves nothing selected rather than a wrong entry.
    combo_language->setCurrentIndex(state_.program.language >= 0 &&
                                            state_.program.language < combo_language->count()
                                        ? state_.program.language
                                        : -1);
    setEditText(textb_sstime, limitSlide, settings::SlideDelayText(state_.program.slideDelayMs));
    ShowNewDiveDefaults();
    showTrayIcon();
    // The blocker stops valueChanged from running OnIconScrolled, which would post a save for a
    // value that is already stored.
    const QSignalBlocker quiet(slider_sysiconsel);
    slider_sysiconsel->setValue(state_.program.trayIcon);
    // filling_ is cleared while the blocker is still alive; the slider's signals return when the
    // blocker leaves scope.
    filling_ = false;
}

// While the page fills itself, a number stored again unchanged leaves the settings file as it is;
// only one the boxes could not show as it was (90 s shown as 1 minute) asks for the file to be
// written.
void TabForm5::storeSetting(std::int32_t& field, std::int32_t value) {
    // Example: while filling, a stored 5 re-stored as 5 posts nothing, but after the user types,
    // even an unchanged value posts a save.
    const bool changed = field != value;
    field = value;
    if (changed || !filling_) post(REQUEST_SAVE_SETTINGS);
}

void TabForm5::ShowNewDiveDefaults() {
    // With presetsLoaded_ off, the handlers fired by setEditText below store the values without
    // marking the logbook modified.
    presetsLoaded_ = false;
    setEditText(textb_tanksize, limitTank, settings::NumberText(state_.logbook.presetTank));
    setEditText(textb_startpres, limitPressure, settings::NumberText(state_.logbook.presetStartPressure));
    // presetSuit 0 gives -1 and selects nothing; presetSuit 3 selects the third suit.
    const int suit = state_.logbook.presetSuit - 1;
    combo_suit->setCurrentIndex(suit >= 0 && suit < combo_suit->count() ? suit : -1);
    setEditText(textb_partner, noLimit, state_.logbook.presetBuddies);
    presetsLoaded_ = true;
}

// A logbook opened for this run only (named on the command line, or opened "this time only") is
// not the one the next start opens: the caption says so, and the box's tip says why.
void TabForm5::ShowDataFile() {
    textb_datafile->setText(qText(state_.logbook.logbookPath));
    ShowPlanPath();  // may be the logbook's folder
    const bool thisRunOnly = !state_.logbook.isDefaultLogbook;
    label_1->setText(qText(text(thisRunOnly ? "SETTING_TEXT052" : "SETTING_TEXT028")));
    textb_datafile->setToolTip(thisRunOnly ? qText(text("SETTING_TEXT053")) : QString());
}

void TabForm5::ShowTableFile() {
    textb_tablefile->setText(qText(state_.program.decoTablePath));
}

void TabForm5::ShowArchivePath() {
    textb_archpath->setText(qText(state_.archive.archiveDir));
}

// The folder the planner's file dialogs open in, as they choose it: the plan folder where it is a
// folder, else the logbook's folder, else the home.
void TabForm5::ShowPlanPath() {
    textb_planpath->setText(qText(
        platform::chosenFolder(state_.program.planDir, {platform::folderOf(state_.logbook.logbookPath)})));
}

void TabForm5::ShowPrintFonts() {
    QFont textFont = platform::fontFromDescription(state_.fonts.textPrintFont);
    textFont.setFixedPitch(true);
    label_txtfont->setFont(textFont);
    QFont graphFont = platform::fontFromDescription(state_.fonts.graphPrintFont);
    graphFont.setFixedPitch(true);
    label_grphtext->setFont(graphFont);
}

void TabForm5::showTrayControls() {
    // The icon label, picture and slider show only while minimize-to-tray is on.
    for (QWidget* w : std::initializer_list<QWidget*>{label_sysiconselhotkey, pictb_1, slider_sysiconsel}) {
        w->setVisible(state_.program.minimizeToTray);
    }
}

void TabForm5::showTrayIcon() {
    // The icon is drawn square, two pixels smaller than the picture box's height.
    const int side = pictb_1->height() - 2;
    pictb_1->setPixmap(iconSource_(state_.program.trayIcon).pixmap(side, side));
}

void TabForm5::SetTexts() {
    // OnSuitSelected ignores calls while settingTexts_ is set, so rebuilding the suit names stores
    // no preset.
    settingTexts_ = true;
    static constexpr std::pair<const char*, const char*> keyed[] = {
        {"groupb_2", "SETTING_TEXT035"},
        {"label_2", "SETTING_TEXT030"},
        {"label_3", "SETTING_TEXT036"},
        {"label_4", "SETTING_TEXT012"},
        {"label_5", "SETTING_TEXT038"},
        {"label_10", "SETTING_TEXT042"},
        {"label_txtfont", "SETTING_TEXT022"},
        {"label_grphtext", "SETTING_TEXT023"},
        {"groupb_1", "SETTING_TEXT001"},
        {"checkbox_systray", "SETTING_TEXT009"},
        {"label_sysiconselhotkey", "SETTING_TEXT010"},
        {"checkbox_batterywarn", "SETTING_TEXT011"},
        {"checkbox_olelink", "SETTING_TEXT013"},
        {"checkbox_autosave", "SETTING_TEXT014"},
        {"checkbox_compress", "SETTING_TEXT016"},
        {"checkbox_archivovat", "SETTING_TEXT017"},
        {"checkbox_endprg", "SETTING_TEXT019"},
        {"cb_txtfont", "SETTING_TEXT024"},
        {"cb_txtdeffont", "SETTING_TEXT025"},
        {"cb_grphfont", "SETTING_TEXT026"},
        {"cb_grphdeffont", "SETTING_TEXT027"},
        {"cb_browlgb", "SETTING_TEXT029"},
        {"cb_brow2", "SETTING_TEXT031"},
        {"cb_archpath", "SETTING_TEXT033"},
        {"cb_browplanpath", "SETTING_TEXT048"},
        {"cb_smtpemail", "SETTING_TEXT034"},
        {"cb_decoadd", "SETTING_TEXT044"},
        {"cb_decodel", "SETTING_TEXT045"},
        {"cb_decoset", "SETTING_TEXT046"},
        {"label_tanksizehotkey", "SETTING_TEXT037"},
        {"label_startpreshotkey", "SETTING_TEXT039"},
        {"label_suithotkey", "SETTING_TEXT040"},
        {"label_partnerhotkey", "SETTING_TEXT041"},
        {"label_6", "SETTING_TEXT015"},
        {"label_7", "SETTING_TEXT018"},
        {"label_8", "SETTING_TEXT032"},
        {"groupb_4", "SETTING_TEXT002"},
        {"label_sstext", "SETTING_TEXT020"},
        {"label_sekund", "SETTING_TEXT021"},
        {"label_decocomputer", "SETTING_TEXT043"},
        {"label_plandirectory", "SETTING_TEXT049"},
    };
    for (const auto& [name, key] : keyed) {
        // Controls are looked up by the object names given by place; a name with no control is
        // skipped.
        QObject* control = findChild<QObject*>(QLatin1String(name));
        if (!control) continue;
        const QString caption = qText(text(key));
        // Labels and buttons, check boxes included, take the caption as text; group boxes take it
        // as their title.
        if (auto* l = qobject_cast<QLabel*>(control))
            l->setText(caption);
        else if (auto* b = qobject_cast<QAbstractButton*>(control))
            b->setText(caption);
        else if (auto* g = qobject_cast<QGroupBox*>(control))
            g->setTitle(caption);
    }
    // The chosen suit is remembered across the refill with translated names; -1 stays -1.
    const int suit = combo_suit->currentIndex();
    combo_suit->clear();
    for (const char* key : suitKeys) combo_suit->addItem(qText(text(key)));
    combo_suit->setCurrentIndex(suit);
    // The port line is translated again from the key chosen by selectComPort.
    label_commissing->setText(qText(text(portLabelKey_)));
    // The data-file caption depends on the logbook state as well as on the language, so it is
    // rebuilt here.
    ShowDataFile();
    ShowSelectedComputer();
    settingTexts_ = false;
}

void TabForm5::FillPluginList() {
    lb_decocomputers->clear();
    // Plug-ins in use come first; refused and then absent ones follow, so the list shows every
    // entry the list file keeps.
    for (const common::PluginEntry& entry : state_.download.plugins.entries()) {
        // A module this program cannot download with says so before it is chosen.
        const std::string shown = common::drivenByHost(entry.downloadId)
                                      ? entry.displayName
                                      : common::formatText(text("SETTING_TEXT581"), entry.displayName);
        auto* item = new QListWidgetItem(qText(shown), lb_decocomputers);
        // The download id under Qt::UserRole is what ChooseComputer selects and RemovePlugin
        // removes.
        item->setData(Qt::UserRole, entry.downloadId);
    }
    // Kept lines get their position in their own list under the given role and are drawn in the
    // disabled text colour; they can still be selected for removal.
    const auto addKept = [this](const std::vector<common::PluginEntry>& kept, const char* key, int role) {
        for (std::size_t i = 0; i < kept.size(); ++i) {
            auto* item = new QListWidgetItem(qText(common::formatText(text(key), kept[i].displayName)),
                                             lb_decocomputers);
            item->setData(Qt::UserRole, kept[i].downloadId);
            item->setData(role, static_cast<int>(i));
            item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
        }
    };
    addKept(state_.download.refusedPlugins, "SETTING_TEXT600", refusedRole);
    addKept(state_.download.absentPlugins, "SETTING_TEXT580", absentRole);
    // A rebuilt list has no selection, so both buttons go off.
    setPluginButtons(false);
}

void TabForm5::ShowSelectedComputer() {
    const std::string name =
        state_.download.plugins.Name(state_.download.selectedPluginId, text("MAINFORM_TEXT052"));
    // The caption key and the name are joined with a single space.
    textb_seldeco->setText(qText(text("SETTING_TEXT047") + " " + name));
}

int TabForm5::RevertLanguage() {
    // With previousLanguage_ at -1 there is nothing to go back to, and 0 is returned.
    if (previousLanguage_ == -1) return 0;
    // OnLanguageSelected returns early while revertingLanguage_ is set, so the reverted choice
    // neither replaces the stored previous language nor requests another switch.
    revertingLanguage_ = true;
    combo_language->setCurrentIndex(previousLanguage_);
    state_.program.language = previousLanguage_;
    revertingLanguage_ = false;
    return previousLanguage_;
}

void TabForm5::EditEmailSettings() {
    // The save is requested only when the form's Create returns true.
    if (emailForm_.Create(this)) post(REQUEST_SAVE_EMAIL_SETTINGS);
}

void TabForm5::RemovePlugin() {
    QListWidgetItem* item = lb_decocomputers->currentItem();
    // The line must be both current and selected; a current but deselected line removes nothing.
    if (!item || !item->isSelected()) return;
    // A kept line is erased from its own list, when its stored index is still in range, and the
    // whole list is rebuilt, since later lines of that list shift down: removing refused entry 0
    // of 2 makes the other one entry 0.
    for (const auto& [role, list] : {std::pair{refusedRole, &state_.download.refusedPlugins},
                                     std::pair{absentRole, &state_.download.absentPlugins}}) {
        const int index = indexIn(item, role);
        if (index < 0) continue;
        if (static_cast<std::size_t>(index) < list->size()) list->erase(list->begin() + index);
        FillPluginList();
        post(REQUEST_SAVE_PLUGIN_LIST);
        return;
    }
    const std::int32_t id = item->data(Qt::UserRole).toInt();
    // Checked before removal, since the selected id may be the one being removed.
    const bool wasSelected = id == state_.download.selectedPluginId;
    // The id comes from the list's own line, filled from this list: it is there to remove.
    static_cast<void>(state_.download.plugins.Remove(id));
    // Deleting a QListWidgetItem also takes it out of its list widget.
    delete item;
    lb_decocomputers->setCurrentItem(nullptr);
    lb_decocomputers->clearSelection();
    setPluginButtons(false);
    if (wasSelected) {
        // The first remaining plug-in in use takes over; with none left the id becomes -1.
        state_.download.selectedPluginId =
            state_.download.plugins.empty() ? -1 : state_.download.plugins.entries().front().downloadId;
        ShowSelectedComputer();
        // The selected computer is stored in the logbook header, so that file now needs saving.
        state_.logbook.markLogbookModified();
    }
    post(REQUEST_SAVE_PLUGIN_LIST);
}

void TabForm5::ChooseComputer() {
    QListWidgetItem* item = lb_decocomputers->currentItem();
    // A current but deselected line chooses nothing, and the buttons are brought back in step.
    if (!item || !item->isSelected()) {
        setPluginButtons(false);
        return;
    }
    if (keptOnly(item)) return;  // not in use in this run: it cannot be the computer
    state_.download.selectedPluginId = item->data(Qt::UserRole).toInt();
    ShowSelectedComputer();
    state_.logbook.markLogbookModified();  // the choice lives in the logbook header
    post(REQUEST_COMPUTER_CHANGED);
}

// Only a language whose file lies beside the program can be chosen; the others stay in the list,
// greyed, so the list keeps its order.
void TabForm5::showLanguageFiles() {
    // Items can be greyed only through a QStandardItemModel; with another model the list stays as
    // it is.
    auto* model = qobject_cast<QStandardItemModel*>(combo_language->model());
    if (!model) return;
    const std::string folder = platform::programDirectory();
    for (int n = 0; n < combo_language->count(); ++n) {
        std::error_code error;
        // The error_code overload does not throw: a missing or unreadable file simply counts as
        // absent.
        const bool present = std::filesystem::is_regular_file(common::languageFilePath(folder, n), error);
        // A disabled item is greyed and cannot be chosen, yet keeps its place.
        if (QStandardItem* item = model->item(n)) item->setEnabled(present);
    }
}

void TabForm5::OnComSelected(int index) {
    const QVariant port = combo_com_port->itemData(index);
    if (!port.isValid()) return;
    state_.download.comPort = port.toInt();
    post(REQUEST_SAVE_SETTINGS);
}

void TabForm5::OnLanguageSelected(int index) {
    if (revertingLanguage_) return;
    // The language in use before the switch is kept for RevertLanguage.
    previousLanguage_ = state_.program.language;
    state_.program.language = index;
    post(REQUEST_SWITCH_LANGUAGE);
}

void TabForm5::OnSystrayClicked() {
    state_.program.minimizeToTray = checkbox_systray->isChecked();
    showTrayControls();
    post(REQUEST_SAVE_SETTINGS);
}

void TabForm5::OnIconScrolled(int position) {
    // The slider position is the tray icon index itself, 0 through 9.
    state_.program.trayIcon = position;
    showTrayIcon();
    post(REQUEST_SAVE_SETTINGS);
}

void TabForm5::OnBatteryWarnClicked() {
    state_.download.batteryWarning = checkbox_batterywarn->isChecked();
    textb_batwlevel->setEnabled(state_.download.batteryWarning);
    post(REQUEST_SAVE_SETTINGS);
}

void TabForm5::OnBatteryLevelChanged() {
    storeSetting(state_.download.batteryThreshold,
                 settings::TextValue(textb_batwlevel->text().toStdString()));
}

void TabForm5::OnAssociationClicked() {
    state_.program.checkAssociation = checkbox_olelink->isChecked();
    post(REQUEST_SAVE_SETTINGS);
}

void TabForm5::OnAutosaveClicked() {
    state_.autosave.autosaveEnabled = checkbox_autosave->isChecked();
    textb_autointerval->setEnabled(state_.autosave.autosaveEnabled);
    post(REQUEST_SAVE_SETTINGS);
}

void TabForm5::OnAutosaveIntervalChanged() {
    storeSetting(state_.autosave.autosavePeriod,
                 settings::AutosavePeriodOf(textb_autointerval->text().toStdString()));
}

void TabForm5::OnCompressClicked() {
    state_.logbook.packLogbook = checkbox_compress->isChecked();
    post(REQUEST_SAVE_SETTINGS);
}

void TabForm5::OnArchiveClicked() {
    state_.archive.archiveEnabled = checkbox_archivovat->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{textb_archivdelka, textb_archpath, cb_archpath}) {
        w->setEnabled(state_.archive.archiveEnabled);
    }
    post(REQUEST_SAVE_SETTINGS);
}

void TabForm5::OnArchivePeriodChanged() {
    storeSetting(state_.archive.archivePeriod,
                 settings::ArchivePeriodOf(textb_archivdelka->text().toStdString()));
}

void TabForm5::OnEndQuestionClicked() {
    state_.program.askOnExit = checkbox_endprg->isChecked();
    post(REQUEST_SAVE_SETTINGS);
}

void TabForm5::OnSlideDelayChanged() {
    storeSetting(state_.program.slideDelayMs, settings::SlideDelayOf(textb_sstime->text().toStdString()));
}

void TabForm5::OnTankChanged() {
    state_.logbook.presetTank = settings::TextValue(textb_tanksize->text().toStdString());
    // Presets live in the logbook, so a typed change marks it modified; values set while the
    // presets load do not.
    if (presetsLoaded_) state_.logbook.markLogbookModified();
}

void TabForm5::OnStartPressureChanged() {
    state_.logbook.presetStartPressure = settings::TextValue(textb_startpres->text().toStdString());
    if (presetsLoaded_) state_.logbook.markLogbookModified();
}

void TabForm5::OnSuitSelected(int index) {
    if (settingTexts_) return;
    // The list position is stored plus one: the first suit is stored as 1.
    state_.logbook.presetSuit = index + 1;
    if (presetsLoaded_) state_.logbook.markLogbookModified();
}

void TabForm5::OnPartnerChanged() {
    state_.logbook.presetBuddies = textb_partner->text().toStdString();
    if (presetsLoaded_) state_.logbook.markLogbookModified();
}

void TabForm5::ShowMemoryLoad() {
    const std::optional<int> load = settings::readMemoryLoad();
    // When no reading is available, the bar keeps its last value and colour.
    if (!load) return;
    progb_1->setValue(*load);
    setBarColour(progb_1, settings::MemoryLoadColour(*load));
}

// The bar is updated after the paint: a changed bar repaints itself at once, which must not
// happen inside the page's own paint.
void TabForm5::paintEvent(QPaintEvent* event) {
    // Every paint queues one reading, which runs only after this paint has finished.
    QMetaObject::invokeMethod(this, &TabForm5::ShowMemoryLoad, Qt::QueuedConnection);
    QWidget::paintEvent(event);
}
