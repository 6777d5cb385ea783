#include "settings/form_start.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <cstdint>
#include <span>

#include "common/bitmapimage.h"
#include "common/checkedformat.h"
#include "common/wjpeg.h"
#include "platform/qt/dialogunits.h"

Form_start::Form_start() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form_start"));
    // 248 x 13 dialog units of the 8-point form font.
    resize(platform::duSize(248, 13));
    pictb_1 = new QLabel(this);
    pictb_1->setObjectName(QStringLiteral("pictb_1"));
    pictb_1->hide();
    progb_1 = new QProgressBar(this);
    progb_1->setObjectName(QStringLiteral("progb_1"));
    progb_1->setGeometry(0, 0, width(), height());
    progb_1->setRange(0, 1);
    progb_1->setValue(0);
    progb_1->setAlignment(Qt::AlignCenter);
    progb_1->setTextVisible(true);
    progb_1->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid gray; text-align: center; }"
                       "QProgressBar::chunk { background: rgb(0, 128, 0); }"));
    progb_1->setFormat(progressText());
    setCursor(Qt::WaitCursor);
    picturePath = QCoreApplication::applicationDirPath() + QStringLiteral("/") + QLatin1String(pictureName);
}

bool Form_start::Create(QWidget*) {
    progb_1->setValue(0);
    progb_1->setFormat(progressText());
    hide();
    return true;
}

void Form_start::SetStepCount(int count) {
    progb_1->setRange(0, count);
    progb_1->setFormat(progressText());
}

void Form_start::Step() {
    progb_1->setValue(std::min(progb_1->value() + 1, progb_1->maximum()));
    progb_1->setFormat(progressText());
    progb_1->repaint();
}

QString Form_start::progressText() const {
    const int range = progb_1->maximum() - progb_1->minimum();
    const int percent = range > 0 ? (progb_1->value() - progb_1->minimum()) * 100 / range : 0;
    return QString::fromStdString(common::formatText("%3d%%", percent));
}

// The splash picture ships beside the executable; without it the window shows the bar alone at
// its template size.
void Form_start::LoadPicture() {
    common::Bitmap bitmap;
    common::WJpeg loader;
    if (loader.DecodeFile(picturePath.toStdString(), bitmap)) {
        const QImage picture = common::toQImage(std::move(bitmap));
        pictb_1->setPixmap(QPixmap::fromImage(picture));
        pictb_1->setGeometry(0, 0, picture.width(), picture.height());
        pictb_1->show();
        progb_1->setGeometry(0, picture.height(), picture.width(), progb_1->height());
        resize(picture.width(), picture.height() + progb_1->height());
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    show();
    progb_1->repaint();
}

void Form_start::Close() {
    close();
}
