pragma Singleton
import QtQml 2.15

// The one store the views read.
RootStore {
}
