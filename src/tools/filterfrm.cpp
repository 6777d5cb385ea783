/*
 * Runs the tree view's filter dialog. Create loads the stored filter from view_ into the controls,
 * runs the dialog modally and reports whether the filter changed. Criterion switches and the
 * view-filter box write into view_ the moment they are clicked, so reject puts back the copy taken
 * at load. The close button reads every control into a FilterControls and lets tools::storeFilter
 * validate and store it. On a bad value it names the value and stays open; otherwise it marks the
 * logbook modified when the change counts, then closes.
 */
#include "tools/filterfrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "common/logbookstate.h"
#include "common/objectname.h"
#include "common/settingsstate.h"
#include "platform/dialogservice.h"
#include "tools/treedialogs.h"

using tools::Criterion;

namespace {

// Typing limits of the boxes, characters.
constexpr int yearDigits = 4;
// Month, hour and minute boxes; the hour and minute boxes of time and length come in pairs split
// by a colon label.
constexpr int twoDigits = 2;
// Depth box, created with digitsOnly false like the visibility and text boxes.
constexpr int depthChars = 6;
constexpr int visibilityChars = 4;
// Text boxes; at this limit createControls leaves the width to the layout instead of fixing it.
constexpr int textChars = 50;

// Raw box text, untrimmed; checking and converting it is left to tools::storeFilter.
std::string boxText(const QLineEdit* box) {
    return box->text().toStdString();
}

// A radio of an exclusive pair may have to be cleared, which an exclusive group refuses.
void setRadio(QRadioButton* radio, bool checked) {
    // With no group the radio is set directly. With a group, exclusivity is dropped only around
    // the single setChecked and restored at once, so later user clicks still pick one of the pair.
    QButtonGroup* group = radio->group();
    if (group) group->setExclusive(false);
    radio->setChecked(checked);
    if (group) group->setExclusive(true);
}

}  // namespace

// The dialog keeps references to the view settings and the logbook state, so both must outlive it.
// Controls are made before layout and connections, which both use the pointers.
filterfrm::filterfrm(common::TreeViewSettings& view, common::LogbookState& logbook,
                     const common::Texts& texts, QWidget* parent)
    : TemplateDialog(texts, "filterfrm", parent), view_(view), logbook_(logbook) {
    useCaptionBar();
    createControls();
    layoutControls();
    connectControls();
}

