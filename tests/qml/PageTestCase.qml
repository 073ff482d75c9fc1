import QtQuick 2.15
import QtTest 1.15

// Input helpers shared by the page tests: picking a combo box entry and typing into a
// field the way a user does.
TestCase {
    when: windowShown

    // Opens the list with a click and clicks one entry.
    function pick(comboBox, index) {
        mouseClick(comboBox);
        tryCompare(comboBox.popup, "opened", true);
        const list = comboBox.popup.contentItem;
        list.positionViewAtIndex(index, ListView.Contain);
        list.forceLayout();
        const entry = list.itemAtIndex(index);
        verify(entry, "entry " + index + " is shown");
        mouseClick(entry);
        tryCompare(comboBox.popup, "visible", false);
    }

    // Replaces the field's text by typing.
    function enter(field, text) {
        field.forceActiveFocus();
        field.selectAll();
        keyClick(Qt.Key_Delete);
        for (const character of text)
            keyClick(character);
        compare(field.text, text);
    }
}
