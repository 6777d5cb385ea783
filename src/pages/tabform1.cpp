/*
 * Shows one dive's details for viewing and editing. createControls builds every widget at fixed
 * dialog-unit geometry and records the translatable captions, and only then does connectControls
 * wire the signals. ShowDive first commits the dive shown before through SaveDive, then fills
 * every control from the new logbook::DiveRecord with filling_ set, so the page's own writes mark
 * nothing modified. Edits made by hand mark the logbook modified through markModified. The tank
 * and pressure boxes also write their numbers straight into the record and recompute the
 * consumption. Leaving one of the three editable combo boxes adds its text to that box's history
 * list.
 */
#include "pages/tabform1.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

#include "common/logbookstate.h"
#include "common/storedtextbox.h"
#include "common/texts.h"
#include "common/wutils.h"
#include "pages/divedetailsinput.h"
#include "pages/logic/divedetails.h"
#include "platform/cnumber.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"

namespace details = pages::details;

namespace {

using platform::du;

// Visible height of a combo box: the template's height is that of the opened list.
constexpr int comboHeight = 21;
// Height of one item of an opened list in the page font.
constexpr int listItemHeight = 13;

// Horizontal placement of a caption as the template gives it; every choice is paired with top
// alignment.
enum class Align { Left, Right, Centre };

// Align::Left breaks out of the switch to the shared return, so any value not listed there also
// gives left and top.
Qt::Alignment alignment(Align align) {
    switch (align) {
        case Align::Right:
            return Qt::AlignRight | Qt::AlignTop;
        case Align::Centre:
            return Qt::AlignHCenter | Qt::AlignTop;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

// Text in std::string is read as UTF-8, which is how the captions in this file and the record's
// strings reach Qt.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The built-in Czech items of the two pick lists, replaced by language texts in SetTexts.
constexpr const char* builtInWeather[] = {"Jasno", "Zamračeno", "Mlha", "Déšť", "Bouře", "Sníh"};
constexpr const char* builtInSuits[] = {"Bez obleku", "Krátký",    "Dvojdílný lehký",
                                        "Mokrý",      "Polosuchý", "Suchý"};
// Each key list must have the same order and count (six) as its built-in list: refillList keeps
// the selected index across the swap, and ShowDive maps a stored value n to item n - 1.
constexpr std::array<const char*, 6> weatherKeys = {"DIVE_TEXT058", "DIVE_TEXT059", "DIVE_TEXT060",
                                                    "DIVE_TEXT061", "DIVE_TEXT062", "DIVE_TEXT063"};
constexpr std::array<const char*, 6> suitKeys = {"DIVE_TEXT064", "DIVE_TEXT065", "DIVE_TEXT066",
                                                 "DIVE_TEXT067", "DIVE_TEXT068", "DIVE_TEXT069"};

// Marks a widget whose width follows its text (the template's auto-size).
const char* const autoSizeProperty = "autoSize";

// Only widgets marked with autoSizeProperty change size. The width becomes the size hint's, while
// the height only grows: a 12-pixel label whose hint is 16 becomes 16 high, but a 20-pixel one
// stays 20.
void fitToText(QWidget* widget) {
    if (!widget->property(autoSizeProperty).toBool()) return;
    const QSize hint = widget->sizeHint();
    widget->resize(hint.width(), std::max(widget->height(), hint.height()));
}

}  // namespace

// Every caption and format on the page comes through here in the current language.
std::string TabForm1::text(const char* key) const {
    return texts_.GetLangText(key);
}

// The signals are connected only after every control is built and set up. Because of that, the
// first item that addItem selects and the other starting states fire no handler and mark nothing
// modified.
TabForm1::TabForm1(const common::Texts& texts, QWidget* parent) : QWidget(parent), texts_(texts) {
    setObjectName(QStringLiteral("TabForm1"));
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    setFixedSize(platform::duSize(434, 392));
    createControls();
    connectControls();
    // The other-activity text is open only with its box checked, which it is not yet.
    textb_actdesc->setEnabled(checkbox_diveaction12->isChecked());
}

TabForm1::~TabForm1() = default;

// Every widget is given the page as parent, so Qt deletes it with the page; the pointers in the
// members and lists are not owners.
void TabForm1::createControls() {
    auto place = [](QWidget* w, const char* name, const QRect& rect) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(rect);
    };
    // autoSizeProperty is set before fitToText is called, because fitToText does nothing for a
    // widget that lacks it. A key, when given, lets SetTexts replace the Czech caption later.
    auto label = [&](QLabel*& member, const char* name, const QRect& rect, const char* caption, Align align,
                     bool autoSize, const char* key) {
        member = new QLabel(qs(caption), this);
        place(member, name, rect);
        member->setAlignment(alignment(align));
        member->setProperty(autoSizeProperty, autoSize);
        // A label never cuts its text at the bottom: its height is at least the font's.
        member->resize(member->width(), std::max(member->height(), member->fontMetrics().height()));
        fitToText(member);
        if (key) captionKeys_.emplace_back(member, key);
    };
    // Values pass no key to label, so SetTexts never writes a caption over them. The height is
    // checked again after the font changes, because the bigger font can be taller than the
    // template's rectangle.
    auto value = [&](QLabel*& member, const char* name, const QRect& rect, const char* caption,
                     const char* font, Align align, bool autoSize) {
        label(member, name, rect, caption, align, autoSize, nullptr);
        if (font) member->setFont(platform::fontFromDescription(font));
        member->resize(member->width(), std::max(member->height(), member->fontMetrics().height()));
        fitToText(member);
    };
    // The limit object made for the box is not kept in a member.
    auto box = [&](QLineEdit*& member, const char* name, const QRect& rect, int limit, bool digitsOnly) {
        member = new QLineEdit(this);
        place(member, name, rect);
        new pages::TypingLimit(member, limit, digitsOnly);
    };
    // The template's height for a combo box is that of its opened list, so the control itself gets
    // comboHeight and the rest decides how many rows open. For example, a rectangle 173 high gives
    // (173 - 21) / 13 = 11 rows, and anything under 34 still gives 1.
    auto historyCombo = [&](QComboBox*& member, const char* name, const QRect& rect) {
        member = new QComboBox(this);
        place(member, name, QRect(rect.x(), rect.y(), rect.width(), comboHeight));
        member->setEditable(true);
        // Enter adds nothing to the list; items come in only through addToHistory when the box
        // loses the focus.
        member->setInsertPolicy(QComboBox::NoInsert);
        // Enter must not swap the typed text for a list item that differs in case.
        member->setDuplicatesEnabled(true);
        // With no completer, typing is never replaced by a matching history item.
        member->setCompleter(nullptr);
        member->setMaxVisibleItems(std::max(1, (rect.height() - comboHeight) / listItemHeight));
        new pages::TypingLimit(member->lineEdit(), 255, false);
        common::keepLogbookText(member->lineEdit(), texts_);
        // The page's eventFilter sees this box's focus-out and adds the text to its history.
        member->installEventFilter(this);
    };
    // Exactly six items are read from items, the length of both built-in lists. Index -1 undoes
    // the selection that the first addItem makes, so a fresh page shows no weather or suit.
    auto pickList = [&](QComboBox*& member, const char* name, const QRect& rect, const char* const* items) {
        member = new QComboBox(this);
        place(member, name, QRect(rect.x(), rect.y(), rect.width(), comboHeight));
        for (int i = 0; i < 6; ++i) member->addItem(qs(items[i]));
        member->setMaxVisibleItems(std::max(1, (rect.height() - comboHeight) / listItemHeight));
        member->setCurrentIndex(-1);
    };
    // Options always size to their text and always take a translatable caption.
    auto option = [&](QRadioButton*& member, const char* name, const QRect& rect, const char* caption,
                      const char* key) {
        member = new QRadioButton(qs(caption), this);
        place(member, name, rect);
        member->setProperty(autoSizeProperty, true);
        fitToText(member);
        captionKeys_.emplace_back(member, key);
    };
    // Check boxes start unchecked; the dive's own states come later from showDiveType and
    // showActivities.
    auto check = [&](QCheckBox*& member, const char* name, const QRect& rect, const char* caption,
                     const char* key) {
        member = new QCheckBox(qs(caption), this);
        place(member, name, rect);
        member->setProperty(autoSizeProperty, true);
        member->setChecked(false);
        fitToText(member);
        captionKeys_.emplace_back(member, key);
    };
    // The key is optional: groupb_inputtype has none because its title is set by SetTexts and
    // ShowDive instead.
    auto group = [&](QGroupBox*& member, const char* name, const QRect& rect, const char* caption,
                     const char* key) {
        member = new pages::DetailsGroupBox(qs(caption), this);
        place(member, name, rect);
        if (key) captionKeys_.emplace_back(member, key);
    };

    const Align L = Align::Left;
    const Align R = Align::Right;
    // The font description shared by the large value labels below.
    const char* const big = "10.Arial.Bold";
    // 101..135: the dive computer's values and the captions around the inputs.
    group(groupb_inputtype, "groupb_inputtype", du(5, 46, 424, 52), "Informace z počítače", nullptr);
    label(label_3, "label_3", du(236, 65, 57, 8), "Nadmořská výška", L, true, "DIVE_TEXT012");
    label(label_4, "label_4", du(9, 76, 92, 8), "Maximální dosažená hloubka", L, true, "DIVE_TEXT006");
    label(label_5, "label_5", du(236, 55, 70, 8), "Minimální teplota vody", L, true, "DIVE_TEXT011");
    label(label_6, "label_6", du(236, 76, 42, 8), "Typ počítače", L, true, "DIVE_TEXT013");
    label(label_7, "label_7", du(9, 65, 83, 8), "Čas od posledního ponoru", L, true, "DIVE_TEXT005");
    label(label_8, "label_8", du(9, 55, 83, 8), "Délka ponoru/Délka grafu", L, true, "DIVE_TEXT004");
    label(label_9, "label_9", du(9, 86, 66, 8), "Zaznamenané chyby", L, true, "DIVE_TEXT007");
    label(label_10, "label_10", du(236, 86, 71, 8), "Sériové číslo počítače", L, true, "DIVE_TEXT014");
    label(label_12, "label_12", du(397, 65, 21, 8), "m.n.m.", L, true, "DIVE_TEXT016");
    label(label_11, "label_11", du(209, 76, 18, 8), "metrů", L, true, "DIVE_TEXT010");
    label(label_13, "label_13", du(397, 55, 26, 8), "st.Celsia", L, true, "DIVE_TEXT015");
    label(label_15, "label_15", du(409, 108, 21, 8), "m.n.m.", L, true, "DIVE_TEXT016");
    label(label_18, "label_18", du(199, 108, 26, 8), "st.Celsia", L, true, "DIVE_TEXT015");
    label(label_21, "label_21", du(105, 143, 11, 8), "litrů", L, true, "DIVE_TEXT026");
    label(label_24, "label_24", du(7, 157, 376, 8),
          "Přibližná průměrná spotřeba na celý ponor v Hmax/2 přepočtená na hladinu činí", R, false,
          "DIVE_TEXT031");
    label(label_25, "label_25", du(330, 143, 11, 8), "Bar", L, true, "DIVE_TEXT029");
    label(label_27, "label_27", du(195, 127, 6, 8), "m", L, true, "DIVE_TEXT010");
    label(label_28, "label_28", du(230, 127, 5, 8), "m", L, true, "DIVE_TEXT010");
    label(label_29, "label_29", du(265, 127, 6, 8), "m", L, true, "DIVE_TEXT010");
    // The colon between the two bottom-time boxes takes no key, so a language change leaves it as
    // it is.
    label(label_31, "label_31", du(400, 127, 15, 8), "   :", L, false, nullptr);
    label(label_32, "label_32", du(344, 143, 39, 8), "Spotřeba", R, false, "DIVE_TEXT030");
    label(label_33, "label_33", du(413, 143, 11, 8), "Bar", L, true, "DIVE_TEXT029");
    label(label_34, "label_34", du(410, 157, 15, 8), "l/min", L, true, "DIVE_TEXT032");
    label(label_39, "label_39", du(303, 108, 16, 8), "dno", Align::Centre, false, "DIVE_TEXT020");
    label(label_40, "label_40", du(341, 108, 8, 8), "m.", L, true, "DIVE_TEXT010");
    // The captions of the value labels are samples at their widest; ShowDive replaces them through
    // setLabelText.
    value(label_alt, "label_alt", du(320, 64, 75, 11), "0000 - 0000", big, R, false);
    value(label_maxdepth, "label_maxdepth", du(140, 75, 66, 11), "000.00", big, R, false);
    value(label_watertemp, "label_watertemp", du(333, 55, 62, 8), "00.00", big, R, false);
    value(label_alarm, "label_alarm", du(85, 86, 140, 9), "VÝSTUP DEKOMPRESE DÝCHÁNÍ SOS", "9.Arial.Bold", L,
          true);
    // The alarm text is shown in red through the palette's window-text colour.
    QPalette alarmColours = label_alarm->palette();
    alarmColours.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label_alarm->setPalette(alarmColours);
    value(label_divelen, "label_divelen", du(118, 54, 88, 10), "0000 / 0000", big, R, false);
    value(label_surflen, "label_surflen", du(141, 65, 65, 9), "00:00", big, R, false);
    // A null font keeps the page font set in the constructor.
    value(label_comptype, "label_comptype", du(319, 76, 104, 8), "Neznámý počítač", nullptr, R, false);
    value(label_compserno, "label_compserno", du(364, 86, 59, 8), "0000000000", nullptr, R, false);
    value(label_minconsum, "label_minconsum", du(386, 156, 19, 10), "0000", "10.Arial.Bold.CharSet=238", R,
          true);

    // 136..166: the inputs with their captions.
    label(label_1, "label_1", du(5, 17, 33, 8), "Obla&st", R, false, "DIVE_TEXT002");
    historyCombo(combo_location, "combo_location", du(41, 14, 389, 173));
    label(label_2, "label_2", du(5, 31, 33, 8), "Mís&to", R, false, "DIVE_TEXT003");
    historyCombo(combo_place, "combo_place", du(41, 29, 389, 173));
    label(label_16, "label_16", du(3, 108, 32, 8), "Poč&así", R, false, "DIVE_TEXT017");
    pickList(combo_weather, "combo_weather", du(39, 105, 75, 69), builtInWeather);
    label(label_17, "label_17", du(116, 108, 58, 8), "&Teplota vzduchu", R, false, "DIVE_TEXT018");
    box(textb_airtemp, "textb_airtemp", du(175, 105, 22, 13), 3, false);
    label(label_seeskok, "label_seeskok", du(227, 108, 54, 8), "Vidite&lnost Hla.", R, false, "DIVE_TEXT019");
    box(textb_seehladina, "textb_seehladina", du(283, 105, 19, 13), 4, false);
    box(textb_seedno, "textb_seedno", du(320, 105, 19, 13), 4, false);
    label(label_14, "label_14", du(354, 108, 24, 8), "P&NV", R, false, "DIVE_TEXT021");
    box(textb_altprec, "textb_altprec", du(380, 105, 25, 13), 4, true);
    label(label_19, "label_19", du(3, 127, 32, 8), "Oble&k", R, false, "DIVE_TEXT022");
    pickList(combo_suit, "combo_suit", du(39, 124, 80, 69), builtInSuits);
    label(label_26, "label_26", du(122, 127, 45, 8), "Ter&moklima v", R, false, "DIVE_TEXT023");
    box(textb_termklina1, "textb_termklina1", du(170, 124, 21, 13), 4, false);
    box(textb_termklina2, "textb_termklina2", du(205, 124, 22, 13), 4, false);
    box(textb_termklina3, "textb_termklina3", du(241, 124, 22, 13), 4, false);
    label(label_30, "label_30", du(276, 127, 113, 8), "Čas &do zahájení výstupu (HH:MM)", R, false,
          "DIVE_TEXT024");
    box(textb_bottomtime1, "textb_bottomtime1", du(390, 124, 15, 13), 2, true);
    // The hours box is right-aligned so that its digits sit against the colon label that follows.
    textb_bottomtime1->setAlignment(Qt::AlignRight);
    box(textb_bottomtime2, "textb_bottomtime2", du(410, 124, 15, 13), 2, true);
    label(label_20, "label_20", du(2, 143, 75, 8), "Objem tlako&vé nádrže", R, false, "DIVE_TEXT025");
    box(textb_tanksize, "textb_tanksize", du(80, 141, 20, 13), 3, true);
    label(label_22, "label_22", du(123, 143, 84, 8), "Tlak na &začátku ponoru", R, false, "DIVE_TEXT027");
    box(textb_startpres, "textb_startpres", du(210, 141, 20, 13), 3, true);
    label(label_23, "label_23", du(235, 143, 66, 8), "Bar; na konc&i ponoru", L, true, "DIVE_TEXT028");
    box(textb_endpres, "textb_endpres", du(305, 141, 20, 13), 3, true);
    // The used-pressure box shows only what CalcConsumption computes. It is read-only and takes
    // focus only on a click, and it is left out of the tab order below.
    box(textb_consum, "textb_consum", du(385, 141, 25, 12), 3, true);
    textb_consum->setReadOnly(true);
    textb_consum->setAlignment(Qt::AlignCenter);
    textb_consum->setFocusPolicy(Qt::ClickFocus);
    textb_consum->setFont(platform::fontFromDescription("11.MS Sans Serif.Bold.CharSet=238"));
    textb_consum->setTextMargins(0, 0, 0, 0);
    // The starting text goes through TypingLimit::setText, like every other write to a box on this
    // page.
    pages::TypingLimit::setText(textb_consum, QStringLiteral("000"));
    label(label_36, "label_36", du(3, 170, 32, 8), "Partn&eři", R, false, "DIVE_TEXT070");
    historyCombo(combo_partner, "combo_partner", du(41, 169, 389, 93));

    // 167..189: dive type and activities; each button stands for the bit its name ends in.
    group(groupb_1, "groupb_1", du(5, 183, 426, 37), "Typ ponoru (&q)", "DIVE_TEXT033");
    option(optb_divetype2, "optb_divetype2", du(15, 193, 66, 12), "Bezdekompresní", "DIVE_TEXT034");
    option(optb_divetype3, "optb_divetype3", du(15, 205, 56, 12), "Dekompresní", "DIVE_TEXT035");
    option(optb_divetype4, "optb_divetype4", du(144, 193, 64, 12), "Normální výstup", "DIVE_TEXT036");
    option(optb_divetype5, "optb_divetype5", du(144, 205, 48, 12), "JoJo ponor", "DIVE_TEXT037");
    option(optb_divetype6, "optb_divetype6", du(258, 193, 53, 12), "Sladká voda", "DIVE_TEXT038");
    option(optb_divetype7, "optb_divetype7", du(258, 205, 49, 12), "Slaná voda", "DIVE_TEXT039");
    check(checkbox_divetype8, "checkbox_divetype8", du(365, 193, 41, 12), "NITROX", "DIVE_TEXT040");
    check(checkbox_divetype9, "checkbox_divetype9", du(365, 205, 28, 12), "SCR", "DIVE_TEXT041");
    group(groupb_2, "groupb_2", du(5, 225, 426, 95), "Aktivita během ponoru (&y)", "DIVE_TEXT042");
    // Activity keys are indexed by bit number, while the screen order of the boxes differs: bit 5
    // stands third in the first row.
    check(checkbox_diveaction0, "checkbox_diveaction0", du(15, 240, 48, 12), "Vyhlídkový",
          pages::details::activityCheckKeys[0]);
    check(checkbox_diveaction1, "checkbox_diveaction1", du(89, 240, 58, 12), "Klubová akce",
          pages::details::activityCheckKeys[1]);
    check(checkbox_diveaction5, "checkbox_diveaction5", du(169, 240, 58, 12), "Speleologický",
          pages::details::activityCheckKeys[5]);
    check(checkbox_diveaction3, "checkbox_diveaction3", du(247, 240, 44, 12), "Instruktáž",
          pages::details::activityCheckKeys[3]);
    check(checkbox_diveaction2, "checkbox_diveaction2", du(315, 240, 35, 12), "Výcvik",
          pages::details::activityCheckKeys[2]);
    check(checkbox_diveaction4, "checkbox_diveaction4", du(375, 240, 33, 12), "Noční",
          pages::details::activityCheckKeys[4]);
    check(checkbox_diveaction6, "checkbox_diveaction6", du(15, 255, 38, 11), "Pod led",
          pages::details::activityCheckKeys[6]);
    check(checkbox_diveaction7, "checkbox_diveaction7", du(89, 255, 41, 11), "Průzkum",
          pages::details::activityCheckKeys[7]);
    check(checkbox_diveaction10, "checkbox_diveaction10", du(169, 255, 42, 11), "V proudu",
          pages::details::activityCheckKeys[10]);
    check(checkbox_diveaction8, "checkbox_diveaction8", du(247, 255, 28, 11), "Vrak",
          pages::details::activityCheckKeys[8]);
    check(checkbox_diveaction11, "checkbox_diveaction11", du(315, 255, 28, 11), "Foto",
          pages::details::activityCheckKeys[11]);
    check(checkbox_diveaction9, "checkbox_diveaction9", du(375, 255, 35, 11), "V řece",
          pages::details::activityCheckKeys[9]);
    check(checkbox_diveaction12, "checkbox_diveaction12", du(15, 270, 26, 12), "Jiné",
          pages::details::activityCheckKeys[12]);

    // 190..196: the two texts, the start line and the units of the lengths.
    textb_actdesc = new pages::DetailsTextBox(this);
    place(textb_actdesc, "textb_actdesc", du(50, 270, 375, 46));
    textb_actdesc->setTypingLimit(2048);
    common::keepLogbookText(textb_actdesc, texts_);
    label(label_35, "label_35", du(5, 325, 71, 8), "Komentář k ponoru (&c)", L, true, "DIVE_TEXT056");
    textb_comment = new pages::DetailsTextBox(this);
    place(textb_comment, "textb_comment", du(5, 335, 426, 55));
    textb_comment->setTypingLimit(2048);
    common::keepLogbookText(textb_comment, texts_);
    label(label_37, "label_37", du(5, 4, 33, 8), "Zahájen", R, false, "DIVE_TEXT001");
    value(label_timedive, "label_timedive", du(41, 1, 234, 13), "00. Červenec 2001 v 00:00 hodin - Neděle.",
          "12.MS Sans Serif.Bold.CharSet=238", L, true);
    label(label_38, "label_38", du(209, 55, 13, 8), "min.", L, true, "DIVE_TEXT008");
    label(label_41, "label_41", du(209, 65, 14, 8), "hod.", L, true, "DIVE_TEXT009");

    // The colon between the two bottom-time boxes reaches over the hours box; clicks go through it.
    label_31->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Each value is paired with the caption at its left; fitValue may widen the value leftward up
    // to that caption's text.
    const std::pair<QLabel*, QLabel*> values[] = {
        {label_alt, label_3},        {label_maxdepth, label_4}, {label_watertemp, label_5},
        {label_divelen, label_8},    {label_surflen, label_7},  {label_comptype, label_6},
        {label_compserno, label_10},
    };
    // The home geometry and font are taken after every value is placed and given its font, so
    // fitValue always restores them as the template made them.
    for (const auto& [display, caption] : values)
        valueFits_.push_back({display, caption, display->geometry(), display->font()});
    // This order is the order of the first six dive-type entries used by SaveDive and
    // showDiveType; pair p takes options 2p and 2p + 1.
    diveTypeOptions_ = {optb_divetype2, optb_divetype3, optb_divetype4,
                        optb_divetype5, optb_divetype6, optb_divetype7};
    for (std::size_t pair = 0; pair < diveTypePairs_.size(); ++pair) {
        diveTypePairs_[pair] = new QButtonGroup(this);
        diveTypePairs_[pair]->addButton(diveTypeOptions_[2 * pair]);
        diveTypePairs_[pair]->addButton(diveTypeOptions_[2 * pair + 1]);
    }
    // The index in activityBoxes_ is the activity bit, so index 12 is the other-activity box.
    activityBoxes_ = {checkbox_diveaction0, checkbox_diveaction1,  checkbox_diveaction2,
                      checkbox_diveaction3, checkbox_diveaction4,  checkbox_diveaction5,
                      checkbox_diveaction6, checkbox_diveaction7,  checkbox_diveaction8,
                      checkbox_diveaction9, checkbox_diveaction10, checkbox_diveaction11,
                      checkbox_diveaction12};

    // A caption's mnemonic moves the focus to the control that follows it.
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {label_1, combo_location},
        {label_2, combo_place},
        {label_16, combo_weather},
        {label_17, textb_airtemp},
        {label_seeskok, textb_seehladina},
        {label_14, textb_altprec},
        {label_19, combo_suit},
        {label_26, textb_termklina1},
        {label_30, textb_bottomtime1},
        {label_20, textb_tanksize},
        {label_22, textb_startpres},
        {label_23, textb_endpres},
        {label_36, combo_partner},
        {label_35, textb_comment},
    };
    // Only labels with a & in their caption use their buddy; the focus goes to the control that
    // follows the caption.
    for (const auto& [caption, target] : buddies) caption->setBuddy(target);
    // Group boxes receive their mnemonic as a Shortcut event, which eventFilter turns into focus
    // on their first button.
    groupb_1->installEventFilter(this);
    groupb_2->installEventFilter(this);