// Created in the order of the template's control numbers, which is also the tab order.
void filterfrm::createControls() {
    using common::named;
    // Each helper creates the widget with the dialog as parent and gives it its object name
    // through common::named, whose result is stored in the typed member.
    auto check = [&](const char* name) { return named(new QCheckBox(this), name); };
    // The caption defaults to empty: altitude and type radios get language texts in SetTexts,
    // while the operator radios keep the symbols given here.
    auto radio = [&](const char* name, const char* caption = "") {
        return named(new QRadioButton(QLatin1String(caption), this), name);
    };
    auto box = [&](const char* name, int limit, bool digitsOnly) {
        QLineEdit* b = named(new QLineEdit(this), name);
        treedialogs::limitBox(b, limit, digitsOnly);
        // Short boxes get a fixed width of (limit + 1) widths of the digit 0, plus 12 pixels. With
        // a 7-pixel digit the year box is 7 × 5 + 12 = 47 pixels.
        if (limit < textChars) {
            b->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * (limit + 1) + 12);
        }
        return b;
    };

    label_1 = named(new QLabel(this), "label_1");
    label_1->setWordWrap(true);
    pictb_1 = named(new QLabel(this), "pictb_1");
    // A standard style icon stands for the picture, drawn at 32 × 32.
    pictb_1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    checkbox_viewfilter = check("checkbox_viewfilter");
    checkbox_setyear = check("checkbox_setyear");
    optb_yearlt = radio("optb_yearlt", "<");
    optb_yeargt = radio("optb_yeargt", ">");
    // Equality is a check box, not a radio, so it can join < or > (for example < and = together),
    // while the two radios exclude each other.
    checkbox_yeareq = check("checkbox_yeareq");
    checkbox_yeareq->setText(QStringLiteral("="));
    textb_yearacq = box("textb_yearacq", yearDigits, true);
    checkbox_setmonth = check("checkbox_setmonth");
    optb_monthlt = radio("optb_monthlt", "<");
    optb_monthgt = radio("optb_monthgt", ">");
    checkbox_montheq = check("checkbox_montheq");
    checkbox_montheq->setText(QStringLiteral("="));
    textb_monthacq = box("textb_monthacq", twoDigits, true);
    checkbox_sethour = check("checkbox_sethour");
    // Time and length compare with <= and >= only; they have no equality box.
    optb_hourle = radio("optb_hourle", "<=");
    optb_hourge = radio("optb_hourge", ">=");
    textb_houracqh = box("textb_houracqh", twoDigits, true);
    textb_houracqm = box("textb_houracqm", twoDigits, true);
    checkbox_setplace = check("checkbox_setplace");
    textb_placeacq = box("textb_placeacq", textChars, false);
    checkbox_setalt = check("checkbox_setalt");
    // Four altitude classes, captioned in SetTexts; readControls turns the checked one into
    // altitudeClass 1 to 4.
    optb_altacq1 = radio("optb_altacq1");
    optb_altacq2 = radio("optb_altacq2");
    optb_altacq3 = radio("optb_altacq3");
    optb_altacq4 = radio("optb_altacq4");
    checkbox_setsurf = check("checkbox_setsurf");
    checkbox_setdepth = check("checkbox_setdepth");
    optb_depthle = radio("optb_depthle", "<=");
    optb_depthge = radio("optb_depthge", ">=");
    textb_depthacq = box("textb_depthacq", depthChars, false);
    checkbox_setseesur = check("checkbox_setseesur");
    optb_seesurle = radio("optb_seesurle", "<=");
    optb_seesurge = radio("optb_seesurge", ">=");
    textb_seesuracq = box("textb_seesuracq", visibilityChars, false);
    checkbox_setseebot = check("checkbox_setseebot");
    optb_seebotle = radio("optb_seebotle", "<=");
    optb_seebotge = radio("optb_seebotge", ">=");
    textb_seebotacq = box("textb_seebotacq", visibilityChars, false);
    checkbox_setlen = check("checkbox_setlen");
    optb_lenle = radio("optb_lenle", "<=");
    optb_lenge = radio("optb_lenge", ">=");
    textb_lenacqh = box("textb_lenacqh", twoDigits, true);
    textb_lenacqm = box("textb_lenacqm", twoDigits, true);
    checkbox_settype = check("checkbox_settype");
    // Type radios form three exclusive pairs (2/3, 4/5, 6/7), while 8 and 9 are independent check
    // boxes; each suffix is the dive-type bit the control stands for.
    optb_typeacq2 = radio("optb_typeacq2");
    optb_typeacq3 = radio("optb_typeacq3");
    optb_typeacq4 = radio("optb_typeacq4");
    optb_typeacq5 = radio("optb_typeacq5");
    optb_typeacq6 = radio("optb_typeacq6");
    optb_typeacq7 = radio("optb_typeacq7");
    checkbox_typeacq8 = check("checkbox_typeacq8");
    checkbox_typeacq9 = check("checkbox_typeacq9");
    checkbox_setact = check("checkbox_setact");
    // Activity boxes are created in template order, not bit order; activities_ below pairs each
    // box with its bit.
    checkbox_actacq10 = check("checkbox_actacq10");
    checkbox_actacq11 = check("checkbox_actacq11");
    checkbox_actacq15 = check("checkbox_actacq15");
    checkbox_actacq13 = check("checkbox_actacq13");
    checkbox_actacq16 = check("checkbox_actacq16");
    checkbox_actacq17 = check("checkbox_actacq17");
    checkbox_actacq110 = check("checkbox_actacq110");
    checkbox_actacq18 = check("checkbox_actacq18");
    checkbox_actacq111 = check("checkbox_actacq111");
    checkbox_actacq19 = check("checkbox_actacq19");
    checkbox_actacq12 = check("checkbox_actacq12");
    checkbox_actacq14 = check("checkbox_actacq14");
    checkbox_actacq112 = check("checkbox_actacq112");
    textb_actacq2 = box("textb_actacq2", textChars, false);
    checkbox_setpartner = check("checkbox_setpartner");
    textb_partneracq = box("textb_partneracq", textChars, false);
    checkbox_setcomment = check("checkbox_setcomment");
    textb_commentacq = box("textb_commentacq", textChars, false);
    checkbox_setalarm = check("checkbox_setalarm");
    // Alarm boxes stand for bits 0, 3, 4 and 5 of the alarm mask, as alarms_ records.
    checkbox_alarmacq0 = check("checkbox_alarmacq0");
    checkbox_alarmacq3 = check("checkbox_alarmacq3");
    checkbox_alarmacq4 = check("checkbox_alarmacq4");
    checkbox_alarmacq5 = check("checkbox_alarmacq5");
    // The button is captioned from CB_CLOSE and runs StoreFilter.
    cb_OK = named(new QPushButton(this), "cb_OK");
    // Neither the default nor the cancel button: Enter in a box closes nothing.
    cb_OK->setAutoDefault(false);
    label_2 = named(new QLabel(this), "label_2");
    label_2->setWordWrap(true);

    // The boxes' order is the template's; the bit is the one each stands for.
    activities_ = {{{checkbox_actacq10, 0},
                    {checkbox_actacq11, 1},
                    {checkbox_actacq15, 5},
                    {checkbox_actacq13, 3},
                    {checkbox_actacq16, 6},
                    {checkbox_actacq17, 7},
                    {checkbox_actacq110, 10},
                    {checkbox_actacq18, 8},
                    {checkbox_actacq111, 11},
                    {checkbox_actacq19, 9},
                    {checkbox_actacq12, 2},
                    {checkbox_actacq14, 4},
                    {checkbox_actacq112, 12}}};
    // Same pairing for the alarm mask; showControls and readControls walk both arrays the same
    // way.
    alarms_ = {
        {{checkbox_alarmacq0, 0}, {checkbox_alarmacq3, 3}, {checkbox_alarmacq4, 4}, {checkbox_alarmacq5, 5}}};

    // Each pair of radios, the altitude radios and each type pair are a group of their own.
    const std::vector<std::vector<QRadioButton*>> groups = {
        {optb_yearlt, optb_yeargt},     {optb_monthlt, optb_monthgt},
        {optb_hourle, optb_hourge},     {optb_altacq1, optb_altacq2, optb_altacq3, optb_altacq4},
        {optb_depthle, optb_depthge},   {optb_seesurle, optb_seesurge},
        {optb_seebotle, optb_seebotge}, {optb_lenle, optb_lenge},
        {optb_typeacq2, optb_typeacq3}, {optb_typeacq4, optb_typeacq5},
        {optb_typeacq6, optb_typeacq7},
    };
    // One QButtonGroup per list makes its radios exclusive, and radioGroups_ keeps the groups so
    // clearRadios can uncheck them all. The activity, alarm and type 8/9 check boxes are in no
    // group and stay independent.
    for (const auto& members : groups) {
        auto* group = new QButtonGroup(this);
        for (QRadioButton* r : members) group->addButton(r);
        radioGroups_.push_back(group);
    }
}

