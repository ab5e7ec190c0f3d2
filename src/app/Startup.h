#pragma once
// The program's start-up, shared by main and the window tests, so that the
// tests run the program as it is configured.

#include "platform/forms/Application.h"

#include <memory>

// Sets the memory policy and the font substitutions, then makes the
// application object with its title and desktop file name. With checkDisplay
// (the program, not the tests), a missing or unusable display ends the
// program with one line instead of Qt's page about platform plugins. Call
// once, before any window; argc must outlive the application.
std::unique_ptr<TApplication> startApplication(int &argc, char **argv, bool checkDisplay = false);
