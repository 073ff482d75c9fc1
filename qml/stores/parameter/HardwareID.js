.pragma library

// Supported devices: hardware ID (USB vendor ID and product ID, upper case) to a
// list whose first element is the model name the device is opened under.
var hwID_VOSK = {
    "7E3DF57A": ["RX5120 USB"],
    "7E3DF57B": ["RX5120 USB"],
    "7E3DB57A": ["RX5120 USB"],
    "7E3DB57B": ["RX5120 USB"],
    "4F195300": ["RX5120 USB"],
    "4F195301": ["RX5120 USB"]
};

// The tables by index; the store's hwIdIndex chooses one.
var hwID = {
    0: hwID_VOSK
};