void filterfrm::layoutControls() {
    // Builds a fresh horizontal layout on each call; the layout that receives it takes ownership.
    // Text-box rows pass false so no stretch competes with the box for the width.
    auto row = [](std::initializer_list<QWidget*> widgets, bool stretch = true) {
        auto* line = new QHBoxLayout;
        for (QWidget* w : widgets) line->addWidget(w);
        if (stretch) line->addStretch();
        return line;
    };
    // Two colon labels are needed because one widget can sit in only one layout.
    auto* colon1 = new QLabel(QStringLiteral(":"), this);
    auto* colon2 = new QLabel(QStringLiteral(":"), this);

    // Left: the criteria of the date, the place and the numbers, one line each.
    auto* left = new QGridLayout;
    int r = 0;
    // Puts a criterion's switch in column 0. Operators and values then take columns 1 and 2,
    // operators alone span both, and with neither the switch stands alone, as checkbox_setsurf
    // does. r moves on one row per call.
    auto criterion = [&](QCheckBox* box, QLayout* operators, QLayout* values) {
        left->addWidget(box, r, 0);
        if (operators && values) {
            left->addLayout(operators, r, 1);
            left->addLayout(values, r, 2);
        } else if (operators) {
            left->addLayout(operators, r, 1, 1, 2);
        }
        ++r;
    };
    criterion(checkbox_setyear, row({optb_yearlt, optb_yeargt, checkbox_yeareq}), row({textb_yearacq}));
    criterion(checkbox_setmonth, row({optb_monthlt, optb_monthgt, checkbox_montheq}), row({textb_monthacq}));
    criterion(checkbox_sethour, row({optb_hourle, optb_hourge}),
              row({textb_houracqh, colon1, textb_houracqm}));
    criterion(checkbox_setplace, row({textb_placeacq}, false), nullptr);
    criterion(checkbox_setalt, row({optb_altacq1, optb_altacq2, optb_altacq3, optb_altacq4}), nullptr);
    criterion(checkbox_setsurf, nullptr, nullptr);
    criterion(checkbox_setdepth, row({optb_depthle, optb_depthge}), row({textb_depthacq}));
    criterion(checkbox_setseesur, row({optb_seesurle, optb_seesurge}), row({textb_seesuracq}));
    criterion(checkbox_setseebot, row({optb_seebotle, optb_seebotge}), row({textb_seebotacq}));
    criterion(checkbox_setlen, row({optb_lenle, optb_lenge}), row({textb_lenacqh, colon2, textb_lenacqm}));
    // Stretch on the row after the last criterion keeps the criteria at the top when the right
    // column is taller.
    left->setRowStretch(r, 1);

    // Right: type, activities, buddies, comment and alarms, each switch above its choices.
    auto* right = new QVBoxLayout;
    constexpr int indent = 20;
    // Choice layouts are indented 20 pixels under their switch.
    auto indented = [&](QLayout* choices) {
        choices->setContentsMargins(indent, 0, 0, 0);
        right->addLayout(choices);
    };
    right->addWidget(checkbox_settype);
    auto* types = new QGridLayout;
    types->addWidget(optb_typeacq2, 0, 0);
    types->addWidget(optb_typeacq3, 1, 0);
    types->addWidget(optb_typeacq4, 0, 1);
    types->addWidget(optb_typeacq5, 1, 1);
    types->addWidget(optb_typeacq6, 0, 2);
    types->addWidget(optb_typeacq7, 1, 2);
    types->addWidget(checkbox_typeacq8, 2, 0);
    types->addWidget(checkbox_typeacq9, 2, 1);
    indented(types);
    right->addWidget(checkbox_setact);
    auto* acts = new QGridLayout;
    constexpr int activityColumns = 4;
    // Every entry of activities_ but the last goes into a four-column grid at row i / 4, column i
    // % 4: i = 5 (checkbox_actacq17) lands in row 1, column 1. The last entry, checkbox_actacq112,
    // is placed by hand so the other-activity box can share its row.
    for (int i = 0; i + 1 < activityCount; ++i) {
        acts->addWidget(activities_[static_cast<std::size_t>(i)].box, i / activityColumns,
                        i % activityColumns);
    }
    acts->addWidget(checkbox_actacq112, 3, 0);
    // The other-activity text box spans the remaining three columns.
    acts->addWidget(textb_actacq2, 3, 1, 1, activityColumns - 1);
    indented(acts);
    right->addWidget(checkbox_setpartner);
    indented(row({textb_partneracq}, false));
    right->addWidget(checkbox_setcomment);
    indented(row({textb_commentacq}, false));
    right->addWidget(checkbox_setalarm);
    indented(row({checkbox_alarmacq0, checkbox_alarmacq3, checkbox_alarmacq4, checkbox_alarmacq5}));
    right->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(pictb_1, 0, Qt::AlignTop);
    auto* heading = new QVBoxLayout;
    heading->addWidget(label_1);
    heading->addWidget(checkbox_viewfilter);
    top->addLayout(heading, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(16);
    columns->addLayout(right);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label_2, 1);
    bottom->addWidget(cb_OK, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(columns);
    layout->addLayout(bottom);
    // SetFixedSize makes the dialog take the layout's size hint and refuse resizing, so it follows
    // the length of the language texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void filterfrm::connectControls() {
    // The signals used are clicked, which setChecked does not emit, so filling the controls in
    // LoadControls writes nothing back into view_.
    connect(checkbox_viewfilter, &QCheckBox::clicked, this, &filterfrm::OnViewFilterClick);
    for (std::size_t i = 0; i < tools::criterionCount; ++i) {
        const auto c = static_cast<Criterion>(i);
        if (c == Criterion::Repetitive) continue;  // no dependants; stored by the close button
        // Each connected criterion box gets a handler that carries its Criterion by value.
        connect(criterionBox(c), &QCheckBox::clicked, this, [this, c] { OnCriterionClick(c); });
    }
    // The last activity box also gates the other-activity text box.
    connect(checkbox_actacq112, &QCheckBox::clicked, this, &filterfrm::OnOtherActivityClick);
    connect(cb_OK, &QPushButton::clicked, this, &filterfrm::StoreFilter);
}

QCheckBox* filterfrm::criterionBox(Criterion c) const {
    // The array index is the Criterion value, so the order must follow the enumeration. The array
    // is rebuilt on each call from the current pointers.
    const std::array<QCheckBox*, tools::criterionCount> boxes = {
        checkbox_setyear, checkbox_setmonth, checkbox_sethour,    checkbox_setplace,   checkbox_setalt,
        checkbox_setsurf, checkbox_setdepth, checkbox_setseesur,  checkbox_setseebot,  checkbox_setlen,
        checkbox_settype, checkbox_setact,   checkbox_setpartner, checkbox_setcomment, checkbox_setalarm};
    return boxes[static_cast<std::size_t>(c)];
}

// Lists the controls a criterion's switch enables. Activity lists every activity box but not
// textb_actacq2, which enableOtherActivityText handles. Alarm reaches the return after the switch.
std::vector<QWidget*> filterfrm::dependants(Criterion c) const {
    switch (c) {
        case Criterion::Year:
            return {optb_yearlt, optb_yeargt, checkbox_yeareq, textb_yearacq};
        case Criterion::Month:
            return {optb_monthlt, optb_monthgt, checkbox_montheq, textb_monthacq};
        case Criterion::Time:
            return {optb_hourle, optb_hourge, textb_houracqh, textb_houracqm};
        case Criterion::Site:
            return {textb_placeacq};
        case Criterion::Altitude:
            return {optb_altacq1, optb_altacq2, optb_altacq3, optb_altacq4};
        case Criterion::Repetitive:
            return {};
        case Criterion::Depth:
            return {optb_depthle, optb_depthge, textb_depthacq};
        case Criterion::SurfaceVisibility:
            return {optb_seesurle, optb_seesurge, textb_seesuracq};
        case Criterion::BottomVisibility:
            return {optb_seebotle, optb_seebotge, textb_seebotacq};
        case Criterion::Length:
            return {optb_lenle, optb_lenge, textb_lenacqh, textb_lenacqm};
        case Criterion::Type:
            return {optb_typeacq2, optb_typeacq3, optb_typeacq4,     optb_typeacq5,
                    optb_typeacq6, optb_typeacq7, checkbox_typeacq8, checkbox_typeacq9};
        case Criterion::Activity: {
            std::vector<QWidget*> boxes;
            for (const Activity& a : activities_) boxes.push_back(a.box);
            return boxes;
        }
        case Criterion::Buddies:
            return {textb_partneracq};
        case Criterion::Comment:
            return {textb_commentacq};
        case Criterion::Alarm:
            break;
    }
    return {checkbox_alarmacq0, checkbox_alarmacq3, checkbox_alarmacq4, checkbox_alarmacq5};
}

// Every showing reloads from view_, so a second Create sees what the first stored. changed_ is set
// true only in StoreFilter, so a cancelled run answers Unchanged.
tools::TreeChange filterfrm::Create(QWidget* owner) {
    LoadControls();
    runModal(owner);
    return changed_ ? tools::TreeChange::Changed : tools::TreeChange::Unchanged;
}

void filterfrm::clearRadios() {
    // An exclusive group refuses to uncheck its checked radio, so each group is made non-exclusive
    // while its buttons are cleared, then exclusive again.
    for (QButtonGroup* group : radioGroups_) {
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons()) b->setChecked(false);
        group->setExclusive(true);
    }
}