    // Tab order: the controls in id order.
    const QList<QWidget*> order = {
        combo_location,       combo_place,           combo_weather,        textb_airtemp,
        textb_seehladina,     textb_seedno,          textb_altprec,        combo_suit,
        textb_termklina1,     textb_termklina2,      textb_termklina3,     textb_bottomtime1,
        textb_bottomtime2,    textb_tanksize,        textb_startpres,      textb_endpres,
        combo_partner,        optb_divetype2,        optb_divetype3,       optb_divetype4,
        optb_divetype5,       optb_divetype6,        optb_divetype7,       checkbox_divetype8,
        checkbox_divetype9,   checkbox_diveaction0,  checkbox_diveaction1, checkbox_diveaction5,
        checkbox_diveaction3, checkbox_diveaction2,  checkbox_diveaction4, checkbox_diveaction6,
        checkbox_diveaction7, checkbox_diveaction10, checkbox_diveaction8, checkbox_diveaction11,
        checkbox_diveaction9, checkbox_diveaction12, textb_actdesc,        textb_comment,
    };
    // Chaining neighbouring pairs gives the whole order; textb_consum and the value labels are not
    // in it.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// Every edit on the page ends in markModified, which does nothing while filling_ is set.
void TabForm1::connectControls() {
    for (QComboBox* combo : {combo_location, combo_place, combo_partner}) {
        connect(combo, &QComboBox::editTextChanged, this, &TabForm1::OnFieldChanged);
    }
    // Pick lists go to OnListChanged, which ignores the index changes made by refillList during
    // SetTexts.
    for (QComboBox* combo : {combo_weather, combo_suit}) {
        connect(combo, &QComboBox::currentIndexChanged, this, &TabForm1::OnListChanged);
    }
    for (QLineEdit* box : {textb_airtemp, textb_seehladina, textb_seedno, textb_altprec, textb_termklina1,
                           textb_termklina2, textb_termklina3, textb_bottomtime1, textb_bottomtime2}) {
        connect(box, &QLineEdit::textChanged, this, &TabForm1::OnFieldChanged);
    }
    connect(textb_actdesc, &QPlainTextEdit::textChanged, this, &TabForm1::OnFieldChanged);
    connect(textb_comment, &QPlainTextEdit::textChanged, this, &TabForm1::OnFieldChanged);
    // Each tank and pressure box writes its number into the dive and recomputes the consumption as
    // well as marking the edit.
    connect(textb_tanksize, &QLineEdit::textChanged, this, &TabForm1::OnTankChanged);
    connect(textb_startpres, &QLineEdit::textChanged, this, &TabForm1::OnStartPressureChanged);
    connect(textb_endpres, &QLineEdit::textChanged, this, &TabForm1::OnEndPressureChanged);
    // A button's state counts when it really changes: clicking the checked option of a pair again
    // is no edit. The page changes states itself only while filling.
    for (QRadioButton* option : diveTypeOptions_)
        connect(option, &QRadioButton::toggled, this, &TabForm1::OnFieldChanged);
    for (QCheckBox* box : {checkbox_divetype8, checkbox_divetype9}) {
        connect(box, &QCheckBox::toggled, this, &TabForm1::OnFieldChanged);
    }
    for (int bit = 0; bit < 12; ++bit) {
        connect(activityBoxes_[static_cast<std::size_t>(bit)], &QCheckBox::toggled, this,
                &TabForm1::OnFieldChanged);
    }
    // clicked comes only from the user, not from setChecked in showActivities, so filling a dive
    // never moves the focus into the other-activity text.
    connect(checkbox_diveaction12, &QCheckBox::clicked, this, &TabForm1::OnOtherActivityClick);
}

// --- Texts ---

void TabForm1::SetTexts() {
    // refillList clears and refills the pick lists, which changes their current index; this flag
    // keeps OnListChanged from counting that as an edit.
    refillingLists_ = true;
    // Until a dive is shown the group's title is its own caption; a dive puts its source there.
    if (!dive_) groupb_inputtype->setTitle(qs(text("DIVE_TEXT071")));
    // The casts are tried from label to group box to button; QRadioButton and QCheckBox both land
    // in the QAbstractButton branch.
    for (const auto& [widget, key] : captionKeys_) {
        const QString caption = qs(text(key));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(caption);
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            group->setTitle(caption);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(caption);
        }
        fitToText(widget);
    }
    refillList(combo_weather, weatherKeys);
    refillList(combo_suit, suitKeys);
    // The formats are only stored here; label_24 shows the new language at the next
    // CalcConsumption.
    meanDepthFormat_ = text("DIVE_TEXT031");
    halfDepthFormat_ = text("DIVE_TEXT057");
    refillingLists_ = false;
}

