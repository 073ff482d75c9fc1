import QtQuick 2.15
import QtQuick.Controls 2.15

// A root scene that cannot load: the property binding below is not valid QML.
ApplicationWindow {
    visible: true
    title: "Tarvell Vexon+ configuration tool"
    width: = 550
}
