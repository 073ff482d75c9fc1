.pragma library

// The fixed custom output resolution needs firmware 22.07.12 or later. Versions read
// "YY.MM.DD"; both sides are turned into dates the same way, so the month number
// (taken as counted from 0) shifts them alike, and out-of-range parts carry over
// as ordinary calendar arithmetic does.
var minimumVersion = "22.07.12"

function dateOf(version) {
    var parts = String(version).split(".")
    var date = new Date(0)
    date.setFullYear(2000 + Number(parts[0]))
    date.setMonth(Number(parts[1]))
    date.setDate(Number(parts[2]))
    return date
}

function isOlderThanMinimum(version) {
    return dateOf(version) < dateOf(minimumVersion)
}
