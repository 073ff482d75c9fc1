// Joins the window's action creator (the QML AppActions) to the engine's typed
// actions: every request the creator emits is passed on under the same name,
// and every result the engine reports becomes the creator's action of that
// name, so the store receives it like any other action.
#pragma once

class EngineActions;
class QObject;

// False when the creator lacks one of the engine's actions, by name, parameter
// types and parameter names; the missing action is named in the log and
// nothing is joined then.
bool joinActionCreator(QObject *actionCreator, EngineActions &actions);