// Writes a FilterControls into the widgets. Switches, operator radios, texts and the mask boxes
// are set both ways. The altitude and type controls are only ever checked here, so LoadControls
// must clear them first.
void filterfrm::showControls(const tools::FilterControls& c) {
    for (std::size_t i = 0; i < tools::criterionCount; ++i)
        criterionBox(static_cast<Criterion>(i))->setChecked(c.criteria[i]);
    setRadio(optb_yearlt, c.yearLess);
    setRadio(optb_yeargt, c.yearGreater);
    checkbox_yeareq->setChecked(c.yearEq);
    setRadio(optb_monthlt, c.monthLess);
    setRadio(optb_monthgt, c.monthGreater);
    checkbox_montheq->setChecked(c.monthEq);
    setRadio(optb_hourle, c.timeTo);
    setRadio(optb_hourge, c.timeFrom);
    setRadio(optb_depthle, c.depthAtMost);
    setRadio(optb_depthge, c.depthAtLeast);
    setRadio(optb_seesurle, c.surfaceAtMost);
    setRadio(optb_seesurge, c.surfaceAtLeast);
    setRadio(optb_seebotle, c.bottomAtMost);
    setRadio(optb_seebotge, c.bottomAtLeast);
    setRadio(optb_lenle, c.lengthAtMost);
    setRadio(optb_lenge, c.lengthAtLeast);

    treedialogs::showInBox(textb_yearacq, c.year);
    treedialogs::showInBox(textb_monthacq, c.month);
    treedialogs::showInBox(textb_houracqh, c.timeHours);
    treedialogs::showInBox(textb_houracqm, c.timeMinutes);
    treedialogs::showInBox(textb_depthacq, c.depth);
    treedialogs::showInBox(textb_seesuracq, c.surfaceVisibility);
    treedialogs::showInBox(textb_seebotacq, c.bottomVisibility);
    treedialogs::showInBox(textb_lenacqh, c.lengthHours);
    treedialogs::showInBox(textb_lenacqm, c.lengthMinutes);
    treedialogs::showInBox(textb_placeacq, c.siteText);
    treedialogs::showInBox(textb_actacq2, c.otherActivityText);
    treedialogs::showInBox(textb_partneracq, c.buddiesText);
    treedialogs::showInBox(textb_commentacq, c.commentText);

    const std::array<QRadioButton*, 4> altitudes = {optb_altacq1, optb_altacq2, optb_altacq3, optb_altacq4};
    // An altitude class outside 1 to 4 checks nothing, leaving all four radios cleared by
    // clearRadios.
    if (c.altitudeClass >= 1 && c.altitudeClass <= 4)
        altitudes[static_cast<std::size_t>(c.altitudeClass - 1)]->setChecked(true);
    const std::array<QAbstractButton*, 8> types = {optb_typeacq2,     optb_typeacq3,    optb_typeacq4,
                                                   optb_typeacq5,     optb_typeacq6,    optb_typeacq7,
                                                   checkbox_typeacq8, checkbox_typeacq9};
    // Bit b of diveType checks types[b - 2]: diveType 0x104 (bits 2 and 8) checks optb_typeacq2
    // and checkbox_typeacq8.
    for (unsigned bit = 2; bit <= 9; ++bit) {
        if (c.diveType & (1u << bit)) types[bit - 2]->setChecked(true);
    }
    // Each box takes its own bit: activityMask 32 (bit 5) checks only checkbox_actacq15, and
    // alarmMask 9 (bits 0 and 3) checks checkbox_alarmacq0 and checkbox_alarmacq3.
    for (const Activity& a : activities_) a.box->setChecked((c.activityMask >> a.bit) & 1u);
    for (const Activity& a : alarms_) a.box->setChecked((c.alarmMask >> a.bit) & 1u);
}

