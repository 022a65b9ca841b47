#include "tools/swfplay/PlayerWindow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "player/render/qt/QPainterRenderer.h"
#include "player/render/qt/QtImageDecoder.h"

namespace swfplay {

PlayerWindow::PlayerWindow(std::shared_ptr<const player::swf::Movie> movie)
    : player_(movie), renderer_(player_.dictionary().shared())
{
    renderer_.setImageDecoder(player::render::decodeWithQt);
    const auto& stage = movie->header.stage;
    resize(std::clamp(static_cast<int>(stage.width() / 20), 64, 1920),
           std::clamp(static_cast<int>(stage.height() / 20), 64, 1080));
    setWindowTitle(QStringLiteral("swfplay"));
    double rate = movie->header.frameRate > 0 ? movie->header.frameRate : 12.0;
    timer_.setInterval(static_cast<int>(std::lround(1000.0 / std::clamp(rate, 1.0, 120.0))));
    connect(&timer_, &QTimer::timeout, this, [this] {
        player_.tick();
        update();
    });
    player_.tick();
    timer_.start();
}

void PlayerWindow::paintEvent(QPaintEvent*)
{
    if (!target_ || target_->width() != width() || target_->height() != height())
        target_ = std::make_unique<player::render::QPainterRenderer>(width(), height());
    renderer_.render(player_, *target_);
    QPainter painter(this);
    painter.drawImage(0, 0, target_->image());
}

}  // namespace swfplay
