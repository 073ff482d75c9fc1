import QtQuick 2.15

// A dialog made when it is first needed: the dialogs module and a dialog's own
// scene take long to load, and most runs never show one.
OnDemandLoader {
    id: dialog

    // An open dialog holds back automatic searches.
    property SearchHold hold: SearchHold {
        active: dialog.item !== null && dialog.item.visible
    }

    // Creates the dialog when it does not exist yet, and shows it.
    function open() {
        active = true
        item.open()
    }
}
