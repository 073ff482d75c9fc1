import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../../qml/views/component"

Item {
    id: root
    width: 600
    height: 600

    Component {
        id: progressComponent
        CustomProgressBar {
            width: 508
            height: 24
        }
    }

    Component {
        id: comboComponent
        CustomComboBox {
            property int entryCount: 0
            width: 200
            height: 28
            model: ListModel {}
            Component.onCompleted: {
                for (var i = 0; i < entryCount; ++i)
                    model.append({ "name": "entry " + i })
                currentIndex = 0
            }
        }
    }

    Component {
        id: textButtonComponent
        CustomTextButton {
            width: 100
            height: 26
        }
    }

    Component {
        id: iconButtonComponent
        CustomButton {
            changeColor: false
        }
    }

    Component {
        id: sliderComponent
        CustomSlider {
            width: 200
            height: 20
        }
    }

    Component {
        id: unpaddedSliderComponent
        CustomSlider {
            width: 200
            height: 20
            padding: 0
        }
    }

    Component {
        id: checkBoxComponent
        CustomCheckBox {}
    }

    Component {
        id: otherWindowComponent
        // Not a transient child: an active child would keep the test window active.
        Window {
            transientParent: null
            width: 50
            height: 50
            visible: true
        }
    }

    TestCase {
        name: "CustomControls"
        when: windowShown

        function findByName(item, name) {
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = findByName(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_progress_data() {
            return [
                { tag: "above 100", value: 150, ratio: 1, text: "100%" },
                { tag: "below 0", value: -5, ratio: 0, text: "0%" },
                { tag: "inside", value: 42, ratio: 0.42, text: "42%" },
            ]
        }

        function test_progress(data) {
            var progress = createTemporaryObject(progressComponent, root,
                                                 { progressBarValue: data.value })
            var bar = findByName(progress, "bar")
            compare(bar.width, 512)
            compare(bar.height, 28)
            fuzzyCompare(findByName(progress, "filledPart").width, data.ratio * 508, 0.01)
            compare(findByName(progress, "percentText").text, data.text)
        }

        function test_comboListHeight_data() {
            return [
                { tag: "11 entries", entries: 11, listHeight: 224, scrolls: true },
                { tag: "5 entries", entries: 5, listHeight: 5 * 28, scrolls: false },
            ]
        }

        function test_comboListHeight(data) {
            var combo = createTemporaryObject(comboComponent, root, { entryCount: data.entries })
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            var list = combo.popup.contentItem
            compare(list.height, data.listHeight)
            compare(list.contentHeight > list.height, data.scrolls)
            tryCompare(list.ScrollBar.vertical.contentItem, "opacity", data.scrolls ? 0.75 : 0)
        }

        function test_comboListFilledOnlyWhileOpen() {
            var combo = createTemporaryObject(comboComponent, root, { entryCount: 3 })
            compare(combo.popup.contentItem.count, 0)
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            compare(combo.popup.contentItem.count, 3)
        }

        function test_comboGripClosesList() {
            var combo = createTemporaryObject(comboComponent, root, { entryCount: 3 })
            var gripPopup = gripOf(combo)
            compare(gripPopup.visible, false)
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            tryCompare(gripPopup, "opened", true)
            compare(gripPopup.height, 10)
            compare(gripPopup.width, combo.width)
            compare(gripPopup.y, combo.popup.y + combo.popup.height)
            verify(String(gripPopup.background.color) !== String(combo.popup.background.color),
                   "the grip stands out from the list")
            mouseClick(gripPopup.contentItem)
            tryCompare(combo.popup, "visible", false)
            tryCompare(gripPopup, "visible", false)
        }

        function gripOf(combo) {
            for (var i = 0; i < combo.data.length; ++i) {
                if (combo.data[i].objectName === "grip")
                    return combo.data[i]
            }
            return null
        }

        // The arrow canvas paints asynchronously; the grey level of the top middle of
        // the triangle, or -1 while nothing opaque is drawn there.
        function arrowGrey(combo) {
            var pixel = combo.indicator.getContext("2d").getImageData(6, 1, 1, 1).data
            return pixel[3] === 255 && pixel[0] === pixel[1] && pixel[1] === pixel[2] ? pixel[0] : -1
        }

        function comboLook(combo) {
            return {
                "background": String(combo.background.color),
                "border": String(combo.background.border.color),
                "text": String(findByName(combo.contentItem, "shownText").color)
            }
        }

        // A disabled combo box must be told apart from an enabled one by every part
        // of it, and look as before once enabled again.
        function test_disabledComboLooksDifferent() {
            var combo = createTemporaryObject(comboComponent, root, { entryCount: 2 })
            compare(findByName(combo.contentItem, "shownText").text, "entry 0")
            tryCompare(combo.indicator, "available", true)
            tryVerify(function () { return arrowGrey(combo) !== -1 }, 2000, "arrow drawn")
            var enabledLook = comboLook(combo)
            var enabledArrow = arrowGrey(combo)

            combo.enabled = false
            var disabledLook = comboLook(combo)
            for (var part in enabledLook)
                verify(disabledLook[part] !== enabledLook[part], part + " unchanged when disabled")
            tryVerify(function () {
                var grey = arrowGrey(combo)
                return grey !== -1 && grey !== enabledArrow
            }, 2000, "arrow repainted when disabled")

            combo.enabled = true
            compare(comboLook(combo), enabledLook)
            tryVerify(function () { return arrowGrey(combo) === enabledArrow }, 2000,
                      "arrow repainted when enabled again")
        }

        function textButtonColour(clicked, hover) {
            var button = createTemporaryObject(textButtonComponent, root, { isClicked: clicked })
            mouseMove(root, 590, 590)
            if (hover)
                mouseMove(button, 50, 13)
            tryCompare(button, "hovered", hover)
            return String(button.background.color)
        }

        // Hovering and the clicked state each show; a clicked button stays clicked
        // under the pointer.
        function test_textButtonStatesDiffer() {
            var idle = textButtonColour(false, false)
            var hovered = textButtonColour(false, true)
            var clicked = textButtonColour(true, false)
            verify(hovered !== idle)
            verify(clicked !== idle)
            verify(clicked !== hovered)
            compare(textButtonColour(true, true), clicked)
        }

        function iconTint(press, hover) {
            var button = createTemporaryObject(iconButtonComponent, root)
            compare(button.width, 56)
            mouseMove(root, 590, 590)
            if (hover)
                mouseMove(button, 28, 28)
            if (press)
                mousePress(button, 28, 28)
            var tint = String(findByName(button, "iconOverlay").color)
            if (press)
                mouseRelease(button, 28, 28)
            return tint
        }

        function test_iconTintShowsHoverAndPress() {
            var idle = iconTint(false, false)
            var hovered = iconTint(false, true)
            var pressed = iconTint(true, true)
            verify(hovered !== idle)
            verify(pressed !== idle)
            verify(pressed !== hovered)
        }

        // Items drawn into a texture of their own first: effect sources and layers.
        function layersUnder(item) {
            var layers = String(item).indexOf("QQuickShaderEffectSource") === 0
                    || item.layer.enabled ? 1 : 0
            for (var i = 0; i < item.children.length; ++i)
                layers += layersUnder(item.children[i])
            return layers
        }

        // Under a software OpenGL each layer costs megabytes: the tint is drawn
        // straight from the icon's own texture.
        function test_iconTintNeedsNoLayer() {
            var button = createTemporaryObject(iconButtonComponent, root,
                                               { imageUrl: "qrc:/desktop/images/search.png" })
            verify(findByName(button, "iconOverlay"))
            compare(layersUnder(button), 0)
        }

        // Another window takes the focus, so the test's own window really goes inactive.
        function test_iconTintFollowsTheWindow() {
            var button = createTemporaryObject(iconButtonComponent, root,
                                               { changeColor: true, color: "#20102030" })
            var overlay = findByName(button, "iconOverlay")
            mouseMove(root, 590, 590)
            root.Window.window.requestActivate()
            tryCompare(button, "active", true)
            compare(String(overlay.color), "#20102030")

            var other = createTemporaryObject(otherWindowComponent, null)
            other.requestActivate()
            tryCompare(root.Window, "active", false)
            compare(button.active, false)
            verify(String(overlay.color) !== "#20102030", "the icon fades in an inactive window")

            other.destroy()
            root.Window.window.requestActivate()
            tryCompare(button, "active", true)
            compare(String(overlay.color), "#20102030")
        }

        // On a 200 wide groove the 14 wide handle travels 186: the filled part ends
        // under the handle's centre, and is empty at the minimum.
        function test_sliderFilledPart_data() {
            return [
                { tag: "minimum", value: 0, handleX: 0, filled: 0 },
                { tag: "one step", value: 1, handleX: 1.86, filled: 8.86 },
                { tag: "middle", value: 50, handleX: 93, filled: 100 },
                { tag: "maximum", value: 100, handleX: 186, filled: 193 },
            ]
        }

        function test_sliderFilledPart(data) {
            var slider = createTemporaryObject(unpaddedSliderComponent, root, { value: data.value })
            compare(slider.handle.width, 14)
            compare(slider.handle.height, 14)
            fuzzyCompare(slider.handle.x, data.handleX, 0.01)
            fuzzyCompare(slider.handle.y, 3, 0.01)
            fuzzyCompare(findByName(slider.background, "filledPart").width, data.filled, 0.01)
        }

        // Dragged a third of the way, between two steps: the value and the handle
        // land on the step of 33.
        function test_sliderSnapsToSteps() {
            var slider = createTemporaryObject(sliderComponent, root)
            compare(slider.value, 50)
            var travel = slider.availableWidth - slider.handle.width
            var x = slider.leftPadding + slider.handle.width / 2 + travel / 3
            mousePress(slider.handle)
            mouseMove(slider, x, 10, -1, Qt.LeftButton)
            mouseRelease(slider, x, 10)
            compare(slider.value, 33)
            fuzzyCompare(slider.position, 0.33, 1e-9)
            fuzzyCompare(slider.handle.x, slider.leftPadding + 0.33 * travel, 1e-6)
        }

        // The part up to the handle stands out from the rest of the groove, and the
        // handle shows while it is held.
        function test_sliderShowsFillAndPress() {
            var slider = createTemporaryObject(sliderComponent, root)
            var filledPart = findByName(slider.background, "filledPart")
            verify(String(filledPart.color) !== String(slider.background.color))
            var released = String(slider.handle.color)
            mousePress(slider.handle)
            verify(String(slider.handle.color) !== released)
            mouseRelease(slider.handle)
            compare(String(slider.handle.color), released)
        }

        function test_checkMarkStandsOut() {
            var box = createTemporaryObject(checkBoxComponent, root, { checked: true })
            var mark = findByName(box.indicator, "checkMark")
            verify(String(mark.color) !== String(box.indicator.color))
        }

        function test_checkBoxMark() {
            var box = createTemporaryObject(checkBoxComponent, root)
            var mark = findByName(box.indicator, "checkMark")
            compare(mark.visible, false)
            mouseClick(box)
            compare(box.checked, true)
            compare(mark.visible, true)
            fuzzyCompare(mark.width, 18 * 0.7, 0.001)
        }
    }
}
