import QtQml 2.15
import Vexon.Rules 1.0

// Holds automatic device searches back while `active` is true: a search hands out
// device ids afresh and would pull the device from under what the user is doing.
// Destroyed, it holds nothing.
QtObject {
    id: hold

    property bool active: false

    onActiveChanged: DeviceChanges.setHolding(hold, active)
    Component.onCompleted: {
        if (active)
            DeviceChanges.setHolding(hold, true)
    }
}
