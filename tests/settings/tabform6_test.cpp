// The about page: its texts from the language file, the version text, the pictures, the link texts
// handed to the opener with the link colours, and the hidden picture window.
#include "settings/tabform6.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/langstore.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "settings/clicklabel.h"
#include "testsupport/maptexts.h"
#include "testsupport/tempdir.h"

namespace {

// The texts of a shipped language file.
class LanguageTexts {
public:
    // Loads the named .LNG file from PELAGORDIN_LNG_DIR into store_ and then hands its address to
    // utils_. EXPECT rather than ASSERT lets a failed load go on, so the later text checks report
    // what is missing.
    explicit LanguageTexts(const char* language) {
        const auto path = std::filesystem::path(PELAGORDIN_LNG_DIR) / (std::string(language) + ".LNG");
        EXPECT_EQ(common::LangStore::load(path.string(), store_), common::LangStore::LoadResult::Loaded)
            << path;
        utils_.Init(&store_);
    }
    common::WUtils& utils() { return utils_; }

private:
    common::LangStore store_;
    common::WUtils utils_;
};

using testsupport::MapTexts;

// Records each link instead of opening it. The lambda captures this, so an OpenedLinks must
// outlive any page given its opener.
struct OpenedLinks {
    std::vector<std::string> links;
    TabForm6::LinkOpener opener() {
        return [this](const std::string& link) { links.push_back(link); };
    }
};

// Mouse events as the window system delivers them, at a point of the widget (its centre by default).
void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = {}, std::optional<QPoint> at = std::nullopt) {
    // With no point given, the event lands at the widget's centre, for example (19,9) for a 40x20
    // widget.
    const QPointF pos = at ? QPointF(*at) : QPointF(widget->rect().center());
    // A release reports no buttons held, while a press or double click reports its own button as
    // held, as Qt expects of real input.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, modifiers);
    // sendEvent delivers the event at once, so colours, signals and opened links can be checked
    // right after the call returns.
    QApplication::sendEvent(widget, &event);
}

void press(QWidget* w, Qt::MouseButton b, std::optional<QPoint> at = std::nullopt) {
    sendMouse(w, QEvent::MouseButtonPress, b, {}, at);
}
void release(QWidget* w, Qt::MouseButton b, std::optional<QPoint> at = std::nullopt) {
    sendMouse(w, QEvent::MouseButtonRelease, b, {}, at);
}
void click(QWidget* w, Qt::MouseButton b) {
    press(w, b);
    release(w, b);
}
// Press, release, then the second press arrives as a double click, then its release.
void doubleClick(QWidget* w, Qt::MouseButton b, Qt::KeyboardModifiers modifiers) {
    sendMouse(w, QEvent::MouseButtonPress, b, modifiers);
    sendMouse(w, QEvent::MouseButtonRelease, b, modifiers);
    // The second press of a double click arrives as MouseButtonDblClick in place of a plain press.
    sendMouse(w, QEvent::MouseButtonDblClick, b, modifiers);
    sendMouse(w, QEvent::MouseButtonRelease, b, modifiers);
}

// Colours the tests expect: blue for a heading or an unvisited link, red for the warning or a
// pressed link, dark blue for a visited link.
const QColor blue(0, 0, 255);
const QColor red(255, 0, 0);
const QColor darkBlue(0, 0, 128);

TEST(AboutPage, ShowsTheLanguagesTextsAndVersion) {
    struct Case {
        const char* language;
        const char* heading;
        const char* warning;
        const char* version;
    };
    const Case cases[] = {
        {"Czech", "Potápěčský deník", "Všechny vypočtené výsledky jsou pouze orientační!",
         "Pelagordin verze 2 (formát deníku 6, revize 5.4.13)"},
        {"English", "Dive logbook", "All computed results are only indicative!",
         "Pelagordin version 2 (logbook format 6, revision 5.4.13)"},
    };
    // One state serves both languages, so only the language file differs between the cases.
    MINFO state;
    for (const Case& c : cases) {
        LanguageTexts texts(c.language);
        TabForm6 page(state, texts.utils());
        page.SetTexts();
        EXPECT_EQ(page.label_6->text(), QString::fromUtf8(c.heading)) << c.language;
        EXPECT_EQ(page.label_9->text(), QString::fromUtf8(c.warning)) << c.language;
        EXPECT_EQ(page.label_9->palette().color(QPalette::WindowText), red);
        EXPECT_EQ(page.label_6->palette().color(QPalette::WindowText), blue);
        EXPECT_EQ(page.clicklabel_emajl->text(), QStringLiteral("pelagordin@example.org"));
        EXPECT_EQ(page.clicklabel_web->text(), QStringLiteral("www.example.org/pelagordin"));
        EXPECT_EQ(page.textb_verze->text(), QString::fromUtf8(c.version)) << c.language;
        EXPECT_TRUE(page.textb_verze->isReadOnly());
        // A text starting with '?' is what a missing key shows (see MailLinkWithoutItsAddressKey),
        // so each of these labels must have found its key.
        for (QLabel* label : {page.label_8, page.label_15, page.label_10, page.label_12}) {
            EXPECT_FALSE(label->text().startsWith(QLatin1Char('?'))) << label->objectName().toStdString();
        }
    }
}

