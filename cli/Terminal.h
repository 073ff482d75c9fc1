// Whether a person sits at the other end, and asking that person.
#pragma once

#include <QString>

bool standardInputIsTerminal();
bool standardErrorIsTerminal();

// Asks on standard error and reads one line of standard input; true only for
// "y" or "yes", in any letter case.
bool askYesNo(const QString &question);
