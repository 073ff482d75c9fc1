// The QML module "QuickFlux": ActionCreator, KeyTable and AppDispatcher (1.0),
// Store and Filter (1.1).
#pragma once

// Registers the module's types. Call once, before the application object exists.
void registerQuickFluxTypes();
