// "Did you mean" for a misspelt word: the nearest of the words that are known.
#pragma once

#include <QString>
#include <QStringList>

// " Did you mean "volume"?" for the known word nearest to `word` (at most two
// letters changed, added, left out or swapped); empty when none is that near.
QString didYouMean(const QString &word, const QStringList &known);