// The items are replaced one for one; the selection stays.
void TabForm1::refillList(QComboBox* combo, const std::array<const char*, 6>& keys) {
    // clear leaves the index at -1, so the selection is read first. Since the key lists match the
    // built-in lists in length, the same index names the same item afterwards, and -1 selects
    // nothing again.
    const int selected = combo->currentIndex();
    combo->clear();
    for (const char* key : keys) combo->addItem(qs(text(key)));
    combo->setCurrentIndex(selected);
}

// fitToText handles the labels marked auto-size; fitValue handles only the labels recorded in
// valueFits_. Any other label passes through both unchanged.
void TabForm1::setLabelText(QLabel* label, const std::string& value) {
    label->setText(qs(value));
    fitToText(label);
    fitValue(label);
}

// The home font and geometry are restored first, so a value that was widened or shrunk for a long
// earlier text returns to the template when the new text fits.
void TabForm1::fitValue(QLabel* label) {
    const auto fit = std::find_if(valueFits_.begin(), valueFits_.end(),
                                  [label](const ValueFit& f) { return f.label == label; });
    if (fit == valueFits_.end()) return;
    label->setFont(fit->font);
    label->setGeometry(fit->home);
    const QString caption = fit->caption->text().remove(QLatin1Char('&'));
    // The value may start 4 pixels past the end of its caption's text, with the mnemonic & removed
    // before measuring. For example, a caption at x 20 whose text is 80 wide gives 104; with a
    // home rectangle at x 150 and 100 wide, right is 250 and room is max(100, 146) = 146.
    const int leftmost = fit->caption->x() + fit->caption->fontMetrics().horizontalAdvance(caption) + 4;
    const int right = fit->home.x() + fit->home.width();
    const int room = std::max(fit->home.width(), right - leftmost);
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    // A text that fits the home width keeps the home geometry and font.
    if (needed <= fit->home.width()) return;
    label->setGeometry(right - room, fit->home.y(), room, fit->home.height());
    constexpr int smallestPoints = 7;
    QFont smaller = fit->font;
    // With room 146, a text measuring 180 loses one point per round until it measures 146 or less,
    // or the font reaches 7 points. At 7 points the text may still overflow.
    while (QFontMetrics(smaller).horizontalAdvance(label->text()) > room &&
           smaller.pointSize() > smallestPoints) {
        smaller.setPointSize(smaller.pointSize() - 1);
    }
    label->setFont(smaller);
}

