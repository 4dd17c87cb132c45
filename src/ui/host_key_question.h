#pragma once

#include <QPointer>
#include <QWidget>

#include "mssql/ssh_host_keys.h"

// In the window a person decides about an SSH server's unknown host key.
namespace trivanta {

// Asks the question with OK and Cancel; OK accepts the key, which the tunnel
// then adds to known_hosts, so the server is not asked about again.
class TAskingHostKeyPolicy : public TSSHHostKeyPolicy {
  public:
    explicit TAskingHostKeyPolicy(QWidget* parent) : FParent(parent) {}
    bool AcceptUnknownKey(const TSSHHostKey& key) override;

  private:
    // The question may come after the window that set the policy is gone.
    QPointer<QWidget> FParent;
};

}  // namespace trivanta
