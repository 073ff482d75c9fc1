import QtQml 2.15
import QtQml.Models 2.15

// A fixed list of choices, one row a text under the role "name", in the order given.
ListModel {
    property var names: []

    Component.onCompleted: names.forEach(name => append({ "name": name }))
}