// Every programmatic write to a box goes through TypingLimit::setText, including the line edits of
// the combo boxes.
void TabForm1::setBoxText(QLineEdit* box, const std::string& value) {
    pages::TypingLimit::setText(box, qs(value));
}

// --- Showing and committing ---

void TabForm1::SaveDive() {
    if (!dive_) return;
    details::DetailsInput in;
    in.area = combo_location->currentText().toStdString();
    in.site = combo_place->currentText().toStdString();
    in.altitude = textb_altprec->text().toStdString();
    in.weatherIndex = combo_weather->currentIndex();
    in.airTemperature = textb_airtemp->text().toStdString();
    in.visibilitySurface = textb_seehladina->text().toStdString();
    in.visibilityBottom = textb_seedno->text().toStdString();
    in.suitIndex = combo_suit->currentIndex();
    in.thermoclines = {textb_termklina1->text().toStdString(), textb_termklina2->text().toStdString(),
                       textb_termklina3->text().toStdString()};
    in.bottomHours = textb_bottomtime1->text().toStdString();
    in.bottomMinutes = textb_bottomtime2->text().toStdString();
    in.tankVolume = textb_tanksize->text().toStdString();
    in.startPressure = textb_startpres->text().toStdString();
    in.endPressure = textb_endpres->text().toStdString();
    in.pressureUsed = textb_consum->text().toStdString();
    in.consumption = label_minconsum->text().toStdString();
    in.buddies = combo_partner->currentText().toStdString();
    // The dive-type entries are the six options in pair order, then NITROX at 6 and SCR at 7, the
    // same layout that showDiveType reads.
    for (std::size_t i = 0; i < diveTypeOptions_.size(); ++i)
        in.diveTypeButtons[i] = diveTypeOptions_[i]->isChecked();
    in.diveTypeButtons[6] = checkbox_divetype8->isChecked();
    in.diveTypeButtons[7] = checkbox_divetype9->isChecked();
    for (std::size_t bit = 0; bit < activityBoxes_.size(); ++bit)
        in.activityBoxes[bit] = activityBoxes_[bit]->isChecked();
    in.otherActivity = textb_actdesc->storedText();
    in.comment = textb_comment->storedText();
    // isNew is read before commitDetails, so the signal goes out only when this commit is the one
    // that made a new dive stop being new.
    const bool wasNew = dive_->isNew;
    details::commitDetails(in, *dive_);
    if (wasNew && !dive_->isNew) emit diveLeftNewDives(dive_);
}

