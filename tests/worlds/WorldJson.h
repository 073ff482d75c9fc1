// Small world files for the simulated library: devices named by their serial
// text, every other key taken from the default world.
#pragma once

#include <QByteArray>
#include <QList>

// One device; `input` is the JSON of its input format (or "null"), left to the
// default when empty.
inline QByteArray deviceJson(const QByteArray &serial, const QByteArray &input = {})
{
    QByteArray json = "{\"serial\": \"" + serial + "\"";
    if (!input.isEmpty())
        json += ", \"input\": " + input;
    return json + "}";
}

// A world with `devices` attached in this order.
inline QByteArray worldJson(const QList<QByteArray> &devices)
{
    QByteArray json = "{\"devices\": [";
    for (int i = 0; i < devices.size(); ++i)
        json += (i ? ", " : "") + devices[i];
    return json + "]}";
}
