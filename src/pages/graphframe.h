// frame_1 of the profile-graph page: the window the graph is drawn in. It keeps the last drawing as
// a picture of its own size and shows it; the page draws into the picture and the cursor mark
// blinks on top of it until the next drawing.
#pragma once

#include <QFrame>
#include <QImage>

namespace pages {

class GraphFrame final : public QFrame {
    Q_OBJECT
public:
    explicit GraphFrame(QWidget* parent = nullptr);

    // The picture, fitted to the frame's current size (its content is kept only while the size is).
    QImage& picture();
    const QImage& lastPicture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

}  // namespace pages
