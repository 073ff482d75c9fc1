import QtQuick 2.15

Rectangle {
    property Item content

    width: 530
    height: 154
    color: "white"
}
