/*
 * Builds the about page: the author texts, the program's version line, a banner and a picture read
 * beside the executable, and two clickable labels that hand a mail or web link to an optional
 * callback. The constructor's order matters: the controls come first, then the hidden dialog, then
 * the version and the pictures, because LoadPictures writes the dialog's picture path. SetTexts
 * refills every translated label and the version line whenever the language changes. A
 * right-button double click on the banner with Ctrl and Alt held opens the modal Form_whale, which
 * reads its own picture only when it opens.
 */
#include "settings/tabform6.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>
#include <cstdint>
#include <span>

#include "common/bitmapimage.h"
#include "common/objectname.h"
#include "common/settingsstate.h"
#include "common/wjpeg.h"
#include "settings/clicklabel.h"
#include "settings/logic/aboutpage.h"

namespace {

// A JPEG file decoded by the program's loader; a null image when it is missing or damaged.
QImage loadJpeg(const QString& path) {
    common::Bitmap bitmap;
    common::WJpeg loader;
    // A failed decode yields a null QImage, which every caller checks before using the picture.
    if (!loader.DecodeFile(path.toStdString(), bitmap)) return {};
    return common::toQImage(std::move(bitmap));
}

QLabel* makeLabel(QWidget* parent, const char* name, Qt::Alignment alignment, int pointSize, bool bold) {
    auto* label = common::named(new QLabel(parent), name);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    // With a point size of 0 the label keeps the page font unchanged, and the bold flag is ignored
    // too.
    if (pointSize > 0) {
        QFont f = label->font();
        f.setPointSize(pointSize);
        f.setBold(bold);
        label->setFont(f);
    }
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    widget->setPalette(p);
}

// Looks the key up in the current language, so callers must call it again after a language change.
QString qText(const common::Texts& texts, const char* key) {
    return QString::fromStdString(texts.GetLangText(key));
}

}  // namespace

Form_whale::Form_whale(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_whale"));
    setWindowTitle(QStringLiteral("Congratulations you found a secret..."));
    setSizeGripEnabled(true);
    pictb_1 = new QLabel(this);
    pictb_1->setObjectName(QStringLiteral("pictb_1"));
    // The default 200 x 100 size stays whenever the picture cannot be loaded.
    resize(200, 100);
}

void Form_whale::LoadPicture() {
    const QImage picture = loadJpeg(picturePath);
    // On failure the dialog keeps any earlier picture and size rather than clearing them.
    if (picture.isNull()) return;
    pictb_1->setPixmap(QPixmap::fromImage(picture));
    pictb_1->setGeometry(0, 0, picture.width(), picture.height());
    resize(picture.width(), picture.height());
}

// The picture is read again on each opening, so picturePath must already be set; LoadPictures does
// that when the page is built.
void Form_whale::Create(QWidget* parent) {
    // The window carries the program's icon.
    if (parent) setWindowIcon(parent->window()->windowIcon());
    LoadPicture();
    // Modal: control returns to the event filter only after the dialog closes.
    exec();
}

TabForm6::TabForm6(const common::ProgramSettings& program, const common::Texts& texts, QWidget* parent)
    : QWidget(parent), program_(program), texts_(texts) {
    setObjectName(QStringLiteral("TabForm6"));
    // Set before the controls are created, because makeLabel copies each label's font when it
    // makes the label.
    QFont pageFont = font();
    pageFont.setFamily(QStringLiteral("Arial"));
    pageFont.setPointSize(8);
    setFont(pageFont);
    // The banner, the picture and the hidden picture are all looked up in the executable's
    // directory.
    pictureDir = QCoreApplication::applicationDirPath();
    createControls();
    // Must exist before LoadPictures, which stores the hidden picture's path in it.
    form_whale = new Form_whale(this);
    ShowVersion();
    LoadPictures();
}