void TabForm1::ShowDive(logbook::DiveRecord* d) {
    // The dive shown before is committed before dive_ changes, so its edits land in the record
    // they were typed for.
    SaveDive();
    dive_ = d;
    // filling_ is set before any control is written, so each change below reaches its handler
    // without marking the logbook modified.
    filling_ = true;
    // With no dive, filling_ stays set, and EnableControls clears the page while dive_ is null, so
    // the tank and pressure handlers return at once.
    if (!d) {
        EnableControls(false);
        return;
    }
    EnableControls(true);
    const common::Texts& texts = texts_;

    setLabelText(label_timedive, details::dateLineText(text("DIVE_STR001"), d->startTime, texts.names()));
    // The values of this group are not typed on the page: a dive typed in by hand says how to
    // correct them.
    const bool typedIn = d->source == logbook::SourceUser;
    QString source = qs(common::GetSourceText(texts, static_cast<std::uint32_t>(d->source)));
    if (typedIn) source += QStringLiteral(" - ") + qs(text("DIVE_TEXT072"));
    groupb_inputtype->setTitle(source);
    setBoxText(combo_location->lineEdit(), d->area);
    setBoxText(combo_place->lineEdit(), d->site);

    setLabelText(label_alt,
                 common::GetAltitudeClassText(texts, static_cast<std::uint32_t>(d->altitudeClass)));
    setLabelText(label_maxdepth, details::maxDepthText(d->maxDepth));
    setLabelText(label_watertemp, details::waterTemperatureText(d->waterTemperature));
    setLabelText(label_alarm, common::GetAlarmText(texts, d->alarms));
    setLabelText(label_divelen, details::lengthsText(d->diveLength, d->profileLength));
    // A surface interval of 0 hides the label rather than showing a zero time.
    label_surflen->setVisible(d->surfaceInterval != 0);
    if (d->surfaceInterval != 0)
        setLabelText(label_surflen, details::surfaceIntervalText(d->surfaceInterval));

    label_comptype->setVisible(!typedIn);
    label_compserno->setVisible(!typedIn);
    if (!typedIn) {
        setLabelText(label_comptype,
                     common::GetModelName(texts, static_cast<std::uint32_t>(d->computerModel)));
        setLabelText(label_compserno, details::serialText(d->computerSerial));
        // The colour for the computer's match state goes to both computer labels through their
        // window-text palette colour.
        const details::Rgb rgb = details::computerMatchColour(d->computerMatch);
        for (QLabel* computer : {label_comptype, label_compserno}) {
            QPalette colours = computer->palette();
            colours.setColor(QPalette::WindowText, QColor(rgb.red, rgb.green, rgb.blue));
            computer->setPalette(colours);
        }
    }

    setBoxText(textb_altprec, details::altitudeText(d->altitude));
    setBoxText(textb_seehladina, details::visibilityText(d->visibilitySurface));
    setBoxText(textb_seedno, details::visibilityText(d->visibilityBottom));
    combo_weather->setCurrentIndex(d->weather - 1);  // out of range selects nothing
    setBoxText(textb_airtemp, details::airTemperatureText(d->airTemperature));
    // As with the weather, a stored suit n selects item n - 1, so 0 or anything out of range
    // selects nothing.
    combo_suit->setCurrentIndex(d->suit - 1);
    setBoxText(textb_termklina1, details::thermoclineText(d->thermocline1));
    setBoxText(textb_termklina2, details::thermoclineText(d->thermocline2));
    setBoxText(textb_termklina3, details::thermoclineText(d->thermocline3));
    setBoxText(textb_bottomtime1, details::bottomTimeHoursText(d->bottomTime));
    setBoxText(textb_bottomtime2, details::bottomTimeMinutesText(d->bottomTime));

    // The tank and pressure boxes report only real changes of their text; the values are stored
    // and the consumption recomputed here whether they changed or not.
    setBoxText(textb_tanksize, platform::formatInt(d->tankVolume));
    setBoxText(textb_startpres, platform::formatInt(d->startPressure));
    setBoxText(textb_endpres, platform::formatInt(d->endPressure));
    // Reading back through textToInt leaves the record holding the number as the box now shows it.
    d->tankVolume = details::textToInt(textb_tanksize->text().toStdString());
    d->startPressure = details::textToInt(textb_startpres->text().toStdString());
    d->endPressure = details::textToInt(textb_endpres->text().toStdString());
    // The consumption is computed only after all three numbers are stored in the record, because
    // it reads them from there.
    CalcConsumption();

    setBoxText(combo_partner->lineEdit(), d->buddies);
    showDiveType(d->diveType);
    showActivities(d->activities);
    textb_actdesc->setStoredText(d->otherActivity);
    textb_comment->setStoredText(d->comment);
    // Only from here on do edits count as changes to the logbook.
    filling_ = false;
}

