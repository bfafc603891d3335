#pragma once
#include "app/options.h"

/// Runs the game as the options say; returns the exit status.
int runGame(const Options& options);
