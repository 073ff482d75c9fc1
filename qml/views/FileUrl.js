.pragma library

// Turns the address of a file chosen in a file dialog into the local path the
// rest of the program expects: "file:///C:/fw/a.img" -> "C:/fw/a.img",
// "file://server/share/a.img" -> "//server/share/a.img", "file:///home/a.img" ->
// "/home/a.img". Percent escapes are decoded so names with "%" or "#" survive.
// Anything that is not a file address yields "".
function localPathFromUrl(url) {
    var text = String(url)
    var scheme = "file://"
    if (text.substring(0, scheme.length).toLowerCase() !== scheme)
        return ""
    var rest = decodedOrRaw(text.substring(scheme.length))
    if (rest.charAt(0) !== "/")
        return "//" + rest
    if (/^\/[A-Za-z]:/.test(rest))
        return rest.substring(1)
    return rest
}

function decodedOrRaw(text) {
    try {
        return decodeURIComponent(text)
    } catch (malformed) {
        return text
    }
}
