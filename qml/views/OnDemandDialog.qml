import QtQuick 2.15

// Creates its dialog the first time it is needed: the dialogs module and a
// dialog's own scene take long to load, and most runs never show one.
Loader {
    // Set true to create the dialog; once made it stays.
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

    // Creates the dialog when it does not exist yet, and shows it.
    function open() {
        active = true
        item.open()
    }
}
