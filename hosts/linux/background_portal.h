// A start with the desktop from inside a sandbox (a Flatpak), where the
// desktop's autostart folder is out of reach: the desktop portal's
// Background interface is asked to make the entry instead.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

namespace linuxhost {

// Whether the program runs in a Flatpak sandbox.
bool InSandbox();

class BackgroundPortal : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Asks for `commandLine` to be started at login, or no longer. Returns at
    // once; the portal may first ask the user. When it grants the request,
    // `granted` is called with whether the program now starts at login; when
    // no portal answers, or the user refuses, nothing is called or said.
    void Request(bool autostart, const QStringList& commandLine,
                 std::function<void(bool autostart)> granted);

  private slots:
    void OnResponse(uint response, const QVariantMap& results);

  private:
    std::function<void(bool)> granted_;
    QString requestPath_;
    int tokens_ = 0;
};

}  // namespace linuxhost
