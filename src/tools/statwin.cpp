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

// Where the four figures of tools::summaryRows stand, in dialog units, by the labels of the caption
// and the value.
struct SummaryPlace {
    QLabel* statwin::*caption;
    const char* captionName;
    QLabel* statwin::*value;
    const char* valueName;
    int x;
    int y;
};
const std::array<SummaryPlace, 4> summaryPlaces{{
    {&statwin::label_7, "label_7", &statwin::label_divecount, "label_divecount", 12, 35},
    {&statwin::label_8, "label_8", &statwin::label_repecount, "label_repecount", 12, 45},
    {&statwin::label_9, "label_9", &statwin::label_totaltime, "label_totaltime", 210, 35},
    {&statwin::label_10, "label_10", &statwin::label_avgtime, "label_avgtime", 210, 45},
}};

// Where a group's rows stand, in dialog units, and what their labels are called: the captions
// label_<firstCaption + k>, the values <valuePrefix><counter's bit> (the depth bands by name).
struct RowColumn {
    tools::CounterGroup group;
    int x;
    int captionWidth;
    int top;
    int firstCaption;
    const char* valuePrefix;
};
constexpr RowColumn rowColumns[] = {
    {tools::CounterGroup::DepthBand, 12, 100, 70, 12, nullptr},
    {tools::CounterGroup::DiveType, 12, 100, 145, 19, "label_divetype"},
    {tools::CounterGroup::Activity, 210, 110, 70, 28, "label_diveaction"},
    {tools::CounterGroup::Alarm, 210, 110, 215, 42, "label_alarm"},
};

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

    for (std::size_t i = 0; i < summaryPlaces.size(); ++i) {
        const SummaryPlace& place = summaryPlaces[i];
        this->*place.caption = label(this, place.captionName, du(place.x, place.y, 110, 9));
        this->*place.value = label(this, place.valueName, du(place.x + 110, place.y, 80, 9));
    }

    label_11 = label(this, "label_11", du(12, 60, 180, 9));
    colour(label_11, "#0000ff");
    label_18 = label(this, "label_18", du(12, 135, 180, 9));
    colour(label_18, "#0000ff");
    label_27 = label(this, "label_27", du(210, 60, 190, 9));
    colour(label_27, "#0000ff");
    label_41 = label(this, "label_41", du(210, 205, 190, 9));
    colour(label_41, "#ff0000");
    for (const RowColumn& column : rowColumns) {
        int k = 0;
        for (std::size_t r = 0; r < tools::statisticsRows.size(); ++r) {
            const tools::StatisticsRow& row = tools::statisticsRows[r];
            if (row.group != column.group) continue;
            const int y = column.top + 10 * k;
            rowCaptions[r] = label(this, "label_" + std::to_string(column.firstCaption + k),
                                   du(column.x, y, column.captionWidth, 9));
            const std::string valueName =
                column.valuePrefix ? column.valuePrefix + std::to_string(row.index) : depthValueNames[k];
            rowValues[r] = label(this, valueName, du(column.x + column.captionWidth, y, 80, 9));
            ++k;
        }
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
    for (std::size_t i = 0; i < summaryPlaces.size(); ++i)
        (this->*summaryPlaces[i].value)->setText(qString(tools::summaryRows[i].text(s)));
    for (std::size_t r = 0; r < tools::statisticsRows.size(); ++r)
        rowValues[r]->setText(qString(tools::counterText(tools::rowCount(s, tools::statisticsRows[r]), n)));
}

void statwin::SetTexts() {
    setWindowTitle(langText("STATWIN_TEXT001"));
    cb_OK->setText(langText("CB_SELECT001"));
    cb_tisk->setText(langText("STATWIN_TEXT046"));
    const std::pair<QLabel*, const char*> fixed[] = {{label_1, "STATWIN_TEXT002"},
                                                     {label_3, "STATWIN_TEXT003"},
                                                     {label_2, "STATWIN_TEXT004"},
                                                     {label_5, "STATWIN_TEXT005"}};
    for (const auto& [l, key] : fixed) l->setText(langText(key));
    for (std::size_t i = 0; i < summaryPlaces.size(); ++i)
        (this->*summaryPlaces[i].caption)->setText(langText(tools::summaryRows[i].captionKey));
    const std::pair<tools::CounterGroup, QLabel*> heads[] = {{tools::CounterGroup::DepthBand, label_11},
                                                             {tools::CounterGroup::DiveType, label_18},
                                                             {tools::CounterGroup::Activity, label_27},
                                                             {tools::CounterGroup::Alarm, label_41}};
    for (const tools::StatisticsGroupHead& head : tools::statisticsGroupHeads)
        for (const auto& [group, l] : heads)
            if (group == head.group) l->setText(langText(head.headKey));
    for (std::size_t r = 0; r < tools::statisticsRows.size(); ++r)
        rowCaptions[r]->setText(langText(tools::statisticsRows[r].captionKey));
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
