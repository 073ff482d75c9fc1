import QtQuick 2.15
import QtQuick.Controls 2.15

// A window of the tool's size with a few ordinary controls and nothing behind them.
ApplicationWindow {
    width: 550
    height: 650
    minimumWidth: 550
    maximumWidth: 550
    minimumHeight: 650
    maximumHeight: 650
    visible: true
    title: "Bare Qt Quick window"
    color: "#efefef"

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Label {
            text: "Device"
            font.pixelSize: 16
        }

        ListView {
            width: parent.width
            height: 88
            model: ["First row", "Second row"]
            delegate: Text {
                height: 24
                text: modelData
                font.pixelSize: 16
            }
        }

        Row {
            spacing: 10

            TextField {
                width: 310
                placeholderText: "File"
            }

            Button {
                text: "UPDATE"
            }
        }

        ComboBox {
            width: 200
            model: ["Isochronous", "Bulk"]
        }

        CheckBox {
            text: "Enable"
        }

        Slider {
            width: 300
            from: 0
            to: 100
            value: 40
        }

        ProgressBar {
            width: 300
            value: 0.4
        }
    }
}