// The controls are filled before EnableControls, which reads their check states, and the snapshot
// of view_ is taken for reject and for the change test in StoreFilter.
void filterfrm::LoadControls() {
    // Every showing starts from the template: nothing checked.
    clearRadios();
    // The two type check boxes are outside the radio groups, and showControls only ever checks
    // type controls, so these two are cleared here.
    checkbox_typeacq8->setChecked(false);
    checkbox_typeacq9->setChecked(false);
    showControls(tools::filterControls(view_.filter));
    checkbox_viewfilter->setChecked(view_.filterActive);
    EnableControls(view_.filterActive);
    // The snapshot is taken before any click can write into view_.
    filterAtLoad_ = view_.filter;
    activeAtLoad_ = view_.filterActive;
    SetTexts();
    changed_ = false;
    checkbox_viewfilter->setFocus();
}

// Window title and captions come from the language texts. The activity keys run out of numeric
// order because the boxes follow the template; the operator radios keep their symbols.
void filterfrm::SetTexts() {
    setWindowTitle(langText("FILTERFRM_TEXT001"));
    label_1->setText(langText("FILTERFRM_TEXT047"));
    checkbox_viewfilter->setText(langText("FILTERFRM_TEXT002"));
    checkbox_setyear->setText(langText("FILTERFRM_TEXT003"));
    checkbox_setmonth->setText(langText("FILTERFRM_TEXT004"));
    checkbox_sethour->setText(langText("FILTERFRM_TEXT005"));
    checkbox_setplace->setText(langText("FILTERFRM_TEXT006"));
    checkbox_setalt->setText(langText("FILTERFRM_TEXT007"));
    optb_altacq1->setText(langText("FILTERFRM_TEXT008"));
    optb_altacq2->setText(langText("FILTERFRM_TEXT009"));
    optb_altacq3->setText(langText("FILTERFRM_TEXT010"));
    optb_altacq4->setText(langText("FILTERFRM_TEXT011"));
    checkbox_setsurf->setText(langText("FILTERFRM_TEXT012"));
    checkbox_setdepth->setText(langText("FILTERFRM_TEXT013"));
    checkbox_setseesur->setText(langText("FILTERFRM_TEXT014"));
    checkbox_setseebot->setText(langText("FILTERFRM_TEXT015"));
    checkbox_setlen->setText(langText("FILTERFRM_TEXT016"));
    checkbox_settype->setText(langText("FILTERFRM_TEXT017"));
    optb_typeacq2->setText(langText("FILTERFRM_TEXT018"));
    optb_typeacq3->setText(langText("FILTERFRM_TEXT019"));
    optb_typeacq4->setText(langText("FILTERFRM_TEXT020"));
    optb_typeacq5->setText(langText("FILTERFRM_TEXT021"));
    optb_typeacq6->setText(langText("FILTERFRM_TEXT022"));
    optb_typeacq7->setText(langText("FILTERFRM_TEXT023"));
    checkbox_typeacq8->setText(langText("FILTERFRM_TEXT024"));
    checkbox_typeacq9->setText(langText("FILTERFRM_TEXT025"));
    checkbox_setact->setText(langText("FILTERFRM_TEXT026"));
    checkbox_actacq10->setText(langText("FILTERFRM_TEXT027"));
    checkbox_actacq11->setText(langText("FILTERFRM_TEXT031"));
    checkbox_actacq15->setText(langText("FILTERFRM_TEXT034"));
    checkbox_actacq13->setText(langText("FILTERFRM_TEXT037"));
    checkbox_actacq16->setText(langText("FILTERFRM_TEXT028"));
    checkbox_actacq17->setText(langText("FILTERFRM_TEXT032"));
    checkbox_actacq110->setText(langText("FILTERFRM_TEXT035"));
    checkbox_actacq18->setText(langText("FILTERFRM_TEXT038"));
    checkbox_actacq111->setText(langText("FILTERFRM_TEXT029"));
    checkbox_actacq19->setText(langText("FILTERFRM_TEXT033"));
    checkbox_actacq12->setText(langText("FILTERFRM_TEXT036"));
    checkbox_actacq14->setText(langText("FILTERFRM_TEXT039"));
    checkbox_actacq112->setText(langText("FILTERFRM_TEXT030"));
    checkbox_setpartner->setText(langText("FILTERFRM_TEXT040"));
    checkbox_setcomment->setText(langText("FILTERFRM_TEXT041"));
    checkbox_setalarm->setText(langText("FILTERFRM_TEXT042"));
    checkbox_alarmacq0->setText(langText("FILTERFRM_TEXT043"));
    checkbox_alarmacq3->setText(langText("FILTERFRM_TEXT044"));
    checkbox_alarmacq4->setText(langText("FILTERFRM_TEXT045"));
    checkbox_alarmacq5->setText(langText("FILTERFRM_TEXT046"));
    cb_OK->setText(langText("CB_CLOSE"));
    label_2->setText(langText("FILTERFRM_TEXT048"));
}

