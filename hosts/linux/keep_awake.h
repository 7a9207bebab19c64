// Keeps the machine from suspending itself while asked: through the desktop
// portal, which desktops honour and sandboxes allow, or else logind. Nothing
// is said when neither answers or either refuses.
#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

namespace linuxhost {

class KeepAwake : public QObject {
  public:
    explicit KeepAwake(QObject* parent = nullptr) : QObject(parent) {}
    ~KeepAwake() override;

    void Set(bool on);

  private:
    void AskPortal();
    void AskLogind();
    void LetGo();

    bool wanted_ = false;
    bool asking_ = false;                 // a request is on its way
    QString portalRequest_;               // the portal's handle while it holds
    QDBusUnixFileDescriptor logindLock_;  // logind's, held open while it holds
};

}  // namespace linuxhost
