// Joins the window's action creator (the QML AppActions) to the engine's typed
// actions: every request the creator emits is passed on under the same name,
// and every result the engine reports becomes the creator's action of that
// name, so the store receives it like any other action.
#pragma once

class EngineActions;
class QMetaMethod;
class QObject;
class QVariant;

// False when the creator lacks one of the engine's actions, by name, parameter
// types and parameter names; the missing action is named in the log and
// nothing is joined then.
bool joinActionCreator(QObject *actionCreator, EngineActions &actions);

// Sends engine requests through the window's action creator, so that they are
// dispatched like those the views emit; the request sequences the window shares
// with the command line (requestAudioInput) send through this.
class CreatorRequests
{
public:
    explicit CreatorRequests(QObject *actionCreator) : m_actionCreator(actionCreator) {}

    void setDeviceAudioInput(const QVariant &id, const QVariant &input);
    void setDeviceAudioVolume(const QVariant &id, const QVariant &volume);

private:
    // Emits the creator's signal that matches the engine's request signal.
    void send(const QMetaMethod &request, const QVariant &id, const QVariant &value);

    QObject *m_actionCreator;
};