// Criterion boxes are usable only while the filter is on. Each box's enabled state is set before
// enableDependants reads it. The other-activity box comes last because it reads
// checkbox_actacq112's state, which the Activity pass has just set. Turning the filter off
// disables every dependant; turning it on brings back only those of checked criteria.
void filterfrm::EnableControls(bool filterOn) {
    for (std::size_t i = 0; i < tools::criterionCount; ++i) {
        criterionBox(static_cast<Criterion>(i))->setEnabled(filterOn);
        enableDependants(static_cast<Criterion>(i));
    }
    enableOtherActivityText();
}

// A dependant is usable exactly when its criterion's box is both checked and enabled.
void filterfrm::enableDependants(Criterion c) {
    const QCheckBox* box = criterionBox(c);
    const bool on = box->isChecked() && box->isEnabled();
    for (QWidget* w : dependants(c)) w->setEnabled(on);
}

void filterfrm::enableOtherActivityText() {
    // The same rule one level down: usable only while checkbox_actacq112 is checked and enabled,
    // so the box follows both the filter switch and the Activity criterion.
    textb_actacq2->setEnabled(checkbox_actacq112->isChecked() && checkbox_actacq112->isEnabled());
}

void filterfrm::OnViewFilterClick() {
    // Written into view_ at once; reject puts back the loaded value.
    view_.filterActive = checkbox_viewfilter->isChecked();
    EnableControls(view_.filterActive);
}

