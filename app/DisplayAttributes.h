// The application attributes the window is drawn with, set before the
// application object exists. The benchmarks' bare windows set the very same, so
// that they stay a fair floor for the tool.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

inline void setDisplayAttributes()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
}
