#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"

namespace swfplay {

// Plays a movie at its frame rate, scaled to the window.
class PlayerWindow : public QWidget {
public:
    explicit PlayerWindow(std::shared_ptr<const player::swf::Movie> movie);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    player::display::Player player_;
    player::render::DisplayRenderer renderer_;
    // Kept between frames, so a frame is drawn again only where it changed.
    std::unique_ptr<player::render::QPainterRenderer> target_;
    QTimer timer_;
};

}  // namespace swfplay