void filterfrm::OnCriterionClick(Criterion c) {
    enableDependants(c);
    // Switching Activity changes whether checkbox_actacq112 is enabled, so the other-activity box
    // is re-evaluated too.
    if (c == Criterion::Activity) enableOtherActivityText();
    // The switch goes straight into view_.filter; values and operators wait for StoreFilter.
    tools::criterionSwitch(view_.filter, c) = criterionBox(c)->isChecked();
}

void filterfrm::OnOtherActivityClick() {
    enableOtherActivityText();
}

// Reads every control whatever its enabled state, so a disabled criterion's values are passed on
// as they are shown.
tools::FilterControls filterfrm::readControls() const {
    tools::FilterControls c;
    for (std::size_t i = 0; i < tools::criterionCount; ++i)
        c.criteria[i] = criterionBox(static_cast<Criterion>(i))->isChecked();
    c.yearLess = optb_yearlt->isChecked();
    c.yearGreater = optb_yeargt->isChecked();
    c.yearEq = checkbox_yeareq->isChecked();
    c.monthLess = optb_monthlt->isChecked();
    c.monthGreater = optb_monthgt->isChecked();
    c.monthEq = checkbox_montheq->isChecked();
    c.timeTo = optb_hourle->isChecked();
    c.timeFrom = optb_hourge->isChecked();
    c.depthAtMost = optb_depthle->isChecked();
    c.depthAtLeast = optb_depthge->isChecked();
    c.surfaceAtMost = optb_seesurle->isChecked();
    c.surfaceAtLeast = optb_seesurge->isChecked();
    c.bottomAtMost = optb_seebotle->isChecked();
    c.bottomAtLeast = optb_seebotge->isChecked();
    c.lengthAtMost = optb_lenle->isChecked();
    c.lengthAtLeast = optb_lenge->isChecked();
    c.year = boxText(textb_yearacq);
    c.month = boxText(textb_monthacq);
    c.timeHours = boxText(textb_houracqh);
    c.timeMinutes = boxText(textb_houracqm);
    c.depth = boxText(textb_depthacq);
    c.surfaceVisibility = boxText(textb_seesuracq);
    c.bottomVisibility = boxText(textb_seebotacq);
    c.lengthHours = boxText(textb_lenacqh);
    c.lengthMinutes = boxText(textb_lenacqm);
    c.siteText = boxText(textb_placeacq);
    c.otherActivityText = boxText(textb_actacq2);
    c.buddiesText = boxText(textb_partneracq);
    c.commentText = boxText(textb_commentacq);
    const std::array<QRadioButton*, 4> altitudes = {optb_altacq1, optb_altacq2, optb_altacq3, optb_altacq4};
    // altitudeClass keeps its default when no radio is checked; with the third radio checked it is
    // 3.
    for (std::size_t i = 0; i < altitudes.size(); ++i) {
        if (altitudes[i]->isChecked()) c.altitudeClass = static_cast<int>(i) + 1;
    }
    const std::array<QAbstractButton*, 8> types = {optb_typeacq2,     optb_typeacq3,    optb_typeacq4,
                                                   optb_typeacq5,     optb_typeacq6,    optb_typeacq7,
                                                   checkbox_typeacq8, checkbox_typeacq9};
    // The inverse of showControls: optb_typeacq4 checked sets bit 4 (16), and checkbox_typeacq9
    // sets bit 9 (512).
    for (unsigned bit = 2; bit <= 9; ++bit) {
        if (types[bit - 2]->isChecked()) c.diveType |= 1u << bit;
    }
    // checkbox_actacq110 checked adds bit 10 (1024) to activityMask.
    for (const Activity& a : activities_) {
        if (a.box->isChecked()) c.activityMask |= 1u << a.bit;
    }
    for (const Activity& a : alarms_) {
        if (a.box->isChecked()) c.alarmMask |= 1u << a.bit;
    }
    return c;
}

