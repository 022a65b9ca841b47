/*
 * Backs the widget with a canvas that outlives each paint. EnsureCanvas sizes it and keeps the old
 * pixels, and a resize or Invalidate marks it stale. paintEvent runs OnPaint onto the canvas only
 * when it is stale, then copies it to the screen.
 */
#include "saverwindow/cPaintBox.h"

#include <QPainter>

cPaintBox::cPaintBox(QWidget* parent) : QWidget(parent) {
  // Input belongs to the window underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void cPaintBox::EnsureCanvas() {
  // A zero-sized widget still gets a 1x1 canvas.
  const QSize s = size().expandedTo(QSize(1, 1));
  if (canvas_.size() == s) return;
  QImage next(s, QImage::Format_RGB32);
  next.fill(Color);
  if (!canvas_.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, canvas_);
  }
  canvas_ = next;
}

void cPaintBox::Invalidate() {
  needsPaint_ = true;
  update();
}

void cPaintBox::resizeEvent(QResizeEvent*) {
  EnsureCanvas();
  needsPaint_ = true;
}

void cPaintBox::paintEvent(QPaintEvent*) {
  EnsureCanvas();
  if (needsPaint_) {
    needsPaint_ = false;
    if (OnPaint) {
      QPainter p(&canvas_);
      OnPaint(p);
    }
  }
  QPainter p(this);
  p.drawImage(0, 0, canvas_);
}
