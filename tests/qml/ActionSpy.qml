import QtQml 2.15
import QuickFlux 1.0

// Records every action the application-wide dispatcher delivers, in delivery order.
// `actions` holds { type, message } records; `ofType(name)` gives the messages of
// one type; `clear()` forgets everything recorded so far.
QtObject {
    id: spy

    property var actions: []

    function clear() {
        actions = [];
    }

    function ofType(name) {
        return actions.filter(action => action.type === name).map(action => action.message);
    }

    function types() {
        return actions.map(action => action.type);
    }

    property Connections listener: Connections {
        target: AppDispatcher

        function onDispatched(type, message) {
            spy.actions = spy.actions.concat([{ "type": type, "message": message }]);
        }
    }
}
