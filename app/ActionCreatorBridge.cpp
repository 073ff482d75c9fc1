/*
 * Joins the engine's actions object to the window's action creator by matching signals through
 * Qt's meta-object system, and lets C++ code emit the creator's request signals. joinActionCreator
 * walks the engine's own signals, finds for each one the creator signal with the same name,
 * parameter types and parameter names, and only then connects every pair, in the direction that
 * EngineActions::directionOf gives. CreatorRequests::send looks up the creator's counterpart of
 * one engine request at call time and emits it with two QVariant arguments.
 */
#include "ActionCreatorBridge.h"

#include "EngineActions.h"

#include <QList>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QPair>
#include <QStringList>

Q_LOGGING_CATEGORY(lcActionBridge, "vexon.app.actions")

namespace {

// The creator's signal with the engine signal's name, parameter types and
// names; an invalid method when there is none.
QMetaMethod matchingSignal(const QMetaObject &creator, const QMetaMethod &engineSignal)
{
    for (int i = 0; i < creator.methodCount(); ++i) {
        const QMetaMethod method = creator.method(i);
        // A signal with the same name and types but different parameter names counts as absent, so
        // renaming a parameter on either side makes joining fail.
        if (method.methodType() == QMetaMethod::Signal && method.name() == engineSignal.name() &&
            method.parameterTypes() == engineSignal.parameterTypes() &&
            method.parameterNames() == engineSignal.parameterNames())
            return method;
    }
    return QMetaMethod();
}

// "setDeviceName(QVariant id, QString name)"
QString declaration(const QMetaMethod &method)
{
    QStringList parameters;
    for (int p = 0; p < method.parameterCount(); ++p)
        parameters.append(QString::fromLatin1(method.parameterTypes().at(p) + ' ' +
                                              method.parameterNames().at(p)));
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(method.name()),
                                        parameters.join(QStringLiteral(", ")));
}

} // namespace

bool joinActionCreator(QObject *actionCreator, EngineActions &actions)
{
    if (!actionCreator) {
        qCCritical(lcActionBridge) << "the window has no action creator";
        return false;
    }
    const QMetaObject &engineSide = EngineActions::staticMetaObject;
    QList<QPair<QMetaMethod, QMetaMethod>> pairs; // engine signal, creator signal
    // Starting at methodOffset skips the signals EngineActions inherits from its base classes, so
    // the creator need not mirror them.
    for (int i = engineSide.methodOffset(); i < engineSide.methodCount(); ++i) {
        const QMetaMethod engineSignal = engineSide.method(i);
        if (engineSignal.methodType() != QMetaMethod::Signal)
            continue;
        const QMetaMethod creatorSignal =
            matchingSignal(*actionCreator->metaObject(), engineSignal);
        if (!creatorSignal.isValid()) {
            qCCritical(lcActionBridge).noquote()
                << "the action creator has no action" << declaration(engineSignal);
            return false;
        }
        // Every pair is collected before anything is connected, so a missing action returns false
        // with no connection made.
        pairs.append({engineSignal, creatorSignal});
    }
    for (const auto &[engineSignal, creatorSignal] : qAsConst(pairs)) {
        // Requests run from the creator to the engine; every other direction runs from the engine
        // back to the creator.
        if (EngineActions::directionOf(engineSignal) == EngineActions::Direction::Request)
            QObject::connect(actionCreator, creatorSignal, &actions, engineSignal,
                             Qt::AutoConnection);
        else
            QObject::connect(&actions, engineSignal, actionCreator, creatorSignal,
                             Qt::AutoConnection);
    }
    return true;
}

void CreatorRequests::setDeviceAudioInput(const QVariant &id, const QVariant &input)
{
    send(QMetaMethod::fromSignal(&EngineActions::setDeviceAudioInput), id, input);
}

void CreatorRequests::setDeviceAudioVolume(const QVariant &id, const QVariant &volume)
{
    send(QMetaMethod::fromSignal(&EngineActions::setDeviceAudioVolume), id, volume);
}

void CreatorRequests::send(const QMetaMethod &request, const QVariant &id, const QVariant &value)
{
    // A null creator gives an invalid method, so send logs the request and emits nothing.
    const QMetaMethod creatorSignal =
        m_actionCreator ? matchingSignal(*m_actionCreator->metaObject(), request) : QMetaMethod();
    if (!creatorSignal.isValid()) {
        qCCritical(lcActionBridge).noquote()
            << "the action creator has no action" << declaration(request);
        return;
    }
    // With a direct connection the signal is emitted at once on the calling thread, so requests
    // sent one after another leave in that order.
    creatorSignal.invoke(m_actionCreator, Qt::DirectConnection, Q_ARG(QVariant, id),
                         Q_ARG(QVariant, value));
}
