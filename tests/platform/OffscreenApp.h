#pragma once
// One QApplication for a test program, on the offscreen platform so that no
// X server is needed.
#include <QApplication>
#include <cstdlib>

inline QApplication& OffscreenApp() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}
