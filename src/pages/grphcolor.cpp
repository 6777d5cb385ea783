#include "pages/grphcolor.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "common/settingsstate.h"
#include "common/texts.h"
#include "pages/graphicons.h"
#include "platform/dialogservice.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"

namespace {

using platform::du;

struct ColourButton {
    const char* name;
    const char* textKey;
    int slot;  // graph colour 0..13 = COLOR1..COLOR14
};

constexpr ColourButton buttonTable[14] = {
    {"cb_background", "GRPHCOLOR_TEXT003", 0}, {"cb_axis", "GRPHCOLOR_TEXT004", 1},
    {"cb_deko", "GRPHCOLOR_TEXT005", 2},       {"cb_profile", "GRPHCOLOR_TEXT006", 3},
    {"cb_enddive", "GRPHCOLOR_TEXT007", 4},    {"cb_diveup", "GRPHCOLOR_TEXT008", 5},
    {"cb_textline", "GRPHCOLOR_TEXT009", 6},   {"cb_comment", "GRPHCOLOR_TEXT010", 7},
    {"cb_dekostop", "GRPHCOLOR_TEXT011", 8},   {"cb_dekoviolate", "GRPHCOLOR_TEXT012", 9},
    {"cb_termklima", "GRPHCOLOR_TEXT013", 13}, {"cb_airtransmit", "GRPHCOLOR_TEXT014", 10},
    {"cb_hardwork", "GRPHCOLOR_TEXT015", 11},  {"cb_lowreserve", "GRPHCOLOR_TEXT016", 12},
};

// What a caption shows: "&x" marks the mnemonic, "&&" is one '&'.
QString shownCaption(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

// The narrowest a caption can be set: on one line, or on two broken at one blank.
int narrowestWidth(const QFontMetrics& metrics, const QString& caption) {
    int best = metrics.horizontalAdvance(shownCaption(caption));
    for (int i = caption.indexOf(QLatin1Char(' ')); i >= 0; i = caption.indexOf(QLatin1Char(' '), i + 1)) {
        best = std::min(best, std::max(metrics.horizontalAdvance(shownCaption(caption.left(i))),
                                       metrics.horizontalAdvance(shownCaption(caption.mid(i + 1)))));
    }
    return best;
}

// The button's caption, broken into two lines at the blank that balances them best when one line
// is wider than the button's room beside its colour swatch (the buttons keep the template's size,
// so a longer translation would otherwise be cut at both ends).
QString fittedCaption(const QPushButton& button, const QString& caption) {
    const QFontMetrics metrics(button.font());
    const int room = grphcolor::captionRoom(button);
    if (metrics.horizontalAdvance(shownCaption(caption)) <= room) return caption;
    int best = -1;
    int bestWidth = 0;
    for (int i = caption.indexOf(QLatin1Char(' ')); i >= 0; i = caption.indexOf(QLatin1Char(' '), i + 1)) {
        const int width = std::max(metrics.horizontalAdvance(shownCaption(caption.left(i))),
                                   metrics.horizontalAdvance(shownCaption(caption.mid(i + 1))));
        if (best < 0 || width < bestWidth) {
            best = i;
            bestWidth = width;
        }
    }
    if (best < 0) return caption;
    QString broken = caption;
    broken[best] = QLatin1Char('\n');
    return broken;
}

}  // namespace

QString grphcolor::langText(const char* key) const {
    return QString::fromStdString(texts_.GetLangText(key));
}

grphcolor::grphcolor(common::GraphColours& colours, const common::Texts& texts, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ownerPage(owner),
      colours_(colours),
      texts_(texts) {
    setObjectName(QStringLiteral("grphcolor"));
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    setFixedSize(platform::duSize(310, 115));
    setWindowTitle(QStringLiteral("Nastavení barev grafu"));

    pictb_1 = new QLabel(this);
    pictb_1->setObjectName(QStringLiteral("pictb_1"));
    pictb_1->setGeometry(du(5, 5, 22, 20));
    pictb_1->setPixmap(pages::paletteIcon().pixmap(32, 32));
    label_1 = new QLabel(this);
    label_1->setObjectName(QStringLiteral("label_1"));
    label_1->setGeometry(du(35, 10, 165, 8));

    QPushButton** members[14] = {&cb_background, &cb_axis,        &cb_deko,      &cb_profile,
                                 &cb_enddive,    &cb_diveup,      &cb_textline,  &cb_comment,
                                 &cb_dekostop,   &cb_dekoviolate, &cb_termklima, &cb_airtransmit,
                                 &cb_hardwork,   &cb_lowreserve};
    for (int i = 0; i < 14; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(buttonTable[i].name));
        button->setGeometry(du(5 + 60 * (i % 5), 30 + 20 * (i / 5), 60, 20));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { PickColour(i); });
        *members[i] = button;
        buttons_[static_cast<std::size_t>(i)] = button;
    }
    cb_quit = new QPushButton(this);
    cb_quit->setObjectName(QStringLiteral("cb_quit"));
    cb_quit->setGeometry(du(5, 95, 300, 20));
    cb_quit->setDefault(true);
    connect(cb_quit, &QPushButton::clicked, this, [this] { done(1); });
    SetTexts();
}

