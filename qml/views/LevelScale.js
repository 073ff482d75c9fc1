.pragma library

// Devices report a channel's level as 0..100, from (dB + 90) / 90 * 100.
function decibels(level) {
    return level * 0.9 - 90
}

// "-18.0": the decibels of a level, as a meter shows them.
function text(level) {
    return decibels(level).toFixed(1)
}
