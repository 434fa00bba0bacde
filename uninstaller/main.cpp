/*
 * The front end runs a block that opens one static application.
 */
#include "frontend/FrontEnd.h"
#include "uninstaller/Application.h"

int main(int argc, char** argv) {
  return frontend::runProgram(argc, argv, [] {
    static Application application;
    application.Open();
  });
}
