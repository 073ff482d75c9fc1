/*
 * Sorts signals by their moc tag: only ENGINE_RESULT gives Result, and any other tag or none
 * counts as a request.
 */
#include "EngineActions.h"

EngineActions::Direction EngineActions::directionOf(const QMetaMethod &signal)
{
    return qstrcmp(signal.tag(), "ENGINE_RESULT") == 0 ? Direction::Result : Direction::Request;
}
