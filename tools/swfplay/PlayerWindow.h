#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "tools/swfplay/WheelLines.h"

namespace swfplay {

// Plays a movie at its frame rate, scaled to the window; the pointer, its
// buttons and the wheel go to the movie.
class PlayerWindow : public QWidget {
public:
    explicit PlayerWindow(std::shared_ptr<const player::swf::Movie> movie);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    player::display::Player player_;
    player::render::DisplayRenderer renderer_;
    // Kept between frames, so a frame is drawn again only where it changed.
    std::unique_ptr<player::render::QPainterRenderer> target_;
    QTimer timer_;
    WheelLines wheel_;
};

}  // namespace swfplay
