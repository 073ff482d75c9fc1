// Waiting on the main thread while the engine works on its own.
#pragma once

#include <functional>

// Handles events until done() holds or timeoutMs have passed; returns done().
// It never runs a nested event loop, so an engine that ends the application's
// loops cannot cut a wait short.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);