// The version follows the state's numbers each time it is shown.
TEST(AboutPage, VersionTextComesFromTheState) {
    MINFO state;
    MapTexts texts;
    // The first format takes the program version and the second takes the logbook format and three
    // revision numbers. With the default state, 2, 6, 5, 4 and 13 give "v2 f6 r5.4.13".
    texts.texts = {{"AUTOR_STR002", "v%d"}, {"AUTOR_STR001", "f%d r%d.%d.%d"}};
    TabForm6 page(state, texts);
    EXPECT_EQ(page.textb_verze->text(), QStringLiteral("v2 f6 r5.4.13"));
    // Changing the state alone leaves the text as it was, and only ShowVersion rebuilds it.
    state.programVersion = 3;
    state.revision4 = 14;
    page.ShowVersion();
    EXPECT_EQ(page.textb_verze->text(), QStringLiteral("v3 f6 r5.4.14"));
}

TEST(AboutPage, PicturesFromBesideTheProgram) {
    MINFO state;
    MapTexts texts;
    TabForm6 page(state, texts);
    page.show();
    ASSERT_FALSE(page.pictb_1->pixmap().isNull()) << page.pictureDir.toStdString();
    // The first picture keeps its own size and its box is sized to match, while the second is
    // scaled to fit its box.
    EXPECT_EQ(page.pictb_1->pixmap().size(), QSize(376, 80));
    EXPECT_EQ(page.pictb_1->size(), QSize(376, 80));
    ASSERT_FALSE(page.pictb_2->pixmap().isNull());
    EXPECT_EQ(page.pictb_2->pixmap().size(), page.pictb_2->size()) << "scaled to its box";
    EXPECT_TRUE(page.pictb_2->isVisible());
}

TEST(AboutPage, MissingPicturesLeaveEmptyBoxesAndThePictureStillShows) {
    testsupport::TempDir empty;
    MINFO state;
    MapTexts texts;
    TabForm6 page(state, texts);
    // pictureDir is changed after the constructor has loaded the pictures, so the boxes are
    // cleared and pictb_2 is hidden by hand before LoadPictures runs again on the empty folder.
    page.pictureDir = QString::fromStdString(empty.path().string());
    page.pictb_1->clear();
    page.pictb_2->clear();
    page.pictb_2->hide();
    page.show();
    page.LoadPictures();
    page.ShowVersion();
    EXPECT_TRUE(page.pictb_1->pixmap().isNull());
    EXPECT_TRUE(page.pictb_2->pixmap().isNull());
    // Even with no picture found, showing the version makes pictb_2 visible again.
    EXPECT_TRUE(page.pictb_2->isVisible());
}

TEST(AboutPage, LinksHandTheirTextsToTheOpener) {
    MINFO state;
    LanguageTexts texts("Czech");
    TabForm6 page(state, texts.utils());
    OpenedLinks opened;
    page.SetLinkOpener(opened.opener());
    page.SetTexts();
    page.show();
    // Lets the events queued by show() be handled before the clicks arrive.
    QApplication::processEvents();
    click(page.clicklabel_emajl, Qt::LeftButton);
    click(page.clicklabel_web, Qt::LeftButton);
    const std::vector<std::string> expected = {
        "mailto:pelagordin@example.org?subject=Pelagordin%20-%20n%C3%A1m%C4%9Bty%20a%20p%C5%99ipom%C3%ADnky"
        "&body=Dobr%C3%BD%20den%2C%0D%0A%0D%0A",
        "http://www.example.org/pelagordin"};
    EXPECT_EQ(opened.links, expected);

    // The desktop takes them as encoded URLs and gets the texts back whole.
    ASSERT_EQ(opened.links.size(), 2u);
    // StrictMode makes a badly encoded link invalid, so isValid also checks the encoding.
    const QUrl mail = QUrl::fromEncoded(QByteArray::fromStdString(opened.links[0]), QUrl::StrictMode);
    ASSERT_TRUE(mail.isValid()) << mail.errorString().toStdString();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("pelagordin@example.org"));
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QString::fromUtf8("Pelagordin - náměty a připomínky"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("Dobrý den,\r\n\r\n"));
    const QUrl web = QUrl::fromEncoded(QByteArray::fromStdString(opened.links[1]), QUrl::StrictMode);
    ASSERT_TRUE(web.isValid());
    EXPECT_EQ(web.host(), QStringLiteral("www.example.org"));
}

