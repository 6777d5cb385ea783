#include "tools/statwin.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <iterator>

#include "common/checkedformat.h"
#include "common/logbookstate.h"
#include "common/printreport.h"
#include "common/settingsstate.h"
#include "common/texts.h"
#include "platform/dialogservice.h"
#include "platform/qt/dialogunits.h"
#include "tools/logic/divestatistics.h"

namespace {

using platform::du;

QString qString(const std::string& text) {
    return QString::fromStdString(text);
}

void colour(QLabel* l, const char* name) {
    l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(name)));
}

constexpr const char* depthValueNames[6] = {"label_up10", "label_up20", "label_up30",
                                            "label_up40", "label_up50", "label_over50"};
constexpr int alarmBits[4] = {0, 3, 4, 5};

}  // namespace

statwin::statwin(const common::Texts& texts, common::NameTables& names, const common::LogbookState& logbook,
                 const common::TreeViewSettings& view, const common::PrintFonts& fonts, QWidget* parent)
    : TemplateDialog(texts, "statwin", parent),
      texts_(texts),
      names_(names),
      logbook_(logbook),
      view_(view),
      fonts_(fonts) {
    useCaptionBar(true);
    const auto label = [](QWidget* in, const std::string& name, const QRect& geometry) {
        return control<QLabel>(in, name, geometry);
    };
    setFixedSize(du(0, 0, 417, 290).size());

    cb_OK = control<QPushButton>(this, "cb_OK", du(360, 269, 50, 14));
    cb_tisk = control<QPushButton>(this, "cb_tisk", du(305, 269, 50, 14));
    pictb_1 = label(this, "pictb_1", du(7, 7, 21, 20));
    pictb_1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    label_1 = label(this, "label_1", du(35, 7, 60, 9));
    label_logbookname = label(this, "label_logbookname", du(95, 7, 315, 9));
    label_3 = label(this, "label_3", du(35, 18, 90, 9));
    label_divecnt = label(this, "label_divecnt", du(125, 18, 30, 9));
    label_2 = label(this, "label_2", du(160, 18, 60, 9));
    label_4 = label(this, "label_4", du(220, 18, 30, 9));
    label_5 = label(this, "label_5", du(255, 18, 100, 9));
    label_6 = label(this, "label_6", du(355, 18, 50, 9));
    // Below the counters' frame, beside the buttons: the header rows above it have no room left.
    label_newdives = label(this, "label_newdives", du(7, 271, 293, 9));
    frame_1 = control<QFrame>(this, "frame_1", du(7, 30, 403, 235));
    frame_1->setFrameShape(QFrame::Box);
    frame_1->setFrameShadow(QFrame::Sunken);

    label_7 = label(this, "label_7", du(12, 35, 110, 9));
    label_8 = label(this, "label_8", du(12, 45, 110, 9));
    label_9 = label(this, "label_9", du(210, 35, 110, 9));
    label_10 = label(this, "label_10", du(210, 45, 110, 9));
    label_divecount = label(this, "label_divecount", du(122, 35, 80, 9));
    label_repecount = label(this, "label_repecount", du(122, 45, 80, 9));
    label_totaltime = label(this, "label_totaltime", du(320, 35, 80, 9));
    label_avgtime = label(this, "label_avgtime", du(320, 45, 80, 9));

    label_11 = label(this, "label_11", du(12, 60, 180, 9));
    colour(label_11, "#0000ff");
    for (int i = 0; i < 6; ++i) {
        depthCaptions[i] = label(this, "label_" + std::to_string(12 + i), du(12, 70 + 10 * i, 100, 9));
        depthValues[i] = label(this, depthValueNames[i], du(112, 70 + 10 * i, 80, 9));
    }
    label_18 = label(this, "label_18", du(12, 135, 180, 9));
    colour(label_18, "#0000ff");
    for (int i = 0; i < 8; ++i) {
        typeCaptions[i] = label(this, "label_" + std::to_string(19 + i), du(12, 145 + 10 * i, 100, 9));
        typeValues[i] = label(this, "label_divetype" + std::to_string(2 + i), du(112, 145 + 10 * i, 80, 9));
    }
    label_27 = label(this, "label_27", du(210, 60, 190, 9));
    colour(label_27, "#0000ff");
    for (int i = 0; i < 13; ++i) {
        activityCaptions[i] = label(this, "label_" + std::to_string(28 + i), du(210, 70 + 10 * i, 110, 9));
        activityValues[i] = label(this, "label_diveaction" + std::to_string(i), du(320, 70 + 10 * i, 80, 9));
    }
    label_41 = label(this, "label_41", du(210, 205, 190, 9));
    colour(label_41, "#ff0000");
    for (int i = 0; i < 4; ++i) {
        alarmCaptions[i] = label(this, "label_" + std::to_string(42 + i), du(210, 215 + 10 * i, 110, 9));
        alarmValues[i] =
            label(this, "label_alarm" + std::to_string(alarmBits[i]), du(320, 215 + 10 * i, 80, 9));
    }

    setTabOrder(cb_OK, cb_tisk);
    wireConfirm(cb_OK, &statwin::OnOk);
    // Print never takes over Enter, not even while it has the focus: Enter closes the window.
    cb_tisk->setAutoDefault(false);
    connect(cb_tisk, &QPushButton::clicked, this, &statwin::PrintStatistics);
}

