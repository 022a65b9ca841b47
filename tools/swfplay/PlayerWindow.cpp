#include "tools/swfplay/PlayerWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "player/render/qt/QPainterRenderer.h"
#include "player/render/qt/QtImageDecoder.h"

namespace swfplay {

namespace {

using player::display::MouseButton;

std::optional<MouseButton> movieButton(Qt::MouseButton button)
{
    static constexpr std::pair<Qt::MouseButton, MouseButton> kButtons[] = {
        {Qt::LeftButton, MouseButton::Left}, {Qt::RightButton, MouseButton::Right},
        {Qt::MiddleButton, MouseButton::Middle}};
    for (const auto& [qt, ours] : kButtons)
        if (qt == button)
            return ours;
    return std::nullopt;
}

}  // namespace

PlayerWindow::PlayerWindow(std::shared_ptr<const player::swf::Movie> movie)
    : player_(movie), renderer_(player_.dictionary().shared()), wheel_(QApplication::wheelScrollLines())
{
    setMouseTracking(true);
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


void PlayerWindow::resizeEvent(QResizeEvent*)
{
    // The pointer is placed on the stage the way the picture fits the window.
    player_.setViewport(width(), height());
}

void PlayerWindow::mouseMoveEvent(QMouseEvent* event)
{
    player_.mouseMove(event->position().x(), event->position().y());
    update();
}

void PlayerWindow::mousePressEvent(QMouseEvent* event)
{
    player_.mouseMove(event->position().x(), event->position().y());
    if (auto button = movieButton(event->button()))
        player_.mouseDown(*button);
    update();
}

void PlayerWindow::mouseReleaseEvent(QMouseEvent* event)
{
    player_.mouseMove(event->position().x(), event->position().y());
    if (auto button = movieButton(event->button()))
        player_.mouseUp(*button);
    update();
}

void PlayerWindow::wheelEvent(QWheelEvent* event)
{
    player_.mouseMove(event->position().x(), event->position().y());
    if (const int lines = wheel_.turn(event->angleDelta().y()); lines != 0)
        player_.mouseWheel(lines);
    event->accept();
    update();
}

}  // namespace swfplay
