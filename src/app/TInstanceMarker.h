#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// Stands for a program's main window with a given title: a program that holds
// the marker of a title "has a window" of that title. Other processes test
// for it (a second start, a start beside the scenario shell) and may ask the
// holder to come to the front. The marker is a lock file that dies with its
// process plus a local socket for the request, both in a per-user folder.
class TInstanceMarker {
public:
    // aFolder: where markers live; empty: the user's runtime folder.
    explicit TInstanceMarker(const QString& aTitle, const QString& aFolder = QString());
    ~TInstanceMarker();
    TInstanceMarker(const TInstanceMarker&) = delete;
    TInstanceMarker& operator=(const TInstanceMarker&) = delete;

    const QString& Title() const { return FTitle; }
    // Takes the marker and starts answering requests; false when another process holds it.
    bool Acquire();
    bool Held() const { return FServer != nullptr; }
    // The GUI installs what "come to the front" means; the request is served by the event loop.
    void SetOnBringToFront(std::function<void()> aHandler) { FOnBringToFront = std::move(aHandler); }

    // True when another process holds the marker of aTitle.
    static bool HeldElsewhere(const QString& aTitle, const QString& aFolder = QString());
    // Asks the holder of aTitle's marker to come to the front; false when nobody took the request.
    static bool RequestBringToFront(const QString& aTitle, const QString& aFolder = QString());

    static QString DefaultFolder();

private:
    static QString LockPath(const QString& aTitle, const QString& aFolder);
    static QString SocketPath(const QString& aTitle, const QString& aFolder);

    QString FTitle;
    QString FFolder;
    std::unique_ptr<QLockFile> FLock;
    std::unique_ptr<QLocalServer> FServer;
    std::function<void()> FOnBringToFront;
};