bool statwin::Create(QWidget* parent) {
    ShowCounts();
    runModal(parent);
    return true;
}

void statwin::ShowCounts() {
    if (!stats_) return;
    SetTexts();
    const tools::DiveStatistics& s = *stats_;
    const std::int32_t n = s.countedDives;
    label_logbookname->setText(qString(logbook_.logbookPath));
    label_divecnt->setText(QString::number(logbook_.diveCount));
    label_6->setText(QString::number(n));
    label_4->setText(langText(view_.filterActive ? "STATWIN_STR031" : "STATWIN_STR032"));
    label_newdives->setText(s.newDivesLeftOut > 0
                                ? qString(common::formatText(texts_.GetLangText("STATWIN_TEXT754"),
                                                             static_cast<long>(s.newDivesLeftOut)))
                                : QString());
    label_divecount->setText(qString(tools::counterText(n, n)));
    label_repecount->setText(qString(tools::counterText(s.repetitiveDives, n)));
    label_totaltime->setText(qString(tools::timeText(static_cast<std::uint32_t>(s.totalDiveTime))));
    label_avgtime->setText(n != 0 ? qString(tools::timeText(tools::averageDiveTime(s)))
                                  : QStringLiteral("  0:00"));
    const std::int32_t bands[6] = {s.depthBelow10, s.depth10To20, s.depth20To30,
                                   s.depth30To40,  s.depth40To50, s.depthFrom50};
    for (int i = 0; i < 6; ++i) depthValues[i]->setText(qString(tools::counterText(bands[i], n)));
    for (int i = 0; i < 8; ++i) typeValues[i]->setText(qString(tools::counterText(s.typeCounts[2 + i], n)));
    for (int i = 0; i < 13; ++i)
        activityValues[i]->setText(qString(tools::counterText(s.activityCounts[i], n)));
    for (int i = 0; i < 4; ++i)
        alarmValues[i]->setText(qString(tools::counterText(s.alarmCounts[alarmBits[i]], n)));
}

void statwin::SetTexts() {
    setWindowTitle(langText("STATWIN_TEXT001"));
    cb_OK->setText(langText("CB_SELECT001"));
    cb_tisk->setText(langText("STATWIN_TEXT046"));
    const std::pair<QLabel*, const char*> fixed[] = {
        {label_1, "STATWIN_TEXT002"},  {label_3, "STATWIN_TEXT003"},  {label_2, "STATWIN_TEXT004"},
        {label_5, "STATWIN_TEXT005"},  {label_7, "STATWIN_TEXT006"},  {label_8, "STATWIN_TEXT007"},
        {label_9, "STATWIN_TEXT024"},  {label_10, "STATWIN_TEXT025"}, {label_11, "STATWIN_TEXT008"},
        {label_18, "STATWIN_TEXT015"}, {label_27, "STATWIN_TEXT026"}, {label_41, "STATWIN_TEXT041"}};
    for (const auto& [l, key] : fixed) l->setText(langText(key));
    const char* depthKeys[6] = {"STATWIN_TEXT009", "STATWIN_TEXT010", "STATWIN_TEXT011",
                                "STATWIN_TEXT012", "STATWIN_TEXT013", "STATWIN_TEXT014"};
    for (int i = 0; i < 6; ++i) depthCaptions[i]->setText(langText(depthKeys[i]));
    const char* typeKeys[8] = {"STATWIN_TEXT016", "STATWIN_TEXT017", "STATWIN_TEXT018", "STATWIN_TEXT019",
                               "STATWIN_TEXT020", "STATWIN_TEXT021", "STATWIN_TEXT022", "STATWIN_TEXT023"};
    for (int i = 0; i < 8; ++i) typeCaptions[i]->setText(langText(typeKeys[i]));
    for (std::size_t i = 0; i < 13; ++i)
        activityCaptions[i]->setText(langText(tools::activityCaptionKeys[i]));
    const char* alarmKeys[4] = {"STATWIN_TEXT042", "STATWIN_TEXT043", "STATWIN_TEXT044", "STATWIN_TEXT045"};
    for (int i = 0; i < 4; ++i) alarmCaptions[i]->setText(langText(alarmKeys[i]));
    tools::applyStatisticsNames(texts_, names_.DiveTypeNames, names_.ActivityNames, names_.AlarmNames);
}

void statwin::PrintStatistics() {
    if (!stats_ || !runner_) return;
    tools::StatisticsPage page;
    page.stats = stats_;
    page.logbookPath = logbook_.logbookPath;
    page.diveCount = logbook_.diveCount;
    page.filterActive = view_.filterActive;
    page.names = {&names_.DiveTypeNames, &names_.ActivityNames, &names_.AlarmNames};
    page.textFont = {fonts_.textPrintFont, true};
    const std::optional<common::PrintOutcome> outcome =
        runner_(langString("STATWIN_STR033"), page.textFont,
                [this, &page](common::PageSink& sink, common::PrintGrid& grid) {
                    return tools::printStatisticsPage(sink, grid, page, texts_);
                });
    cb_OK->setFocus();
    common::reportPrintJob(texts_,
                           {{"MSG_HEAD002", "STATWIN_TEXT047", platform::MessageIcon::Information},
                            {"MSG_HEAD001", "STATWIN_STR070", platform::MessageIcon::Stop}},
                           outcome);
}

void statwin::OnOk() {
    done(1);
}

void statwin::OnEscape() {
    OnOk();
}
