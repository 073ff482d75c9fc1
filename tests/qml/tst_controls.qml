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
            compare(String(gripPopup.background.color), "#2d6d9f")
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

        // The arrow canvas paints asynchronously; read back the top middle of the triangle.
        function arrowColourIs(combo, rgb) {
            tryCompare(combo.indicator, "available", true)
            tryVerify(function () {
                var pixel = combo.indicator.getContext("2d").getImageData(6, 1, 1, 1).data
                return pixel[3] === 255 && pixel[0] === rgb && pixel[1] === rgb && pixel[2] === rgb
            }, 2000, "arrow drawn in grey level " + rgb)
        }

        function test_disabledComboColours() {
            var combo = createTemporaryObject(comboComponent, root,
                                              { entryCount: 2, enabled: false })
            compare(String(combo.background.color), "#efefef")
            compare(String(combo.background.border.color), "#808080")
            compare(String(findByName(combo.contentItem, "shownText").color), "#808080")
            arrowColourIs(combo, 128)
        }

        function test_enabledComboColours() {
            var combo = createTemporaryObject(comboComponent, root, { entryCount: 2 })
            compare(String(combo.background.color), "#ffffff")
            compare(String(combo.background.border.color), "#000000")
            compare(String(findByName(combo.contentItem, "shownText").color), "#000000")
            compare(findByName(combo.contentItem, "shownText").text, "entry 0")
            arrowColourIs(combo, 0)
            combo.enabled = false
            arrowColourIs(combo, 128)
        }

        function test_textButtonBackground_data() {
            return [
                { tag: "default", clicked: false, hover: false, colour: "#e0e0e0" },
                { tag: "hovered", clicked: false, hover: true, colour: "#e8e8e8" },
                { tag: "clicked", clicked: true, hover: false, colour: "#d0d0d0" },
                { tag: "clicked and hovered", clicked: true, hover: true, colour: "#d0d0d0" },
            ]
        }

        function test_textButtonBackground(data) {
            var button = createTemporaryObject(textButtonComponent, root,
                                               { isClicked: data.clicked })
            mouseMove(root, 590, 590)
            if (data.hover)
                mouseMove(button, 50, 13)
            tryCompare(button, "hovered", data.hover)
            compare(String(button.background.color), data.colour)
            compare(button.text, "Button")
        }

        function test_iconTint_data() {
            return [
                { tag: "idle", press: false, hover: false, tint: "#00000000" },
                { tag: "hovered", press: false, hover: true, tint: "#46f0f0f0" },
                { tag: "pressed", press: true, hover: true, tint: "#302e2e2e" },
            ]
        }

        function test_iconTint(data) {
            var button = createTemporaryObject(iconButtonComponent, root)
            compare(button.width, 56)
            mouseMove(root, 590, 590)
            if (data.hover)
                mouseMove(button, 28, 28)
            if (data.press)
                mousePress(button, 28, 28)
            compare(String(findByName(button, "iconOverlay").color), data.tint)
            if (data.press)
                mouseRelease(button, 28, 28)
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
            compare(String(overlay.color), "#30ffffff")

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

        function test_sliderColours() {
            var slider = createTemporaryObject(sliderComponent, root)
            compare(String(slider.background.color), "#ebedef")
            compare(String(findByName(slider.background, "filledPart").color), "#0000ff")
            compare(String(slider.handle.color), "#0000ff")
            compare(String(slider.handle.border.color), "#ffffff")
            compare(slider.handle.border.width, 2)
            mousePress(slider.handle)
            compare(String(slider.handle.color), "#0000d4")
            mouseRelease(slider.handle)
            compare(String(slider.handle.color), "#0000ff")
        }

        function test_checkBoxColours_data() {
            return [{ tag: "unchecked", checked: false }, { tag: "checked", checked: true }]
        }

        function test_checkBoxColours(data) {
            var box = createTemporaryObject(checkBoxComponent, root, { checked: data.checked })
            compare(box.text, "CheckBox")
            compare(String(box.indicator.color), "#ffffff")
            compare(String(box.indicator.border.color), "#0acf97")
            compare(box.indicator.border.width, 2)
            compare(box.indicator.width, 18)
            compare(box.indicator.radius, 1)
            var mark = findByName(box.indicator, "checkMark")
            compare(String(mark.color), "#0acf97")
            compare(mark.visible, data.checked)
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