// diveTypeButtons gives the six option states followed by the NITROX and SCR boxes at 6 and 7.
void TabForm1::showDiveType(std::uint32_t diveType) {
    const details::DiveTypeButtons buttons = details::diveTypeButtons(diveType);
    // An exclusive pair cannot be emptied; it is opened while the states are set.
    for (QButtonGroup* pair : diveTypePairs_) pair->setExclusive(false);
    // While the pairs are open, a type that sets neither bit of a pair can leave both of its
    // options unchecked; making them exclusive again keeps that state.
    for (std::size_t i = 0; i < diveTypeOptions_.size(); ++i) diveTypeOptions_[i]->setChecked(buttons[i]);
    for (QButtonGroup* pair : diveTypePairs_) pair->setExclusive(true);
    checkbox_divetype8->setChecked(buttons[6]);
    checkbox_divetype9->setChecked(buttons[7]);
}

void TabForm1::showActivities(std::uint32_t activities) {
    // Checking box 12 through setChecked sends no clicked, so the text's enabled state is set here
    // directly.
    const details::ActivityBoxes boxes = details::activityBoxes(activities);
    for (std::size_t bit = 0; bit < activityBoxes_.size(); ++bit) activityBoxes_[bit]->setChecked(boxes[bit]);
    textb_actdesc->setEnabled(checkbox_diveaction12->isChecked());
}

