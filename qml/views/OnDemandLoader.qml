import QtQuick 2.15

// Creates its item the first time it is needed and keeps it from then on, so
// what the user did there (a typed name, a picked entry) is still there when
// it is shown again. Most runs never need most pages and dialogs, and each
// takes a while to build.
Loader {
    // Set true to create the item; once made it stays.
    property bool needed: false

    active: false
    onNeededChanged: {
        if (needed)
            active = true
    }
    Component.onCompleted: {
        if (needed)
            active = true
    }
}