void TabForm6::createControls() {
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    pictb_1 = makeLabel(this, "pictb_1", centre, 0, false);
    // makeLabel turns word wrap on, but the two picture labels hold pixmaps, so it is turned off
    // again for them.
    pictb_1->setWordWrap(false);
    // Lets eventFilter see the banner's double clicks.
    pictb_1->installEventFilter(this);
    label_6 = makeLabel(this, "label_6", centre, 17, true);
    setTextColour(label_6, QColor(0, 0, 255));
    label_7 = makeLabel(this, "label_7", centre, 17, false);
    label_7->setText(QStringLiteral("Pelagordin"));
    pictb_2 = makeLabel(this, "pictb_2", centre, 0, false);
    pictb_2->setWordWrap(false);
    // Three quarters of the picture's 521 x 350 pixels, so the whole page fits the tab area.
    pictb_2->setFixedSize(391, 263);
    // Stays hidden until ShowVersion shows it.
    pictb_2->hide();
    label_8 = makeLabel(this, "label_8", centre, 10, true);
    label_15 = makeLabel(this, "label_15", centre, 0, false);
    label_9 = makeLabel(this, "label_9", centre, 11, true);
    setTextColour(label_9, QColor(255, 0, 0));
    label_10 = makeLabel(this, "label_10", right, 8, true);
    label_12 = makeLabel(this, "label_12", right, 8, true);
    clicklabel_emajl = new ClickLabel(this);
    clicklabel_emajl->setObjectName(QStringLiteral("clicklabel_emajl"));
    QFont mailFont = clicklabel_emajl->font();
    mailFont.setFamily(QStringLiteral("Arial"));
    mailFont.setPointSize(12);
    mailFont.setBold(true);
    clicklabel_emajl->setFont(mailFont);
    clicklabel_web = new ClickLabel(this);
    clicklabel_web->setObjectName(QStringLiteral("clicklabel_web"));
    QFont webFont = clicklabel_web->font();
    webFont.setPointSize(10);
    clicklabel_web->setFont(webFont);
    for (ClickLabel* link : {clicklabel_emajl, clicklabel_web}) {
        link->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        link->SetColor(QColor(0, 0, 255));
        link->SetUnderline(true);
        link->SetCursor(QCursor(Qt::PointingHandCursor));
        link->UpdateColor();
    }
    connect(clicklabel_emajl, &ClickLabel::released, this, &TabForm6::OnMailLinkClick);
    connect(clicklabel_web, &ClickLabel::released, this, &TabForm6::OnWebLinkClick);
    textb_verze = new QLineEdit(this);
    textb_verze->setObjectName(QStringLiteral("textb_verze"));
    textb_verze->setReadOnly(true);
    textb_verze->setAlignment(Qt::AlignCenter);
    textb_verze->setFrame(false);
    QFont versionFont = textb_verze->font();
    versionFont.setPointSize(13);
    textb_verze->setFont(versionFont);

    auto* links = new QGridLayout;
    // Column widths 2:3, so the captions get two fifths of the row and the links get three fifths.
    links->setColumnStretch(0, 2);
    links->setColumnStretch(1, 3);
    links->addWidget(label_10, 0, 0);
    links->addWidget(clicklabel_emajl, 0, 1);
    links->addWidget(label_12, 1, 0);
    links->addWidget(clicklabel_web, 1, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    column->addWidget(pictb_1, 0, Qt::AlignHCenter);
    column->addWidget(label_6);
    column->addWidget(label_7);
    column->addWidget(pictb_2, 0, Qt::AlignHCenter);
    column->addWidget(label_8);
    column->addWidget(label_15);
    column->addWidget(label_9);
    // Takes up the spare height, which pushes the link rows and the version line to the bottom of
    // the page.
    column->addStretch(1);
    column->addLayout(links);
    column->addWidget(textb_verze);
}

void TabForm6::SetTexts() {
    label_6->setText(qText(texts_, "AUTOR_TEXT001"));
    label_8->setText(qText(texts_, "AUTOR_TEXT002"));
    label_15->setText(qText(texts_, "AUTOR_TEXT003"));
    label_9->setText(qText(texts_, "AUTOR_TEXT004"));
    label_10->setText(qText(texts_, "AUTOR_TEXT005"));
    label_12->setText(qText(texts_, "AUTOR_TEXT017"));
    clicklabel_emajl->setText(qText(texts_, "AUTOR_TEXT013"));
    clicklabel_web->setText(qText(texts_, "AUTOR_TEXT014"));
    // The version line is built from translated text, so it is rebuilt on every language change.
    ShowVersion();
}

void TabForm6::ShowVersion() {
    const settings::VersionNumbers numbers{program_.programVersion, program_.formatVersion,
                                           program_.revision2, program_.revision3, program_.revision4};
    textb_verze->setText(QString::fromStdString(settings::aboutVersionText(texts_, numbers)));
    pictb_2->show();
}

void TabForm6::LoadPictures() {
    const QImage banner = loadJpeg(pictureDir + QStringLiteral("/") + QLatin1String(bannerName));
    if (!banner.isNull()) {
        pictb_1->setPixmap(QPixmap::fromImage(banner));
        // The banner label takes the image's own size, so a missing banner leaves the label at its
        // layout size with no pixmap.
        pictb_1->setFixedSize(banner.size());
    }
    const QImage picture = loadJpeg(pictureDir + QStringLiteral("/") + QLatin1String(pictureName));
    if (!picture.isNull()) {
        pictb_2->setPixmap(QPixmap::fromImage(
            picture.scaled(pictb_2->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    form_whale->picturePath = pictureDir + QStringLiteral("/") + QLatin1String(secretName);
}

void TabForm6::OnMailLinkClick() {
    // When no link callback has been set, a click does nothing. The mail link is built from the
    // label's current text.
    if (openLink_) openLink_(settings::aboutMailLink(texts_, clicklabel_emajl->text().toStdString()));
}

void TabForm6::OnWebLinkClick() {
    if (openLink_) openLink_(settings::aboutWebLink(clicklabel_web->text().toStdString()));
}

// There is no viewer for the help file's format on this system: help is offered only when the
// file exists, and even then nothing can show it.
void TabForm6::OnHelp() {
    if (!program_.helpAvailable) return;
}

void TabForm6::keyPressEvent(QKeyEvent* event) {
    // F1 is consumed here and never reaches the base class.
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The hidden picture: a right-button double click on the banner with Ctrl and Alt both held.
bool TabForm6::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pictb_1 && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
        // Masking with both keys means the click still counts when other modifiers, such as Shift,
        // are also held.
        if (mouse->button() == Qt::RightButton && (mouse->modifiers() & both) == both) {
            form_whale->Create(this);
            // Returning true consumes the double click, so the banner never receives it.
            return true;
        }
    }
    // Every other event goes on to the normal handling.
    return QWidget::eventFilter(watched, event);
}
