// A small program with one window holding every kind of control, used to
// drive the front ends end to end.
#include "frontend/FrontEnd.h"
#include "tests/frontend/ControlsDemoWindow.h"

int main(int argc, char** argv) {
  return frontend::runProgram(argc, argv, [] {
    static demo::DemoApp app;
    app.Open();
  });
}
