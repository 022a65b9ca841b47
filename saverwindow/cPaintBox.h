#pragma once
// A drawing surface that fills its window: it keeps its own canvas, so
// drawing can happen at any time (timers draw on it directly), and asks its
// owner to paint only when the window system invalidated it (shown, resized).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>
#include <functional>

class cPaintBox : public QWidget {
 public:
  explicit cPaintBox(QWidget* parent);

  // The canvas, sized to the box; draw on it, then call Changed().
  QImage& Canvas() { return canvas_; }
  void Changed() { update(); }
  // Asks for OnPaint before the next display.
  void Invalidate();

  std::function<void(QPainter&)> OnPaint;
  QFont Font;
  QColor FontColor{Qt::black};
  QColor Color{Qt::black};

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void EnsureCanvas();

  QImage canvas_;
  bool needsPaint_ = true;
};
