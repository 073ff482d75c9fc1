import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15

// Icon button whose icon is tinted by its state: pressed darkens, hover lightens,
// an inactive window fades it, a disabled button greys it.
Button {
    id: control

    property string imageUrl: ""
    property color color: "transparent"
    property color colorHoverd: "#46F0F0F0"
    property color colorPressed: "#302e2e2e"
    property color colorInactive: "#30FFFFFF"
    property color colorDisabled: "#a0bfbfbf"
    property color bgcolor: "transparent"
    property color bgcolorHoverd: "transparent"
    property color bgcolorPressed: "transparent"
    property bool changeColor: true
    property bool active: changeColor ? Window.active : true
    property bool visibleUnderLine: false

    readonly property color iconTint: !enabled ? colorDisabled
                                              : pressed ? colorPressed
                                              : hovered ? colorHoverd
                                                        : active ? color : colorInactive

    width: 56
    height: 56
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button

    contentItem: Item {
        Image {
            id: icon
            anchors.fill: parent
            source: control.imageUrl
            fillMode: Image.PreserveAspectFit
            visible: false
        }

        // Tints the icon's own texture where it is drawn: no layer to render it
        // into first, which under a software OpenGL costs megabytes.
        ShaderEffect {
            objectName: "iconOverlay"

            readonly property Image source: icon
            property color color: control.iconTint

            anchors.fill: icon
            // The icon's colour mixed with the tint by the tint's alpha, with the
            // icon's own alpha; colours come premultiplied.
            fragmentShader: "
                varying highp vec2 qt_TexCoord0;
                uniform sampler2D source;
                uniform mediump vec4 color;
                uniform lowp float qt_Opacity;
                void main() {
                    mediump vec4 pixel = texture2D(source, qt_TexCoord0);
                    mediump vec3 iconColour = pixel.rgb / max(pixel.a, 1.0 / 256.0);
                    mediump vec3 tintColour = color.rgb / max(color.a, 1.0 / 256.0);
                    gl_FragColor = vec4(mix(iconColour, tintColour, color.a) * pixel.a, pixel.a)
                                   * qt_Opacity;
                }"
        }
    }

    background: Rectangle {
        color: control.pressed ? control.bgcolorPressed
                               : control.hovered ? control.bgcolorHoverd : control.bgcolor

        Rectangle {
            objectName: "underLine"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: 20
            height: 2
            radius: 25
            color: "#02a4f6"
            visible: control.visibleUnderLine
        }
    }

    ButtonOverlay {
        button: control
    }

    // Space is the control's own key; Enter activates the focused button too.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
}
