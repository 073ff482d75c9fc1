// The simulated world announces its arrivals and removals to listeners.
#include "DeviceChangeNotifier.h"

#include "qcap_sim_control.h"

class DeviceChangeNotifier::Source
{
public:
    explicit Source(DeviceChangeNotifier *notifier)
        : m_token(qcapsim::addDeviceChangeListener([notifier](const qcapsim::DeviceChange &change) {
              if (change.kind == qcapsim::DeviceChange::Kind::Arrived)
                  emit notifier->deviceArrived(change.devicePath);
              else
                  emit notifier->deviceRemoved(change.devicePath);
          }))
    {
    }
    // Waits for a listener call in flight, so none reaches a notifier gone.
    ~Source() { qcapsim::removeDeviceChangeListener(m_token); }

private:
    int m_token;
};

DeviceChangeNotifier::DeviceChangeNotifier(QObject *parent)
    : QObject(parent), m_source(std::make_unique<Source>(this))
{
}

DeviceChangeNotifier::~DeviceChangeNotifier() = default;
