import QtQuick 2.15
import QtQuick.Controls 2.15

// Progress bar with its percentage drawn over it. The bar grows by its padding on
// every side beyond the item, which the pages' layout counts on.
Item {
    id: root

    property int progressBarValue: 0
    property int paddingSize: 2
    property string fontFamily: "Arial"
    property color fontColor: "black"
    property int fontSize: 24
    property color progressColor: "blue"
    property color bgColor: "white"

    width: 640
    height: 50
    // The users name the bar; its value is read out as the percentage shown.
    Accessible.role: Accessible.ProgressBar
    Accessible.description: percentText.text

    ProgressBar {
        id: bar
        objectName: "bar"
        padding: root.paddingSize
        value: root.progressBarValue / 100
        // The item around it speaks for the bar, with the percentage.
        Accessible.ignored: true

        background: Rectangle {
            implicitWidth: root.width
            implicitHeight: root.height
            color: root.bgColor
        }

        contentItem: Item {
            implicitWidth: root.width
            implicitHeight: root.height

            Rectangle {
                objectName: "filledPart"
                width: bar.visualPosition * parent.width
                height: parent.height
                color: root.progressColor
            }
        }
    }

    Text {
        id: percentText
        objectName: "percentText"
        anchors.centerIn: parent
        text: Math.max(0, Math.min(100, root.progressBarValue)) + "%"
        color: root.fontColor
        font.family: root.fontFamily
        font.pixelSize: root.fontSize
    }
}
