#pragma once
#include "app/options.h"

/// The exit status of a run that ended with progress the data folder would not take (a full disk, a
/// read-only folder); the other statuses are 0 success, 1 run-time failure, 2 bad usage or content, 3 a
/// script step failed.
inline constexpr int kExitProgressNotSaved = 4;

/// Runs the game as the options say; returns the exit status.
int runGame(const Options& options);