// tools::storeFilter checks and stores all the read values into view_.filter and reports which
// field failed, if any. Each failure maps to a message key and the box to focus; both visibility
// errors share one key.
void filterfrm::StoreFilter() {
    struct Failure {
        const char* textKey;
        QLineEdit* box;
    };
    const tools::FilterStoreError error = tools::storeFilter(readControls(), view_.filter);
    Failure failure{nullptr, nullptr};
    switch (error) {
        case tools::FilterStoreError::None:
            break;
        case tools::FilterStoreError::Year:
            failure = {"FILTERFRM_STR014", textb_yearacq};
            break;
        case tools::FilterStoreError::Month:
            failure = {"FILTERFRM_STR015", textb_monthacq};
            break;
        case tools::FilterStoreError::TimeHours:
            failure = {"FILTERFRM_STR016", textb_houracqh};
            break;
        case tools::FilterStoreError::TimeMinutes:
            failure = {"FILTERFRM_STR017", textb_houracqm};
            break;
        case tools::FilterStoreError::Depth:
            failure = {"FILTERFRM_STR018", textb_depthacq};
            break;
        case tools::FilterStoreError::SurfaceVisibility:
            failure = {"FILTERFRM_STR115", textb_seesuracq};
            break;
        case tools::FilterStoreError::BottomVisibility:
            failure = {"FILTERFRM_STR115", textb_seebotacq};
            break;
        case tools::FilterStoreError::LengthHours:
            failure = {"FILTERFRM_STR019", textb_lenacqh};
            break;
        case tools::FilterStoreError::LengthMinutes:
            failure = {"FILTERFRM_STR020", textb_lenacqm};
            break;
    }
    // On a failure the message shows with a stop icon, the offending box takes focus and the
    // dialog stays open for correction.
    if (failure.textKey) {
        showMessage("MSG_HEAD001", failure.textKey, platform::MessageIcon::Stop);
        failure.box->setFocus();
        return;
    }
    // A filter without a criterion shows every dive: it is not left reading "on".
    if (!tools::anyCriterion(view_.filter)) view_.filterActive = false;
    // The change test compares the loaded snapshot with the result. Only a reported change sets
    // changed_ and marks the logbook modified, which Create then returns as Changed.
    if (tools::filterChangeReported(activeAtLoad_, view_.filterActive, filterAtLoad_, view_.filter)) {
        changed_ = true;
        logbook_.markLogbookModified();
    }
    // done(1) ends the modal run with result 1 without passing through reject, so the stored
    // filter stays.
    done(1);
}

// Escape or closing the window ends here. The criterion and view-filter clicks have already
// written into view_, so the snapshot from LoadControls is put back before the base class closes
// the dialog.
void filterfrm::reject() {
    view_.filter = filterAtLoad_;
    view_.filterActive = activeAtLoad_;
    QDialog::reject();
}
