// The information page: one fixed notice that this version keeps nothing on the page (suit and
// equipment). It has no inputs, reads no data and posts no request; its text is not a language
// text.
#pragma once

#include <QWidget>

class QTextEdit;

class TabForm8 : public QWidget {
    Q_OBJECT
public:
    explicit TabForm8(QWidget* parent = nullptr);

    // The notice, a Czech line, an empty line and an English line.
    static const QString infoText;

    QTextEdit* rtb_info = nullptr;
};