void grphcolor::layoutButtons(int buttonWidth) {
    const QRect margin = du(5, 0, 5, 0);
    for (int i = 0; i < 14; ++i) {
        const QRect cell = du(0, 30 + 20 * (i / 5), 0, 20);
        buttons_[static_cast<std::size_t>(i)]->setGeometry(margin.x() + buttonWidth * (i % 5), cell.y(),
                                                           buttonWidth, cell.height());
    }
    const QRect quit = du(5, 95, 0, 20);
    cb_quit->setGeometry(quit.x(), quit.y(), 5 * buttonWidth, quit.height());
    setFixedSize(std::max(platform::duToPixelsX(310), 2 * margin.width() + 5 * buttonWidth), height());
}

int grphcolor::captionRoom(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    // The swatch (showSwatch) and the gap Qt leaves between an icon and the text.
    return contents.width() - button.iconSize().width() - 4;
}

int grphcolor::colourSlotOf(int button) {
    return button >= 0 && button < 14 ? buttonTable[button].slot : -1;
}

bool grphcolor::Create(QWidget* owner) {
    ownerPage = owner;
    SetTexts();
    for (int i = 0; i < 14; ++i) showSwatch(i);
    return exec() == QDialog::Accepted;
}

void grphcolor::SetTexts() {
    setWindowTitle(langText("GRPHCOLOR_TEXT001"));
    label_1->setText(langText("GRPHCOLOR_TEXT002"));
    // The buttons keep the template's width unless a caption needs more even on two lines; then
    // every column grows alike and the dialog with them.
    std::array<QString, 14> captions;
    int needed = 0;
    const QFontMetrics metrics(buttons_[0]->font());
    for (std::size_t i = 0; i < captions.size(); ++i) {
        captions[i] = langText(buttonTable[i].textKey);
        needed = std::max(needed, narrowestWidth(metrics, captions[i]));
    }
    layoutButtons(du(0, 0, 60, 0).width());
    const int room = captionRoom(*buttons_[0]);
    if (needed > room) layoutButtons(du(0, 0, 60, 0).width() + needed - room);
    for (std::size_t i = 0; i < captions.size(); ++i)
        buttons_[i]->setText(fittedCaption(*buttons_[i], captions[i]));
    cb_quit->setText(langText("CB_SELECT001"));
}

// A small square of the button's colour beside its text, so the choice shows at once.
void grphcolor::showSwatch(int button) {
    const common::Colour c = colours_.graphColours[static_cast<std::size_t>(colourSlotOf(button))];
    QPixmap swatch(10, 10);
    swatch.fill(QColor(c.red, c.green, c.blue));
    buttons_[static_cast<std::size_t>(button)]->setIcon(QIcon(swatch));
}

void grphcolor::PickColour(int button) {
    const int slot = colourSlotOf(button);
    if (slot < 0) return;
    common::Colour& colour = colours_.graphColours[static_cast<std::size_t>(slot)];
    const std::optional<platform::RgbColour> chosen =
        platform::dialogs().chooseColour({colour.red, colour.green, colour.blue}, "Vyberte barvu...");
    if (!chosen) return;
    colour = common::Colour{static_cast<std::uint8_t>(chosen->red & 0xFF),
                            static_cast<std::uint8_t>(chosen->green & 0xFF),
                            static_cast<std::uint8_t>(chosen->blue & 0xFF)};
    showSwatch(button);
}

// Esc presses the close button, as Enter does; the colours chosen so far are kept.
void grphcolor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cb_quit->click();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        // There is no help viewer; help is offered only when its file
        // exists, and even then nothing can show it here (context helpContext).
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