// A language without the address: the link shows the missing key's text and hands it on.
TEST(AboutPage, MailLinkWithoutItsAddressKey) {
    MINFO state;
    MapTexts texts;
    texts.texts = {{"AUTOR_TEXT018", "Re: Pelagordin"}, {"AUTOR_TEXT019", "Hello"}};
    TabForm6 page(state, texts);
    OpenedLinks opened;
    page.SetLinkOpener(opened.opener());
    page.SetTexts();
    page.show();
    // The missing address key shows as its own '?'-prefixed text. In the link the '?' becomes %3F
    // and the colon in the subject becomes %3A.
    EXPECT_EQ(page.clicklabel_emajl->text(), QStringLiteral("?AUTOR_TEXT013"));
    click(page.clicklabel_emajl, Qt::LeftButton);
    EXPECT_EQ(opened.links,
              std::vector<std::string>{"mailto:%3FAUTOR_TEXT013?subject=Re%3A%20Pelagordin&body=Hello"});
}

TEST(AboutPage, LinkColoursFollowTheClicks) {
    MINFO state;
    MapTexts texts;
    TabForm6 page(state, texts);
    OpenedLinks opened;
    page.SetLinkOpener(opened.opener());
    page.SetTexts();
    page.show();
    QApplication::processEvents();
    for (ClickLabel* link : {page.clicklabel_emajl, page.clicklabel_web}) {
        const std::string name = link->objectName().toStdString();
        EXPECT_EQ(link->textColor(), blue) << name;
        EXPECT_TRUE(link->font().underline()) << name;
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor) << name;
        // Two rounds show that pressing an already visited link still turns it red, and releasing
        // it returns it to dark blue.
        for (int round = 0; round < 2; ++round) {
            press(link, Qt::LeftButton);
            EXPECT_EQ(link->textColor(), red) << name << " round " << round;
            release(link, Qt::LeftButton);
            EXPECT_EQ(link->textColor(), darkBlue) << name << " round " << round;
        }
        // The right button is no click.
        click(link, Qt::RightButton);
        // A right click leaves the visited colour unchanged and opens nothing.
        EXPECT_EQ(link->textColor(), darkBlue) << name;
    }
    // Four links in all: two left clicks on each of the two links, and none from the right clicks.
    EXPECT_EQ(opened.links.size(), 4u);

    // Pressed on the link, released elsewhere: no link opens and the colour returns.
    ClickLabel fresh;
    fresh.setText(QStringLiteral("x"));
    fresh.resize(40, 20);
    int released = 0;
    QObject::connect(&fresh, &ClickLabel::released, [&released] { ++released; });
    // The press falls inside the 40x20 label and the release falls far outside it.
    press(&fresh, Qt::LeftButton, QPoint(5, 5));
    release(&fresh, Qt::LeftButton, QPoint(300, 5));
    EXPECT_EQ(released, 0);
    // A release outside the label clears pressed without setting visited, so the label returns to
    // its unvisited blue.
    EXPECT_FALSE(fresh.pressed);
    EXPECT_FALSE(fresh.visited);
    EXPECT_EQ(fresh.textColor(), blue);
}

// Closes the hidden picture window when it opens and notes the sizes it had.
struct WhaleWatch {
    std::optional<QSize> picture;
    std::optional<QSize> window;
    // doubleClick stays blocked while the modal picture window runs its own loop, so this timer
    // polls from inside that loop every 10 ms.
    QTimer timer;
    WhaleWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* whale = qobject_cast<Form_whale*>(QApplication::activeModalWidget());
            if (!whale) return;
            // When the window has no pixmap, picture is set to an empty QSize. picture is
            // therefore set whenever window is, and the test can dereference it.
            picture = whale->pictb_1->pixmap().isNull() ? QSize() : whale->pictb_1->pixmap().size();
            window = whale->size();
            // Rejecting ends the modal loop, which lets the blocked doubleClick call return.
            whale->reject();
        });
        timer.start(10);
    }
};

TEST(AboutPage, HiddenPictureOnlyWithCtrlAltAndTheRightButton) {
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    const Case cases[] = {
        {Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, true},
        {Qt::RightButton, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, true},
        {Qt::RightButton, Qt::ControlModifier, false},
        {Qt::RightButton, Qt::AltModifier, false},
        {Qt::RightButton, Qt::NoModifier, false},
        {Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, false},
    };
    MINFO state;
    MapTexts texts;
    TabForm6 page(state, texts);
    page.show();
    for (const Case& c : cases) {
        // Each case gets a new watch, so sizes noted for an earlier case cannot carry over. The
        // old timer stops when its watch is destroyed.
        WhaleWatch watch;
        doubleClick(page.pictb_1, c.button, c.modifiers);
        // Only the right button with both Ctrl and Alt held opens the window, and an extra Shift
        // does not stop it.
        EXPECT_EQ(watch.window.has_value(), c.opens) << c.button << " " << c.modifiers.toInt();
        if (watch.window) {
            // The window is exactly the size of its picture.
            EXPECT_EQ(*watch.picture, QSize(359, 278));
            EXPECT_EQ(*watch.window, QSize(359, 278));
        }
    }
}

}  // namespace