// Turns the page on or off as a whole. Off hides the value labels, disables every input and
// empties it; on enables the inputs but leaves the other-activity text to follow its box.
void TabForm1::EnableControls(bool on) {
    for (QLabel* display :
         {label_timedive, label_alt, label_maxdepth, label_watertemp, label_alarm, label_divelen,
          label_surflen, label_comptype, label_compserno, label_24, label_34, label_minconsum}) {
        display->setVisible(on);
    }
    QList<QWidget*> inputs = {combo_location,    combo_place,        textb_altprec,      combo_weather,
                              textb_airtemp,     textb_seehladina,   textb_seedno,       combo_suit,
                              textb_termklina1,  textb_termklina2,   textb_termklina3,   textb_bottomtime1,
                              textb_bottomtime2, textb_tanksize,     textb_startpres,    textb_endpres,
                              combo_partner,     checkbox_divetype8, checkbox_divetype9, textb_actdesc,
                              textb_comment};
    for (QRadioButton* option : diveTypeOptions_) inputs.append(option);
    for (QCheckBox* box : activityBoxes_) inputs.append(box);
    for (QWidget* input : inputs) input->setEnabled(on);
    if (on) {
        textb_actdesc->setEnabled(checkbox_diveaction12->isChecked());
        return;
    }
    for (QComboBox* combo : {combo_location, combo_place, combo_weather, combo_suit, combo_partner}) {
        combo->setCurrentIndex(-1);
        // Editable combo boxes also have their typed text emptied; the pick lists only lose their
        // selection.
        if (combo->isEditable()) setBoxText(combo->lineEdit(), {});
    }
    for (QLineEdit* box : {textb_altprec, textb_airtemp, textb_seehladina, textb_seedno, textb_termklina1,
                           textb_termklina2, textb_termklina3, textb_bottomtime1, textb_bottomtime2,
                           textb_tanksize, textb_startpres, textb_endpres, textb_consum}) {
        setBoxText(box, {});
    }
    textb_actdesc->setStoredText({});
    textb_comment->setStoredText({});
}

