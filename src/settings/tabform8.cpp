#include "settings/tabform8.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/qt/dialogunits.h"

const QString TabForm8::infoText = QStringLiteral(
    "Oblek a příslušenství: tato verze programu Pelagordin zde nic nevede\n\n"
    "Suit and equipment: this version of Pelagordin keeps nothing here");

TabForm8::TabForm8(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabForm8"));
    rtb_info = new QTextEdit(this);
    rtb_info->setObjectName(QStringLiteral("rtb_info"));
    // 10,150 and 410 x 75 dialog units of the page's 8-point font (6 x 13 pixels a base unit).
    rtb_info->setGeometry(platform::du(10, 150, 410, 75));
    rtb_info->setReadOnly(true);
    rtb_info->setFrameShape(QFrame::NoFrame);
    QFont f(QStringLiteral("Arial"), 12, QFont::Bold);
    rtb_info->setFont(f);
    QPalette p = rtb_info->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    p.setColor(QPalette::Text, QColor(0, 0, 255));
    rtb_info->setPalette(p);
    rtb_info->setPlainText(infoText);
    // Every block of the notice, the empty line too, is centred.
    QTextCursor cursor(rtb_info->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);
}
