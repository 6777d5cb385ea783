#include "app/statusbar.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <cstdint>

#include "common/checkedformat.h"
#include "platform/cnumber.h"

namespace {

// Right edges of the status bar's parts, pixels; the last part reaches to the end.
constexpr std::array<int, 8> paneEdges{250, 380, 470, 510, 620, 690, 730, 800};

}  // namespace

StatusBar::StatusBar(QStatusBar* bar, const QFontMetrics& metrics) : QWidget(bar) {
    setObjectName(QStringLiteral("statusParts"));
    const int height = metrics.height() + 8;
    // The panes keep their designed widths, except where the widest text a pane shows needs more
    // in the font in force: the port pane must show "COM12" whole, not "COM1".
    const int portWidth = metrics.horizontalAdvance(QStringLiteral("COM888")) + 8;
    int left = 0;
    int designedLeft = 0;
    for (int i = 0; i < paneCount; ++i) {
        auto* pane = new QLabel(this);
        pane->setObjectName(QStringLiteral("statusPane%1").arg(i));
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const int designedRight = i < static_cast<int>(paneEdges.size())
                                      ? paneEdges[static_cast<std::size_t>(i)]
                                      : designedLeft + 200;
        int width = designedRight - designedLeft;
        if (i == 3) width = std::max(width, portWidth);
        designedLeft = designedRight;
        pane->setGeometry(left, 0, width - 2, height);
        panes_[static_cast<std::size_t>(i)] = pane;
        left += width;
    }
    setMinimumSize(left + 100, height);
    bar->addWidget(this, 1);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progb_1"));
    progress_->setGeometry(0, 2, 250, height - 2);
    progress_->setRange(0, 100);
    progress_->setAlignment(Qt::AlignCenter);
    progress_->setFormat(QString());
    progress_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: rgb(0, 128, 0); }"));
    progress_->hide();

    battery_ = new QProgressBar(this);
    battery_->setObjectName(QStringLiteral("progb_battery"));
    // Inside the battery pane, 2 pixels from its left edge.
    battery_->setGeometry(panes_[6]->x() + 2, 2, 38, height - 2);
    battery_->setRange(0, 100);
    battery_->setValue(50);
    battery_->setAlignment(Qt::AlignCenter);
    battery_->setFormat(QStringLiteral("%p%"));

    const int iconSide = height - 6;
    readOnly_ = new QLabel(this);
    readOnly_->setObjectName(QStringLiteral("pictb_readonly"));
    readOnly_->setGeometry(380 - iconSide - 2, 4, iconSide, iconSide);
}

QString StatusBar::paneText(int pane) const {
    return pane >= 0 && pane < paneCount ? panes_[static_cast<std::size_t>(pane)]->text() : QString();
}

void StatusBar::showText(const std::string& text, bool withProgress) {
    if (withProgress) {
        // The bar's format only replaces %p, %v and %m; any other '%' shows as it stands.
        progress_->setFormat(QString::fromStdString(text));
        progress_->show();
        // Loads and saves run without returning to the event loop: paint now, or nothing shows.
        progress_->repaint();
        return;
    }
    progress_->hide();
    const QString shown = QString::fromStdString(text);
    panes_[0]->setText(shown);
    // A text longer than the pane (a failure naming a folder) is read whole on hover.
    const bool cut = panes_[0]->fontMetrics().horizontalAdvance(shown) > panes_[0]->contentsRect().width();
    panes_[0]->setToolTip(cut ? shown : QString());
}

void StatusBar::showCounts(long shown, long total) {
    panes_[2]->setText(QString::fromStdString(common::formatText("%ld/%ld", shown, total)));
}

void StatusBar::showValues(const StatusValues& values) {
    panes_[1]->setText(values.logbook);
    panes_[3]->setText(QString::fromStdString(common::formatText("COM%d", values.comPort)));
    panes_[4]->setText(values.model);
    panes_[5]->setText(QString::fromStdString(platform::formatInt(values.serial)));
    panes_[7]->setText(QString::fromStdString(platform::formatInt(values.diveCounter)));

    const int level = static_cast<std::int16_t>(values.batteryLevel & 0xFFFF);
    battery_->setValue(std::clamp(level, 0, 100));
    const char* colour = values.batteryLevel < 40   ? "rgb(255, 0, 0)"
                         : values.batteryLevel < 70 ? "rgb(0, 0, 255)"
                                                    : "rgb(0, 128, 0)";
    battery_->setStyleSheet(
        QStringLiteral("QProgressBar::chunk { background: %1; }").arg(QLatin1String(colour)));
}

void StatusBar::showReadOnly(bool readOnly, const QString& toolTip) {
    const QStyle::StandardPixmap icon =
        readOnly ? QStyle::SP_MessageBoxWarning : QStyle::SP_DialogApplyButton;
    readOnly_->setPixmap(style()->standardIcon(icon).pixmap(readOnly_->size()));
    readOnly_->setToolTip(toolTip);
}