// Consumption comes from the record, not from the boxes: its three numbers are stored before this
// runs. The results are written back into dive_ and shown, and textb_consum has no handler, so
// showing them starts no further call.
void TabForm1::CalcConsumption() {
    if (!dive_) return;
    const details::Consumption c = details::computeConsumption(*dive_);
    label_24->setText(qs(details::consumptionSentence(c, meanDepthFormat_, halfDepthFormat_)));
    dive_->pressureUsed = c.pressureUsed;
    dive_->consumption = c.litresPerMinute;
    setBoxText(textb_consum, c.pressureUsedText);
    setLabelText(label_minconsum, c.consumptionText);
}

// Bottom-time boxes are refilled from the record, because another page changed the time.
void TabForm1::ShowBottomTime() {
    if (!dive_) return;
    setBoxText(textb_bottomtime1, details::bottomTimeHoursText(dive_->bottomTime));
    setBoxText(textb_bottomtime2, details::bottomTimeMinutesText(dive_->bottomTime));
    // The profile-graph page changed the dive: the logbook is modified even when the boxes showed
    // the same time before.
    markModified();
}

// --- History lists ---

void TabForm1::AddPlaceToHistory(const std::string& value) {
    addToHistory(combo_place, places_, value);
}
void TabForm1::AddLocationToHistory(const std::string& value) {
    addToHistory(combo_location, locations_, value);
}
void TabForm1::AddPartnerToHistory(const std::string& value) {
    addToHistory(combo_partner, partners_, value);
}

// list.add gives the position of a new item. No position means the list took nothing new, and the
// combo box is left as it was.
void TabForm1::addToHistory(QComboBox* combo, details::HistoryList& list, const std::string& value) {
    const auto pos = list.add(value);
    if (!pos) return;
    // A new item must not change what the box shows: a combo box that gets its first item selects
    // it, which would put that item's text over the dive's.
    const QSignalBlocker blocker(combo);
    const QString shown = combo->currentText();
    const int selected = combo->currentIndex();
    // The inserted item goes where the list placed it, so the combo box's items keep the list's
    // order.
    combo->insertItem(static_cast<int>(*pos), qs(value));
    // The item is inserted with signals blocked, and the selection and typed text are put back as
    // they were.
    if (selected < 0) combo->setCurrentIndex(-1);
    setBoxText(combo->lineEdit(), shown.toStdString());
}

// --- Handlers ---

void TabForm1::markModified() {
    // logbook_ is set outside this page; with none attached, edits mark nothing.
    if (!filling_ && logbook_) logbook_->markLogbookModified();
}

void TabForm1::OnFieldChanged() {
    markModified();
}

void TabForm1::OnListChanged() {
    if (!refillingLists_) markModified();
}

void TabForm1::OnHistoryLostFocus(QComboBox* combo) {
    // historyText_ keeps the last text taken for a history list; the box it goes to is picked by
    // which combo box lost the focus.
    historyText_ = combo->currentText().toStdString();
    if (combo == combo_location)
        AddLocationToHistory(historyText_);
    else if (combo == combo_place)
        AddPlaceToHistory(historyText_);
    else if (combo == combo_partner)
        AddPartnerToHistory(historyText_);
}

void TabForm1::OnTankChanged() {
    // Clearing the page runs this with no dive, so it stops before writing a record.
    if (!dive_) return;
    markModified();
    dive_->tankVolume = details::textToInt(textb_tanksize->text().toStdString());
    CalcConsumption();
}

void TabForm1::OnStartPressureChanged() {
    if (!dive_) return;
    markModified();
    dive_->startPressure = details::textToInt(textb_startpres->text().toStdString());
    CalcConsumption();
}

void TabForm1::OnEndPressureChanged() {
    if (!dive_) return;
    markModified();
    dive_->endPressure = details::textToInt(textb_endpres->text().toStdString());
    CalcConsumption();
}

void TabForm1::OnOtherActivityClick() {
    const bool checked = checkbox_diveaction12->isChecked();
    textb_actdesc->setEnabled(checked);
    // The focus moves into the text only when the box becomes checked; unchecking just disables
    // it.
    if (checked) textb_actdesc->setFocus(Qt::OtherFocusReason);
}

// There is no help viewer: F1 on the page is taken and does nothing.
bool TabForm1::OnHelp() {
    return true;
}

void TabForm1::keyPressEvent(QKeyEvent* event) {
    // OnHelp always returns true, so F1 is accepted here and never reaches the base class.
    if (event->key() == Qt::Key_F1 && OnHelp()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TabForm1::eventFilter(QObject* watched, QEvent* event) {
    // Losing the focus to the combo box's own opened list is no leaving of the box.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Only the three history combo boxes are filtered for focus events, and the event still
        // goes on to the base class afterwards.
        for (QComboBox* combo : {combo_location, combo_place, combo_partner}) {
            if (watched == combo) OnHistoryLostFocus(combo);
        }
    }
    // A group box's mnemonic goes to its first button, the control that follows it.
    if (event->type() == QEvent::Shortcut) {
        if (watched == groupb_1) {
            optb_divetype2->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        if (watched == groupb_2) {
            checkbox_diveaction0->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    // Every event not consumed above, including the focus-outs, goes on to the base class.
    return QWidget::eventFilter(watched, event);
}
