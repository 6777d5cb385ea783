// ClickLabel: the label of the about page's links. It shows the link colours (blue before the first
// click, red while the left button is held on it, dark blue once clicked), an underline and a hand
// cursor, and tells the page when the left button is released on it.
#pragma once

#include <QColor>
#include <QLabel>

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

    // The colour of a link not yet clicked; shown from the next UpdateColor or button event on.
    void SetColor(const QColor& colour) { normalColor = colour; }
    void SetUnderline(bool on);
    void SetCursor(const QCursor& cursor) { setCursor(cursor); }
    void UpdateColor();

    // The text colour shown now.
    QColor textColor() const;

    QColor normalColor{0, 0, 255};
    QColor pressedColor{255, 0, 0};
    QColor visitedColor{0, 0, 128};
    bool pressed = false;
    bool visited = false;
    bool underline = false;

signals:
    // The left button was released over the label, after the label took its visited colour.
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showColor(const QColor& colour);
};
