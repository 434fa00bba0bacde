/*
 * Runs the agent: the start callback builds one static App and opens it.
 */
#include "agent/App.h"
#include "frontend/FrontEnd.h"

int main(int argc, char** argv) {
  return frontend::runProgram(argc, argv, [] {
    static agent::App app;
    app.Open();
  });
}
